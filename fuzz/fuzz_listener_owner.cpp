// Who owns the listener on the service port: the text of /proc/net/tcp and tcp6
// (listenerUids) and a datagram of the kernel's socket diagnostics (readDiagAnswer).
// Neither may crash on any input; a datagram that is read as complete or to be continued
// names only owners that a table of the same sockets would name, and a failed one is not
// used, so the owners it named before the failure are no more than it holds.
#include "FuzzSupport.h"
#include "ListenerOwner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    // The first two bytes pick the port, as the callers pass any.
    const quint16 port = size >= 2 ? quint16(data[0] | (data[1] << 8)) : 28080;

    const QList<quint32> fromTable = ListenerOwner::listenerUids(bytes, port);
    FuzzSupport::check(fromTable.size() <= bytes.count('\n') + 1, "one owner at most per table line");

#ifdef Q_OS_LINUX
    // One listener's record is the smallest message that names an owner.
    constexpr qsizetype kSmallestSocketMessage = 16 + 72;
    for (const quint32 sequence : {0u, 1u, 0xffffffffu}) {
        QList<quint32> uids;
        ListenerOwner::readDiagAnswer(bytes, sequence, port, &uids);
        FuzzSupport::check(uids.size() <= bytes.size() / kSmallestSocketMessage,
                           "one owner at most per socket message");
    }
#endif
    return 0;
}
