// bench_idle: processor use of kvclient (the process and its web engine processes) over a
// window in which nothing happens, the main window shown and settled, against the bare
// program with one service page. The figure is absolute: percent of one core.
//
// It measures under the platform it is given (offscreen by default) and, when xvfb-run is
// there, once more under a virtual X server with software OpenGL: there the client picks
// the software scene graph (HostGraphics), and a repaint costs what it costs on a virtual
// machine or a remote desktop. The X server's own processor use is not counted.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "ClientSetup.h"
#include "ProcStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kStartTimeoutMs = 60000;
const char* const kInnerOption = "--xvfb-pass";

struct Window
{
    int settleMs = 5000;
    int measureMs = 30000;
};

// Percent of one core that the program's tree used over the window; -1 on failure.
double idlePercent(ChildProgram& program, const Window& window)
{
    QThread::msleep(ulong(window.settleMs));
    QElapsedTimer clock;
    clock.start();
    const QMap<qint64, qint64> before = ProcStats::treeCpuTicks(program.pid());
    QThread::msleep(ulong(window.measureMs));
    const QMap<qint64, qint64> after = ProcStats::treeCpuTicks(program.pid());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!program.isRunning() || before.isEmpty() || after.isEmpty())
        return -1;
    return ProcStats::cpuSecondsBetween(before, after) / seconds * 100.0;
}

bool measure(ClientSetup& setup, const Window& window, double* client, double* bare, QString* error)
{
    ChildProgram bareProgram;
    if (!bareProgram.start(setup.bareProgram(), setup.bareArguments(), setup.bareEnvironment(),
                           setup.bareInput()) ||
        bareProgram.waitForLine(QRegularExpression(QStringLiteral("^loaded ")), kStartTimeoutMs) !=
            QLatin1String("loaded ok")) {
        *error =
            QStringLiteral("the bare view did not load its page: ") + bareProgram.pendingOutput().right(2000);
        return false;
    }
    *bare = idlePercent(bareProgram, window);
    bareProgram.stop();

    ChildProgram clientProgram;
    if (!clientProgram.start(setup.clientProgram(), setup.clientArguments(), setup.clientEnvironment()) ||
        clientProgram.waitForLine(QRegularExpression(QStringLiteral("main window shown$")), kStartTimeoutMs)
            .isEmpty()) {
        *error =
            QStringLiteral("kvclient showed no main window: ") + clientProgram.pendingOutput().right(2000);
        return false;
    }
    *client = idlePercent(clientProgram, window);
    clientProgram.stop();
    if (*client < 0 || *bare < 0) {
        *error = QStringLiteral("a program ended while it was measured");
        return false;
    }
    return true;
}

// Runs this benchmark once more under xvfb-run and passes its figure lines on.
bool runUnderXvfb(const QString& xvfbRun, bool smoke, QString* error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 1920x1080x24 +extension GLX +render"),
                          QCoreApplication::applicationFilePath(), QLatin1String(kInnerOption)};
    if (smoke)
        arguments << QStringLiteral("--smoke");
    ChildProgram inner;
    if (!inner.start(xvfbRun, arguments, environment)) {
        *error = QStringLiteral("xvfb-run did not start");
        return false;
    }
    const QRegularExpression figure(QStringLiteral("^idle .*(met|MISSED|-)$"));
    bool any = false;
    for (;;) {
        const QString line = inner.waitForLine(figure, smoke ? 120000 : 300000);
        if (line.isEmpty())
            break;
        std::puts(qPrintable(line));
        std::fflush(stdout);
        any = true;
    }
    if (!any)
        *error = QStringLiteral("the pass under Xvfb gave no figure: ") + inner.pendingOutput().right(2000);
    return any;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    bool inner = false;
    for (int i = 1; i < argc; ++i)
        inner = inner || qstrcmp(argv[i], kInnerOption) == 0;
    ClientSetup setup(
        BenchReport::scratchDir(inner ? QStringLiteral("bench_idle-xvfb") : QStringLiteral("bench_idle")));
    setup.prepareEnvironment();
    QCoreApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    Window window;
    if (smoke) {
        window.settleMs = 2000;
        window.measureMs = 3000;
    }

    QString error;
    double client = 0, bare = 0;
    if (!setup.prepare(&error) || !measure(setup, window, &client, &bare, &error)) {
        std::fprintf(stderr, "bench_idle: %s\n", qPrintable(error));
        return 1;
    }
    const QString platform =
        inner ? QStringLiteral("Xvfb, software GL") : qEnvironmentVariable("QT_QPA_PLATFORM");
    const BenchReport::Figure figure{
        QStringLiteral("idle processor use, %1, %2 s").arg(platform).arg(window.measureMs / 1000),
        QStringLiteral("%"),
        client,
        bare,
        BenchReport::Better::Lower,
        0,
        0.3};
    if (inner) {
        BenchReport::print(figure);
        return 0;
    }
    std::puts(qPrintable(BenchReport::header()));
    BenchReport::print(figure);

    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen")) {
        std::fprintf(stderr, "bench_idle: no pass under Xvfb (xvfb-run missing or not on offscreen)\n");
        return 0;
    }
    if (!runUnderXvfb(xvfbRun, smoke, &error)) {
        std::fprintf(stderr, "bench_idle: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
