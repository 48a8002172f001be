#pragma once

#include "KvLogicGlobal.h"

#include <functional>
#include <string>

// Notification side of the client SDK. Callables run on the SDK's worker thread; the SDK
// keeps its own copy; an empty callable unregisters.
class KVLOGIC_EXPORT IPfNotify
{
public:
    // Key/value notification of the service: key (8-bit), value (UTF-8, usually JSON).
    using DataCacheCallback = std::function<void(const std::string& key, const std::string& value)>;
    // Progress of a record export: task, 0..100, "running"/"done"/"failed", file path.
    using ExportProgressCallback = std::function<void(const std::string& taskId, int progress,
                                                      const std::string& state, const std::string& filePath)>;

    virtual ~IPfNotify() = default;

    // Tells the service that the client leaves its peer-to-peer session. Does nothing
    // when the link is down.
    virtual void p2pLogout() = 0;

    virtual void setDataCacheCallback(DataCacheCallback callback) = 0;

    virtual void setExportProgressCallback(ExportProgressCallback callback) = 0;
};
