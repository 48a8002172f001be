// bench_startup: time from starting kvclient (the local service already running, the
// login saved with "Auto Login") to its main window shown, against a bare Qt program
// that shows one web view with one service page, from its start to its window's show
// event: the same end point on both sides. The client runs with its designed waits zeroed
// (KV_ZERO_DESIGNED_WAITS=1, see KvLogic::designedWaitMs), so nothing is subtracted
// afterwards. The client also logs in, which the bare program does not: the service's
// own time for a login (its password check) is measured in the same run and allowed on
// top of the ratio. Both are separate processes started from here; the median of the
// runs counts. The client's own stages come from its log (set up, logged in) and its
// "main window shown" line.
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "ClientSetup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 60000;

struct ClientRun
{
    double shownMs = 0;
    double setUpMs = 0;    // the first log line: application, data folder, language set up
    double loggedInMs = 0; // the service answered the login
};

bool runBare(ClientSetup& setup, double* shownMs, QString* error)
{
    ChildProgram bare;
    if (!bare.start(setup.bareProgram(), setup.bareArguments(), setup.bareEnvironment(), setup.bareInput())) {
        *error = QStringLiteral("kv_bare_webview did not start");
        return false;
    }
    if (bare.waitForLine(QRegularExpression(QStringLiteral("^shown$")), kStartTimeoutMs, shownMs).isEmpty()) {
        *error = QStringLiteral("the bare view was not shown: ") + bare.pendingOutput();
        return false;
    }
    // Its page must load too, so that the program did the work it was started for.
    const QString line = bare.waitForLine(QRegularExpression(QStringLiteral("^loaded ")), kStartTimeoutMs);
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
    QProcessEnvironment environment = setup.clientEnvironment();
    environment.insert(QStringLiteral("KV_ZERO_DESIGNED_WAITS"), QStringLiteral("1"));
    if (!client.start(setup.clientProgram(), setup.clientArguments(), environment)) {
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

    std::vector<double> bare, shown, setUp, loggedIn, passwordCheck;
    for (int i = 0; i < runs; ++i) {
        double bareShownMs = 0;
        ClientRun run;
        if (!runBare(setup, &bareShownMs, &error) || !runClient(setup, &run, &error)) {
            std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
            return 1;
        }
        // The service's own time for the client's login: one login of the same user, timed
        // from here (the round trip on the loopback adds well under a millisecond).
        QElapsedTimer login;
        login.start();
        if (setup.service()
                .login(QLatin1String(ClientSetup::kUser), QLatin1String(ClientSetup::kPassword))
                .isEmpty()) {
            std::fprintf(stderr, "bench_startup: the service refused the login\n");
            return 1;
        }
        passwordCheck.push_back(double(login.nsecsElapsed()) / 1e6);
        bare.push_back(bareShownMs);
        shown.push_back(run.shownMs);
        setUp.push_back(run.setUpMs);
        loggedIn.push_back(run.loggedInMs);
    }

    using BenchReport::Figure;
    std::puts(qPrintable(BenchReport::header()));
    BenchReport::print(Figure{QStringLiteral("start-up: service's login (password check)"),
                              QStringLiteral("ms"), medianOf(passwordCheck), 0, BenchReport::Better::Lower, 0,
                              0});
    BenchReport::print(Figure{QStringLiteral("start-up: to main window shown, waits zeroed"),
                              QStringLiteral("ms"), medianOf(shown), medianOf(bare),
                              BenchReport::Better::Lower, 1.3, 0, medianOf(passwordCheck)});
    BenchReport::print(Figure{QStringLiteral("start-up stage: application set up"), QStringLiteral("ms"),
                              medianOf(setUp), 0, BenchReport::Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("start-up stage: logged in"), QStringLiteral("ms"),
                              medianOf(loggedIn), 0, BenchReport::Better::Lower, 0, 0});
    BenchReport::print(Figure{QStringLiteral("start-up stage: login to window shown"), QStringLiteral("ms"),
                              medianOf(shown) - medianOf(loggedIn), 0, BenchReport::Better::Lower, 0, 0});
    return 0;
}
