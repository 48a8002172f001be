#include "../../host/ForeignListener.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ListenerOwner.h"
#include "ParamsMgr.h"
#include "StartSevice.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTcpServer>
#include <QtEndian>

#include <unistd.h>

#ifdef Q_OS_LINUX
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <cstring>
#endif

using ListenerOwner::Verdict;

Q_DECLARE_METATYPE(ListenerOwner::Verdict)
#ifdef Q_OS_LINUX
Q_DECLARE_METATYPE(ListenerOwner::DiagStatus)
#endif

namespace {

// Port 28080, as the tables write it.
constexpr quint16 kPort = 28080;

// One line of /proc/net/tcp or /proc/net/tcp6: local endpoint, state and uid in their
// columns, the rest as the kernel fills it.
QByteArray line(const QByteArray& local, const QByteArray& state, const QByteArray& uid)
{
    return "   0: " + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000  " + uid +
           "        0 82698 1 0000000008e002ed 100 0 0 10 0";
}

const QByteArray kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode";

#ifdef Q_OS_LINUX
QByteArray netlinkMessage(quint16 type, quint32 sequence, const QByteArray& payload)
{
    nlmsghdr header = {};
    header.nlmsg_len = NLMSG_LENGTH(payload.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    header.nlmsg_seq = sequence;
    QByteArray message(reinterpret_cast<const char*>(&header), sizeof header);
    message += payload;
    message += QByteArray(int(NLMSG_ALIGN(header.nlmsg_len) - header.nlmsg_len), '\0');
    return message;
}

// One socket of the kernel's answer: address in network byte order (4 or 16 bytes).
QByteArray diagSocket(int family, const QByteArray& address, quint16 port, quint8 state, quint32 uid,
                      quint32 sequence = 1)
{
    inet_diag_msg socket = {};
    socket.idiag_family = static_cast<quint8>(family);
    socket.idiag_state = state;
    socket.id.idiag_sport = qToBigEndian(port);
    std::memcpy(socket.id.idiag_src, address.constData(), size_t(qMin<qsizetype>(address.size(), 16)));
    socket.idiag_uid = uid;
    return netlinkMessage(SOCK_DIAG_BY_FAMILY, sequence,
                          QByteArray(reinterpret_cast<const char*>(&socket), sizeof socket));
}

QByteArray diagDone(quint32 sequence = 1)
{
    return netlinkMessage(NLMSG_DONE, sequence, QByteArray(4, '\0'));
}

QByteArray diagError(int error)
{
    nlmsgerr answer = {};
    answer.error = -error;
    return netlinkMessage(NLMSG_ERROR, 1, QByteArray(reinterpret_cast<const char*>(&answer), sizeof answer));
}

const QByteArray kV4Loopback("\x7f\x00\x00\x01", 4);
const QByteArray kV4Any(4, '\0');
const QByteArray kV6Any(16, '\0');
const QByteArray kV6Loopback = QByteArray(15, '\0') + '\x01';
const QByteArray kV6MappedLoopback = QByteArray(10, '\0') + QByteArray(2, '\xff') + kV4Loopback;
#endif

} // namespace

// The owners of the listeners on the service port, from the kernel's TCP tables: only
// listening sockets whose address takes connections to 127.0.0.1 count, and a line that
// does not parse counts for nothing. The addresses are written as a little-endian machine
// writes them.
class TestListenerOwner : public QObject
{
    Q_OBJECT

private slots:
    void theTableNamesTheListenersOwners_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QList<quint32>>("uids");
        using U = QList<quint32>;
        // The kernel prints an IPv4 address as one 32-bit number in host order, so the bytes 7F 00
        // 00 01 read 0100007F. The port is plain hex: 6DB0 is 6*4096 + 13*256 + 11*16 = 28080.
        // State 0A means listening.
        QTest::newRow("loopback") << line("0100007F:6DB0", "0A", "1000") << U{1000};
        QTest::newRow("any address") << line("00000000:6DB0", "0A", "0") << U{0};
        QTest::newRow("lower case hex") << line("0100007f:6db0", "0a", "1000") << U{1000};
        QTest::newRow("heading and listener") << kHeading + '\n' + line("0100007F:6DB0", "0A", "65534") + '\n'
                                              << U{65534};
        QTest::newRow("established") << line("0100007F:6DB0", "01", "1000") << U{};
        QTest::newRow("time wait") << line("0100007F:6DB0", "06", "1000") << U{};
        QTest::newRow("closed") << line("0100007F:6DB0", "07", "1000") << U{};
        QTest::newRow("other port") << line("0100007F:6DB1", "0A", "1000") << U{};
        QTest::newRow("other loopback address") << line("0200007F:6DB0", "0A", "1000") << U{};
        QTest::newRow("network address") << line("0101A8C0:6DB0", "0A", "1000") << U{};
        QTest::newRow("byte order turned") << line("7F000001:6DB0", "0A", "1000") << U{};
        QTest::newRow("v6 any") << line("00000000000000000000000000000000:6DB0", "0A", "1001") << U{1001};
        QTest::newRow("v6 mapped loopback")
            << line("0000000000000000FFFF00000100007F:6DB0", "0A", "1001") << U{1001};
        QTest::newRow("v6 mapped any")
            << line("0000000000000000ffff000000000000:6db0", "0A", "1001") << U{1001};
        // ::1 is reached over IPv6 only, so this listener cannot take a connection to 127.0.0.1.
        QTest::newRow("v6 loopback") << line("00000000000000000000000001000000:6DB0", "0A", "1001") << U{};
        QTest::newRow("v6 mapped other")
            << line("0000000000000000FFFF00000101A8C0:6DB0", "0A", "1001") << U{};
        QTest::newRow("two listeners")
            << line("0100007F:6DB0", "0A", "1000") + '\n' + line("00000000:6DB0", "0A", "1002")
            << U{1000, 1002};
        QTest::newRow("only the heading") << kHeading << U{};
        QTest::newRow("empty") << QByteArray() << U{};
        QTest::newRow("cut line") << QByteArray("   0: 0100007F:6DB0 00000000:0000 0A") << U{};
        QTest::newRow("no slot") << QByteArray("0100007F:6DB0 00000000:0000 0A 00000000:00000000 00:00000000 "
                                               "00000000 1000 0 1")
                                 << U{};
        QTest::newRow("not hex") << line("0100007G:6DB0", "0A", "1000") << U{};
        // Eight characters, so a length check alone would pass it, and Qt's base-16 conversion
        // accepts a 0x prefix. The next two rows are the reverse: 100007F and 06DB0 have the right
        // numeric value but the wrong width.
        QTest::newRow("hex prefix") << line("0x00007F:6DB0", "0A", "1000") << U{};
        QTest::newRow("short address") << line("100007F:6DB0", "0A", "1000") << U{};
        QTest::newRow("long port") << line("0100007F:06DB0", "0A", "1000") << U{};
        QTest::newRow("no port") << line("0100007F", "0A", "1000") << U{};
        QTest::newRow("uid not a number") << line("0100007F:6DB0", "0A", "root") << U{};
        QTest::newRow("negative uid") << line("0100007F:6DB0", "0A", "-1") << U{};
        // Above 4294967295, the largest quint32; it must not wrap round to some other uid.
        QTest::newRow("uid too large") << line("0100007F:6DB0", "0A", "99999999999") << U{};
        QTest::newRow("malformed beside a listener")
            << QByteArray("garbage\n") + line("0100007F:6DB0", "0A", "1000") + "\n\n:\n"
            << U{1000};
    }

    void theTableNamesTheListenersOwners()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the rows are written as a little-endian machine's kernel writes them");
        QFETCH(QByteArray, table);
        QFETCH(QList<quint32>, uids);
        QCOMPARE(ListenerOwner::listenerUids(table, kPort), uids);
    }

#ifdef Q_OS_LINUX
    // The kernel's socket diagnostics answer: the same sockets count as in the tables,
    // whatever the kernel's own filter let through, and an answer that is an error or
    // does not parse is not trusted (the tables are read then).
    void theKernelsAnswerNamesTheListenersOwners_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QList<quint32>>("uids");
        QTest::addColumn<ListenerOwner::DiagStatus>("status");
        using U = QList<quint32>;
        using S = ListenerOwner::DiagStatus;
        QTest::newRow("loopback, complete")
            << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000) + diagDone() << U{1000} << S::Done;
        QTest::newRow("loopback, more to come")
            << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000) << U{1000} << S::More;
        QTest::newRow("nothing listens") << diagDone() << U{} << S::Done;
        QTest::newRow("empty datagram") << QByteArray() << U{} << S::More;
        QTest::newRow("any address") << diagSocket(AF_INET, kV4Any, kPort, TCP_LISTEN, 0) << U{0} << S::More;
        QTest::newRow("network address")
            << diagSocket(AF_INET, QByteArray("\xc0\xa8\x01\x01", 4), kPort, TCP_LISTEN, 1000) << U{}
            << S::More;
        QTest::newRow("other loopback address")
            << diagSocket(AF_INET, QByteArray("\x7f\x00\x00\x02", 4), kPort, TCP_LISTEN, 1000) << U{}
            << S::More;
        QTest::newRow("other port") << diagSocket(AF_INET, kV4Loopback, kPort + 1, TCP_LISTEN, 1000) << U{}
                                    << S::More;
        QTest::newRow("port in the wrong byte order")
            << diagSocket(AF_INET, kV4Loopback, qbswap(kPort), TCP_LISTEN, 1000) << U{} << S::More;
        QTest::newRow("established") << diagSocket(AF_INET, kV4Loopback, kPort, TCP_ESTABLISHED, 1000) << U{}
                                     << S::More;
        QTest::newRow("v6 any") << diagSocket(AF_INET6, kV6Any, kPort, TCP_LISTEN, 1001) << U{1001}
                                << S::More;
        QTest::newRow("v6 mapped loopback")
            << diagSocket(AF_INET6, kV6MappedLoopback, kPort, TCP_LISTEN, 1001) << U{1001} << S::More;
        QTest::newRow("v6 loopback") << diagSocket(AF_INET6, kV6Loopback, kPort, TCP_LISTEN, 1001) << U{}
                                     << S::More;
        QTest::newRow("two listeners")
            << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000) +
                   diagSocket(AF_INET, kV4Any, kPort, TCP_LISTEN, 1002) + diagDone()
            << U{1000, 1002} << S::Done;
        QTest::newRow("another request's answer skipped")
            << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1001, 7) + diagDone(7) +
                   diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000) + diagDone()
            << U{1000} << S::Done;
        QTest::newRow("error") << diagError(ENOENT) << U{} << S::Failed;
        QTest::newRow("error after a listener")
            << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000) + diagError(EINVAL) << U{1000}
            << S::Failed;
        QTest::newRow("unknown family")
            << diagSocket(AF_UNIX, kV4Loopback, kPort, TCP_LISTEN, 1000) << U{} << S::Failed;
        QTest::newRow("unknown message type")
            << netlinkMessage(NLMSG_NOOP, 1, QByteArray(4, '\0')) << U{} << S::Failed;
        QTest::newRow("cut message") << diagSocket(AF_INET, kV4Loopback, kPort, TCP_LISTEN, 1000).chopped(8)
                                     << U{} << S::Failed;
        QTest::newRow("cut header") << diagDone().left(10) << U{} << S::Failed;
        QTest::newRow("socket payload too short")
            << netlinkMessage(SOCK_DIAG_BY_FAMILY, 1, QByteArray(8, '\0')) << U{} << S::Failed;
        QTest::newRow("length below a header")
            << QByteArray("\x08\x00\x00\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 16) << U{}
            << S::Failed;
    }

    void theKernelsAnswerNamesTheListenersOwners()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QList<quint32>, uids);
        QFETCH(ListenerOwner::DiagStatus, status);
        QList<quint32> found;
        QCOMPARE(ListenerOwner::readDiagAnswer(datagram, 1, kPort, &found), status);
        QCOMPARE(found, uids);
    }

    // The request the kernel is sent is one it accepts: it names this process's listener
    // and no other port's, as the tables do.
    void theKernelNamesThisProcesssListener()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        QList<quint32> uids;
        QVERIFY2(ListenerOwner::diagListenerUids(port, &uids),
                 "the kernel's socket diagnostics cannot be asked");
        QCOMPARE(uids, QList<quint32>{quint32(::getuid())});
        server.close();
        uids = {12345};
        QVERIFY(ListenerOwner::diagListenerUids(port, &uids));
        QCOMPARE(uids, QList<quint32>{});
        QTcpServer anyServer;
        QVERIFY(anyServer.listen(QHostAddress::Any, 0));
        QVERIFY(ListenerOwner::diagListenerUids(anyServer.serverPort(), &uids));
        QCOMPARE(uids, QList<quint32>{quint32(::getuid())});
    }
#endif

    void onlyTheOwnUserAndRootAreTrusted_data()
    {
        QTest::addColumn<QList<quint32>>("uids");
        QTest::addColumn<quint32>("ownUid");
        QTest::addColumn<Verdict>("verdict");
        using U = QList<quint32>;
        // An empty list has its own verdict, which tells a free port from one held by somebody
        // else. The u suffix is needed because a cell's type must match its quint32 column
        // exactly.
        QTest::newRow("nobody") << U{} << 1000u << Verdict::Nobody;
        QTest::newRow("own user") << U{1000} << 1000u << Verdict::Allowed;
        QTest::newRow("root") << U{0} << 1000u << Verdict::Allowed;
        QTest::newRow("own user and root") << U{1000, 0} << 1000u << Verdict::Allowed;
        QTest::newRow("root client, root listener") << U{0} << 0u << Verdict::Allowed;
        // One uid that is neither the own one nor 0 is enough for Refused, wherever it stands in
        // the list. Being root does not widen the set: 65534 is refused for uid 0.
        QTest::newRow("another user") << U{1001} << 1000u << Verdict::Refused;
        QTest::newRow("root client, nobody's listener") << U{65534} << 0u << Verdict::Refused;
        QTest::newRow("own user beside another") << U{1000, 1001} << 1000u << Verdict::Refused;
        QTest::newRow("another beside root") << U{1001, 0} << 1000u << Verdict::Refused;
    }

    void onlyTheOwnUserAndRootAreTrusted()
    {
        QFETCH(QList<quint32>, uids);
        QFETCH(quint32, ownUid);
        QFETCH(Verdict, verdict);
        QCOMPARE(ListenerOwner::judgeUids(uids, ownUid), verdict);
    }

    void theSystemsTablesShowThisProcesssListener()
    {
#ifndef Q_OS_LINUX
        QSKIP("the system's tables are read on Linux and Windows; this run is on neither");
#endif
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        QCOMPARE(ListenerOwner::checkPort(port), Verdict::Allowed);
        // The same port turns from Allowed to Nobody, so a verdict must come from the tables as
        // they are now, not from an earlier call.
        server.close();
        QCOMPARE(ListenerOwner::checkPort(port), Verdict::Nobody);
        // A dual-stack wildcard listener takes 127.0.0.1 too.
        QTcpServer anyServer;
        QVERIFY(anyServer.listen(QHostAddress::Any, 0));
        QCOMPARE(ListenerOwner::checkPort(anyServer.serverPort()), Verdict::Allowed);
    }

    void aListenerOfAnotherUserIsRefusedAndGetsNoService()
    {
#ifndef Q_OS_LINUX
        QSKIP("the listener of another user is made on Linux");
#endif
        if (::geteuid() != 0)
            QSKIP("a listener of another user can only be made by root; this run is not root");
        ForeignListener listener;
        QVERIFY2(listener.isListening(), qPrintable(listener.failure()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is held by user ids")));
        QCOMPARE(ListenerOwner::checkPort(listener.port()), Verdict::Refused);

        // No second service, and not even the question whether the service runs.
        ParamsMgr::setG5rServerPort(listener.port());
        const auto resetPort = qScopeGuard([] { ParamsMgr::setG5rServerPort(0); });
        qint64 pid = -1;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is held by user ids")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("service is not started")));
        QVERIFY(!StartSevice("kvservice", &pid));
        QCOMPARE(pid, qint64(0));

        // Nor a login, should the listener take the port after the start-up check.
        QString message;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is held by user ids")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("/api/login not sent")));
        QCOMPARE(kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), QStringLiteral("Admin@123"), message),
                 int(LibWebCommMgr::LOGIN_UNREACHABLE));
        QCOMPARE(listener.received(), QByteArray());
        QVERIFY2(listener.failure().isEmpty(), qPrintable(listener.failure()));
    }
};

KV_TEST_MAIN(TestListenerOwner)
#include "tst_listenerowner.moc"
