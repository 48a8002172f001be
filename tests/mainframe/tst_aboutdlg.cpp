/*
 * Builds real About dialogs and checks their geometry, texts, closing, dragging and the link to
 * the licence folder. Child widgets are looked up by object name, or by a property for the licence
 * button, so those names are part of what the tests rely on. The static hook
 * AboutDlg::s_folderOpener is shared by the whole process: init() clears it before each test
 * function and data row, and OpenerCapture fills it for the length of one test. The application
 * font and the installed translator are global too, so the eliding test puts both back itself.
 */
#include "KvTestMain.h"
#include "ModalAnswerer.h"
#include "ParamsMgr.h"
#include "SkinMgr.h"
#include "mainframe/AboutDlg.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

namespace {

const QString kLicenseText = QStringLiteral("Open Source Software Licenses");

// The button is found by its "buttonType" property, since it is not looked up by object name like
// the other widgets. The result is null when no button carries the value; windowAndWidgets()
// checks for that.
QPushButton* licenseButton(const AboutDlg& dlg)
{
    for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
        if (button->property("buttonType").toString() == QLatin1String("licenseBtn"))
            return button;
    }
    return nullptr;
}

// A widget's own geometry() is relative to its direct parent. Mapping its origin through mapTo()
// gives dialog coordinates however deeply it is nested, so widgets in different containers can be
// compared.
QRect geometryInDialog(const QWidget* widget, const AboutDlg& dlg)
{
    return QRect(widget->mapTo(&dlg, QPoint(0, 0)), widget->size());
}

// Delivers the event straight to the dialog and synchronously, so its handlers have run on return
// and no child widget under the point takes the event first. The button is the one that caused the
// event and held is the state after it: a press passes the same button twice, a move passes
// NoButton with the button held, a release passes the button with nothing held.
void sendMouse(AboutDlg& dlg, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(local), QPointF(dlg.mapToGlobal(local)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &event);
}

// Gives the licence button's text in the dialog's context a translation of its own.
class LicenseTextTranslator : public QTranslator
{
public:
    explicit LicenseTextTranslator(const QString& text) : m_text(text) {}
    // A translator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one, which would fail the check in licenseTextElided().
    bool isEmpty() const override { return false; }
    // A null string means "no translation here", so Qt goes on to the source text. Other texts of
    // the dialog therefore stay English, and so does the licence text when the translator was
    // built with a null string.
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        return qstrcmp(context, "AboutDlg") == 0 && kLicenseText == QLatin1String(source) ? m_text
                                                                                          : QString();
    }

private:
    QString m_text;
};

// Records the addresses handed to the file browser instead of starting one.
struct OpenerCapture
{
    // The lambda keeps the address of this object, so the capture must stay where it was built and
    // must outlive any click that can reach the opener. The answer is what the dialog is told
    // about the browser's start: false plays a failed start.
    explicit OpenerCapture(bool answer = true)
    {
        AboutDlg::s_folderOpener = [this, answer](const QUrl& url) {
            urls << url;
            return answer;
        };
    }
    // Clearing the hook here keeps the dialog from calling a lambda whose object is gone, also
    // when a failed check leaves the test early.
    ~OpenerCapture() { AboutDlg::s_folderOpener = nullptr; }
    QList<QUrl> urls;
};

} // namespace

class TestAboutDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void windowAndWidgets();
    void nameAndVersion();
    void licenseTextElided_data();
    void licenseTextElided();
    void buttonsAccept_data();
    void buttonsAccept();
    void dragging_data();
    void dragging();
    void licenseLinkOpensTheFolderBesideTheBinary();
    void licenseFolderMissing();
    void licenseFolderNotOpened();
};

void TestAboutDlg::init()
{
    // No test may start a real file browser.
    AboutDlg::s_folderOpener = nullptr;
}

void TestAboutDlg::windowAndWidgets()
{
    AboutDlg dlg;
    QCOMPARE(int(dlg.windowFlags()), 0x40801);
    // Equal minimum and maximum sizes keep the user from resizing the dialog, which the fixed
    // positions below depend on.
    QCOMPARE(dlg.minimumSize(), QSize(410, 230));
    QCOMPARE(dlg.maximumSize(), QSize(410, 230));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    auto* title = dlg.findChild<QLabel*>(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("About"));
    QCOMPARE(title->geometry(), QRect(30, 30, 250, 32));
    auto* closeBtn = dlg.findChild<QPushButton*>(QStringLiteral("closeBtn"));
    QVERIFY(closeBtn);
    QCOMPARE(closeBtn->geometry(), QRect(30 + 340, 30, 20, 20));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("ok"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(300, 168, 90, 32));
    QVERIFY(ok->isDefault());

    // The information area at (30, 81): the logo, then 26 pixels, then the texts.
    auto* logo = dlg.findChild<QLabel*>(QStringLiteral("logo"));
    QVERIFY(logo);
    QCOMPARE(geometryInDialog(logo, dlg), QRect(30, 81, 64, 64));
    const QList<QLabel*> texts = dlg.findChildren<QLabel*>(QStringLiteral("text"));
    // Both information labels share the object name "text", so they are told apart by their order
    // in the list: name first, version second. The comparison of their top edges below confirms
    // that order on screen.
    QCOMPARE(texts.size(), 2);
    QPushButton* license = licenseButton(dlg);
    QVERIFY(license);
    QCOMPARE(license->height(), 20);
    QCOMPARE(license->font().pixelSize(), 12); // the font its text is elided in
    // The three cells start in one column at x = 30 + 64 + 26 = 120, right of the logo and its
    // gap.
    for (QWidget* cell : {static_cast<QWidget*>(texts.at(0)), static_cast<QWidget*>(texts.at(1)),
                          static_cast<QWidget*>(license)})
        QCOMPARE(geometryInDialog(cell, dlg).left(), 30 + 64 + 26);
    QVERIFY(geometryInDialog(texts.at(0), dlg).top() < geometryInDialog(texts.at(1), dlg).top());
    QVERIFY(geometryInDialog(texts.at(1), dlg).top() < geometryInDialog(license, dlg).top());
    QVERIFY(geometryInDialog(license, dlg).bottom() <= 81 + 64);

    // The images that the sheet names are there, found whatever the working directory.
    for (const QString& image :
         {QStringLiteral("default/MainFrameUI/close.png"), QStringLiteral("custom/about_logo.png")}) {
        // The two parts are joined without a separator, so the skin root has to end with one. The
        // sheet must contain this very path, and the file must exist there.
        const QString path = SkinMgr::skinRoot() + image;
        QVERIFY2(dlg.styleSheet().contains(path), qPrintable(path));
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    QVERIFY(!dlg.styleSheet().contains(QStringLiteral("./skin/")));
}

void TestAboutDlg::nameAndVersion()
{
    AboutDlg dlg;
    const QList<QLabel*> texts = dlg.findChildren<QLabel*>(QStringLiteral("text"));
    QCOMPARE(texts.size(), 2);
    // Without these two checks an empty name or version would still match below, as a bare "Name:
    // " or "Version: ".
    QVERIFY(!ParamsMgr::appName().isEmpty());
    QVERIFY(!ParamsMgr::version().isEmpty());
    QCOMPARE(texts.at(0)->text(), QStringLiteral("Name: ") + ParamsMgr::appName());
    QCOMPARE(texts.at(1)->text(), QStringLiteral("Version: ") + ParamsMgr::version());
    QCOMPARE(licenseButton(dlg)->text(), kLicenseText);
    // A tooltip is expected only when the text was cut; the English text fits.
    QVERIFY(licenseButton(dlg)->toolTip().isEmpty());
}

void TestAboutDlg::licenseTextElided_data()
{
    QTest::addColumn<QString>("translation"); // empty: the English text
    QTest::addColumn<bool>("elided");
    QTest::newRow("fits") << QString() << false;
    QTest::newRow("too wide")
        << QStringLiteral("Lizenzen der quelloffenen Software, die mit dem Programm geliefert wird") << true;
}

void TestAboutDlg::licenseTextElided()
{
    QFETCH(QString, translation);
    QFETCH(bool, elided);
    // A default font unlike the button's own: the text must be cut in the button's font.
    const QFont appFont = QApplication::font();
    QFont large = appFont;
    large.setPixelSize(20);
    QApplication::setFont(large);
    // The guard refers to appFont by reference. That works because appFont is declared earlier and
    // so is destroyed later. The font is restored also when a check returns early.
    const auto restoreFont = qScopeGuard([&appFont] { QApplication::setFont(appFont); });
    LicenseTextTranslator translator(translation);
    // The translator is needed only while the dialog is constructed, because the button's text is
    // fixed there. It is removed before the dialog is shown.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    AboutDlg dlg;
    QCoreApplication::removeTranslator(&translator);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    const QString full = translation.isEmpty() ? kLicenseText : translation;
    QPushButton* button = licenseButton(dlg);
    const QFontMetrics metrics(button->font()); // the font the button shows its text in
    QVERIFY(metrics.horizontalAdvance(button->text()) <= 250);
    if (elided) {
        QVERIFY(metrics.horizontalAdvance(full) > 250);
        // The cut text ends in the single character U+2026, not in three dots, so chopped(1) takes
        // off the whole ellipsis and leaves a prefix of the full text.
        QVERIFY(button->text().endsWith(QChar(0x2026)));
        QVERIFY(full.startsWith(button->text().chopped(1)));
        // As much of the text as fits: one more character would not.
        const QString longer = full.left(button->text().size()) + QChar(0x2026);
        // The button's text of n characters holds n - 1 from the full text plus the ellipsis, so
        // left(n) has exactly one more. With 30 characters shown, 29 are text, and 30 plus the
        // ellipsis must be wider than 250.
        QVERIFY(metrics.horizontalAdvance(longer) > 250);
        QCOMPARE(button->toolTip(), full);
    } else {
        QCOMPARE(button->text(), full);
        QVERIFY(button->toolTip().isEmpty());
    }
}

void TestAboutDlg::buttonsAccept_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << QStringLiteral("ok");
    QTest::newRow("close") << QStringLiteral("closeBtn");
}

void TestAboutDlg::buttonsAccept()
{
    QFETCH(QString, button);
    AboutDlg dlg;
    QSignalSpy finished(&dlg, &QDialog::finished);
    // open() shows the dialog modally but returns at once, so the test can go on to click. exec()
    // would block here until the dialog closed.
    dlg.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    // The close button has to end the dialog as Accepted too, not as Rejected.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

// The rows pin the edge of the strip on the right: a press at x = 410 - 33 = 377 drags, one at 378
// does not. The strip row presses at y = 100, well below the close button itself, so the strip is
// not limited to the button's height.
void TestAboutDlg::dragging_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button in the dialog") << QPoint(100, 100) << int(Qt::LeftButton) << true;
    QTest::newRow("last pixel before the strip") << QPoint(410 - 33, 200) << int(Qt::LeftButton) << true;
    QTest::newRow("close button's strip") << QPoint(410 - 32, 100) << int(Qt::LeftButton) << false;
    QTest::newRow("right button") << QPoint(100, 100) << int(Qt::RightButton) << false;
}

void TestAboutDlg::dragging()
{
    QFETCH(QPoint, press);
    QFETCH(int, button);
    QFETCH(bool, moves);
    const auto pressed = Qt::MouseButton(button);
    AboutDlg dlg;
    dlg.move(200, 150);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The start is read back, not assumed to be (200, 150), because a window manager may place the
    // window elsewhere.
    const QPoint start = dlg.pos();
    const QPoint delta(40, 25);

    sendMouse(dlg, QEvent::MouseButtonPress, press, pressed, pressed);
    sendMouse(dlg, QEvent::MouseMove, press + delta, Qt::NoButton, pressed);
    // The window system may carry out a move with a delay, hence the waiting comparison. In the
    // rows that must not move it holds at once, and the final check after the drained events
    // covers a late move.
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pos(), moves ? start + delta : start, 2000);
    sendMouse(dlg, QEvent::MouseButtonRelease, press + delta, pressed, Qt::NoButton);

    // After the release the pointer moves the dialog no more, even with the button held
    // again without a new press.
    const QPoint after = dlg.pos();
    sendMouse(dlg, QEvent::MouseMove, press + delta + delta, Qt::NoButton, pressed);
    QVERIFY(KvTest::drainPostedEvents());
    QCOMPARE(dlg.pos(), after);
}

void TestAboutDlg::licenseLinkOpensTheFolderBesideTheBinary()
{
    OpenerCapture opener;
    AboutDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(licenseButton(dlg), Qt::LeftButton);

    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/Open Source Software Licenses/");
    // Comparing the whole list also proves that the click called the opener exactly once.
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(dlg.isVisible());

    // The texts are copied there by the build.
    const QDir dir(folder);
    QVERIFY2(dir.exists(), qPrintable(folder));
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("README.txt"), QStringLiteral("Open Source Software Licenses")},
        {QStringLiteral("Qt.txt"), QStringLiteral("GNU Lesser General Public License")},
        {QStringLiteral("Qt-WebEngine-Chromium.txt"), QStringLiteral("The Chromium Authors")},
        {QStringLiteral("libsodium.txt"), QStringLiteral("ISC License")},
        {QStringLiteral("LGPL-3.0.txt"), QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")},
        {QStringLiteral("GPL-3.0.txt"), QStringLiteral("GNU GENERAL PUBLIC LICENSE")},
    };
    // A typical phrase is looked for in each text, so a file that is empty or holds the wrong
    // licence fails while small changes of wording do not.
    for (const auto& [name, phrase] : expected) {
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY2(QString::fromUtf8(file.readAll()).contains(phrase), qPrintable(name));
    }
    // The build script must not be copied along with the texts.
    QVERIFY(!dir.exists(QStringLiteral("CMakeLists.txt")));
}

void TestAboutDlg::licenseFolderMissing()
{
    OpenerCapture opener;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The parent is a fresh temporary folder, so this subfolder cannot exist.
    const QString missing = temp.path() + QStringLiteral("/Open Source Software Licenses/");
    AboutDlg dlg;
    ModalAnswerer answerer;
    // The answer is arranged before the call because the notice appears during
    // openLicenseFolder(); pressed() is checked as soon as that returns.
    answerer.pressWhenShown(QStringLiteral("okBtn"));
    // ignoreMessage() also demands the message: the test fails if this exact warning is not
    // logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("no licence folder at ") + missing));
    dlg.openLicenseFolder(missing);
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    QVERIFY(opener.urls.isEmpty());
    // The notice shows the path with the platform's separators, while the log line above keeps the
    // forward slashes.
    QVERIFY(answerer.shownTexts().join(QLatin1Char('\n')).contains(QDir::toNativeSeparators(missing)));
}

// The folder exists here, so the opener is reached and its false answer alone leads to the notice.
// The recorded address shows that the attempt was made.
void TestAboutDlg::licenseFolderNotOpened()
{
    OpenerCapture opener(false);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    AboutDlg dlg;
    ModalAnswerer answerer;
    answerer.pressWhenShown(QStringLiteral("okBtn"));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("the file browser did not open ") + temp.path()));
    dlg.openLicenseFolder(temp.path());
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(temp.path())});
    QVERIFY(answerer.shownTexts().join(QLatin1Char('\n')).contains(QStringLiteral("could not be opened")));
}

KV_TEST_MAIN(TestAboutDlg)
#include "tst_aboutdlg.moc"
