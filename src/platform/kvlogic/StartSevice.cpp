#include "StartSevice.h"

#include "AppdataPath.h"
#include "ListenerOwner.h"
#include "ParamsMgr.h"
#include "platform/kvlogic/KvLogicLogging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace {

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Only the end of the file is read: a service that logs a lot must not fill the memory.
constexpr qint64 kMaxErrorBytes = 16 * 1024;

bool startDetachedService(const QString& program, const QStringList& arguments, qint64* pid)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    const QString errorPath = startedServiceErrorPath();
    if (errorPath.isEmpty()) {
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        // A new file each time, so that no earlier start's reason is read for this one.
        QFile::remove(errorPath);
        process.setStandardErrorFile(errorPath, QIODevice::Truncate);
    }
    process.setStandardOutputFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

} // namespace

QString startedServiceErrorPath()
{
    const QString folder = AppdataPath::GetPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("service-start.err"));
}

bool isProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    // Signal 0 only asks whether the process exists; EPERM means it does.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

QString serviceReasonFrom(const QByteArray& standardError)
{
    const QList<QByteArray> lines = standardError.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line;
        for (const QChar c : QString::fromUtf8(*it)) {
            if (!c.isNonCharacter() && c.category() != QChar::Other_Control &&
                c.category() != QChar::Other_Format)
                line += c;
        }
        line = line.trimmed();
        if (!line.isEmpty())
            return line.left(kMaxServiceReasonLength);
    }
    return QString();
}

QString startedServiceReason()
{
    const QString path = startedServiceErrorPath();
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > kMaxErrorBytes)
        file.seek(file.size() - kMaxErrorBytes);
    return serviceReasonFrom(file.read(kMaxErrorBytes));
}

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
    const bool started = startDetachedService(program, arguments, pid);
    if (!started)
        qCWarning(lcKvLogic) << "could not start the service" << program;
    return started;
}
