#pragma once

#include "KvLogicGlobal.h"

#include <cstdint>
#include <string>

// One entry of the service's file list (a snapshot or a saved recording).
struct LIB_WEBCOMM_FILE_ENTRY
{
    int32_t type = 1;      // 1 snapshot
    int32_t time = 0;      // seconds since the epoch
    std::string channelId; // UTF-8
    std::string filePath;  // UTF-8
    std::string thumbnail; // data URL ("data:image/jpg;base64,...")
};

// Adds the entry to the service's file list (POST /api/files with the session token).
// Blocking, bounded by a time-out. Returns 0 on success, the service's error code, or -1
// when the service could not be reached; out receives the service's message.
KVLOGIC_EXPORT int Lib_WebComm_FileAddEntry(const LIB_WEBCOMM_FILE_ENTRY& entry, std::string& out);
// The same, for callers that do not read the message.
KVLOGIC_EXPORT int Lib_WebComm_FileAddEntry(const LIB_WEBCOMM_FILE_ENTRY& entry,
                                            const std::string& out = std::string());
