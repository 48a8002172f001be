/*
 * Reads memory and processor time of a process and its descendants from Linux's /proc. The tree
 * functions take one snapshot of all processes, follow the parent links down from a pid and then
 * read each member's own file. Processes may end between these steps, so a file that has gone is
 * an expected case and not an error.
 */
#include "ProcStats.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

namespace ProcStats {

namespace {

QByteArray readProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QList<StatLine> allProcesses()
{
    QList<StatLine> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const StatLine stat = parseStatLine(readProcFile(pid, "stat"));
        // A process that ended after the listing gives an empty file, whose parsed pid does not
        // match, and is left out.
        if (stat.pid == pid)
            processes << stat;
    }
    return processes;
}

} // namespace

qint64 pssKbOf(const QByteArray& smapsRollup)
{
    for (const QByteArray& line : smapsRollup.split('\n')) {
        // The colon keeps out the detailed lines such as "Pss_Anon:". From "Pss:   1234 kB" the
        // result is 1234.
        if (!line.startsWith("Pss:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 kb = fields.value(0).toLongLong(&ok);
        return ok ? kb : -1;
    }
    return -1;
}

StatLine parseStatLine(const QByteArray& line)
{
    StatLine stat;
    const qsizetype open = line.indexOf('(');
    // The name may itself hold spaces and parentheses, as in "12 (a) b) S 1", so it ends at the
    // last closing one.
    const qsizetype close = line.lastIndexOf(')');
    if (open <= 0 || close < open)
        return stat;
    bool ok = false;
    const qint64 pid = line.left(open).trimmed().toLongLong(&ok);
    if (!ok)
        return stat;
    // After the name: state(3) ppid(4) ... utime(14) stime(15).
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // The list starts at field 3, so field n has index n - 3: ppid is 1, utime 11 and stime 12,
    // which takes 13 entries.
    if (fields.size() < 13)
        return stat;
    bool ppidOk = false, userOk = false, systemOk = false;
    const qint64 ppid = fields.at(1).toLongLong(&ppidOk);
    const qint64 user = fields.at(11).toLongLong(&userOk);
    const qint64 system = fields.at(12).toLongLong(&systemOk);
    if (!ppidOk || !userOk || !systemOk)
        return stat;
    stat.pid = pid;
    stat.ppid = ppid;
    stat.cpuTicks = user + system;
    return stat;
}

QList<qint64> descendantsOf(qint64 pid, const QList<qint64>& excluded)
{
    QMultiHash<qint64, qint64> children;
    for (const StatLine& process : allProcesses())
        children.insert(process.ppid, process.pid);
    QList<qint64> found;
    QList<qint64> queue{pid};
    while (!queue.isEmpty()) {
        const qint64 parent = queue.takeFirst();
        const QList<qint64> direct = children.values(parent);
        for (qint64 child : direct) {
            // An excluded process is not queued either, so its own descendants drop out with it.
            if (!found.contains(child) && child != pid && !excluded.contains(child)) {
                found << child;
                queue << child;
            }
        }
    }
    return found;
}

qint64 pssKb(qint64 pid)
{
    return pssKbOf(readProcFile(pid, "smaps_rollup"));
}

qint64 treePssKb(qint64 pid, const QList<qint64>& excluded)
{
    const qint64 own = pssKb(pid);
    if (own < 0)
        return -1;
    qint64 sum = own;
    // A child that has ended counts as 0; only an unreadable root fails the whole sum.
    for (qint64 child : descendantsOf(pid, excluded))
        sum += qMax<qint64>(0, pssKb(child));
    return sum;
}

qint64 cpuTicks(qint64 pid)
{
    const StatLine stat = parseStatLine(readProcFile(pid, "stat"));
    return stat.pid == pid ? stat.cpuTicks : -1;
}

double secondsOfTicks(qint64 ticks)
{
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? double(ticks) / double(perSecond) : 0;
}

QMap<qint64, qint64> treeCpuTicks(qint64 pid)
{
    QMap<qint64, qint64> ticks;
    QList<qint64> pids = descendantsOf(pid);
    pids.prepend(pid);
    for (qint64 p : pids) {
        const qint64 own = cpuTicks(p);
        if (own >= 0)
            ticks.insert(p, own);
    }
    return ticks;
}

double cpuSecondsBetween(const QMap<qint64, qint64>& before, const QMap<qint64, qint64>& after)
{
    qint64 ticks = 0;
    // A process started in between counts from 0, and one that ended counts nothing. From {10:
    // 100, 11: 50} to {10: 130, 12: 20} that is 30 + 20 = 50 ticks, or 0.5 s at 100 ticks a
    // second.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        ticks += it.value() - before.value(it.key(), 0);
    return secondsOfTicks(ticks);
}

} // namespace ProcStats
