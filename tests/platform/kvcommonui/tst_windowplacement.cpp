/*
 * Checks the geometry that WindowPlacement computes and the border it draws. The placement tests
 * are table driven: each row gives sizes and rectangles in one desktop coordinate system that
 * spans two side-by-side screens, and the expected top-left corner. No real window or monitor is
 * involved there, so the results don't depend on the machine. The border test does show a real
 * widget, grabs its pixels and counts its border lines while it switches to full screen and back.
 */
#include "KvTestMain.h"
#include "WindowPlacement.h"

#include <QImage>
#include <QWidget>

namespace {

// Two screens side by side: a 1920 x 1080 primary (task bar of 40 at the bottom) and a
// 1366 x 768 secondary to its right.
const QRect kPrimary(0, 0, 1920, 1040);
const QRect kSecondary(1920, 0, 1366, 728);
// The order matters: screenOf() answers with an index into this list, 0 for the primary and 1 for
// the secondary.
const QList<QRect> kScreens{kPrimary, kSecondary};

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void overMainWindow_data();
    void overMainWindow();
    void beside_data();
    void beside();
    void screenOfAWindowOffEveryScreen();
    void borderLinesFollowTheWindow();
};

void TestWindowPlacement::overMainWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QPoint>("topLeft");

    // x = 100 + (1600 - 800) / 2 = 500 and y = 50 + (900 - 600) / 2 = 200.
    QTest::newRow("centred on the main window on the primary screen")
        << QSize(800, 600) << QRect(100, 50, 1600, 900) << QPoint(500, 200);
    QTest::newRow("centred on the main window on the secondary screen")
        << QSize(800, 600) << QRect(2034, 44, 1138, 640) << QPoint(2203, 64);
    // Centring gives y = 44 + (640 - 730) / 2 = -1, which is raised to the top of the screen at 0.
    QTest::newRow("larger than the main window, still centred on it")
        << QSize(1100, 730) << QRect(2034, 44, 1138, 640) << QPoint(2053, 0);
    // Centring gives x = 2034 - 231 = 1803, left of this screen, so x becomes 1920. The right and
    // bottom overhang is accepted so that the top-left corner stays reachable.
    QTest::newRow("larger than the screen: top-left corner on the screen")
        << QSize(1600, 900) << QRect(2034, 44, 1138, 640) << QPoint(1920, 0);
    // The primary shows x from 1400 to 1920, 520 wide, so x = 1400 + (520 - 400) / 2 = 1460. The
    // secondary holds the smaller part, 480 wide.
    QTest::newRow("main window partly off the right of the primary screen: on its visible part")
        << QSize(400, 300) << QRect(1400, 100, 1000, 600) << QPoint(1460, 250);
    QTest::newRow("main window partly above and left of the screen")
        << QSize(400, 300) << QRect(-500, -200, 1000, 600) << QPoint(50, 50);
    // The visible part is 340 high, which centres y at 570; the window would end at 1170, so y is
    // pulled up to 1040 - 600 = 440.
    QTest::newRow("kept inside the screen at the bottom")
        << QSize(800, 600) << QRect(200, 700, 1000, 600) << QPoint(300, 440);
}

void TestWindowPlacement::overMainWindow()
{
    QFETCH(QSize, window);
    QFETCH(QRect, mainWindow);
    QFETCH(QPoint, topLeft);
    QCOMPARE(WindowPlacement::overMainWindow(window, mainWindow, kScreens), topLeft);
}

void TestWindowPlacement::beside_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("other");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("room on the right")
        << QSize(600, 400) << QRect(100, 100, 600, 400) << kPrimary << QPoint(700, 100);
    QTest::newRow("room only on the left")
        << QSize(600, 400) << QRect(1200, 100, 600, 400) << kPrimary << QPoint(600, 100);
    // Neither side has 1100 free, so the window is shifted by 48 both ways: 410 + 48 = 458 and 155
    // + 48 = 203.
    QTest::newRow("no room beside: moved down and right")
        << QSize(1100, 730) << QRect(410, 155, 1100, 730) << kPrimary << QPoint(458, 203);
    QTest::newRow("on a small screen the move is kept on it")
        << QSize(1100, 730) << QRect(2053, 0, 1100, 730) << kSecondary << QPoint(2101, 0);
    QTest::newRow("at the lower right corner: moved up and left")
        << QSize(1366, 728) << QRect(1920, 0, 1366, 728) << kSecondary << QPoint(1920, 0);
    // Shifting down and right would be clamped straight back to (1986, 28), on top of the other
    // window. The shift goes the other way instead: 1986 - 48 = 1938, and 28 - 48 is raised to 0.
    QTest::newRow("filling the screen but one corner")
        << QSize(1300, 700) << QRect(1986, 28, 1300, 700) << kSecondary << QPoint(1938, 0);
}

void TestWindowPlacement::beside()
{
    QFETCH(QSize, window);
    QFETCH(QRect, other);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    const QPoint placed = WindowPlacement::beside(window, other, screen);
    QCOMPARE(placed, topLeft);
    // Wherever there is room for it, the window is never exactly on top of the other.
    if (window.width() < screen.width() || window.height() < screen.height())
        QVERIFY(placed != other.topLeft());
}

void TestWindowPlacement::screenOfAWindowOffEveryScreen()
{
    QCOMPARE(WindowPlacement::screenOf(QRect(3400, 100, 200, 200), kScreens), 1);
    QCOMPARE(WindowPlacement::screenOf(QRect(-900, 100, 200, 200), kScreens), 0);
    // Overlaps both screens: 120 pixels of its width are on the primary and 280 on the secondary,
    // so the larger share wins.
    QCOMPARE(WindowPlacement::screenOf(QRect(1800, 0, 400, 400), kScreens), 1);
    QCOMPARE(WindowPlacement::screenOf(QRect(0, 0, 10, 10), {}), -1);
}

void TestWindowPlacement::borderLinesFollowTheWindow()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background-color: #101010;"));
    window.setAttribute(Qt::WA_StyledBackground);
    auto* filling = new QWidget(&window);
    filling->setAttribute(Qt::WA_StyledBackground);
    filling->setStyleSheet(QStringLiteral("background-color: #202020;"));
    WindowPlacement::addBorder(&window, QStringLiteral("#3a7bd5"));
    window.resize(300, 200);
    // A child that covers the whole window, as a page view does, made after the border.
    auto* cover = new QWidget(&window);
    cover->setAttribute(Qt::WA_StyledBackground);
    cover->setStyleSheet(QStringLiteral("background-color: #202020;"));
    cover->setGeometry(0, 0, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(420, 260);
    cover->setGeometry(0, 0, 420, 260);

    QTRY_COMPARE_WITH_TIMEOUT(window.grab().toImage().size(), QSize(420, 260), 2000);
    const QImage shot = window.grab().toImage();
    const QColor border(0x3a, 0x7b, 0xd5);
    for (const QPoint& edge :
         {QPoint(0, 130), QPoint(419, 130), QPoint(210, 0), QPoint(210, 259), QPoint(0, 0), QPoint(419, 259)})
        QCOMPARE(shot.pixelColor(edge), border);
    // One pixel in from the edge the cover shows again, so the line is exactly one pixel thick.
    QCOMPARE(shot.pixelColor(1, 130), QColor(0x20, 0x20, 0x20));
    QCOMPARE(shot.pixelColor(418, 258), QColor(0x20, 0x20, 0x20));

    // Full screen shows the content edge to edge; back to normal, the border returns.
    const auto linesShown = [&window] {
        int shown = 0;
        for (const QWidget* line : window.findChildren<QWidget*>(QLatin1String(WindowPlacement::kBorderName)))
            shown += line->isVisible() ? 1 : 0;
        return shown;
    };
    QCOMPARE(linesShown(), 4);
    window.showFullScreen();
    QTRY_COMPARE_WITH_TIMEOUT(linesShown(), 0, 2000);
    window.showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(linesShown(), 4, 2000);
}

KV_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
