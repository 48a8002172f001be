/*
 * Keeps one process-wide set of limits, built on first use, and copies it in and out.
 */
#include "service/RequestLimits.h"

namespace {

RequestLimits& processLimits()
{
    static RequestLimits limits;
    return limits;
}

} // namespace

RequestLimits RequestLimits::processDefaults()
{
    return processLimits();
}

void RequestLimits::setProcessDefaults(const RequestLimits& limits)
{
    processLimits() = limits;
}
