#include "mainframe/CpuSample.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cmath>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// typeperf writes values such as "12.345678"; longer fields are the header's counter path.
constexpr int kMaxValueLength = 10;

// /proc/stat "cpu" fields counted as time: user nice system idle iowait irq softirq steal.
// guest and guest_nice are already part of user and nice.
constexpr int kCountedCpuFields = 8;
constexpr int kIdleField = 3;
constexpr int kIowaitField = 4;

std::optional<quint64> meminfoField(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(name) || line.size() <= name.size() || line.at(name.size()) != ':')
            continue;
        const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        return ok ? std::optional<quint64>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> cpuFromTypeperfLine(const QString& line)
{
    QString value = line.split(QLatin1Char(','), Qt::KeepEmptyParts).constLast();
    value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('"'));
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    double load = value.toDouble(&ok);
    // Long parts are the header's counter path; a long part that is a number is a full
    // load ("100.000000"), which must not be dropped.
    if (value.size() >= kMaxValueLength && (!ok || std::isnan(load)))
        return std::nullopt;
    if (!ok || std::isnan(load))
        load = 0.0;
    // Clamp before converting, so that "inf" or "1e9" cannot overflow the int.
    return int(std::round(qBound(0.0, load, 100.0)));
}

QString typeperfCounter(const QString& productVersion)
{
    const int major = productVersion.left(2).toInt(); // 0 when not a number
    return major >= 10 ? QStringLiteral("\\Processor Information(_Total)\\% Processor Utility")
                       : QStringLiteral("\\Processor(_Total)\\% Processor Time");
}

QString typeperfPathIn(const QString& systemDir)
{
    // A drive folder ("C:" and a separator) or a UNC share; anything else would be resolved
    // against the working directory.
    static const QRegularExpression absolute(QStringLiteral(R"(^([A-Za-z]:[\\/]|[\\/]{2}[^\\/]))"));
    if (!absolute.match(systemDir).hasMatch())
        return {};
    QString dir = systemDir;
    while (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QStringLiteral("\\typeperf.exe");
}

std::optional<CpuTimes> cpuTimesFromProcStat(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("cpu "))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ').mid(1);
        if (fields.size() <= kIdleField)
            return std::nullopt;
        CpuTimes times;
        for (int i = 0; i < qMin(int(fields.size()), kCountedCpuFields); ++i) {
            bool ok = false;
            const quint64 ticks = fields.at(i).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            times.total += ticks;
            if (i == kIdleField || i == kIowaitField)
                times.idle += ticks;
        }
        return times;
    }
    return std::nullopt;
}

std::optional<int> cpuLoadBetween(const CpuTimes& before, const CpuTimes& after)
{
    if (after.total <= before.total)
        return std::nullopt;
    const double total = double(after.total - before.total);
    // iowait may step back a little on some kernels; no idle time is then counted.
    const double idle = after.idle > before.idle ? double(after.idle - before.idle) : 0.0;
    const double load = 100.0 * (total - qMin(idle, total)) / total;
    return int(std::round(qBound(0.0, load, 100.0)));
}

std::optional<double> memoryLoadFromMeminfo(const QByteArray& text)
{
    const std::optional<quint64> total = meminfoField(text, "MemTotal");
    const std::optional<quint64> available = meminfoField(text, "MemAvailable");
    if (!total || !available || *total == 0)
        return std::nullopt;
    const double used = 1.0 - double(qMin(*available, *total)) / double(*total);
    return 100.0 * used;
}

#ifdef Q_OS_WIN

std::optional<double> readMemoryLoad()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status); // 64
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return double(status.dwMemoryLoad);
}

std::optional<CpuTimes> readCpuTimes()
{
    return std::nullopt; // typeperf reports the processor load on Windows
}

QString systemTypeperfPath()
{
    wchar_t buffer[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // 0 is a failure; a length beyond the buffer is the size that would have been needed.
    if (length == 0 || length > MAX_PATH)
        return {};
    return typeperfPathIn(QString::fromWCharArray(buffer, int(length)));
}

#else

namespace {

QByteArray readProcFile(const QString& path)
{
    // /proc files report a size of 0, so read until the end instead of by size.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

std::optional<double> readMemoryLoad()
{
    return memoryLoadFromMeminfo(readProcFile(QStringLiteral("/proc/meminfo")));
}

std::optional<CpuTimes> readCpuTimes()
{
    return cpuTimesFromProcStat(readProcFile(QStringLiteral("/proc/stat")));
}

#endif
