/*
 * Checks where dialogs and detached pages appear on a desk of two unequal screens, which Qt's
 * offscreen platform builds from a JSON file written at start. main has to set that platform
 * before QApplication exists, and initTestCase confirms that both screens came up. Tests show a
 * plain widget named mainFrameUI, open a real window through openWindow and compare frame
 * geometries. Windows end up in m_windows, under a helper in m_helpers or in
 * IndependentPageFrame's static list, and cleanup empties all three after each test row.
 */
#include "CWebPageHelper.h"
#include "HomePageMenuBtn.h"
#include "KvPage.h"
#include "KvTestMain.h"
#include "WindowPlacement.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/PlayVideoDialog.h"
#include "dialogs/VideoFileDlg.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/TitleBar.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace {

// An operator's desk: a 1366 x 768 screen with a 1920 x 1080 one to its right.
const QRect kSmallScreen(0, 0, 1366, 768);
// Starts at x = 1366, the first column right of the small screen, so no pixel belongs to both. Its
// last column is 1366 + 1920 - 1 = 3285.
const QRect kLargeScreen(1366, 0, 1920, 1080);

// Writes the screen layout and returns the value for QT_QPA_PLATFORM. The JSON repeats the numbers
// of kSmallScreen and kLargeScreen, so change them together. With a scale of 1 a logical pixel is
// a device pixel.
QByteArray twoScreenPlatform()
{
    const QString folder = QString::fromUtf8(qgetenv("KV_TEST_TMP"));
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    QDir().mkpath(dir.path());
    const QString path = dir.filePath(QStringLiteral("two-screens.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(
            R"({"windowFrameMargins":false,"screens":[)"
            R"({"name":"Small","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
            R"({"name":"Large","x":1366,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    return "offscreen:configfile=" + path.toUtf8();
}

// The test itself keeps windows of the first three kinds. A DeviceWindow belongs to its
// CWebPageHelper, so openWindow and cleanup treat it apart.
enum class Kind
{
    Player,
    Picture,
    FileWindow,
    DeviceWindow
};

class PlainPage : public KvPage
{
public:
    PlainPage() { setPageType(KV::PAGE_LIVE_VIEW); }
};

// A visible rectangle of pixels that differ from the colour at reference.
int pixelsOtherThan(const QImage& image, const QRect& area, const QPoint& reference)
{
    const QRgb background = image.pixel(reference);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

// QRect::center() rounds to whole pixels, so an even and an odd size can differ by one although
// both are centred; hence the tolerance.
bool centredOn(const QRect& window, const QRect& area)
{
    const QPoint d = window.center() - area.center();
    return qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1;
}

} // namespace

// A failing QVERIFY returns from the test function at once. The windows are therefore kept in
// members and deleted in cleanup, which QTest calls after a failed row too.
class TestWindowsOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void opensCentredOnTheMainWindow_data();
    void opensCentredOnTheMainWindow();
    void secondFileWindowOpensBesideTheFirst();
    void detachedPageOpensOnTheScreenUnderThePointer_data();
    void detachedPageOpensOnTheScreenUnderThePointer();
    void detachedTabShowsTheFunctionsIcon();

private:
    QWidget* openWindow(Kind kind);

    std::unique_ptr<QWidget> m_mainWindow;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    // Weak pointers: a helper that is already gone reads as null, and deleting null does nothing.
    QList<QPointer<CWebPageHelper>> m_helpers;
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestWindowsOpen::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("snapshot.png"));
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(m_picture));
}

// Opened windows go before the main window they were placed over. The detached frames are walked
// through a copy of their static list, so that a frame leaving the list as it dies cannot upset
// the loop.
void TestWindowsOpen::cleanup()
{
    m_windows.clear();
    for (const QPointer<CWebPageHelper>& helper : std::exchange(m_helpers, {}))
        delete helper.data();
    m_mainWindow.reset();
    for (IndependentPageFrame* window :
         std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
        delete window;
}

// Returns a shown window that the class keeps, or null when the device window was refused. The
// helper is stored before ShowConfigPage is called, so cleanup deletes it after a refusal as well.
QWidget* TestWindowsOpen::openWindow(Kind kind)
{
    std::unique_ptr<QWidget> window;
    switch (kind) {
    case Kind::Player:
        window = std::make_unique<PlayVideoDialog>();
        break;
    case Kind::Picture:
        window = std::make_unique<ImageDialog>(m_picture);
        break;
    case Kind::FileWindow:
        window = std::make_unique<VideoFileDlg>(QStringLiteral("about:blank"), nullptr);
        break;
    case Kind::DeviceWindow: {
        // Owned by its helper, which the test deletes; nothing listens on the port.
        auto* helper = new CWebPageHelper(QStringLiteral("Device 01"), nullptr);
        m_helpers.append(helper);
        if (!helper->ShowConfigPage(QStringLiteral("127.0.0.1"), 9, QString(), QString(), 0,
                                    QStringLiteral("en"), QStringLiteral("US")))
            return nullptr;
        return helper->window();
    }
    }
    window->show();
    // Taken before the move below, which leaves window empty.
    QWidget* shown = window.get();
    m_windows.push_back(std::move(window));
    return shown;
}

void TestWindowsOpen::opensCentredOnTheMainWindow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QRect>("screen");

    // 1138 x 640 centred on the small screen: (1366 - 1138) / 2 = 114 and (768 - 640) / 2 = 64.
    // The second is centred on the large one in the same way. The third starts 1200 pixels into
    // it, so 720 of its 1600 columns and 780 of its 900 rows can be seen.
    const QRect onSmall(114, 64, 1138, 640);
    const QRect onLarge(1366 + 160, 90, 1600, 900);
    const QRect offTheEdge(1366 + 1200, 300, 1600, 900);
    const std::pair<const char*, Kind> kinds[] = {{"player", Kind::Player},
                                                  {"picture viewer", Kind::Picture},
                                                  {"file window", Kind::FileWindow},
                                                  {"device window", Kind::DeviceWindow}};
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, main window on the small screen", name) << kind << onSmall << kSmallScreen;
        QTest::addRow("%s, main window on the large screen", name) << kind << onLarge << kLargeScreen;
        QTest::addRow("%s, main window partly off the large screen", name)
            << kind << offTheEdge << kLargeScreen;
    }
}

void TestWindowsOpen::opensCentredOnTheMainWindow()
{
    QFETCH(Kind, kind);
    QFETCH(QRect, mainWindow);
    QFETCH(QRect, screen);

    m_mainWindow = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_mainWindow->setObjectName(QStringLiteral("mainFrameUI"));
    m_mainWindow->setGeometry(mainWindow);
    m_mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mainWindow.get()));

    QWidget* window = openWindow(kind);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 lies off its screen")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
    // Centred on the part of the main window that can be seen, where it leaves room.
    const QRect visible = mainWindow.intersected(screen);
    // The centres at which a window of this size still fits on the screen. In the rows partly off
    // the screen the visible part has its centre at x = 2925; a frame 800 wide fits only up to
    // 3285 - 400 = 2885, so there the window has to move inwards and only the check against the
    // screen applies.
    const QRect room =
        screen.adjusted(frame.width() / 2, frame.height() / 2, -frame.width() / 2, -frame.height() / 2);
    if (room.contains(visible.center()))
        QVERIFY2(centredOn(frame, visible),
                 qPrintable(QStringLiteral("at %1,%2").arg(frame.x()).arg(frame.y())));

    // A 1-pixel line along each edge.
    const QList<QWidget*> lines = window->findChildren<QWidget*>(QLatin1String(WindowPlacement::kBorderName));
    QCOMPARE(lines.size(), 4);
    QRegion covered;
    for (const QWidget* line : lines) {
        QVERIFY(line->isVisible());
        QVERIFY(qMin(line->width(), line->height()) == 1);
        covered += line->geometry();
    }
    const QRect inside = window->rect();
    // The four lines together must be the window's outermost ring: the whole rectangle less the
    // same one shrunk by a pixel on each side. A gap in a corner fails as well; overlapping
    // corners do no harm, as a region is a set of pixels.
    QCOMPARE(covered, QRegion(inside) - QRegion(inside.adjusted(1, 1, -1, -1)));
}

// Both windows are of one kind and over one main window, so centring alone would put them on the
// same spot. The second has to shift in both directions and still lie on the small screen.
void TestWindowsOpen::secondFileWindowOpensBesideTheFirst()
{
    m_mainWindow = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_mainWindow->setObjectName(QStringLiteral("mainFrameUI"));
    m_mainWindow->setGeometry(114, 64, 1138, 640);
    m_mainWindow->show();

    QWidget* videos = openWindow(Kind::FileWindow);
    QVERIFY(QTest::qWaitForWindowExposed(videos));
    QWidget* pictures = openWindow(Kind::FileWindow);
    QVERIFY(QTest::qWaitForWindowExposed(pictures));

    const QRect first = videos->frameGeometry();
    const QRect second = pictures->frameGeometry();
    QVERIFY(kSmallScreen.contains(second));
    // Moved far enough that the first one's edges can be seen, not exactly on top of it.
    QVERIFY2(qAbs(second.x() - first.x()) >= 16 && qAbs(second.y() - first.y()) >= 16,
             qPrintable(QStringLiteral("%1,%2 over %3,%4")
                            .arg(second.x())
                            .arg(second.y())
                            .arg(first.x())
                            .arg(first.y())));
}

void TestWindowsOpen::detachedPageOpensOnTheScreenUnderThePointer_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("minimum");
    // The frame's minimum of 1600 x 900 fits on the large screen; on the small one it is cut down
    // to 1366 x 768.
    QTest::newRow("large screen") << kLargeScreen << QSize(1600, 900);
    QTest::newRow("small screen: fits it") << kSmallScreen << QSize(1366, 768);
}

void TestWindowsOpen::detachedPageOpensOnTheScreenUnderThePointer()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, minimum);

    // The main window on the other screen: the page goes where the pointer dropped it.
    m_mainWindow = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_mainWindow->setObjectName(QStringLiteral("mainFrameUI"));
    m_mainWindow->setGeometry(screen == kSmallScreen ? QRect(1526, 90, 1600, 900)
                                                     : QRect(114, 64, 1138, 640));
    m_mainWindow->show();
    // Off the screen's centre, so that a window centred on the pointer instead of on the screen
    // would be noticed.
    QCursor::setPos(screen.center() + QPoint(200, 100));

    HomePageMenuBtn tab(QStringLiteral("LivePlay"), QStringLiteral("liveMenuBtn"));
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(new PlainPage, &tab, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->minimumSize(), minimum);
    const QRect frame = window->frameGeometry();
    QVERIFY(screen.contains(frame));
    QVERIFY(centredOn(frame, screen));
}

void TestWindowsOpen::detachedTabShowsTheFunctionsIcon()
{
    HomePageMenuBtn tab(QStringLiteral("LivePlay"), QStringLiteral("liveMenuBtn"));
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(new PlainPage, &tab, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    HomePageMenuBtn* copy = window->findChild<TitleBar*>()->tabCopy();
    QVERIFY(copy->isVisible());
    // grab() returns device pixels. Dividing by the ratio below turns the height into logical
    // pixels; at this scale both are the same.
    const QImage shot = copy->grab().toImage();
    // The icon lies left of the text (36 pixels of padding); the tab's own background is
    // taken above it, in the middle of the tab.
    const QRect iconArea(4, 4, 28, shot.height() / copy->devicePixelRatio() - 8);
    QVERIFY2(pixelsOtherThan(shot, iconArea, QPoint(shot.width() / 2, 2)) > 40,
             "no icon on the detached tab");
}

// The platform is set after prepareEnvironment, so this value stands whatever that call chose, and
// before QApplication, which loads its platform plugin while it is constructed.
int main(int argc, char** argv)
{
    KvTest::prepareEnvironment();
    qputenv("QT_QPA_PLATFORM", twoScreenPlatform());
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    TestWindowsOpen tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowsopen.moc"
