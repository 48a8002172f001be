#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Processor and memory load of the machine, for the bottom bar's gauges. The parsers are
// plain functions over the text the operating system hands out; the readers are one
// small function per platform.

// One line of typeperf output ("date","value"): the processor load 0..100 of a sample
// line. nullopt for a line that carries no value (the header with its counter path, an
// empty line, any other text of 10 characters or more); a short text that is not a number
// reads as 0, and a full load written as "100.000000" reads as 100.
std::optional<int> cpuFromTypeperfLine(const QString& line);

// The typeperf counter for this Windows version (productVersion "10" and later use the
// processor utility counter).
QString typeperfCounter(const QString& productVersion);

// The typeperf executable in the Windows system folder: systemDir + "\\typeperf.exe",
// with a trailing separator of systemDir not doubled; empty when systemDir is empty or
// not absolute, so that the tool is never looked up through the search path.
QString typeperfPathIn(const QString& systemDir);

// Cumulated processor times of all processors, in clock ticks.
struct CpuTimes
{
    quint64 idle = 0;  // idle + iowait
    quint64 total = 0; // every field of the "cpu" line
};

// The "cpu " line of /proc/stat; nullopt when it is missing or malformed.
std::optional<CpuTimes> cpuTimesFromProcStat(const QByteArray& text);
// The processor load 0..100 between two readings, rounded; nullopt when no time passed
// or the counters went backwards.
std::optional<int> cpuLoadBetween(const CpuTimes& before, const CpuTimes& after);
// Memory load in percent from /proc/meminfo: 100 × (1 − MemAvailable / MemTotal);
// nullopt when either field is missing or MemTotal is 0.
std::optional<double> memoryLoadFromMeminfo(const QByteArray& text);

// Readers of the running system. nullopt when the system gives no answer.
std::optional<double> readMemoryLoad(); // GlobalMemoryStatusEx / /proc/meminfo
std::optional<CpuTimes> readCpuTimes(); // /proc/stat; nullopt on Windows (typeperf instead)
#ifdef Q_OS_WIN
// typeperfPathIn() of GetSystemDirectoryW(); empty when the system gives no folder.
QString systemTypeperfPath();
#endif
