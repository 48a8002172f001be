/*
 * Checks the small notice windows that appear in the lower right corner of a window or of the
 * screen: where they are placed, how they stack, when they vanish and which texts they offer to
 * open. Notices come from the static success() and delete themselves after a display time, so the
 * tests hold them in QPointers and wait for null. The rule for what may be opened is tested alone
 * over a table, then through the button on a real notice.
 */
#include "KvLowerRightCornerMessageBox.h"
#include "KvTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

class TestCornerNotice : public QObject
{
    Q_OBJECT
    enum ParentKind
    {
        NoParent,
        ShownWindow,
        ChildOfShownWindow,
        HiddenWindow,
    };

private slots:
    void appearsInLowerRightCornerAndGoesAway_data();
    void appearsInLowerRightCornerAndGoesAway();
    void laterNoticeStacksAbove();
    void openLinkOnlyForLocalPaths_data();
    void openLinkOnlyForLocalPaths();
    void noticeWithLinkOffersOpen();
};

void TestCornerNotice::appearsInLowerRightCornerAndGoesAway_data()
{
    QTest::addColumn<int>("parentKind");
    QTest::addColumn<bool>("inWindow"); // else in the screen's corner
    QTest::newRow("no parent: the screen") << int(NoParent) << false;
    QTest::newRow("shown window: its corner") << int(ShownWindow) << true;
    QTest::newRow("child of a shown window: the window's corner") << int(ChildOfShownWindow) << true;
    QTest::newRow("hidden window: the screen") << int(HiddenWindow) << false;
}

void TestCornerNotice::appearsInLowerRightCornerAndGoesAway()
{
    QFETCH(int, parentKind);
    QFETCH(bool, inWindow);
    // A main window in the upper left part of the screen, far from the screen's corner.
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Covers x from 60 to 759 and y from 40 to 499, so on a larger screen the two corners can't be
    // confused.
    window.setGeometry(60, 40, 700, 460);
    auto* child = new QWidget(&window);
    child->setGeometry(10, 10, 100, 100);
    // For HiddenWindow the window still exists and is passed as the parent, but it is never shown,
    // so the notice has to fall back to the screen.
    if (parentKind != HiddenWindow) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* parent = parentKind == NoParent ? nullptr : parentKind == ChildOfShownWindow ? child : &window;

    QPointer<KvLowerRightCornerMessageBox> notice = KvLowerRightCornerMessageBox::success(
        parent, QStringLiteral("No permission"), QStringLiteral("Note"), false);
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->isWindow());
    // For the child widget the area is still that of its top-level window, not the child's own 100
    // x 100.
    const QRect area =
        inWindow ? window.frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(KvLowerRightCornerMessageBox::cornerArea(parent), area);
    const QRect g = notice->frameGeometry();
    QVERIFY2(area.contains(g), "the notice lies inside its area");
    // Close to the area's lower right corner.
    QVERIFY(area.right() - g.right() <= 20);
    QVERIFY(area.bottom() - g.bottom() <= 20);
    QVERIFY(g.left() > area.center().x());
    QVERIFY(g.top() > area.center().y());
    const QList<QLabel*> labels = notice->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels)
        texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("No permission")));
    QVERIFY(texts.contains(QStringLiteral("Note")));
    QVERIFY(notice->openTarget().isEmpty());
    // Goes away by itself (and deletes itself).
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), KvLowerRightCornerMessageBox::kDisplayMs + 3000);
}

// Both notices have no parent and so share the screen's corner; the second must move up while the
// first is still there.
void TestCornerNotice::laterNoticeStacksAbove()
{
    QPointer<KvLowerRightCornerMessageBox> first =
        KvLowerRightCornerMessageBox::success(nullptr, QStringLiteral("one"), QStringLiteral("Note"), false);
    QPointer<KvLowerRightCornerMessageBox> second =
        KvLowerRightCornerMessageBox::success(nullptr, QStringLiteral("two"), QStringLiteral("Note"), false);
    QVERIFY(first && second);
    QVERIFY(!first->geometry().intersects(second->geometry()));
    // y grows downwards, so a smaller bottom edge means that the second notice lies above the
    // first.
    QVERIFY(second->geometry().bottom() < first->geometry().top());
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(),
                             KvLowerRightCornerMessageBox::kDisplayMs + 3000);
}

void TestCornerNotice::openLinkOnlyForLocalPaths_data()
{
    // Static, because the rows are used after this function has returned. A local directory would
    // be deleted by then, and the rows for existing paths would fail.
    static QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("record.avi")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString filePath = file.fileName();
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing file") << filePath << QUrl::fromLocalFile(filePath).toString();
    QTest::newRow("existing folder") << dir.path() << QUrl::fromLocalFile(dir.path()).toString();
    // Must give the same URL as the path with forward slashes.
    QTest::newRow("backslashes") << QString(filePath).replace(QLatin1Char('/'), QLatin1Char('\\'))
                                 << QUrl::fromLocalFile(filePath).toString();
    QTest::newRow("file url") << QUrl::fromLocalFile(filePath).toString()
                              << QUrl::fromLocalFile(filePath).toString();
    // From here on the rows expect an empty URL, which means that nothing is offered to open.
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("gone.avi")) << QString();
    QTest::newRow("web address") << QStringLiteral("http://example.invalid/x.avi") << QString();
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    // A file of this name exists in the temporary directory, but a relative path doesn't say
    // where, so it is refused.
    QTest::newRow("relative") << QStringLiteral("record.avi") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestCornerNotice::openLinkOnlyForLocalPaths()
{
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(KvLowerRightCornerMessageBox::localOpenTarget(shown).toString(), expected);
}

void TestCornerNotice::noticeWithLinkOffersOpen()
{
    QTemporaryDir dir;
    QPointer<KvLowerRightCornerMessageBox> withLink = KvLowerRightCornerMessageBox::success(
        nullptr, dir.path(), QStringLiteral("Download completed"), true);
    QVERIFY(withLink->findChild<QPushButton*>(QStringLiteral("noticeOpenBtn")));
    QCOMPARE(withLink->openTarget(), QUrl::fromLocalFile(dir.path()));
    // Asks for a link as above, but the text is a web address, so the notice appears without the
    // button.
    QPointer<KvLowerRightCornerMessageBox> refused = KvLowerRightCornerMessageBox::success(
        nullptr, QStringLiteral("http://example.invalid/"), QStringLiteral("Download completed"), true);
    QVERIFY(!refused->findChild<QPushButton*>(QStringLiteral("noticeOpenBtn")));
    // Removes the notices now instead of waiting for their display time to end.
    delete withLink;
    delete refused;
}

KV_TEST_MAIN(TestCornerNotice)
#include "tst_cornernotice.moc"
