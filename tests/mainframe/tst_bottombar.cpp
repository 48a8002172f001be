/*
 * Tests the bottom bar in three layers: the static gauge painting, the alarm button with its dot,
 * and the sampling of processor and memory load. Painting is judged by reading pixels from
 * rendered images, with the positions worked out from the gauge's geometry. The parsers for
 * typeperf, /proc/stat and /proc/meminfo are fed fixed text, so their tables run on any platform;
 * an empty optional there means "no reading", which differs from a load of 0. Two tests let a live
 * bar sample the machine and skip on Windows. Those that need a login start their own
 * ServiceFixture and log out at the end.
 */
#include "CornerNotices.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"
#include "dialogs/RealAlarmInfoDlg.h"
#include "homepage/HomePageUI.h"
#include "mainframe/BottomBarUI.h"
#include "mainframe/CpuSample.h"
#include "mainframe/KvMainFrameUI.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtMath>

#include <optional>

// QTest::addColumn() and QFETCH pass values through QVariant, so the optional types have to be
// known to the meta-type system before the data tables use them.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// With 300 columns the last one is 299. The gauge's left edge is then 299 - 16 - 25.5 = 257.5, and
// half its width of 25 puts the centre at x = 270, the same as 299 - 16 - 13.
constexpr int kImageWidth = 300;
constexpr int kRight = kImageWidth - 1;
constexpr int kOffset = 16;
// Centre of a gauge circle (x = right - offset - 25.5, y = 7.5, 25 x 25) and the middle of
// its 2-pixel ring.
const QPointF kCentre(kRight - kOffset - 13.0, 20.0);
// The circle's radius is 25 / 2 = 12.5; half of the 2-pixel ring less gives 11.5, so samples fall
// on the middle of the stroke and not on its blended edges.
constexpr double kRingRadius = 11.5;

// drawGauge() is static and needs no widget. The image is first filled with the bar's own
// background colour, because the test later expects to find that colour between ring and number.
QImage renderGauge(int value)
{
    QImage image(kImageWidth, 40, QImage::Format_ARGB32);
    image.fill(QColor(SkinMgr::themeSecondColor()));
    QPainter painter(&image);
    BottomBarUI::drawGauge(painter, kRight, kOffset, value);
    return image;
}

// The ring at a clock angle, counted clockwise from 12 o'clock in degrees.
QColor ringAt(const QImage& image, double degrees)
{
    // Sine gives x and negated cosine gives y, since y grows downwards in an image. At 90 degrees
    // the point is (270 + 11.5, 20), which reads pixel (281, 20), the 3 o'clock position.
    const double a = qDegreesToRadians(degrees);
    const QPointF p = kCentre + QPointF(kRingRadius * qSin(a), -kRingRadius * qCos(a));
    return image.pixelColor(qFloor(p.x()), qFloor(p.y()));
}

// Compares channel by channel, limits included, because antialiasing shifts colours slightly. One
// channel beyond the tolerance is enough to tell two colours apart.
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the inner disc drawn in (nearly) the colour, i.e. the number's strokes.
int innerPixelsOf(const QImage& image, const QColor& color)
{
    // Scans rows 11 to 29 and columns 262 to 278 around the centre. The tolerance of 40 is wider
    // than the default because thin glyph strokes are blended with the background.
    int count = 0;
    for (int y = 11; y < 30; ++y) {
        for (int x = qFloor(kCentre.x()) - 8; x <= qFloor(kCentre.x()) + 8; ++x)
            count += near(image.pixelColor(x, y), color, 40) ? 1 : 0;
    }
    return count;
}

// The bar as it paints itself, without the alarm button on top.
QImage paintedBar(BottomBarUI& bar)
{
    // The render flags leave out DrawChildren, which is what keeps the button out of the picture.
    // The black fill gives the image a defined content before the bar paints over it.
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The button covers x 16 to 39 and y 8 to 31, so the probed pixel (35, 12) lies in its upper right
// corner. The colour must match exactly, so the pixel has to be inside the dot and not on its
// blended edge.
bool dotPainted(BottomBarUI& bar)
{
    return paintedBar(bar).pixelColor(35, 12) == QColor(SkinMgr::alarmRedColor());
}

} // namespace

class TestBottomBar : public QObject
{
    Q_OBJECT
private slots:
    void gaugeColourAndArc_data();
    void gaugeColourAndArc();
    void alarmDot();
    void buttonFollowsThePanel_data();
    void buttonFollowsThePanel();
    void typeperfLine_data();
    void typeperfLine();
    void typeperfCounterByVersion_data();
    void typeperfCounterByVersion();
    void typeperfFromSystemFolder_data();
    void typeperfFromSystemFolder();
    void procStatLoad_data();
    void procStatLoad();
    void meminfoLoad_data();
    void meminfoLoad();
    void realSampleReachesTheService();
    void gaugesShowADashBeforeTheFirstReading();
};

// 79 and 80 are the two sides of the change from green to red. At 0 there is no arc and the ring
// shows the track, yet the number is still drawn in green.
void TestBottomBar::gaugeColourAndArc_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("arc"); // the arc covers 3, 6 and 9 o'clock
    QTest::newRow("0") << 0 << QStringLiteral("#00C385") << false;
    QTest::newRow("79") << 79 << QStringLiteral("#00C385") << true;
    QTest::newRow("80") << 80 << SkinMgr::cpuRedColor() << true;
    QTest::newRow("100") << 100 << SkinMgr::cpuRedColor() << true;
}

void TestBottomBar::gaugeColourAndArc()
{
    QFETCH(int, value);
    QFETCH(QString, colour);
    QFETCH(bool, arc);
    const QImage image = renderGauge(value);
    const QColor track(SkinMgr::cpuRoundedProgressColor());
    const QColor expectedRing = arc ? QColor(colour) : track;
    // The three angles are 25, 50 and 75 percent of the circle, so a value of 79 or more covers
    // them all and 0 covers none.
    for (double degrees : {90.0, 180.0, 270.0})
        QVERIFY2(
            near(ringAt(image, degrees), expectedRing),
            qPrintable(
                QStringLiteral("ring at %1 degrees is %2").arg(degrees).arg(ringAt(image, degrees).name())));
    // Past the value's end (80 % = 288 degrees) the track shows.
    if (value < 100)
        QVERIFY(near(ringAt(image, 310.0), track));
    else
        QVERIFY(near(ringAt(image, 310.0), QColor(colour)));
    // Inside the ring: the bar's colour around the number, which has the value colour.
    QCOMPARE(image.pixelColor(qFloor(kCentre.x()), 10), QColor(SkinMgr::themeSecondColor()));
    // The number must show in the colour of the value, and the other of the two colours must not
    // occur at all: a green gauge has no red pixel and the reverse.
    QVERIFY(innerPixelsOf(image, QColor(colour)) > 3);
    QCOMPARE(innerPixelsOf(image, QColor(colour == SkinMgr::cpuRedColor() ? QStringLiteral("#00C385")
                                                                          : SkinMgr::cpuRedColor())),
             0);
}

// One bar goes through a chain of states here, and each step starts from the state the previous
// one left. The spy is never cleared, so its count runs on from 1 to 3 over the clicks.
void TestBottomBar::alarmDot()
{
    BottomBarUI bar(nullptr);
    bar.resize(600, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QPushButton* alarm = bar.alarmButton();
    QCOMPARE(alarm->size(), QSize(24, 24));
    QCOMPARE(alarm->pos(), QPoint(16, 8));
    // Stands for the alarm panel, shown and hidden as the main window does on request.
    QWidget panel;
    panel.hide();
    // The bar watches the panel itself and does not count its own clicks. That is why hiding or
    // showing the panel directly, as done further down, changes what the bar reports.
    bar.followAlarmPanel(&panel);
    // The signal's argument is the wanted visibility, so connecting it to setVisible() makes a
    // click open or close the panel at once.
    connect(&bar, &BottomBarUI::showRealAlarmInfo, &panel, &QWidget::setVisible);
    QSignalSpy spy(&bar, &BottomBarUI::showRealAlarmInfo);

    // Panel hidden, button visible: an alarm sets the dot.
    bar.onAlarmInfo();
    QVERIFY(bar.hasNewAlarm());
    QVERIFY(dotPainted(bar));

    // A click clears it and asks for the panel.
    QTest::mouseClick(alarm, Qt::LeftButton);
    QVERIFY(!bar.hasNewAlarm());
    QVERIFY(!dotPainted(bar));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(bar.isAlarmDlgShown());

    // Panel shown: no dot.
    bar.onAlarmInfo();
    QVERIFY(!bar.hasNewAlarm());
    QVERIFY(!dotPainted(bar));

    // The panel closed by itself: the next alarm sets the dot again, the next click opens it.
    panel.hide();
    QVERIFY(!bar.isAlarmDlgShown());
    bar.onAlarmInfo();
    QVERIFY(bar.hasNewAlarm());
    QTest::mouseClick(alarm, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);

    // The Alarm Information tab: button hidden, dot cleared, alarms set none.
    panel.hide();
    bar.onAlarmInfo();
    QVERIFY(bar.hasNewAlarm());
    bar.setAlarmBtnVisible(false);
    // isHidden() tells whether the button itself was hidden, regardless of the state of its
    // parents.
    QVERIFY(alarm->isHidden());
    QVERIFY(!bar.hasNewAlarm());
    bar.onAlarmInfo();
    QVERIFY(!bar.hasNewAlarm());
    QVERIFY(!dotPainted(bar));

    // Leaving the tab with the panel hidden: the button is back and an alarm sets the dot.
    bar.setAlarmBtnVisible(true);
    QVERIFY(!alarm->isHidden());
    QVERIFY(!bar.isAlarmDlgShown());
    bar.onAlarmInfo();
    QVERIFY(dotPainted(bar));

    // The panel opened by other means than the button (leaving the tab brings it back):
    // the dot goes, an alarm sets none, and the next click asks to close it.
    panel.show();
    // Showing the panel is enough to clear the dot, without a click on the button.
    QVERIFY(!bar.hasNewAlarm());
    QVERIFY(!dotPainted(bar));
    // A repeated call with the button already visible must leave the panel's state as it is.
    bar.setAlarmBtnVisible(true);
    QVERIFY(bar.isAlarmDlgShown());
    bar.onAlarmInfo();
    QVERIFY(!dotPainted(bar));
    QTest::mouseClick(alarm, Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
    QVERIFY(panel.isHidden());
}

// The alarm button of a real main window against the service: its clicks and its dot
// follow the panel as it is on screen, across page changes and refused clicks.
void TestBottomBar::buttonFollowsThePanel_data()
{
    QTest::addColumn<bool>("mayOpen");    // the user has the alarm information right
    QTest::addColumn<bool>("openFirst");  // the bell is clicked before the page change
    QTest::addColumn<bool>("panelShown"); // after the page change
    QTest::newRow("open, page change") << true << true << true;
    QTest::newRow("closed, page change") << true << false << false;
    QTest::newRow("no right, click refused") << false << true << false;
}

void TestBottomBar::buttonFollowsThePanel()
{
    QFETCH(bool, mayOpen);
    QFETCH(bool, openFirst);
    QFETCH(bool, panelShown);
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser());
    // Everything but quit (1) and alarm information (8).
    QVERIFY(service.createUser(QStringLiteral("operator"), QStringLiteral("Oper@1234"), 2,
                               {2, 3, 4, 5, 6, 7, 9, 10, 11}));
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(mayOpen ? QStringLiteral("admin") : QStringLiteral("operator"),
                                          mayOpen ? QStringLiteral("Admin@123") : QStringLiteral("Oper@1234"),
                                          message),
             int(LibWebCommMgr::LOGIN_SUCCESS));
    // The guard runs on early returns too. It is declared after the service and before the window,
    // so on leaving the window goes first, then the logout happens while the service still runs.
    const auto logout = qScopeGuard([] {
        CornerNotices::closeAll();
        kvLibWebCommMgr()->logout();
    });

    KvMainFrameUI window;
    window.init();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 5000));
    BottomBarUI* bar = window.bottomBar();
    QPushButton* bell = bar->alarmButton();
    HomePageUI* home = window.homePage();
    // The dialog pointer may be null, which counts as closed.
    const auto panelOpen = [&] {
        return window.realAlarmInfoDlg() && !window.realAlarmInfoDlg()->isHidden();
    };

    if (openFirst) {
        QTest::mouseClick(bell, Qt::LeftButton);
        // With the right the click opens the panel; without it the panel stays closed and a notice
        // follows, which may take a moment to appear.
        QCOMPARE(panelOpen(), mayOpen);
        if (!mayOpen)
            QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(QStringLiteral("No permission")),
                                     2000);
        // A refused click opened nothing, so an alarm is unseen.
        emit home->sig_alarmInfo();
        // Only in the refused case does the alarm light the dot, since the other row already has
        // the panel open in front of the user.
        QCOMPARE(bar->hasNewAlarm(), !mayOpen);
    }
    home->jumpMainPage();
    // The bar's own idea of the panel must agree with the real window after the page change, or
    // the next click would ask for the wrong state.
    QCOMPARE(panelOpen(), panelShown);
    QCOMPARE(bar->isAlarmDlgShown(), panelShown);

    // A new alarm lights the dot only beside a closed panel.
    emit home->sig_alarmInfo();
    QCOMPARE(bar->hasNewAlarm(), !panelShown);

    // The next click turns the panel to its other state at once.
    QSignalSpy asked(bar, &BottomBarUI::showRealAlarmInfo);
    QTest::mouseClick(bell, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    // The request depends on the panel alone: an open one is asked to close, a closed one to open.
    // Without the right the bar still asks for true, but the panel stays closed.
    QCOMPARE(asked.at(0).at(0).toBool(), !panelShown);
    QCOMPARE(panelOpen(), mayOpen && !panelShown);
    // A click clears the dot even when the panel is then refused.
    QVERIFY(!bar->hasNewAlarm());
    if (mayOpen) {
        QTest::mouseClick(bell, Qt::LeftButton);
        QCOMPARE(panelOpen(), panelShown);
    }
}

// The load is taken from the last quoted field, rounded and limited to 0 to 100: "7.5" gives 8,
// "-0.4" gives 0 and "123.4567" gives 100. Text that is no number counts as 0 when short, like
// "abc", but as no reading at ten characters, which also rules out the header line. "100.000000"
// has ten characters as well and must still count as 100.
void TestBottomBar::typeperfLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<int>>("cpu");
    QTest::newRow("nine characters") << QStringLiteral("\"06/01/2024 10:00:01.123\",\"12.345678\"\r\n")
                                     << std::optional<int>(12);
    QTest::newRow("half rounds up") << QStringLiteral("\"06/01/2024 10:00:02.123\",\"7.5\"\r\n")
                                    << std::optional<int>(8);
    QTest::newRow("negative") << QStringLiteral("\"06/01/2024 10:00:03.123\",\"-0.4\"\r\n")
                              << std::optional<int>(0);
    QTest::newRow("above 100") << QStringLiteral("\"x\",\"123.4567\"") << std::optional<int>(100);
    QTest::newRow("header") << QStringLiteral("\"(PDH-CSV 4.0)\",\"\\\\HOST\\Processor(_Total)\\% Processor "
                                              "Time\"\r\n")
                            << std::optional<int>();
    QTest::newRow("not a number") << QStringLiteral("\"x\",\"abc\"") << std::optional<int>(0);
    QTest::newRow("not a number, nan") << QStringLiteral("\"x\",\"nan\"") << std::optional<int>(0);
    QTest::newRow("full load, ten characters")
        << QStringLiteral("\"x\",\"100.000000\"") << std::optional<int>(100);
    QTest::newRow("ten characters, not a number")
        << QStringLiteral("\"x\",\"abcdefghij\"") << std::optional<int>();
    // A line without a value yields no reading and not 0, so an empty line cannot pass for an idle
    // processor.
    QTest::newRow("empty line") << QStringLiteral("\r\n") << std::optional<int>();
    QTest::newRow("empty last field") << QStringLiteral("\"x\",") << std::optional<int>();
}

void TestBottomBar::typeperfLine()
{
    QFETCH(QString, line);
    QFETCH(std::optional<int>, cpu);
    QCOMPARE(cpuFromTypeperfLine(line), cpu);
}

// Versions 10 and 11 use the utility counter. Any other row, including an unknown version, falls
// back to the processor time counter.
void TestBottomBar::typeperfCounterByVersion_data()
{
    QTest::addColumn<QString>("productVersion");
    QTest::addColumn<QString>("counter");
    const QString utility = QStringLiteral("\\Processor Information(_Total)\\% Processor Utility");
    const QString time = QStringLiteral("\\Processor(_Total)\\% Processor Time");
    QTest::newRow("10") << QStringLiteral("10") << utility;
    QTest::newRow("11") << QStringLiteral("11") << utility;
    QTest::newRow("8.1") << QStringLiteral("8.1") << time;
    QTest::newRow("unknown") << QStringLiteral("unknown") << time;
}

void TestBottomBar::typeperfCounterByVersion()
{
    QFETCH(QString, productVersion);
    QFETCH(QString, counter);
    QCOMPARE(typeperfCounter(productVersion), counter);
}

// The folder and the program name are joined with exactly one backslash, whether or not the folder
// already ends in one. For a drive root the backslash has to stay, because "D:typeperf.exe" would
// be relative to the current folder of that drive.
void TestBottomBar::typeperfFromSystemFolder_data()
{
    QTest::addColumn<QString>("systemDir");
    QTest::addColumn<QString>("program");
    const QString system32 = QStringLiteral("C:\\Windows\\system32\\typeperf.exe");
    QTest::newRow("system folder") << QStringLiteral("C:\\Windows\\system32") << system32;
    QTest::newRow("trailing separator") << QStringLiteral("C:\\Windows\\system32\\") << system32;
    QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:\\typeperf.exe");
    QTest::newRow("share") << QStringLiteral("\\\\host\\win\\system32")
                           << QStringLiteral("\\\\host\\win\\system32\\typeperf.exe");
    // Never a name that the search path or the working directory would resolve.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("relative") << QStringLiteral("system32") << QString();
    QTest::newRow("drive-relative") << QStringLiteral("C:system32") << QString();
    // This path starts at a root but leaves the drive open, so its meaning would change with the
    // current drive. Like the other incomplete paths it gives an empty result.
    QTest::newRow("rooted without drive") << QStringLiteral("\\Windows\\system32") << QString();
}

void TestBottomBar::typeperfFromSystemFolder()
{
    QFETCH(QString, systemDir);
    QFETCH(QString, program);
    QCOMPARE(typeperfPathIn(systemDir), program);
#ifdef Q_OS_WIN
    // On Windows the path found at run time is checked as well: it must end in the program's name,
    // in any letter case, and the file must exist.
    const QString real = systemTypeperfPath();
    QVERIFY(real.endsWith(QStringLiteral("\\typeperf.exe"), Qt::CaseInsensitive));
    QVERIFY(QFileInfo::exists(real));
#endif
}

void TestBottomBar::procStatLoad_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<std::optional<int>>("cpu");
    // user nice system idle iowait irq softirq steal guest guest_nice
    const QByteArray start = "cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 1 2 3 4\nintr 5\n";
    // The sum of the times without the guest fields goes from 1000 to 1400, a step of 400. Idle
    // plus iowait goes from 800 to 1100, a step of 300, so 100 of 400 is busy: 25 percent. The
    // guest time grows by 40 but is already part of the user time and must not be added again.
    QTest::newRow("a quarter busy") << start << QByteArray("cpu  150 0 150 900 200 0 0 0 90 0\n")
                                    << std::optional<int>(25);
    QTest::newRow("all busy") << start << QByteArray("cpu  300 0 100 700 100 0 0 0 50 0\n")
                              << std::optional<int>(100);
    // The kernel's iowait counter can decrease. Here idle plus iowait drops from 800 to 790 while
    // the sum grows by 90, which taken plainly would be 100 / 90, or 111 percent; the result has
    // to stay at 100.
    QTest::newRow("iowait went back")
        << start << QByteArray("cpu  200 0 100 700 90 0 0 0 50 0\n") << std::optional<int>(100);
    // Two equal readings leave a time step of 0, so there is nothing to divide by and no load is
    // given.
    QTest::newRow("no time passed") << start << start << std::optional<int>();
    // With four fields the missing ones count as 0: the sum grows by 100 and idle by 80, which
    // leaves 20 percent. The single space after "cpu" must be accepted too.
    QTest::newRow("old kernel, four fields")
        << QByteArray("cpu 10 0 10 80\n") << QByteArray("cpu 20 0 20 160\n") << std::optional<int>(20);
    QTest::newRow("no cpu line") << start << QByteArray("intr 5\n") << std::optional<int>();
    // One unreadable field drops the whole reading; a partial sum would give a false load.
    QTest::newRow("garbage field") << start << QByteArray("cpu  150 x 150 850 150\n") << std::optional<int>();
}

void TestBottomBar::procStatLoad()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(std::optional<int>, cpu);
    const std::optional<CpuTimes> a = cpuTimesFromProcStat(before);
    const std::optional<CpuTimes> b = cpuTimesFromProcStat(after);
    // The first reading has to parse in each row. The second may fail, and the expected load is
    // then empty.
    QVERIFY(a);
    QCOMPARE(b ? cpuLoadBetween(*a, *b) : std::optional<int>(), cpu);
}

void TestBottomBar::meminfoLoad_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<std::optional<double>>("load");
    // The load comes from MemAvailable: (1000 - 750) / 1000 is 25 percent. Using MemFree would
    // give 90, and the next row shows that it is no substitute when MemAvailable is missing.
    QTest::newRow("a quarter used")
        << QByteArray("MemTotal:       1000 kB\nMemFree:  100 kB\nMemAvailable:    750 kB\n")
        << std::optional<double>(25.0);
    QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\n")
                                     << std::optional<double>();
    // A total of 0 yields no reading, since it cannot be divided by.
    QTest::newRow("zero total") << QByteArray("MemTotal: 0 kB\nMemAvailable: 0 kB\n")
                                << std::optional<double>();
    // The field name must match up to its colon. Taking "MemTotalX" for the total would use 5 in
    // place of 200; the right lines give (200 - 200) / 200 = 0.
    QTest::newRow("prefix is not the field")
        << QByteArray("MemTotalX: 5 kB\nMemTotal: 200 kB\nMemAvailable: 200 kB\n")
        << std::optional<double>(0.0);
}

void TestBottomBar::meminfoLoad()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(std::optional<double>, load);
    QCOMPARE(memoryLoadFromMeminfo(meminfo), load);
}

void TestBottomBar::realSampleReachesTheService()
{
#ifdef Q_OS_WIN
    QSKIP("reads /proc; Windows samples with typeperf");
#endif
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser());
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), QStringLiteral("Admin@123"), message),
             int(LibWebCommMgr::LOGIN_SUCCESS));
    const QString token = kvLibWebCommMgr()->getUserToken();
    // No load is known to the service before the bar exists, so the value that turns up later was
    // sent by this bar.
    QVERIFY(!service.get(QStringLiteral("/api/cpu"), token).contains(QStringLiteral("cpu")));

    // Constructing the bar is enough to start the sampling; it is not shown here. The waiting
    // macro below runs the event loop that the ticks depend on.
    BottomBarUI bar(nullptr);
    QJsonObject load;
    // The first tick takes the reference reading, the second the first sample.
    QTRY_VERIFY_WITH_TIMEOUT(
        (load = service.get(QStringLiteral("/api/cpu"), token)).contains(QStringLiteral("cpu")), 5000);
    // The defaults of -1 make a missing or non-numeric value fail the range checks below instead
    // of passing as 0.
    const int cpu = load.value(QStringLiteral("cpu")).toInt(-1);
    const double memory = load.value(QStringLiteral("memory")).toDouble(-1.0);
    QVERIFY2(cpu >= 0 && cpu <= 100, qPrintable(QString::number(cpu)));
    QVERIFY2(memory > 0.0 && memory < 100.0, qPrintable(QString::number(memory)));
    // The machine's memory load, not the start value.
    const std::optional<double> now = readMemoryLoad();
    QVERIFY(now);
    // The second reading is taken a little later than the one sent, so the two may differ by up to
    // 10 percentage points.
    QVERIFY(qAbs(memory - *now) < 10.0);
    QVERIFY(bar.cpuLoad() >= 0 && bar.cpuLoad() <= 100);
    kvLibWebCommMgr()->logout();
}

void TestBottomBar::gaugesShowADashBeforeTheFirstReading()
{
#ifdef Q_OS_WIN
    QSKIP("reads /proc; Windows samples with typeperf");
#endif
    BottomBarUI bar(nullptr);
    bar.resize(1366, 40);
    const QColor green(QStringLiteral("#00C385"));
    const QColor red(SkinMgr::cpuRedColor());
    const QColor dash(SkinMgr::secondLevelTextColor());
    // The two gauges' circles: the processor's and the memory's.
    const QRect gauges(1366 - 1 - 122 - 26, 7, 122 + 26, 26);
    // Counts the pixels of one colour in that area. The loops include right() and bottom() because
    // QRect counts its last column and row as inside. The tolerance of 12 is tight, to keep the
    // colours of text, ring and background apart.
    const auto count = [&gauges](const QImage& image, const QColor& color) {
        int n = 0;
        for (int y = gauges.top(); y <= gauges.bottom(); ++y)
            for (int x = gauges.left(); x <= gauges.right(); ++x)
                if (near(image.pixelColor(x, y), color, 12))
                    ++n;
        return n;
    };

    // The event loop has not run since the bar was built, so no tick can have brought a reading
    // yet.
    QCOMPARE(bar.cpuGaugeText(), QStringLiteral("-"));
    QCOMPARE(bar.memoryGaugeText(), QStringLiteral("-"));
    const QImage before = bar.grab().toImage();
    // A value of 0 would be drawn in green, so finding neither green nor red proves that the
    // gauges show "no reading" and not a zero.
    QCOMPARE(count(before, green) + count(before, red), 0);
    QVERIFY(count(before, dash) > 0);

    // The first tick reads the memory, the second the first processor sample.
    QTRY_VERIFY_WITH_TIMEOUT(
        bar.cpuGaugeText() != QStringLiteral("-") && bar.memoryGaugeText() != QStringLiteral("-"), 5000);
    // Once there are readings, the texts must be the bar's own values. The memory load is cut to a
    // whole number, not rounded: 45.9 shows as "45".
    QCOMPARE(bar.cpuGaugeText(), QString::number(bar.cpuLoad()));
    QCOMPARE(bar.memoryGaugeText(), QString::number(int(bar.memoryLoad())));
    const QImage after = bar.grab().toImage();
    QVERIFY(count(after, green) + count(after, red) > 0);
}

KV_TEST_MAIN(TestBottomBar)
#include "tst_bottombar.moc"
