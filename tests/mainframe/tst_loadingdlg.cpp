/*
 * Checks the loading window in its two uses: showing progress while the main window is built, and,
 * when constructed with false, waiting for the local service to answer. In the first use
 * showLoadingUI() returns at once and the test reports progress itself; in the second it returns
 * only when the wait is over, so those tests call it through runServiceWait(). Timer intervals and
 * service port are static settings shared by all tests; they are set before a run starts and put
 * back to 0 by cleanup(). Small helpers record the order of signals, count unanswered requests and
 * paint the bar into an image.
 */
#include "KvTestMain.h"
#include "LoadingMgr.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"
#include "mainframe/CustomProgressBar.h"
#include "mainframe/LoadingDlg.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTimer>

namespace {

// The stages that the main window reports while it is built.
const QList<Module_Type> kMainWindowStages{MODULE_TITLE_BAR,  MODULE_HOME_PAGE, MODULE_WEB_VIEW,
                                           MODULE_BOTTOM_BAR, MODULE_PARAMS,    MODULE_FINISHED};

// Listening on port 0 lets the system pick a free port. The probe closes on return, so nobody
// answers at that number afterwards, which is what the tests of a missing service need. 0 means
// that listening failed.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

CustomProgressBar* barOf(LoadingDlg& dialog)
{
    return dialog.findChild<CustomProgressBar*>();
}

QString textOf(LoadingDlg& dialog)
{
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("loadingText"));
    // A missing label gives a text that no test expects, so the comparison fails readably instead
    // of reading through a null pointer.
    return label ? label->text() : QStringLiteral("(no text)");
}

// The order in which a dialog emitted start() and end().
class SignalTrace : public QObject
{
public:
    explicit SignalTrace(LoadingDlg& dialog)
    {
        connect(&dialog, &LoadingDlg::start, this, [this] { m_trace << QStringLiteral("start"); });
        connect(&dialog, &LoadingDlg::end, this, [this] { m_trace << QStringLiteral("end"); });
    }
    QStringList trace() const { return m_trace; }

private:
    QStringList m_trace;
};

// Runs a service wait; a dialog that does not end by itself in time is ended, so that
// the test fails instead of waiting.
bool runServiceWait(LoadingDlg& dialog, int timeoutMs)
{
    bool ended = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] {
        ended = false;
        // The result -1 is neither Accepted nor Rejected, so a forced end cannot be mistaken for a
        // regular one.
        dialog.done(-1);
    });
    // Has to be running before the next call, which does not return until the dialog has ended.
    watchdog.start(timeoutMs);
    dialog.showLoadingUI();
    return ended;
}

// Counts the service checks that found nobody answering, by the line the session
// writes for each unanswered request.
class UnansweredChecks
{
public:
    UnansweredChecks()
    {
        // Starts from zero, as the static count still holds the result of the last use.
        s_count = 0;
        m_previous = qInstallMessageHandler(&UnansweredChecks::handle);
    }
    ~UnansweredChecks() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Qt takes a plain function here, which is why the count is static. Messages are not passed on
    // to the previous handler, so nothing logged during the block is printed.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Depends on the wording of the log line: if that changes, the count stays 0 and the tests
        // fail.
        if (type == QtWarningMsg && message.contains(QLatin1String("/api/status not answered")))
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

// The bar as it is drawn, on a transparent image.
QImage paintedBar(int value)
{
    CustomProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(value);
    bar.resize(590, 10);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without the flag for the window background. Pixels the bar does
    // not paint therefore stay fully transparent, which the checks for empty places rely on.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Accepts a visible neutral grey: alpha above 60, equal red, green and blue, and a level from 144
// to 202.
bool isRailGrey(const QColor& pixel)
{
    return pixel.alpha() > 60 && qAbs(pixel.red() - 173) < 30 && pixel.red() == pixel.green() &&
           pixel.green() == pixel.blue();
}

} // namespace

class TestLoadingDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One debug line per tick of the bar; the tests tick every millisecond.
        QLoggingCategory::setFilterRules(QStringLiteral("kv.mainframe.debug=false"));
    }

    void cleanup()
    {
        LoadingDlg::setTimerIntervals(0, 0, 0);
        ParamsMgr::setG5rServerPort(0);
    }

    void showsTheWindowAtZero()
    {
        LoadingDlg dialog;
        QCOMPARE(dialog.size(), QSize(640, 335));
        QCOMPARE(int(dialog.windowFlags()), 0xE801);
        QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(0%)"));
        QCOMPARE(barOf(dialog)->value(), 0);

        // The bottom band behind the bar carries the band colour of the skin.
        QImage image(dialog.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        dialog.render(&image);
        QCOMPARE(image.pixelColor(8, 300), QColor(SkinMgr::loadProgressBar()));
    }

    // Time alone brings the bar to 99 and no further. The last step needs a report of 100, so the
    // window cannot close while work is still going on.
    void creepingAloneNeverCompletesTheBar()
    {
        LoadingDlg::setTimerIntervals(1, 1, 0);
        LoadingDlg dialog;
        SignalTrace emitted(dialog);
        dialog.showLoadingUI();
        QTRY_COMPARE_WITH_TIMEOUT(barOf(dialog)->value(), 99, 5000);
        // Fifty further ticks of the bar's timer leave it where it was.
        int ticks = 0;
        // The timers are found as children of the dialog; a tick here is a timeout of any of them.
        for (QTimer* timer : dialog.findChildren<QTimer*>())
            connect(timer, &QTimer::timeout, &dialog, [&ticks] { ++ticks; });
        QVERIFY(QTest::qWaitFor([&ticks] { return ticks >= 50; }, 5000));
        QCOMPARE(barOf(dialog)->value(), 99);
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(99%)"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(emitted.trace(), QStringList{QStringLiteral("start")});

        dialog.setProgress(100);
        // Checked without waiting: reporting 100 hides the window and emits end() within the call
        // itself.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
    }

    void theBarNeverMovesBack()
    {
        LoadingDlg::setTimerIntervals(5, 5, 0);
        LoadingDlg dialog;
        dialog.showLoadingUI();
        QTRY_VERIFY_WITH_TIMEOUT(barOf(dialog)->value() >= 45, 5000);
        // Kept as the reference, since the bar may have crept past 45 by the time the wait above
        // notices. Reporting 30 must leave it there, while 60 moves it on.
        const int crept = barOf(dialog)->value();
        dialog.setProgress(30);
        QCOMPARE(barOf(dialog)->value(), crept);
        dialog.setProgress(60);
        QCOMPARE(barOf(dialog)->value(), 60);
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(60%)"));
    }

    void eachRunStartsAndEndsOnce()
    {
        LoadingDlg dialog;
        SignalTrace emitted(dialog);

        // The main window reports all its stages before the first tick.
        dialog.showLoadingUI();
        QVERIFY(dialog.isVisible());
        // The stages go to the shared LoadingMgr and not to the dialog, so this also checks that
        // the dialog listens to it. The last stage brings the bar to 100 and ends the run.
        for (Module_Type stage : kMainWindowStages)
            LoadingMgr::instance()->setLoadingProgress(stage);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(100%)"));
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));

        // Stages reported while no run is going neither start nor end one.
        LoadingMgr::instance()->setLoadingProgress(MODULE_TITLE_BAR);
        LoadingMgr::instance()->setLoadingProgress(MODULE_FINISHED);
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));

        // A new run starts again from 0 and lets the bar creep first.
        LoadingDlg::setTimerIntervals(10, 0, 0);
        dialog.showLoadingUI();
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(0%)"));
        // The window is visible at once, but the third signal, the second start(), may come only
        // with a later tick, so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(emitted.trace().size(), 3, 5000);
        dialog.setProgress(100);
        // The run is already over, so the repeated 100 must not emit a second end().
        dialog.setProgress(100);
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end"),
                                               QStringLiteral("start"), QStringLiteral("end")}));
    }

    void serviceWaitEndsAtTheFirstCheckWhenTheServiceRuns()
    {
        ServiceFixture service;
        QVERIFY(service.isRunning());
        constexpr int checkMs = 400;
        // The last value is the time between two service checks.
        LoadingDlg::setTimerIntervals(0, 20, checkMs);
        LoadingDlg dialog(false);
        SignalTrace emitted(dialog);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runServiceWait(dialog, 20000));
        // Taken right after the wait, so the checks that follow do not add to it. It has to stay
        // below 2 x 400 = 800 ms.
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(barOf(dialog)->value(), 100);
        QCOMPARE(textOf(dialog), QStringLiteral("Loading...(100%)"));
        // One check: a second one would come one interval later.
        QVERIFY2(elapsed < 2 * checkMs, qPrintable(QString::number(elapsed)));
    }

    void serviceWaitEndsAtOnceWhenTheServiceProcessEnds_data()
    {
        QTest::addColumn<int>("endsAfterTicks");
        QTest::newRow("ended before the first tick") << 0;
        QTest::newRow("ends during the wait") << 5;
    }

    void serviceWaitEndsAtOnceWhenTheServiceProcessEnds()
    {
        QFETCH(int, endsAfterTicks);
        // Nobody listens on this port, so no status check can succeed and end the wait with
        // Accepted.
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        // Checks far apart: only the process's end can close the window in time.
        constexpr int checkMs = 60000;
        LoadingDlg::setTimerIntervals(0, 20, checkMs);
        LoadingDlg dialog(false);
        SignalTrace emitted(dialog);
        int ticks = 0;
        // The counter goes up with each question. With 0 the first question is already answered
        // with true; with 5 the first five get false and the sixth true.
        dialog.setServiceEndedCheck([&ticks, endsAfterTicks] { return ticks++ >= endsAfterTicks; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runServiceWait(dialog, 10000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The result is Rejected here as it is when the checks run out; serviceEnded() is what
        // tells the two apart.
        QVERIFY(dialog.serviceEnded());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
        QVERIFY(!dialog.isVisible());
    }

    // A check that keeps reporting a living process must not cut the wait short: all status checks
    // are used up first, and serviceEnded() stays false.
    void aLiveServiceProcessKeepsTheWaitGoing()
    {
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        LoadingDlg::setTimerIntervals(0, 1, 10);
        LoadingDlg dialog(false);
        int asked = 0;
        dialog.setServiceEndedCheck([&asked] {
            ++asked;
            return false;
        });
        {
            UnansweredChecks unanswered;
            QVERIFY(runServiceWait(dialog, 30000));
            QCOMPARE(unanswered.count(), LoadingDlg::kMaxStatusChecks);
        }
        QVERIFY(asked > 0);
        QVERIFY(!dialog.serviceEnded());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // No check for the process is set here, so the wait must also come to its end without one.
    void serviceWaitGivesUpAfterSixtyChecks()
    {
        const int port = freePort();
        QVERIFY(port > 0);
        ParamsMgr::setG5rServerPort(port);
        LoadingDlg::setTimerIntervals(0, 1, 10);
        LoadingDlg dialog(false);
        SignalTrace emitted(dialog);
        int checks = 0;
        {
            UnansweredChecks unanswered;
            QVERIFY(runServiceWait(dialog, 30000));
            checks = unanswered.count();
        }
        QCOMPARE(checks, LoadingDlg::kMaxStatusChecks);
        QCOMPARE(emitted.trace(), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        const int shown = barOf(dialog)->value();
        // The bar has moved during the wait, but a wait given up must not look finished by showing
        // 100.
        QVERIFY2(shown > 0 && shown < 100, qPrintable(QString::number(shown)));
    }

    void theBarPaintsItsRailAndFill_data()
    {
        // The bar is 590 pixels wide; the fill spans at most 588 of them.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("filled");
        QTest::newRow("empty") << 0 << 0;
        // The width is rounded down: 588 x 1 / 100 = 5.88 gives 5 pixels.
        QTest::newRow("one") << 1 << 5;
        QTest::newRow("half") << 50 << 294;
        QTest::newRow("full") << 100 << 588;
    }

    void theBarPaintsItsRailAndFill()
    {
        QFETCH(int, value);
        QFETCH(int, filled);
        const QImage image = paintedBar(value);
        const QColor fill(SkinMgr::loadingColor());
        const int middleRow = image.height() / 2;

        // The first and the last filled pixel are checked, and one in the top row, as the fill
        // covers the rail there. With nothing filled there is no last pixel to look at.
        if (filled > 0) {
            QCOMPARE(image.pixelColor(0, middleRow), fill);
            QCOMPARE(image.pixelColor(filled - 1, middleRow), fill);
            QCOMPARE(image.pixelColor(filled / 2, 0), fill);
        }
        // Beyond the fill the middle rows stay empty.
        QCOMPARE(image.pixelColor(filled, middleRow).alpha(), 0);
        // The rail: grey lines along the top and bottom, fading out at both ends.
        const int railX = qMax(filled + 40, image.width() / 2);
        if (railX < image.width() - 60) {
            QVERIFY2(isRailGrey(image.pixelColor(railX, 1)),
                     qPrintable(image.pixelColor(railX, 1).name(QColor::HexArgb)));
            QVERIFY(isRailGrey(image.pixelColor(railX, image.height() - 2)));
        }
        QVERIFY(image.pixelColor(image.width() - 1, 1).alpha() < 10);
        // The faded left end can be seen only in an empty bar; otherwise the fill lies over it.
        if (filled == 0)
            QVERIFY(image.pixelColor(2, 1).alpha() < 10);
    }
};

KV_TEST_MAIN(TestLoadingDlg)
#include "tst_loadingdlg.moc"
