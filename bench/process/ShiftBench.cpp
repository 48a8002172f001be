// bench_shift: an unattended shift. The client is left running as a user leaves it
// (bench_memory's main window, logged in) with the real-time alarm panel and three web
// pages open (device management, alarm information, system log) while its service runs
// its demo activity: once at the default pace, once at 10 alarms (and 10 status changes)
// a second. After a warm-up the proportional set size of the client and its web engine
// processes, their threads and their open files are sampled; the figures are the growth
// of memory (from the first sample after the warm-up to the last, and the slope of all
// samples as MB an hour) and the threads and files at the end against the start.
//
//   bench_shift            both forms, 30 s warm-up and 2 min each
//   bench_shift --smoke    both forms, 2 s warm-up and 5 s each
//   bench_shift --soak     both forms, 10 min warm-up and 110 min each (two hours)
// Each form runs in a process of its own (this program with --form default|busy), so that
// the second starts as fresh as the first. --form quiet runs one with the activity off, to
// tell what the activity costs from what the client grows by itself.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "LiveClient.h"
#include "ProcStats.h"
#include "WebSettle.h"
#include "homepage/HomePageEntries.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWebEnginePage>

#include <cstdio>
#include <vector>

namespace {

// Threads and open files count as flat within 5 %: the web engine's pools come and go.
constexpr double kFlat = 1.05;

struct Durations
{
    int warmUpMs = 30000;
    int measureMs = 120000;
    int sampleMs = 5000;
};

Durations durationsOf(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("--smoke")))
        return {2000, 5000, 1000};
    if (arguments.contains(QStringLiteral("--soak")))
        return {10 * 60000, 110 * 60000, 30000};
    return {};
}

// Threads and open files of the process and its descendants but excluded (from /proc).
int countEntries(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int treeThreads(qint64 excluded)
{
    const qint64 self = QCoreApplication::applicationPid();
    int threads = 0;
    for (qint64 pid : QList<qint64>{self} + ProcStats::descendantsOf(self, {excluded}))
        threads += countEntries(QStringLiteral("/proc/%1/task").arg(pid));
    return threads;
}

int treeOpenFiles(qint64 excluded)
{
    const qint64 self = QCoreApplication::applicationPid();
    int files = 0;
    for (qint64 pid : QList<qint64>{self} + ProcStats::descendantsOf(self, {excluded}))
        files += countEntries(QStringLiteral("/proc/%1/fd").arg(pid));
    return files;
}

// Least-squares slope of (seconds, MB) as MB an hour.
double slopePerHour(const std::vector<std::pair<double, double>>& samples)
{
    if (samples.size() < 2)
        return 0;
    double meanX = 0, meanY = 0;
    for (const auto& [x, y] : samples) {
        meanX += x;
        meanY += y;
    }
    meanX /= double(samples.size());
    meanY /= double(samples.size());
    double num = 0, den = 0;
    for (const auto& [x, y] : samples) {
        num += (x - meanX) * (y - meanY);
        den += (x - meanX) * (x - meanX);
    }
    return den == 0 ? 0 : num / den * 3600.0;
}

// Where memory went, on standard error (the benchmark's log): PSS of every process and the
// script heap of every page.
void logBreakdown(const char* when, qint64 excluded, const QList<QWebEnginePage*>& pages)
{
    const qint64 self = QCoreApplication::applicationPid();
    QStringList parts{QStringLiteral("self %1").arg(ProcStats::pssKb(self))};
    for (qint64 pid : ProcStats::descendantsOf(self, {excluded}))
        parts << QStringLiteral("%1 %2").arg(pid).arg(ProcStats::pssKb(pid));
    QStringList heaps;
    for (QWebEnginePage* page : pages) {
        heaps << LivePage::evaluate(
                     page, QStringLiteral("location.hash + ' ' + (performance.memory ? "
                                          "Math.round(performance.memory.usedJSHeapSize / 1024) : -1) + "
                                          "' kB, received (kept) ' + JSON.stringify(Object.keys(kvReceived)"
                                          ".map(function (k) { return kvReceivedCount[k] + ' (' +"
                                          " kvReceived[k].length + ')'; }))"))
                     .toString();
    }
    std::fprintf(stderr, "bench_shift: %s: PSS kB %s; pages: %s\n", when,
                 qPrintable(parts.join(QStringLiteral(", "))), qPrintable(heaps.join(QStringLiteral("; "))));
}

int runForm(LiveClient& client, const QString& form, const Durations& durations, const QString& label)
{
    QStringList serviceArguments{QStringLiteral("--activity"), form == QLatin1String("quiet")
                                                                   ? QStringLiteral("off")
                                                                   : QStringLiteral("on")};
    if (form == QLatin1String("busy"))
        serviceArguments << QStringLiteral("--activity-rate") << QStringLiteral("10");
    QString error;
    if (!client.start(serviceArguments, &error)) {
        std::fprintf(stderr, "bench_shift: %s\n", qPrintable(error));
        return 1;
    }
    QList<QWebEnginePage*> pages;
    if (QWebEnginePage* panel = client.openAlarmPanel(&error))
        pages << panel;
    for (const HomePageFunction function :
         {HomePageFunction::DeviceManage, HomePageFunction::AlarmInformation, HomePageFunction::SystemLog}) {
        if (QWebEnginePage* page = client.openEntry(int(function), &error))
            pages << page;
    }
    if (pages.size() != 4) {
        std::fprintf(stderr, "bench_shift: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 service = client.service().pid();

    WebSettle::settle(durations.warmUpMs);
    logBreakdown("after the warm-up", service, pages);
    const int threadsStart = treeThreads(service);
    const int filesStart = treeOpenFiles(service);
    std::vector<std::pair<double, double>> samples;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        samples.emplace_back(double(clock.elapsed()) / 1000.0, double(client.pssKb()) / 1024.0);
        if (clock.elapsed() >= durations.measureMs)
            break;
        WebSettle::settle(int(qMin<qint64>(durations.sampleMs, durations.measureMs - clock.elapsed())));
    }
    const int threadsEnd = treeThreads(service);
    const int filesEnd = treeOpenFiles(service);
    logBreakdown("at the end", service, pages);

    using BenchReport::Better;
    using BenchReport::Figure;
    const bool soak = durations.measureMs >= 60 * 60000;
    const QString name = QStringLiteral("shift %1, %2 min: ").arg(label).arg(durations.measureMs / 60000.0);
    std::puts(qPrintable(BenchReport::header()));
    // The two-hour form holds the growth after its first ten minutes under 20 MB; the
    // short forms hold its slope to the same: 20 MB over 110 minutes.
    BenchReport::print(Figure{name + QStringLiteral("PSS growth"), QStringLiteral("MB"),
                              samples.back().second - samples.front().second, 0, Better::Lower, 0,
                              soak ? 20.0 : 0.0});
    BenchReport::print(Figure{name + QStringLiteral("PSS slope"), QStringLiteral("MB/h"),
                              slopePerHour(samples), 0, Better::Lower, 0, soak ? 0.0 : 20.0 * 60 / 110});
    BenchReport::print(Figure{name + QStringLiteral("threads, end to start"), QStringLiteral("threads"),
                              double(threadsEnd), double(threadsStart), Better::Lower, kFlat, 0});
    BenchReport::print(Figure{name + QStringLiteral("open files, end to start"), QStringLiteral("files"),
                              double(filesEnd), double(filesStart), Better::Lower, kFlat, 0});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Durations durations = durationsOf(arguments);
    const qsizetype formAt = arguments.indexOf(QStringLiteral("--form"));
    if (formAt < 0) {
        // Each form in a process of its own; their lines go on as they come.
        QCoreApplication app(argc, argv);
        int status = 0;
        for (const QString& form : {QStringLiteral("default"), QStringLiteral("busy")}) {
            ChildProgram child;
            QStringList childArguments = arguments;
            childArguments << QStringLiteral("--form") << form;
            if (!child.start(QCoreApplication::applicationFilePath(), childArguments,
                             QProcessEnvironment::systemEnvironment())) {
                std::fprintf(stderr, "bench_shift: the %s form did not start\n", qPrintable(form));
                return 1;
            }
            const int timeoutMs = durations.warmUpMs + durations.measureMs + 120000;
            static const QRegularExpression anyLine(QStringLiteral("."));
            QElapsedTimer clock;
            clock.start();
            int figures = 0;
            for (;;) {
                const QString line =
                    child.waitForLine(anyLine, int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
                if (line.isEmpty())
                    break;
                if (line.startsWith(QLatin1String("shift ")))
                    ++figures;
                // Its figures on standard output, its messages on standard error.
                const bool figure =
                    line.startsWith(QLatin1String("shift ")) || line.startsWith(QLatin1String("figure"));
                std::fputs(qPrintable(line + QLatin1Char('\n')), figure ? stdout : stderr);
                std::fflush(figure ? stdout : stderr);
            }
            if (child.isRunning() || figures == 0) {
                std::fprintf(stderr, "bench_shift: the %s form did not measure\n", qPrintable(form));
                status = 1;
            }
            child.stop();
        }
        return status;
    }

    // The pages' script heaps in the log, to the byte rather than in the engine's coarse steps.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --enable-precise-memory-info");
    BenchEnvironment::prepare();
    const QString form = arguments.value(formAt + 1);
    if (form != QLatin1String("default") && form != QLatin1String("busy") && form != QLatin1String("quiet")) {
        std::fputs("bench_shift: --form is default, busy or quiet\n", stderr);
        return 2;
    }
    // The data folder's environment comes before the application object.
    const QString scratch = BenchReport::scratchDir(QStringLiteral("bench_shift-") + form);
    LiveClient::prepareEnvironment(scratch);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    LiveClient client(scratch);
    const QString label = form == QLatin1String("busy")    ? QStringLiteral("10 alarms/s")
                          : form == QLatin1String("quiet") ? QStringLiteral("no activity")
                                                           : QStringLiteral("demo activity");
    return runForm(client, form, durations, label);
}
