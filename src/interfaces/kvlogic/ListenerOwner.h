#pragma once

#include "KvLogicGlobal.h"

#include <QByteArray>
#include <QList>

// Who owns the socket that listens on the local service's port. Every program of the
// machine can listen on 127.0.0.1, so before the client starts a second service or sends
// a login it makes sure that the listener belongs to its own user or to the system;
// anyone else's program would receive the password.
namespace ListenerOwner {

enum class Verdict
{
    Nobody,  // nothing listens on the port: the client may start its own service
    Allowed, // every listener belongs to the client's own user or to the system
    Refused  // a listener of another user, or one whose owner cannot be determined
};

// The owners (user ids) of the sockets in the state LISTEN on port, read from the text of
// /proc/net/tcp or /proc/net/tcp6, whose local address takes connections to 127.0.0.1:
// 127.0.0.1, 0.0.0.0, ::ffff:127.0.0.1, ::ffff:0.0.0.0 and ::. Addresses are read in the
// machine's byte order, as the kernel writes them; hex digits in either case. Lines that
// do not parse (the heading among them) are skipped.
KVLOGIC_EXPORT QList<quint32> listenerUids(const QByteArray& table, quint16 port);

// Nobody for no listener; Allowed when every listener belongs to ownUid or to root (0);
// otherwise Refused.
KVLOGIC_EXPORT Verdict judgeUids(const QList<quint32>& uids, quint32 ownUid);

// The verdict on whoever listens on 127.0.0.1:port now. Linux reads /proc/net/tcp and
// /proc/net/tcp6 and compares with getuid(); Windows reads the system's TCP tables and
// compares the user of each owning process with the client's, or with the system's own
// accounts (LocalSystem, LocalService, NetworkService). Refused when the tables or an
// owner cannot be read. Other systems have no such table: Allowed, as before.
KVLOGIC_EXPORT Verdict checkPort(quint16 port);

} // namespace ListenerOwner
