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

#ifdef Q_OS_LINUX
// The kernel's socket diagnostics (NETLINK_SOCK_DIAG), which name the listener of one
// port without a walk of every TCP socket of the machine as the /proc tables need.
enum class DiagStatus
{
    More,  // the answer goes on in the next datagram
    Done,  // the answer is complete
    Failed // an error, or a datagram that does not parse: the answer cannot be trusted
};

// The request for the TCP sockets of family (AF_INET or AF_INET6) in the state LISTEN
// whose local port is port (a state filter and a port filter the kernel applies itself),
// with the given sequence number.
KVLOGIC_EXPORT QByteArray diagRequest(int family, quint16 port, quint32 sequence);

// Reads one datagram of the kernel's answer to diagRequest(family, port, sequence): the
// owners (user ids) of the listeners on port whose local address takes connections to
// 127.0.0.1 (as for listenerUids) are appended to *uids; the kernel's filter is not
// relied on, state, port and address are checked again. Messages of another sequence
// number are skipped.
KVLOGIC_EXPORT DiagStatus readDiagAnswer(const QByteArray& datagram, quint32 sequence, quint16 port,
                                         QList<quint32>* uids);

// The owners of the listeners on port that take connections to 127.0.0.1, asked of the
// kernel for both families; false when the kernel cannot be asked (no socket
// diagnostics, an error) or its answer does not parse; *uids is then left alone.
KVLOGIC_EXPORT bool diagListenerUids(quint16 port, QList<quint32>* uids);
#endif

// The verdict on whoever listens on 127.0.0.1:port now. Linux asks the kernel's socket
// diagnostics for the listeners of that port and, when they cannot be asked, reads
// /proc/net/tcp and /proc/net/tcp6; the owners are compared with getuid(). Windows reads
// the system's TCP tables and compares the user of each owning process with the
// client's, or with the system's own accounts (LocalSystem, LocalService,
// NetworkService). Refused when neither way can be read or an owner cannot be read.
// Other systems have no such table: Allowed, as before.
KVLOGIC_EXPORT Verdict checkPort(quint16 port);

} // namespace ListenerOwner
