// kvservice: the local service as a process of its own.
#include "KvServiceCore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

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
    parser.addOptions({portOption, dataOption, activityOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const QString activity = parser.value(activityOption);
    if (!portOk || port > 65535 || (activity != QLatin1String("on") && activity != QLatin1String("off"))) {
        std::fprintf(stderr, "kvservice: bad arguments\n%s", qPrintable(parser.helpText()));
        return 1;
    }

    KvServiceOptions options;
    options.dataDir = parser.isSet(dataOption)
                          ? parser.value(dataOption)
                          : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    options.activity = activity == QLatin1String("on");
    options.mediaDir = QCoreApplication::applicationDirPath() + QStringLiteral("/media");
    KvServiceCore service(options);
    if (!service.start(quint16(port))) {
        std::fprintf(stderr, "%s\n", qPrintable(service.errorString()));
        return service.portInUse() ? 2 : 1;
    }
    std::printf("kvservice listening on http://127.0.0.1:%u\n", unsigned(service.port()));
    std::fflush(stdout);
    return app.exec();
}
