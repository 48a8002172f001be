#include "ParamsMgr.h"

#include "AppdataPath.h"
#include "platform/kvlogic/KvLogicLogging.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifndef KV_VERSION
#define KV_VERSION "1.0.0"
#endif

namespace {

const char kRememberKey[] = "login/rememberPassword";
const char kAutoLoginKey[] = "login/autoLogin";
const char kLanguageKey[] = "language/code";
const char kPortKey[] = "service/port";
const int kDefaultPort = 28080;

// 0 = no override.
QAtomicInt g_portOverride;

// The language of this run only (the host's --lang); empty = none.
QMutex g_lanMutex;
QString g_lanOverride;

bool isValidPort(int port)
{
    return port > 0 && port <= 65535;
}

// QSettings objects over one file share their state inside the process and are safe to
// use from several threads when each thread has its own object, hence one per call.
QVariant readValue(const char* key, const QVariant& fallback)
{
    QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(key), fallback);
}

// A flag is "true" or "false" (as QSettings writes it) or "1" or "0". Anything else is a
// damaged file: QVariant would read most of it as true and so switch on, say, an
// automatic login the user never chose. It reads as the flag's default instead.
bool readFlag(const char* key, bool fallback)
{
    const QVariant value = readValue(key, fallback);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    qCWarning(lcKvLogic) << "parameter" << key << "holds no flag; its default applies";
    return fallback;
}

void writeValue(const char* key, const QVariant& value)
{
    QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(key), value);
    settings.sync();
}

int portFromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && isValidPort(port) ? port : 0;
}

// What tells one version of a file from another: QSettings replaces the file on every
// write, so on Unix the inode changes too, even within one clock tick.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs &&
               inode == other.inode;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    stamp.inode = quint64(info.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

// The port in the parameter file, read again only when the file changed: the web pages'
// origin check asks for the port on every notification to every page, and parsing the
// file each time cost ten times the check itself.
class IniPortCache
{
public:
    int port()
    {
        const QString path = ParamsMgr::iniFilePath();
        const FileStamp stamp = stampOf(path);
        QMutexLocker lock(&m_mutex);
        if (!m_valid || path != m_path || stamp != m_stamp) {
            m_port = portFromText(readValue(kPortKey, QString()).toString());
            m_path = path;
            m_stamp = stamp;
            m_valid = true;
        }
        return m_port;
    }

    void invalidate()
    {
        QMutexLocker lock(&m_mutex);
        m_valid = false;
    }

private:
    QMutex m_mutex;
    bool m_valid = false;
    QString m_path;
    FileStamp m_stamp;
    int m_port = 0;
};

IniPortCache& iniPortCache()
{
    static IniPortCache cache;
    return cache;
}

} // namespace

ParamsMgr* ParamsMgr::instance()
{
    static ParamsMgr mgr;
    return &mgr;
}

ParamsMgr* kvParamsMgr()
{
    return ParamsMgr::instance();
}

QString ParamsMgr::iniFilePath()
{
    return AppdataPath::GetPath() + QStringLiteral("/kvclient.ini");
}

QString ParamsMgr::appName()
{
    return readValue("names/appName", QStringLiteral("KvClient")).toString();
}

QString ParamsMgr::version()
{
    return readValue("names/version", QStringLiteral(KV_VERSION)).toString();
}

QString ParamsMgr::serviceName()
{
    return readValue("names/serviceName", QStringLiteral("kvservice")).toString();
}

QString ParamsMgr::p2pDisplay()
{
    return readValue("names/p2pDisplay", QStringLiteral("Cloud")).toString();
}

bool ParamsMgr::isAboutBtnVisible()
{
    return readFlag("ui/isAboutBtnVisible", true);
}

bool ParamsMgr::isShowP2PBtn()
{
    return readFlag("ui/isShowP2PBtn", true);
}

bool ParamsMgr::isRememberPsw()
{
    return readFlag(kRememberKey, false);
}

namespace {

std::atomic<ParamsMgr::RememberPswListener>& rememberPswListener()
{
    static std::atomic<ParamsMgr::RememberPswListener> listener{nullptr};
    return listener;
}

} // namespace

void ParamsMgr::setRememberPsw(bool remember)
{
    writeValue(kRememberKey, remember);
    if (const RememberPswListener listener = rememberPswListener().load())
        listener(remember);
}

void ParamsMgr::setRememberPswListener(RememberPswListener listener)
{
    rememberPswListener().store(listener);
}

bool ParamsMgr::isAutoLogin()
{
    return readFlag(kAutoLoginKey, false);
}

void ParamsMgr::setAutoLogin(bool autoLogin)
{
    writeValue(kAutoLoginKey, autoLogin);
}

QString ParamsMgr::currentLanCode()
{
    {
        QMutexLocker lock(&g_lanMutex);
        if (!g_lanOverride.isEmpty())
            return g_lanOverride;
    }
    return readValue(kLanguageKey, QString()).toString();
}

void ParamsMgr::setCurrentLanCode(const QString& code)
{
    // A choice the user makes is stored and ends the run's own language.
    setRunLanCode(QString());
    writeValue(kLanguageKey, code);
}

void ParamsMgr::setRunLanCode(const QString& code)
{
    QMutexLocker lock(&g_lanMutex);
    g_lanOverride = code;
}

int ParamsMgr::g5rServerPort()
{
    if (const int port = g_portOverride.loadAcquire(); isValidPort(port))
        return port;
    if (const int port = portFromText(qEnvironmentVariable("KV_SERVICE_PORT")))
        return port;
    if (const int port = iniPortCache().port())
        return port;
    return kDefaultPort;
}

void ParamsMgr::setG5rServerPort(int port)
{
    g_portOverride.storeRelease(isValidPort(port) ? port : 0);
}

void ParamsMgr::setIniServerPort(int port)
{
    if (isValidPort(port)) {
        writeValue(kPortKey, port);
        iniPortCache().invalidate();
    }
}
