// What the operating system reports about processor and memory load: typeperf lines
// (cpuFromTypeperfLine), /proc/stat (cpuTimesFromProcStat, cpuLoadBetween) and
// /proc/meminfo (memoryLoadFromMeminfo). Every load lies within 0..100.
#include "FuzzSupport.h"
#include "mainframe/CpuSample.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);

    for (const QByteArray& line : bytes.split('\n')) {
        if (const std::optional<int> load = cpuFromTypeperfLine(QString::fromUtf8(line)))
            FuzzSupport::check(*load >= 0 && *load <= 100, "typeperf load within 0..100");
    }
    if (const std::optional<int> load = cpuFromTypeperfLine(FuzzSupport::utf16Of(data, size)))
        FuzzSupport::check(*load >= 0 && *load <= 100, "typeperf load within 0..100");

    // Two readings of /proc/stat, before and after the first NUL.
    const qsizetype cut = bytes.indexOf('\0');
    const std::optional<CpuTimes> before = cpuTimesFromProcStat(cut < 0 ? bytes : bytes.left(cut));
    const std::optional<CpuTimes> after = cpuTimesFromProcStat(bytes.mid(cut + 1));
    if (before && after) {
        if (const std::optional<int> load = cpuLoadBetween(*before, *after))
            FuzzSupport::check(*load >= 0 && *load <= 100, "processor load within 0..100");
        FuzzSupport::check(!cpuLoadBetween(*before, *before), "no load when no time passed");
    }

    if (const std::optional<double> memory = memoryLoadFromMeminfo(bytes))
        FuzzSupport::check(std::isfinite(*memory) && *memory >= 0.0 && *memory <= 100.0,
                           "memory load within 0..100");
    return 0;
}
