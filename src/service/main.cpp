// kvservice: the local service as a process of its own.
#include "service/KvServiceCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Bounds of the demo options: a site of 5,000 devices holds 50,000 channels; 1,000 events
// of each kind a second is ten times an alarm storm.
constexpr int kMaxDemoDevices = 5000;
constexpr int kMaxActivityRate = 1000;

// Every open connection holds a descriptor; the usual soft limit (1024) would run out
// long before the service's own connection limit does its work, so it goes up to the hard
// limit the system allows.
void raiseOpenFileLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            std::fprintf(stderr, "kvservice: the open file limit could not be raised\n");
    }
#endif
}

} // namespace

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    // Whatever the service writes is its user's only, also files made by code that sets no
    // mode of its own.
    ::umask(077);
#endif
    raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvservice"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The local service of the client: HTTP API, pages and SDK link "
                       "on 127.0.0.1."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("TCP port (0 = any free port)."), QStringLiteral("N"),
                                        QStringLiteral("28080"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
                                        QStringLiteral("Folder of the state file."), QStringLiteral("DIR"));
    const QCommandLineOption activityOption(
        QStringLiteral("activity"), QStringLiteral("Demo activity (status changes, alarms): on or off."),
        QStringLiteral("on|off"), QStringLiteral("on"));
    const QCommandLineOption controlOption(
        QStringLiteral("control"),
        QStringLiteral("The /control/ routes of tests and demos (events, users, pushes): on or off."),
        QStringLiteral("on|off"), QStringLiteral("off"));
    const QCommandLineOption activityRateOption(
        QStringLiteral("activity-rate"),
        QStringLiteral("Status changes and alarms per second of the demo activity (each; up to %1); "
                       "0 = the default pace.")
            .arg(kMaxActivityRate),
        QStringLiteral("R"), QStringLiteral("0"));
    const QCommandLineOption demoDevicesOption(
        QStringLiteral("demo-devices"),
        QStringLiteral("A new system's demo site of N devices of 4, 8 and 16 channels (1 to %1); "
                       "without it the small default site.")
            .arg(kMaxDemoDevices),
        QStringLiteral("N"));
    parser.addOptions(
        {portOption, dataOption, activityOption, controlOption, activityRateOption, demoDevicesOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const QString activity = parser.value(activityOption);
    const QString control = parser.value(controlOption);
    const auto isSwitch = [](const QString& value) {
        return value == QLatin1String("on") || value == QLatin1String("off");
    };
    bool rateOk = false;
    const double activityRate = parser.value(activityRateOption).toDouble(&rateOk);
    bool devicesOk = true;
    const int demoDevices =
        parser.isSet(demoDevicesOption) ? parser.value(demoDevicesOption).toInt(&devicesOk) : 0;
    const bool sizesOk =
        rateOk && activityRate >= 0 && activityRate <= kMaxActivityRate && devicesOk &&
        (!parser.isSet(demoDevicesOption) || (demoDevices >= 1 && demoDevices <= kMaxDemoDevices));
    if (!portOk || port > 65535 || !isSwitch(activity) || !isSwitch(control) || !sizesOk) {
        std::fprintf(stderr, "kvservice: bad arguments\n%s", qPrintable(parser.helpText()));
        return 1;
    }

    KvServiceOptions options;
    options.dataDir = parser.isSet(dataOption)
                          ? parser.value(dataOption)
                          : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    options.activity = activity == QLatin1String("on");
    options.activityRate = activityRate;
    options.demoDevices = demoDevices;
    options.controlRoutes = control == QLatin1String("on");
    options.mediaDir = QCoreApplication::applicationDirPath() + QStringLiteral("/media");
    // The client keeps its snapshots in "<its data folder>/snapshots"; its data folder sits
    // beside the service's own, under the client's organisation and name.
    const QDir dataBase = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).dir();
    options.clientFolders << dataBase.filePath(QStringLiteral("KvMainFrame/kvclient/snapshots"));
    KvServiceCore service(options);
    if (!service.start(quint16(port))) {
        std::fprintf(stderr, "%s\n", qPrintable(service.errorString()));
        return service.portInUse() ? 2 : 1;
    }
    std::printf("kvservice listening on http://127.0.0.1:%u\n", unsigned(service.port()));
    std::fflush(stdout);
    return app.exec();
}
