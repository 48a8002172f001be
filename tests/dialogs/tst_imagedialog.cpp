#include "KvTestMain.h"
#include "dialogs/ImageDialog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

class TestImageDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scalesThePicture_data();
    void scalesThePicture();
    void showsFileNameAndPath_data();
    void showsFileNameAndPath();
    void pictureThatCannotBeLoaded_data();
    void pictureThatCannotBeLoaded();
    void openButtonOpensTheFolder();
    void leftDragMovesTheDialog_data();
    void leftDragMovesTheDialog();

private:
    QString writePicture(const QString& relativePath, const QSize& size) const;
    ImageDialog* showDialog(const QString& path);
    template <typename T> T* child(const char* name) const
    {
        return m_dialog->findChild<T*>(QLatin1String(name));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ImageDialog> m_dialog;
};

void TestImageDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageDialog::cleanup()
{
    // The dialog goes first, while the folder that holds its picture still exists.
    m_dialog.reset();
    m_dir.reset();
    // The opener is set for the whole class and may hold the lambda of openButtonOpensTheFolder(),
    // whose captured list is gone by now.
    ImageDialog::setFolderOpener(nullptr);
}

QString TestImageDialog::writePicture(const QString& relativePath, const QSize& size) const
{
    const QString path = m_dir->filePath(relativePath);
    // QImage::save() creates no folders, so the parents must exist first. A failed save gives an
    // empty path, which the callers check.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, "PNG") ? path : QString();
}

// The fixture keeps ownership, so callers must not delete the result. It is null when the window
// is not exposed within 3 seconds.
ImageDialog* TestImageDialog::showDialog(const QString& path)
{
    m_dialog = std::make_unique<ImageDialog>(path);
    m_dialog->show();
    if (!QTest::qWaitForWindowExposed(m_dialog.get(), 3000))
        return nullptr;
    return m_dialog.get();
}

void TestImageDialog::scalesThePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    // The width sets the scale: 720 / 1920 = 0.375, and 1080 * 0.375 = 405.
    QTest::newRow("wide, reduced") << QSize(1920, 1080) << QSize(720, 405);
    QTest::newRow("small, enlarged") << QSize(400, 300) << QSize(720, 540);
    // At a width of 720 this picture would be 1440 high, so the height decides: 560 / 2000 = 0.28,
    // which leaves a width of 280.
    QTest::newRow("tall, height bound") << QSize(1000, 2000) << QSize(280, 560);
}

void TestImageDialog::scalesThePicture()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);

    const QString path = writePicture(QStringLiteral("snap.png"), picture);
    QVERIFY(!path.isEmpty());
    QVERIFY(showDialog(path));

    auto* image = child<QLabel>(ImageDialog::kImageLabelName);
    QVERIFY(image);
    QCOMPARE(image->pixmap().size(), shown);
    // The label must match the picture's height exactly but may be wider than it.
    QCOMPARE(image->size().height(), shown.height());
    QVERIFY(image->width() >= shown.width());
}

void TestImageDialog::showsFileNameAndPath_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringLiteral("a/shot.png") << false;
    const QString longFolder = QString(60, QLatin1Char('x'));
    // Five folders of 60 characters, their slashes and the file name make 318 characters, even
    // before the temporary folder's own path.
    QTest::newRow("long") << QStringLiteral("%1/%1/%1/%1/%1/long name.png").arg(longFolder) << true;
}

void TestImageDialog::showsFileNameAndPath()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, elided);

    const QString path = writePicture(relativePath, QSize(64, 48));
    QVERIFY(!path.isEmpty());
    QVERIFY(showDialog(path));

    auto* title = child<QLabel>(ImageDialog::kTitleLabelName);
    auto* shownPath = child<QLabel>(ImageDialog::kPathLabelName);
    QVERIFY(title && shownPath);
    QCOMPARE(title->text(), QFileInfo(path).fileName());
    QVERIFY(shownPath->isVisible());

    const QString text = shownPath->text();
    if (!elided) {
        QCOMPARE(text, path);
        return;
    }
    QVERIFY(text.endsWith(QChar(0x2026)));
    // Without the ellipsis the text must be the start of the path, so the cut is at the end and
    // not in the middle.
    QVERIFY(path.startsWith(text.chopped(1)));
    // A full path with an ellipsis merely appended would pass the two checks above.
    QVERIFY(text.size() < path.size());
    QVERIFY(shownPath->fontMetrics().horizontalAdvance(text) <= ImageDialog::kPathWidth);
}

void TestImageDialog::pictureThatCannotBeLoaded_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("broken file") << true;
    QTest::newRow("missing file") << false;
}

void TestImageDialog::pictureThatCannotBeLoaded()
{
    QFETCH(bool, exists);

    const QString path = m_dir->filePath(QStringLiteral("broken.png"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture");
    }
    // This must come before the dialog is made. It also fails the test if the warning is never
    // logged.
    QTest::ignoreMessage(QtWarningMsg, "Image could not be loaded.");
    QVERIFY(showDialog(path));

    auto* title = child<QLabel>(ImageDialog::kTitleLabelName);
    auto* image = child<QLabel>(ImageDialog::kImageLabelName);
    auto* close = child<QPushButton>(ImageDialog::kCloseButtonName);
    QVERIFY(title && image && close);
    QCOMPARE(title->text(), QStringLiteral("broken.png"));
    QVERIFY(title->isVisible());
    QVERIFY(image->isVisible());
    QVERIFY(image->pixmap().isNull());
    QCOMPARE(image->text(), QCoreApplication::translate("ImageDialog", "The picture could not be loaded."));
    // The button must not exist at all here; a hidden one would fail too.
    QVERIFY(!child<QPushButton>(ImageDialog::kOpenButtonName));

    QVERIFY(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

void TestImageDialog::openButtonOpensTheFolder()
{
    QList<QUrl> opened;
    // Records the URL in place of opening a file manager. Returning true reports success to the
    // dialog.
    ImageDialog::setFolderOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString path = writePicture(QStringLiteral("day/shot.png"), QSize(32, 32));
    QVERIFY(!path.isEmpty());
    QVERIFY(showDialog(path));

    auto* open = child<QPushButton>(ImageDialog::kOpenButtonName);
    QVERIFY(open && open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);

    // One entry shows a single call, and it names the folder rather than the picture in it.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("day")))});
    QVERIFY(m_dialog->isVisible());
}

void TestImageDialog::leftDragMovesTheDialog_data()
{
    QTest::addColumn<QString>("target"); // object name of the widget pressed, empty: the dialog
    QTest::newRow("dialog") << QString();
    QTest::newRow("picture") << QString::fromLatin1(ImageDialog::kImageLabelName);
    QTest::newRow("title") << QString::fromLatin1(ImageDialog::kTitleLabelName);
    QTest::newRow("path") << QString::fromLatin1(ImageDialog::kPathLabelName);
}

void TestImageDialog::leftDragMovesTheDialog()
{
    QFETCH(QString, target);

    const QString path = writePicture(QStringLiteral("shot.png"), QSize(400, 300));
    QVERIFY(!path.isEmpty());
    QVERIFY(showDialog(path));
    m_dialog->move(100, 80);
    // Window systems may apply a move late, so the position is awaited before the drag is measured
    // from it.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->pos(), QPoint(100, 80), 2000);

    QWidget* pressed = target.isEmpty() ? m_dialog.get() : m_dialog->findChild<QWidget*>(target);
    QVERIFY(pressed);
    const QPoint local(5, 5);
    // Taken once, before the dialog moves; mapping again during the drag would add the distance
    // already covered.
    const QPoint start = pressed->mapToGlobal(local);
    const auto send = [pressed, local](QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                                       Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pressed, &event);
    };

    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->pos(), QPoint(140, 105), 2000);
    // The offset counts from the press, not from the last move: (100 - 30, 80 + 10) = (70, 90).
    send(QEvent::MouseMove, start + QPoint(-30, 10), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->pos(), QPoint(70, 90), 2000);
    send(QEvent::MouseButtonRelease, start + QPoint(-30, 10), Qt::LeftButton, Qt::NoButton);

    // Without the left button held the pointer no longer drags the dialog.
    send(QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    QCoreApplication::processEvents();
    // A drag still going on would have put the dialog at (300, 280).
    QCOMPARE(m_dialog->pos(), QPoint(70, 90));
}

KV_TEST_MAIN(TestImageDialog)
#include "tst_imagedialog.moc"
