// bench_site: the client at the scale of a real site. kvclient starts, logs in by itself
// and shows its main window (the designed waits zeroed, as in bench_startup) once against
// a service with a site of 1,000 devices and 10,000 channels (kvservice --demo-devices)
// and once against the small default site of 10 devices and 40 channels, taking turns.
// The small site is the baseline: the figures say what the size of the site adds. After
// each start the client settles and the proportional set size of it and its web engine
// processes is read. Median of 3 turns (smoke: one turn, a site of 100 devices).
#include "BenchEnvironment.h"
#include "BenchReport.h"
#include "ChildProgram.h"
#include "ClientSetup.h"
#include "ProcStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 120000;

struct Run
{
    double shownMs = 0;
    qint64 pssKb = 0;
};

bool runClient(const ClientSetup& setup, quint16 port, int settleMs, Run* run, QString* error)
{
    QStringList arguments = setup.clientArguments();
    arguments[arguments.indexOf(QStringLiteral("--port")) + 1] = QString::number(port);
    QProcessEnvironment environment = setup.clientEnvironment();
    environment.insert(QStringLiteral("KV_ZERO_DESIGNED_WAITS"), QStringLiteral("1"));
    ChildProgram client;
    if (!client.start(setup.clientProgram(), arguments, environment)) {
        *error = QStringLiteral("kvclient did not start");
        return false;
    }
    if (client
            .waitForLine(QRegularExpression(QStringLiteral("main window shown$")), kStartTimeoutMs,
                         &run->shownMs)
            .isEmpty()) {
        *error = QStringLiteral("kvclient showed no main window: ") + client.pendingOutput().right(2000);
        return false;
    }
    // The trees and pages it builds after the window is shown are part of its size.
    QThread::msleep(ulong(settleMs));
    run->pssKb = ProcStats::treePssKb(client.pid());
    client.stop();
    if (run->pssKb <= 0) {
        *error = QStringLiteral("the client's memory could not be read");
        return false;
    }
    return true;
}

double median(const std::vector<double>& samples)
{
    return BenchReport::statsOf(samples).median;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment::prepare();
    const QString scratch = BenchReport::scratchDir(QStringLiteral("bench_site"));
    ClientSetup setup(scratch);
    setup.prepareEnvironment();
    QCoreApplication app(argc, argv);
    ClientSetup::setApplicationNames(app);
    const bool smoke = BenchReport::smokeRequested(app.arguments());
    const int devices = smoke ? 100 : 1000;
    const int turns = smoke ? 1 : 3;
    const int settleMs = smoke ? 1000 : 3000;

    QString error;
    if (!setup.prepare(&error)) {
        std::fprintf(stderr, "bench_site: %s\n", qPrintable(error));
        return 1;
    }
    ServiceProcess large;
    if (!large.start(QDir(scratch).absoluteFilePath(QStringLiteral("large-service")), kStartTimeoutMs,
                     {QStringLiteral("--demo-devices"), QString::number(devices)}) ||
        !large.createAdministrator(QLatin1String(ClientSetup::kUser),
                                   QLatin1String(ClientSetup::kPassword))) {
        std::fprintf(stderr, "bench_site: the large site: %s\n", qPrintable(large.errorString()));
        return 1;
    }
    // The site's own count, so that the figures name what was measured.
    const int largeChannels = devices * 10;
    const int smallChannels = 40;

    std::vector<double> smallShown, largeShown, smallPss, largePss;
    for (int turn = 0; turn < turns; ++turn) {
        // Taking turns, the large site first in every other one, so that a change in the
        // machine's load falls on both alike.
        for (const bool largeSite :
             turn % 2 == 0 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
            Run run;
            if (!runClient(setup, largeSite ? large.port() : setup.service().port(), settleMs, &run,
                           &error)) {
                std::fprintf(stderr, "bench_site: %s site: %s\n", largeSite ? "large" : "small",
                             qPrintable(error));
                return 1;
            }
            (largeSite ? largeShown : smallShown).push_back(run.shownMs);
            (largeSite ? largePss : smallPss).push_back(double(run.pssKb) / 1024.0);
        }
    }

    using BenchReport::Better;
    using BenchReport::Figure;
    const QString size = QStringLiteral("%1 ch").arg(largeChannels);
    std::puts(qPrintable(BenchReport::header()));
    BenchReport::print(Figure{QStringLiteral("site %1: start-up to main window shown").arg(size),
                              QStringLiteral("ms"), median(largeShown), median(smallShown), Better::Lower,
                              1.5, 0});
    BenchReport::print(Figure{QStringLiteral("site %1: PSS logged in, settled").arg(size),
                              QStringLiteral("MB"), median(largePss), median(smallPss), Better::Lower, 0, 0});
    BenchReport::print(
        Figure{QStringLiteral("site %1: PSS per 1000 channels more").arg(size), QStringLiteral("MB"),
               (median(largePss) - median(smallPss)) * 1000.0 / (largeChannels - smallChannels), 0,
               Better::Lower, 0, 0});
    return 0;
}
