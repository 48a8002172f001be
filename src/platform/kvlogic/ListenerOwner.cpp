#include "ListenerOwner.h"

#include "KvLogicLogging.h"

#include <QFile>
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

namespace {

// An address in network byte order (4 or 16 bytes) that takes connections to 127.0.0.1:
// the loopback address itself or a wildcard, also as IPv6 listeners see them.
bool takesLoopbackConnections(const QByteArray& address)
{
    static const QByteArray v4Loopback("\x7f\x00\x00\x01", 4);
    static const QByteArray v4Any(4, '\0');
    static const QByteArray v4Mapped = QByteArray(10, '\0') + QByteArray(2, '\xff');
    if (address.size() == 4)
        return address == v4Loopback || address == v4Any;
    if (address.size() != 16)
        return false;
    if (address == QByteArray(16, '\0'))
        return true;
    return address.startsWith(v4Mapped) && takesLoopbackConnections(address.mid(12));
}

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
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!read)
        return QByteArray();
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return QByteArray();
    return QByteArray(static_cast<const char*>(sid), static_cast<qsizetype>(GetLengthSid(sid)));
}

QByteArray processUserSid(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QByteArray();
    const QByteArray sid = tokenUserSid(process);
    CloseHandle(process);
    return sid;
}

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
        if (sid.isEmpty() || !isAcceptedSid(sid, ownSid)) {
            qCWarning(lcKvLogic) << "port" << port << "is held by process" << pid << "of another user";
            return Verdict::Refused;
        }
    }
    return Verdict::Allowed;
}

#elif defined(Q_OS_LINUX)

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

} // namespace

ListenerOwner::Verdict ListenerOwner::checkPort(quint16 port)
{
    QList<quint32> uids;
    // Without IPv6 there is no tcp6 table, and nothing can listen there.
    const QString v6 = QStringLiteral("/proc/net/tcp6");
    if (!readTable(QStringLiteral("/proc/net/tcp"), port, &uids) ||
        (QFile::exists(v6) && !readTable(v6, port, &uids))) {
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

ListenerOwner::Verdict ListenerOwner::checkPort(quint16)
{
    return Verdict::Allowed;
}

#endif
