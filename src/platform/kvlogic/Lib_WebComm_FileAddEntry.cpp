/*
 * Registers a file entry with the service through the session of the shared manager.
 */
#include "Lib_WebComm_FileAddEntry.h"

#include "LibWebCommMgr.h"

#include <QJsonObject>

// Returns the service's code with its message in out, or -1 with out emptied when there was no
// answer.
int Lib_WebComm_FileAddEntry(const LIB_WEBCOMM_FILE_ENTRY& entry, std::string& out)
{
    const QJsonObject body{{QStringLiteral("type"), entry.type},
                           {QStringLiteral("time"), entry.time},
                           {QStringLiteral("channelId"), QString::fromStdString(entry.channelId)},
                           {QStringLiteral("filePath"), QString::fromStdString(entry.filePath)},
                           {QStringLiteral("thumbnail"), QString::fromStdString(entry.thumbnail)}};
    const LibWebCommMgr::Reply reply = kvLibWebCommMgr()->request("POST", QStringLiteral("/api/files"), body);
    if (!reply.reached) {
        out.clear();
        return -1;
    }
    out = reply.body.value(QStringLiteral("message")).toString().toStdString();
    return reply.code();
}

int Lib_WebComm_FileAddEntry(const LIB_WEBCOMM_FILE_ENTRY& entry, const std::string& /*out*/)
{
    std::string message;
    // The local string is not const, so this picks the overload above; a const one would call
    // itself forever.
    return Lib_WebComm_FileAddEntry(entry, message);
}
