#include "LogMgr.h"

#include "AppdataPath.h"
#include "LogRedaction.h"
#include "platform/kvlogic/KvLogicLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

const qint64 kMaxLogSize = 4 * 1024 * 1024;

QMutex g_logMutex;

QString singleLine(QString text)
{
    // The pair goes first, so a Windows line end becomes one space and not two. One record stays
    // one line.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void rotateIfFull(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() < kMaxLogSize)
        return;
    const QString older = path + QStringLiteral(".1");
    // QFile::rename() does not overwrite, so the older file must go first.
    QFile::remove(older);
    QFile::rename(path, older);
}

void writeRecord(const char* level, const QString& text)
{
    const QString line = QStringLiteral("%1 %2 %3\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                                  QLatin1String(level), singleLine(redactSecrets(text)));
    // Held to the end, so no other thread writes between the size check, the rename and the
    // append. The size is checked before writing, so the last record may pass the limit.
    QMutexLocker lock(&g_logMutex);
    const QString path = LogMgr::logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    rotateIfFull(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qCWarning(lcKvLogic) << "cannot write the log file" << path << file.errorString();
        return;
    }
    // Set on each write, which also covers the new file after a rotation.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line.toUtf8());
}

} // namespace

LogMgr* LogMgr::instance()
{
    static LogMgr mgr;
    return &mgr;
}

LogMgr* kvLogMgr()
{
    return LogMgr::instance();
}

QString LogMgr::logFilePath()
{
    return AppdataPath::GetPath() + QStringLiteral("/logs/kvclient.log");
}

void LogMgr::logInfo(const QString& text)
{
    writeRecord("INFO", text);
}

void LogMgr::logErr(const QString& text)
{
    writeRecord("ERROR", text);
}
