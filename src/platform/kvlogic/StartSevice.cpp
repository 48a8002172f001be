#include "StartSevice.h"

#include "AppdataPath.h"
#include "KvLogicLogging.h"
#include "ListenerOwner.h"
#include "ParamsMgr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

namespace {

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

bool isLocalServiceRunning(int port, int timeoutMs)
{
    if (port <= 0 || port > 65535)
        return false;
    // A blocking socket, so this works on any thread and without an event loop.
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    // The service answers only requests whose Host names it with its port.
    socket.write("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (!deadline.hasExpired() && !answer.contains("\r\n\r\n")) {
        if (!socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    return answer.startsWith("HTTP/1.1 200") || answer.startsWith("HTTP/1.0 200");
}

bool StartSevice(const char* name, qint64* pid)
{
    if (pid)
        *pid = 0;
    const int port = ParamsMgr::g5rServerPort();
    // A program of another user on the port is asked nothing, and a second service would
    // not get the port anyway.
    if (port > 0 && port <= 65535 &&
        ListenerOwner::checkPort(static_cast<quint16>(port)) == ListenerOwner::Verdict::Refused) {
        qCWarning(lcKvLogic) << "the service is not started: port" << port << "is held by another user";
        return false;
    }
    if (isLocalServiceRunning(port))
        return true;
    const QString fileName = QString::fromUtf8(name ? name : "");
    if (!isPlainFileName(fileName)) {
        qCWarning(lcKvLogic) << "service name refused, not a plain file name:" << fileName;
        return false;
    }
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qCWarning(lcKvLogic) << "service executable not found:" << program;
        return false;
    }
    QStringList arguments{QStringLiteral("--port"), QString::number(port)};
    // A client with an isolated data folder gives the service it starts one beside it, so
    // that nothing of such a run lands in the service's usual state.
    if (const QString isolated = AppdataPath::overridePath(); !isolated.isEmpty())
        arguments << QStringLiteral("--data-dir") << QDir(isolated).filePath(QStringLiteral("service"));
    const bool started =
        QProcess::startDetached(program, arguments, QCoreApplication::applicationDirPath(), pid);
    if (!started)
        qCWarning(lcKvLogic) << "could not start the service" << program;
    return started;
}
