#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

// What the kernel tells about a process and the processes it started (Linux /proc): the
// client and its web engine processes are measured as one tree.
namespace ProcStats {

// The "Pss:" figure (kB) of a smaps_rollup text; -1 when it has none.
qint64 pssKbOf(const QByteArray& smapsRollup);

struct StatLine
{
    qint64 pid = -1;
    qint64 ppid = -1;
    qint64 cpuTicks = -1; // utime + stime, in clock ticks
};

// A /proc/<pid>/stat line. The command name may hold spaces and parentheses; the fields
// are counted after its last ")". pid -1 when the line cannot be read.
StatLine parseStatLine(const QByteArray& line);

// Every process below pid (children, their children, ...), from the parent ids of /proc;
// the processes in excluded and everything below them are left out.
QList<qint64> descendantsOf(qint64 pid, const QList<qint64>& excluded = {});

// Proportional set size (kB) of the process; -1 when it cannot be read (gone, no rights).
qint64 pssKb(qint64 pid);
// Sum over the process and its descendants (but excluded ones); -1 when pid itself cannot
// be read.
qint64 treePssKb(qint64 pid, const QList<qint64>& excluded = {});

// Processor ticks (utime + stime of every thread) of the process; -1 when it cannot be
// read (gone, no rights).
qint64 cpuTicks(qint64 pid);
// Clock ticks as seconds.
double secondsOfTicks(qint64 ticks);

// Processor ticks (utime + stime of every thread) of the process and its descendants,
// per process id, at this moment.
QMap<qint64, qint64> treeCpuTicks(qint64 pid);
// Processor seconds spent between two samples of treeCpuTicks: a process that appeared
// in between counts from 0; one that ended in between is not counted.
double cpuSecondsBetween(const QMap<qint64, qint64>& before, const QMap<qint64, qint64>& after);

} // namespace ProcStats
