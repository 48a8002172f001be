// bench_startup: time from starting kvclient (the local service already running, the
// login saved with "Auto Login") to its main window shown, against a bare Qt program
// that shows one web view with one service page, from its start to shown and loaded.
// Both are separate processes started from here; the median of the runs counts. The
// client's own stages come from its log (set up, logged in) and its "main window shown"
// line.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "ClientSetup.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 60000;
// The waits of the start-up that are there by design: the login dialog logs in by itself
// half a second after it appears (so that a user can still stop it), and the main window
// shows itself 100 ms after initFinish().
constexpr double kDesignedWaitsMs = 500 + 100;

struct ClientRun
{
    double shownMs = 0;
    double setUpMs = 0;    // the first log line: application, data folder, language set up
    double loggedInMs = 0; // the service answered the login
};

bool runBare(ClientSetup& setup, double* loadedMs, QString* error)
{
    ChildProgram bare;
    if (!bare.start(setup.bareProgram(), setup.bareArguments(), setup.bareEnvironment(), setup.bareInput())) {
        *error = QStringLiteral("kv_bare_webview did not start");
        return false;
    }
    const QString line =
        bare.waitForLine(QRegularExpression(QStringLiteral("^loaded ")), kStartTimeoutMs, loadedMs);
    bare.stop();
    if (line != QLatin1String("loaded ok")) {
        *error = QStringLiteral("the bare view did not load its page: ") +
                 (line.isEmpty() ? bare.pendingOutput() : line);
        return false;
    }
    return true;
}

bool runClient(ClientSetup& setup, ClientRun* run, QString* error)
{
    ChildProgram client;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    if (!client.start(setup.clientProgram(), setup.clientArguments(), setup.clientEnvironment())) {
        *error = QStringLiteral("kvclient did not start");
        return false;
    }
    const QString line = client.waitForLine(QRegularExpression(QStringLiteral("main window shown$")),
                                            kStartTimeoutMs, &run->shownMs);
    client.stop();
    if (line.isEmpty()) {
        *error = QStringLiteral("kvclient showed no main window: ") + client.pendingOutput().right(2000);
        return false;
    }
    for (const auto& [time, text] : setup.logSince(started.addMSecs(-1))) {
        const double ms = double(started.msecsTo(time));
        if (run->setUpMs == 0 && text.contains(QLatin1String(" started; service port ")))
            run->setUpMs = ms;
        else if (run->loggedInMs == 0 && text.contains(QLatin1String("login: user ")))
            run->loggedInMs = ms;
    }
    return true;
}

double medianOf(const std::vector<double>& samples)
{
    return BenchReport::statsOf(samples).median;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    ClientSetup setup(BenchReport::scratchDir(QStringLiteral("bench_startup")));
    setup.prepareEnvironment();
    QCoreApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    const int runs = smoke ? 1 : 5;

    QString error;
    if (!setup.prepare(&error)) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> bare, shown, setUp, loggedIn;
    for (int i = 0; i < runs; ++i) {
        double loadedMs = 0;
        ClientRun run;
        if (!runBare(setup, &loadedMs, &error) || !runClient(setup, &run, &error)) {
            std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
            return 1;
        }
        bare.push_back(loadedMs);
        shown.push_back(run.shownMs);
        setUp.push_back(run.setUpMs);
        loggedIn.push_back(run.loggedInMs);
    }

    using BenchReport::Figure;
    std::puts(qPrintable(BenchReport::header()));
    BenchReport::print(Figure{QStringLiteral("start-up: to main window shown (median)"), QStringLiteral("ms"),
                              medianOf(shown), medianOf(bare), BenchReport::Better::Lower, 1.3, 0});
    BenchReport::print(Figure{QStringLiteral("start-up: less the 600 ms of designed waits"),
                              QStringLiteral("ms"), medianOf(shown) - kDesignedWaitsMs, medianOf(bare),
                              BenchReport::Better::Lower, 1.3, 0});
    BenchReport::print(Figure{QStringLiteral("start-up stage: application set up"), QStringLiteral("ms"),
                              medianOf(setUp), 0, BenchReport::Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("start-up stage: logged in"), QStringLiteral("ms"),
                              medianOf(loggedIn), 0, BenchReport::Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("start-up stage: login to window shown"), QStringLiteral("ms"),
                              medianOf(shown) - medianOf(loggedIn), 0, BenchReport::Better::Lower, 0, 0});
    return 0;
}
