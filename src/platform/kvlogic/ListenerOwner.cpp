#include "ListenerOwner.h"

#include "platform/kvlogic/KvLogicLogging.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
// The socket headers must precede windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>
#else
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

// An address in network byte order (4 or 16 bytes) that takes connections to 127.0.0.1:
// the loopback address itself or a wildcard, also as IPv6 listeners see them.
bool takesLoopbackConnections(const QByteArray& address)
{
    // The length is given explicitly because the address contains zero bytes, which would end a
    // plain C string.
    static const QByteArray v4Loopback("\x7f\x00\x00\x01", 4);
    static const QByteArray v4Any(4, '\0');
    static const QByteArray v4Mapped = QByteArray(10, '\0') + QByteArray(2, '\xff');
    if (address.size() == 4)
        return address == v4Loopback || address == v4Any;
    if (address.size() != 16)
        return false;
    // The IPv6 wildcard counts because such a listener can take IPv4 connections too. Whether the
    // socket is limited to IPv6 is not examined, so it counts in either case.
    if (address == QByteArray(16, '\0'))
        return true;
    return address.startsWith(v4Mapped) && takesLoopbackConnections(address.mid(12));
}

// Guards the toUInt() calls with base 16, which return 0 for bad text and would accept a 0x
// prefix.
bool isHex(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The kernel writes an address as 32-bit words of hex digits, each word in the machine's
// byte order; the result is the address in network byte order.
bool parseAddress(const QByteArray& hex, QByteArray* address)
{
    // 8 digits are an IPv4 address, 32 an IPv6 one. On a little-endian machine 0100007F is read as
    // the number 0x0100007F, whose bytes in memory are 7F 00 00 01, that is 127.0.0.1.
    if ((hex.size() != 8 && hex.size() != 32) || !isHex(hex))
        return false;
    address->clear();
    for (qsizetype at = 0; at < hex.size(); at += 8) {
        const quint32 word = hex.mid(at, 8).toUInt(nullptr, 16);
        char bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        address->append(bytes, sizeof bytes);
    }
    return true;
}

// "ADDRESS:PORT" of a table line.
bool parseEndpoint(const QByteArray& text, QByteArray* address, quint16* port)
{
    // The port is a plain hexadecimal number and needs no byte swap, unlike the address:
    // 0100007F:1F90 is port 8080.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray portHex = text.mid(colon + 1);
    if (portHex.size() != 4 || !isHex(portHex))
        return false;
    *port = static_cast<quint16>(portHex.toUInt(nullptr, 16));
    return parseAddress(text.left(colon), address);
}

bool parseUid(const QByteArray& text, quint32* uid)
{
    // The largest 32-bit value, 4294967295, has ten digits. A ten-digit number above it passes
    // this test but is caught by ok below.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *uid = text.toUInt(&ok);
    return ok;
}

} // namespace

namespace ListenerOwner {

QList<quint32> listenerUids(const QByteArray& table, quint16 port)
{
    // Columns: sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    constexpr int kLocal = 1;
    constexpr int kState = 3;
    constexpr int kUid = 7;
    QList<quint32> uids;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Table rows begin with a number and a colon, such as "0:". This drops the heading, whose
        // first field is "sl", and the empty piece after the last newline.
        if (fields.size() <= kUid || !fields.first().endsWith(':'))
            continue;
        if (fields.at(kState).toUpper() != "0A") // TCP_LISTEN
            continue;
        QByteArray address;
        quint16 localPort = 0;
        quint32 uid = 0;
        if (!parseEndpoint(fields.at(kLocal), &address, &localPort) || !parseUid(fields.at(kUid), &uid))
            continue;
        if (localPort == port && takesLoopbackConnections(address))
            uids << uid;
    }
    return uids;
}

// Root is accepted besides the own user. With own id 1000, the ids 1000 and 0 give Allowed, while
// 1000 and 1001 give Refused, because the connection might reach either listener.
Verdict judgeUids(const QList<quint32>& uids, quint32 ownUid)
{
    if (uids.isEmpty())
        return Verdict::Nobody;
    for (const quint32 uid : uids) {
        if (uid != ownUid && uid != 0)
            return Verdict::Refused;
    }
    return Verdict::Allowed;
}

} // namespace ListenerOwner

#if defined(Q_OS_WIN)

namespace {

// The user SID of a process's token, copied; empty when it cannot be read.
QByteArray tokenUserSid(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return QByteArray();
    DWORD size = 0;
    // This first call is expected to fail; it only reports the size needed. If size stays 0, the
    // second call is skipped and the result is empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!read)
        return QByteArray();
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return QByteArray();
    // The SID lies inside buffer, which is freed on return, so its bytes are copied out.
    return QByteArray(static_cast<const char*>(sid), static_cast<qsizetype>(GetLengthSid(sid)));
}

// An empty result means the process is gone or may not be queried; checkPort() then refuses the
// port.
QByteArray processUserSid(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QByteArray();
    const QByteArray sid = tokenUserSid(process);
    CloseHandle(process);
    return sid;
}

// sid must not be empty, which checkPort() tests first. If the own SID could not be read, only the
// three service accounts are accepted.
bool isAcceptedSid(const QByteArray& sid, const QByteArray& ownSid)
{
    const PSID candidate = const_cast<char*>(sid.data());
    if (!ownSid.isEmpty() && EqualSid(candidate, const_cast<char*>(ownSid.data())))
        return true;
    return IsWellKnownSid(candidate, WinLocalSystemSid) || IsWellKnownSid(candidate, WinLocalServiceSid) ||
           IsWellKnownSid(candidate, WinNetworkServiceSid);
}

// The system keeps ports in network byte order in the low 16 bits.
quint16 tablePort(DWORD value)
{
    // Port 8080 is 0x1F90 and is stored as the bytes 1F 90. A little-endian machine reads them as
    // 0x901F, and the conversion restores 0x1F90.
    return qFromBigEndian(static_cast<quint16>(value & 0xffff));
}

// The local address of a row, in network byte order.
QByteArray localAddress(const MIB_TCPROW_OWNER_PID& row)
{
    return QByteArray(reinterpret_cast<const char*>(&row.dwLocalAddr), sizeof row.dwLocalAddr);
}

QByteArray localAddress(const MIB_TCP6ROW_OWNER_PID& row)
{
    return QByteArray(reinterpret_cast<const char*>(row.ucLocalAddr), sizeof row.ucLocalAddr);
}

// The owning processes of the listeners on port of one address family; false when the
// table cannot be read. The table may grow between the two calls, so it is asked again.
template <typename Table> bool listenerPids(ULONG family, quint16 port, QList<DWORD>* pids)
{
    // The first try has room for one Table. When that is too small, the system writes the needed
    // size into size and the next round allocates it. After four tries the table counts as
    // unreadable.
    ULONG size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<unsigned char> buffer(qMax<ULONG>(size, sizeof(Table)));
        size = static_cast<ULONG>(buffer.size());
        const DWORD result =
            GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (result == ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (result != NO_ERROR)
            return false;
        const auto* table = reinterpret_cast<const Table*>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const auto& row = table->table[i];
            if (tablePort(row.dwLocalPort) == port && takesLoopbackConnections(localAddress(row)))
                pids->append(row.dwOwningPid);
        }
        return true;
    }
    return false;
}

} // namespace

ListenerOwner::Verdict ListenerOwner::checkPort(quint16 port)
{
    QList<DWORD> pids;
    // Both address families must be readable, since a listener on either one could take the
    // connection.
    if (!listenerPids<MIB_TCPTABLE_OWNER_PID>(AF_INET, port, &pids) ||
        !listenerPids<MIB_TCP6TABLE_OWNER_PID>(AF_INET6, port, &pids)) {
        qCWarning(lcKvLogic) << "the TCP tables of the system cannot be read";
        return Verdict::Refused;
    }
    if (pids.isEmpty())
        return Verdict::Nobody;
    const QByteArray ownSid = tokenUserSid(GetCurrentProcess());
    for (const DWORD pid : pids) {
        const QByteArray sid = processUserSid(pid);
        // A process whose user cannot be determined is treated like one of another user.
        if (sid.isEmpty() || !isAcceptedSid(sid, ownSid)) {
            qCWarning(lcKvLogic) << "port" << port << "is held by process" << pid << "of another user";
            return Verdict::Refused;
        }
    }
    return Verdict::Allowed;
}

#elif defined(Q_OS_LINUX)

namespace {

// The port filter: local port >= port and local port <= port. Each comparison is an
// operation followed by one that carries the port; a true comparison goes on to the
// next operation, a false one jumps 4 bytes past the end, which rejects the socket.
QByteArray portFilter(quint16 port)
{
    inet_diag_bc_op ops[4] = {};
    constexpr int kLength = sizeof ops;
    constexpr int kOp = 2 * sizeof(inet_diag_bc_op);
    // Jumps are counted from the start of the operation. The four entries take 16 bytes, so from
    // offset 0 a jump of 20 lands 4 past the end; the second comparison starts at offset 8 and
    // needs 12 to land there too.
    ops[0] = inet_diag_bc_op{INET_DIAG_BC_S_GE, kOp, kLength + 4};
    ops[1] = inet_diag_bc_op{0, 0, port};
    ops[2] = inet_diag_bc_op{INET_DIAG_BC_S_LE, kOp, kOp + 4};
    ops[3] = inet_diag_bc_op{0, 0, port};
    return QByteArray(reinterpret_cast<const char*>(ops), kLength);
}

template <typename T> bool readAt(const QByteArray& data, qsizetype offset, T* value)
{
    // Comparing the remaining size avoids an overflow in offset plus size and also rejects an
    // offset beyond the end. The copy is needed because the bytes may not be aligned for T.
    if (offset < 0 || data.size() - offset < qsizetype(sizeof(T)))
        return false;
    std::memcpy(value, data.constData() + offset, sizeof(T));
    return true;
}

} // namespace

QByteArray ListenerOwner::diagRequest(int family, quint16 port, quint32 sequence)
{
    // Builds header, request, attribute header and filter in that order. With the usual sizes this
    // is 16 + 56 + 4 + 16 = 92 bytes, and nlmsg_len has to match the bytes appended.
    const QByteArray filter = portFilter(port);
    nlattr attribute = {};
    attribute.nla_type = INET_DIAG_REQ_BYTECODE;
    attribute.nla_len = static_cast<quint16>(NLA_HDRLEN + filter.size());
    inet_diag_req_v2 request = {};
    request.sdiag_family = static_cast<quint8>(family);
    request.sdiag_protocol = IPPROTO_TCP;
    // The field is a bit mask of states, so TCP_LISTEN is shifted and not stored as a number.
    request.idiag_states = 1u << TCP_LISTEN;
    nlmsghdr header = {};
    header.nlmsg_len = NLMSG_LENGTH(sizeof request + NLA_ALIGN(attribute.nla_len));
    header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // A dump is answered by any number of messages closed by NLMSG_DONE, which readDiagAnswer()
    // reports as Done.
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = sequence;
    QByteArray message(reinterpret_cast<const char*>(&header), sizeof header);
    message.append(QByteArray(NLMSG_HDRLEN - int(sizeof header), '\0'));
    message.append(reinterpret_cast<const char*>(&request), sizeof request);
    message.append(reinterpret_cast<const char*>(&attribute), sizeof attribute);
    message.append(filter);
    message.append(QByteArray(int(header.nlmsg_len) - int(message.size()), '\0'));
    return message;
}

ListenerOwner::DiagStatus ListenerOwner::readDiagAnswer(const QByteArray& datagram, quint32 sequence,
                                                        quint16 port, QList<quint32>* uids)
{
    // One datagram can hold several messages. More means that the closing message has not come yet
    // and another datagram must be read. Entries may have been added to uids before Failed is
    // returned, so the caller has to discard them.
    qsizetype at = 0;
    while (at < datagram.size()) {
        nlmsghdr header;
        if (!readAt(datagram, at, &header) || header.nlmsg_len < NLMSG_HDRLEN ||
            qsizetype(header.nlmsg_len) > datagram.size() - at)
            return DiagStatus::Failed;
        const qsizetype payload = at + NLMSG_HDRLEN;
        const qsizetype payloadSize = qsizetype(header.nlmsg_len) - NLMSG_HDRLEN;
        // Messages start at aligned offsets, but the last one may lack its padding, so the step is
        // limited to what is left. The length test above makes each step move forward.
        at += qMin<qsizetype>(NLMSG_ALIGN(header.nlmsg_len), datagram.size() - at);
        // Skips messages that belong to another request, such as the one for the other address
        // family.
        if (header.nlmsg_seq != sequence)
            continue;
        if (header.nlmsg_type == NLMSG_DONE)
            return DiagStatus::Done;
        if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY)
            return DiagStatus::Failed; // NLMSG_ERROR among them
        inet_diag_msg socket;
        if (payloadSize < qsizetype(sizeof socket) || !readAt(datagram, payload, &socket))
            return DiagStatus::Failed;
        // State and port are tested again here, so the result does not depend on the kernel having
        // applied the filter.
        if (socket.idiag_state != TCP_LISTEN || qFromBigEndian(socket.id.idiag_sport) != port)
            continue;
        QByteArray address;
        if (socket.idiag_family == AF_INET)
            address = QByteArray(reinterpret_cast<const char*>(socket.id.idiag_src), 4);
        else if (socket.idiag_family == AF_INET6)
            address = QByteArray(reinterpret_cast<const char*>(socket.id.idiag_src), 16);
        else
            return DiagStatus::Failed;
        if (takesLoopbackConnections(address))
            uids->append(socket.idiag_uid);
    }
    return DiagStatus::More;
}

bool ListenerOwner::diagListenerUids(quint16 port, QList<quint32>* uids)
{
    constexpr int kDiagTimeoutMs = 1000;
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    // Collected aside and handed over only when both families succeeded. After a failure the
    // caller's list is untouched, and readTables() does not add to a partial result.
    QList<quint32> found;
    quint32 sequence = 0;
    for (const int family : {AF_INET, AF_INET6}) {
        ++sequence;
        const QByteArray request = ListenerOwner::diagRequest(family, port, sequence);
        if (::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr*>(&kernel),
                     sizeof kernel) != request.size())
            return false;
        for (;;) {
            pollfd ready = {fd, POLLIN, 0};
            // A timeout gives 0 and an interrupted or failed wait gives -1. Both end the query,
            // and checkPort() turns to the /proc tables.
            if (::poll(&ready, 1, kDiagTimeoutMs) != 1)
                return false;
            QByteArray datagram(32768, Qt::Uninitialized);
            sockaddr_nl from = {};
            socklen_t fromSize = sizeof from;
            // With MSG_TRUNC the return value is the real length of the datagram, so one longer
            // than the buffer is noticed and not parsed in part.
            const ssize_t size = ::recvfrom(fd, datagram.data(), size_t(datagram.size()), MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&from), &fromSize);
            // Only the kernel's own answer counts (its port id is 0), and only whole.
            if (size <= 0 || size > datagram.size() || from.nl_pid != 0)
                return false;
            datagram.truncate(size);
            const ListenerOwner::DiagStatus status =
                ListenerOwner::readDiagAnswer(datagram, sequence, port, &found);
            if (status == ListenerOwner::DiagStatus::Failed)
                return false;
            if (status == ListenerOwner::DiagStatus::Done)
                break;
        }
    }
    *uids = found;
    return true;
}

namespace {

// The listeners' owners in one table; false when it cannot be read.
bool readTable(const QString& path, quint16 port, QList<quint32>* uids)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *uids += ListenerOwner::listenerUids(file.readAll(), port);
    return true;
}

// The same from /proc/net/tcp and /proc/net/tcp6, which cost a walk of every TCP socket
// of the machine.
bool readTables(quint16 port, QList<quint32>* uids)
{
    // Without IPv6 there is no tcp6 table, and nothing can listen there.
    const QString v6 = QStringLiteral("/proc/net/tcp6");
    // A tcp6 table that exists but cannot be read fails the whole lookup, because a listener in it
    // would otherwise go unseen.
    return readTable(QStringLiteral("/proc/net/tcp"), port, uids) &&
           (!QFile::exists(v6) || readTable(v6, port, uids));
}

} // namespace

ListenerOwner::Verdict ListenerOwner::checkPort(quint16 port)
{
    QList<quint32> uids;
    // The tables are read only if the netlink query fails. An empty list after a successful query
    // is a valid answer and becomes Nobody in judgeUids().
    if (!diagListenerUids(port, &uids) && !readTables(port, &uids)) {
        qCWarning(lcKvLogic) << "the TCP tables of the system cannot be read";
        return Verdict::Refused;
    }
    const quint32 ownUid = static_cast<quint32>(getuid());
    const Verdict verdict = judgeUids(uids, ownUid);
    if (verdict == Verdict::Refused)
        qCWarning(lcKvLogic) << "port" << port << "is held by user ids" << uids << "instead of" << ownUid;
    return verdict;
}

#else

// No owner lookup is made on these platforms, so the port number is ignored and Nobody is never
// reported.
ListenerOwner::Verdict ListenerOwner::checkPort(quint16)
{
    return Verdict::Allowed;
}

#endif
