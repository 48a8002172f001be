#pragma once

#include "KvLogicGlobal.h"

#include <QString>

// The client's log file "<AppdataPath::GetPath()>/logs/kvclient.log": one line per
// record, "<UTC time ISO 8601 with ms> <INFO|ERROR> <text>", with secrets redacted
// (redactSecrets) and line breaks turned into spaces. Thread-safe. When the file passes
// 4 MiB it is moved to "kvclient.log.1" (replacing the older one) and a new one begins.
// Every operation is static, so LogMgr::x() and kvLogMgr()->x() are the same call.
class KVLOGIC_EXPORT LogMgr
{
public:
    static LogMgr* instance();

    static void logInfo(const QString& text);
    static void logErr(const QString& text);

    static QString logFilePath();

private:
    LogMgr() = default;
};

KVLOGIC_EXPORT LogMgr* kvLogMgr();
