// The request limits and the Host/Origin checks of the service: the framing of request
// heads on its own (RequestGuard), and every limit against a real service over raw
// sockets, so that each byte on the wire is the test's own.
#include "KvTestMain.h"
#include "ServiceFixture.h"

#include "service/RequestGuard.h"
#include "service/RequestLimits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Port given to the guard when it is tested without a socket. The Host values in get(), post() and
// framing_data() spell it out, so they have to change together with it.
constexpr quint16 kPort = 4321;

// extra goes in front of the blank line that ends the head, so it must consist of complete header
// lines, each with its own CRLF. Some rows break that form on purpose.
QByteArray get(const QByteArray& path, const QByteArray& host = "127.0.0.1:4321",
               const QByteArray& extra = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

// Content-Length is computed from the body. Cutting bytes off the result therefore leaves a
// request whose announced body has not fully arrived.
QByteArray post(const QByteArray& body, const QByteArray& extra = {})
{
    return "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1:4321\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// What a guard made of the bytes: the refusal status (0: none), the requests completed,
// whether the connection was upgraded.
struct Verdict
{
    int status = 0;
    int completed = 0;
    bool upgraded = false;
    // Needed by QCOMPARE and by the comparison in framing()'s loop; all three values have to
    // agree.
    bool operator==(const Verdict& other) const
    {
        return status == other.status && completed == other.completed && upgraded == other.upgraded;
    }
};

// Feeds the bytes to a new guard in consecutive pieces. cuts holds ascending offsets inside bytes;
// the end is added here. For 12 bytes, the cuts 4 and 9 give the pieces 0-4, 4-9 and 9-12, and no
// cuts give one piece. Feeding goes on after a refusal, so the guard must hold on to its first
// verdict.
Verdict feedInParts(const QByteArray& bytes, const QList<qsizetype>& cuts)
{
    RequestGuard guard(kPort, RequestLimits{});
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends.append(bytes.size());
    for (qsizetype end : ends) {
        guard.feed(QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
    return {guard.refusal().status, guard.requestsCompleted(), guard.isUpgraded()};
}

// Resident memory of the whole process, which covers both the service's thread and the test's own
// sockets. Where /proc is not available the result is -1 before and after, so the growth comes out
// as 0.
qint64 residentKiB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" loses its 6-character label and the padding, and the
        // part before the next space gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The answer read from a raw socket: status line, JSON body, and whether the service
// closed the connection after it.
struct RawAnswer
{
    // Stays 0 when no status line was received, which differs from every status the tests expect.
    int status = 0;
    QJsonObject body;
    bool closed = false;
};

int statusOf(const QByteArray& bytes)
{
    if (!bytes.startsWith("HTTP/1.1 "))
        return 0;
    // The prefix is 9 bytes long, so the three digits of "HTTP/1.1 413 ..." start at offset 9.
    return bytes.mid(9, 3).toInt();
}

// A connection of the test's own to the service, used blocking (the service runs in a
// thread of its own).
class RawClient
{
public:
    // Waits up to 5 seconds and keeps the outcome. A constructor cannot fail the test, so callers
    // check isConnected() or the answer they get.
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool isConnected() const { return m_connected; }
    QTcpSocket& socket() { return m_socket; }

    // Reports nothing when the service has closed the connection; that shows in answer() or
    // waitClosed().
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // Streams up to total bytes of filler in 256 KiB pieces while the service takes them;
    // what it answers meanwhile is kept. The bytes it took.
    qint64 stream(qint64 total)
    {
        const QByteArray piece(256 * 1024, 'x');
        qint64 sent = 0;
        QElapsedTimer clock;
        clock.start();
        while (sent < total && m_socket.state() == QAbstractSocket::ConnectedState &&
               clock.elapsed() < 20000) {
            // The last piece is shortened to fit: 1048577 bytes go out as four pieces of 262144
            // and one of 1.
            const qint64 n = m_socket.write(piece.constData(), qMin<qint64>(piece.size(), total - sent));
            if (n <= 0)
                break;
            sent += n;
            // QTcpSocket buffers whatever it is given, so each piece has to leave before the next
            // is written. Otherwise the filler would pile up in this process and spoil the memory
            // measurement of the callers.
            while (m_socket.bytesToWrite() > 0 && m_socket.state() == QAbstractSocket::ConnectedState &&
                   clock.elapsed() < 20000) {
                // The short wait lets the loop pick up an early refusal and notice a closed
                // connection between writes, instead of hanging on a service that has stopped
                // reading.
                m_socket.waitForBytesWritten(200);
                collect();
            }
            collect();
        }
        return sent;
    }
    // Reads until one whole answer is there (and, with untilClosed, the connection is
    // closed), at most timeoutMs.
    RawAnswer answer(bool untilClosed, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            collect();
            const bool whole = hasWholeAnswer();
            // A closed connection ends the wait even without a whole answer, since nothing more
            // can arrive.
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                break;
            if (whole && !untilClosed)
                break;
            m_socket.waitForReadyRead(50);
        }
        // Picks up bytes that came in during the last wait or together with the close.
        collect();
        RawAnswer result;
        result.status = statusOf(m_received);
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        // Without a complete head, or with a body that is not a JSON object, body stays empty and
        // the callers' toInt(-1) yields -1.
        if (headEnd >= 0)
            result.body = QJsonDocument::fromJson(m_received.mid(headEnd + 4, bodyLength())).object();
        result.closed = m_socket.state() == QAbstractSocket::UnconnectedState;
        // Takes exactly one answer off the buffer, so with pipelined requests the next call finds
        // the following answer. An incomplete answer is dropped altogether, or it would be read as
        // the start of the next one.
        m_received.remove(0, hasWholeAnswer() ? headEnd + 4 + bodyLength() : m_received.size());
        return result;
    }
    // True when the service closes the connection within timeoutMs.
    bool waitClosed(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Keeps reading while it waits, and what arrives stays buffered for a later answer(). On a
        // connection that stays open this takes the full timeoutMs, so use a short time when false
        // is expected.
        while (m_socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(50);
            collect();
        }
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }

private:
    void collect() { m_received += m_socket.readAll(); }
    // Length announced by the first answer in the buffer, 0 if it has no such header. The search
    // runs on a lower-case copy, so the spelling of the header name does not matter.
    qsizetype bodyLength() const
    {
        const qsizetype at = m_received.toLower().indexOf("\r\ncontent-length: ");
        // The searched text is 18 bytes long. Up to 12 bytes after it are taken and cut at the CR,
        // so "27\r\nDate: Mo" gives 27.
        return at < 0 ? 0 : m_received.mid(at + 18, 12).split('\r').first().toLongLong();
    }
    bool hasWholeAnswer() const
    {
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        // The 4 is the blank line's CRLFCRLF. With the head ending at 120 and a body of 27 bytes,
        // 151 bytes must be there.
        return headEnd >= 0 && m_received.size() >= headEnd + 4 + bodyLength();
    }

    QTcpSocket m_socket;
    // Bytes received but not yet returned by answer(); may hold several answers in a row.
    QByteArray m_received;
    bool m_connected = false;
};

// A service started with these limits; the process defaults are back as they were after.
std::unique_ptr<ServiceFixture> serviceWith(const RequestLimits& limits)
{
    // The limits are passed through process-wide state, so they must be set while the fixture is
    // constructed. Putting them back at once keeps services started later on the usual limits.
    const RequestLimits before = RequestLimits::processDefaults();
    RequestLimits::setProcessDefaults(limits);
    auto service = std::make_unique<ServiceFixture>();
    RequestLimits::setProcessDefaults(before);
    return service;
}

// The Host check includes the port, so requests to a real service must name the port that service
// listens on rather than kPort.
QByteArray hostOf(quint16 port)
{
    return "127.0.0.1:" + QByteArray::number(port);
}

// Sends a normal request on a connection of the fixture's own, to show that the service still
// serves others after it refused or dropped a client. That connection counts towards
// maxConnections like any other.
bool answersStatus(ServiceFixture& service)
{
    return service.get(QStringLiteral("/api/status")).value(QStringLiteral("code")).toInt(-1) == 0;
}

} // namespace

// framing() drives RequestGuard directly, and a failure there points to parsing. The other tests
// start a service of their own, so they share nothing but the process defaults that serviceWith()
// puts back.
class TestRequestLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void framing_data();
    void framing();

    void oversizedBodyRefusedUnread_data();
    void oversizedBodyRefusedUnread();
    void oversizedHeadRefused();
    void unfinishedRequestTimesOut();
    void idleConnectionClosed();
    void requestsSplitAnywhereAndPipelined();
    void halfSentFloodGivesWay();
    void fullConnectionsRefuseNewcomer();
    void hostAndOrigin_data();
    void hostAndOrigin();
    void webSocketUpgradeChecked_data();
    void webSocketUpgradeChecked();
    void webSocketMessageCapped();
};

void TestRequestLimits::initTestCase()
{
#ifdef Q_OS_UNIX
    // Client and service ends of every test connection live in this process.
    rlimit limit{};
    // Raises the soft limit on open files to the hard one. The flood of 300 clients can need two
    // descriptors per connection. A failure is ignored, and the tests then run with the limit they
    // have.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

void TestRequestLimits::framing_data()
{
    // status is the refusal, 0 for none; completed counts the requests finished before it. An
    // unfinished request is therefore 0 and 0: not refused, but not done either.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("completed");
    QTest::addColumn<bool>("upgraded");

    const QByteArray ok = get("/api/status");
    QTest::newRow("one GET") << ok << 0 << 1 << false;
    // Only the final LF is missing, so the blank line that ends the head is not complete yet.
    QTest::newRow("unfinished GET") << ok.chopped(1) << 0 << 0 << false;
    QTest::newRow("POST with body") << post("{\"a\":1}") << 0 << 1 << false;
    QTest::newRow("body not yet complete") << post("{\"a\":1}").chopped(1) << 0 << 0 << false;
    QTest::newRow("pipelined three") << ok + post("{}") + ok << 0 << 3 << false;
    // The stray CRLF is skipped and does not count as a request, hence 2.
    QTest::newRow("empty lines between requests") << ok + "\r\n" + ok << 0 << 2 << false;
    // A refusal does not take back what came before: the first request stays counted.
    QTest::newRow("pipelined, second refused") << ok + get("/", "evil.example:4321") << 421 << 1 << false;
    QTest::newRow("localhost, any case") << get("/", "LocalHost:4321") << 0 << 1 << false;
    QTest::newRow("IPv6 loopback") << get("/", "[::1]:4321") << 0 << 1 << false;
    // Apart from the filler the head has 50 bytes: 16 for the request line, 22 for Host, 10 around
    // the filler and 2 for the blank line. The filler brings it to exactly 16384, so the limit
    // includes the blank line; the next row has 16385.
    QTest::newRow("head at the limit")
        << get("/", "127.0.0.1:4321", "X-Fill: " + QByteArray(16 * 1024 - 50, 'a') + "\r\n") << 0 << 1
        << false;
    QTest::newRow("head over the limit")
        << get("/", "127.0.0.1:4321", "X-Fill: " + QByteArray(16 * 1024 - 49, 'a') + "\r\n") << 431 << 0
        << false;
    // No line end ever comes, so the guard must refuse by the bytes seen so far rather than wait
    // for the head to finish.
    QTest::newRow("endless header line")
        << "GET / HTTP/1.1\r\nX: " + QByteArray(40000, 'a') << 431 << 0 << false;
    QTest::newRow("body at the limit")
        << get("/", "127.0.0.1:4321", "Content-Length: 1048576\r\n") + QByteArray(1048576, 'b') << 0 << 1
        << false;
    // No body byte follows: the announced length alone is enough for the refusal.
    QTest::newRow("body over the limit")
        << get("/", "127.0.0.1:4321", "Content-Length: 1048577\r\n") << 413 << 0 << false;
    // Too large for 64 bits, yet still made of digits only, so it has to end as too large (413)
    // and not wrap round or count as malformed.
    QTest::newRow("huge Content-Length")
        << get("/", "127.0.0.1:4321", "Content-Length: 99999999999999999999999\r\n") << 413 << 0 << false;
    // This row and the next two are not plain digits and are refused as malformed, before any
    // question of size.
    QTest::newRow("negative Content-Length")
        << get("/", "127.0.0.1:4321", "Content-Length: -1\r\n") << 400 << 0 << false;
    QTest::newRow("exponent Content-Length")
        << get("/", "127.0.0.1:4321", "Content-Length: 1e3\r\n") << 400 << 0 << false;
    QTest::newRow("empty Content-Length")
        << get("/", "127.0.0.1:4321", "Content-Length: \r\n") << 400 << 0 << false;
    QTest::newRow("two different Content-Lengths")
        << get("/", "127.0.0.1:4321", "Content-Length: 2\r\nContent-Length: 3\r\n") << 400 << 0 << false;
    // A repeated length is refused even when both values agree.
    QTest::newRow("two equal Content-Lengths")
        << get("/", "127.0.0.1:4321", "Content-Length: 2\r\nContent-Length: 2\r\n") << 400 << 0 << false;
    QTest::newRow("chunked") << get("/", "127.0.0.1:4321", "Transfer-Encoding: chunked\r\n") << 411 << 0
                             << false;
    QTest::newRow("header without colon") << get("/", "127.0.0.1:4321", "NoColon\r\n") << 400 << 0 << false;
    QTest::newRow("space before colon") << get("/", "127.0.0.1:4321", "Host : x\r\n") << 400 << 0 << false;
    QTest::newRow("folded header") << get("/", "127.0.0.1:4321", "X-A: 1\r\n  2\r\n") << 400 << 0 << false;
    QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nHost: 127.0.0.1:4321\n\n") << 400 << 0 << false;
    QTest::newRow("bare CR") << QByteArray("GET / HTTP/1.1\rHost: 127.0.0.1:4321\r\n\r\n") << 400 << 0
                             << false;
    // The length 10 is given explicitly because the text contains a NUL; without it QByteArray
    // would stop after "X-A: a" and the row would test something else.
    QTest::newRow("NUL in a value") << get("/", "127.0.0.1:4321", QByteArray("X-A: a\0b\r\n", 10)) << 400 << 0
                                    << false;
    QTest::newRow("no version") << QByteArray("GET /\r\nHost: 127.0.0.1:4321\r\n\r\n") << 400 << 0 << false;
    QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 505 << 0 << false;
    QTest::newRow("foreign Host") << get("/", "evil.example:4321") << 421 << 0 << false;
    QTest::newRow("other port") << get("/", "127.0.0.1:4322") << 421 << 0 << false;
    QTest::newRow("Host without port") << get("/", "127.0.0.1") << 421 << 0 << false;
    QTest::newRow("Host with suffix") << get("/", "127.0.0.1:4321.evil.example") << 421 << 0 << false;
    QTest::newRow("missing Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 421 << 0 << false;
    // The second Host equals the first and is valid by itself; the repetition is what gets
    // refused.
    QTest::newRow("two Hosts") << get("/", "127.0.0.1:4321", "Host: 127.0.0.1:4321\r\n") << 421 << 0 << false;
    QTest::newRow("own Origin") << get("/", "127.0.0.1:4321", "Origin: http://127.0.0.1:4321\r\n") << 0 << 1
                                << false;
    QTest::newRow("foreign Origin") << get("/", "127.0.0.1:4321", "Origin: http://evil.example\r\n") << 403
                                    << 0 << false;
    QTest::newRow("Origin null") << get("/", "127.0.0.1:4321", "Origin: null\r\n") << 403 << 0 << false;
    QTest::newRow("https Origin") << get("/", "127.0.0.1:4321", "Origin: https://127.0.0.1:4321\r\n") << 403
                                  << 0 << false;
    // After the upgrade the bytes are WebSocket frames. The guard must stop parsing them as HTTP,
    // or the frame added here would be taken for a broken request.
    QTest::newRow("WebSocket upgrade")
        << get("/sdk", "127.0.0.1:4321", "Connection: Upgrade\r\nUpgrade: websocket\r\n") + "\x81\x05hello"
        << 0 << 1 << true;
    // Shows that "upgrade" is found inside a list and in lower case, and that no protocol other
    // than websocket is let through.
    QTest::newRow("upgrade to something else")
        << get("/sdk", "127.0.0.1:4321", "Connection: keep-alive, upgrade\r\nUpgrade: h2c\r\n") << 400 << 0
        << false;
    // Without Connection: Upgrade the header has no effect, so the request that follows is still
    // parsed as HTTP and counted.
    QTest::newRow("Upgrade header alone is no upgrade")
        << get("/", "127.0.0.1:4321", "Upgrade: websocket\r\n") + ok << 0 << 2 << false;
    QTest::newRow("CONNECT") << QByteArray("CONNECT 127.0.0.1:4321 HTTP/1.1\r\nHost: 127.0.0.1:4321\r\n\r\n")
                             << 400 << 0 << false;
}

void TestRequestLimits::framing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, completed);
    QFETCH(bool, upgraded);
    const Verdict expected{status, completed, upgraded};

    QCOMPARE(feedInParts(bytes, {}), expected);
    // However the bytes arrive, the verdict is the same; long rows are cut at fewer points.
    const qsizetype step = bytes.size() > 4096 ? 997 : 1;
    for (qsizetype cut = 1; cut < bytes.size(); cut += step) {
        // Compared by hand instead of with QCOMPARE so that the failure names the offset of the
        // cut.
        if (!(feedInParts(bytes, {cut}) == expected))
            QFAIL(qPrintable(QStringLiteral("differs when cut at %1").arg(cut)));
    }
    if (bytes.size() <= 4096) {
        // With every offset as a cut, each call to feed() brings a single byte, so the guard has
        // to carry all its state from one call to the next.
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            everyByte.append(cut);
        QCOMPARE(feedInParts(bytes, everyByte), expected);
    }
}

void TestRequestLimits::oversizedBodyRefusedUnread_data()
{
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("streamed");
    QTest::newRow("just over the limit") << qint64(1024 * 1024 + 1) << qint64(1024 * 1024 + 1);
    // The stream ends far short of the announced length, so a service that waited for the whole
    // body would never answer.
    QTest::newRow("a gibibyte announced, 256 MiB streamed") << (qint64(1) << 30) << qint64(256) * 1024 * 1024;
}

void TestRequestLimits::oversizedBodyRefusedUnread()
{
    QFETCH(qint64, announced);
    QFETCH(qint64, streamed);
    ServiceFixture service;
    QVERIFY(service.isRunning());
    // Taken after the service has started, so its own memory is not counted as growth.
    const qint64 before = residentKiB();

    RawClient client(service.port());
    QVERIFY(client.isConnected());
    client.send("POST /api/login HTTP/1.1\r\nHost: " + hostOf(service.port()) +
                "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(announced) +
                "\r\n\r\n");
    // Stops early once the service closes the connection. A refusal that arrives meanwhile is kept
    // in the client, where answer() finds it.
    client.stream(streamed);
    const RawAnswer answer = client.answer(true);
    QCOMPARE(answer.status, 413);
    QCOMPARE(answer.body.value(QStringLiteral("code")).toInt(-1), 1);
    QVERIFY(answer.closed);

    QVERIFY(answersStatus(service));
    // Neither the socket's buffer nor the server kept the body.
    const qint64 grownKiB = residentKiB() - before;
    // The 48 MiB leave room for ordinary allocations, yet are far below the 256 MiB streamed in
    // the second row, so a body held in memory would show.
    QVERIFY2(grownKiB < 48 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grownKiB)));
}

void TestRequestLimits::oversizedHeadRefused()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    const qint64 before = residentKiB();

    RawClient client(service.port());
    QVERIFY(client.isConnected());
    // The filler belongs to a header line that never ends, so this is about the head's limit and
    // not the body's.
    client.send("GET /api/status HTTP/1.1\r\nHost: " + hostOf(service.port()) + "\r\nX-Fill: ");
    client.stream(qint64(128) * 1024 * 1024);
    const RawAnswer answer = client.answer(true);
    QCOMPARE(answer.status, 431);
    QCOMPARE(answer.body.value(QStringLiteral("code")).toInt(-1), 1);
    QVERIFY(answer.closed);

    QVERIFY(answersStatus(service));
    const qint64 grownKiB = residentKiB() - before;
    QVERIFY2(grownKiB < 48 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grownKiB)));
}

void TestRequestLimits::unfinishedRequestTimesOut()
{
    // Only the request time-out is shortened; the idle time-out keeps its default, so the 408 can
    // be traced to the unfinished request.
    RequestLimits limits;
    limits.requestTimeoutMs = 800;
    const auto service = serviceWith(limits);
    QVERIFY(service->isRunning());

    RawClient client(service->port());
    QVERIFY(client.isConnected());
    QElapsedTimer clock;
    clock.start();
    // The blank line is missing, so the service has a started request that never becomes complete.
    client.send("GET /api/status HTTP/1.1\r\nHost: " + hostOf(service->port()) + "\r\n");
    // More bytes of the same request do not restart its time.
    QTest::qWait(400);
    client.send("X-More: 1\r\n");
    const RawAnswer answer = client.answer(true, 5000);
    QCOMPARE(answer.status, 408);
    QVERIFY(answer.closed);
    // The clock started before the first byte was sent. The bounds allow 100 ms below the 800 ms
    // limit and leave room above it for a busy machine.
    QVERIFY2(clock.elapsed() >= 700 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(answersStatus(*service));
}

void TestRequestLimits::idleConnectionClosed()
{
    RequestLimits limits;
    limits.idleTimeoutMs = 800;
    const auto service = serviceWith(limits);
    QVERIFY(service->isRunning());

    RawClient client(service->port());
    QVERIFY(client.isConnected());
    client.send(get("/api/status", hostOf(service->port())));
    const RawAnswer answer = client.answer(false);
    QCOMPARE(answer.status, 200);
    // The connection stays open after the answer; only then does the idle time begin to matter.
    QVERIFY(!answer.closed);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.waitClosed(5000));
    // The clock starts once the client has read the answer, which is a little later than the
    // service sent it. Hence 600 and not the full 800.
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));

    // A connection that never sends a byte is idle too.
    RawClient silent(service->port());
    QVERIFY(silent.isConnected());
    QVERIFY(silent.waitClosed(5000));
}

void TestRequestLimits::requestsSplitAnywhereAndPipelined()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    const QByteArray request = get("/api/status", hostOf(service.port()));

    // Byte by byte, each byte its own read on the service's side: what the guard peeks
    // is exactly what the server has not read yet, or the framing would go wrong.
    RawClient slow(service.port());
    QVERIFY(slow.isConnected());
    for (char c : request) {
        slow.send(QByteArray(1, c));
        QTest::qWait(2);
    }
    RawAnswer answer = slow.answer(false);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body.value(QStringLiteral("service")).toString(), QStringLiteral("kvservice"));

    // Then three requests in one write on the same connection: three answers.
    slow.send(request + request + request);
    // The three answers may arrive in one read; answer() returns them one at a time and leaves the
    // rest buffered.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(slow.answer(false).status, 200);
    // A refused request ends the connection; what came with it in the same read is dropped.
    slow.send(get("/api/status", "evil.example:" + QByteArray::number(service.port())));
    answer = slow.answer(true);
    QCOMPARE(answer.status, 421);
    QVERIFY(answer.closed);
}

void TestRequestLimits::halfSentFloodGivesWay()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    const QByteArray half = "GET /api/status HTTP/1.1\r\nHost: " + hostOf(service.port()) + "\r\n";
    // The clients are kept until the end of the test: destroying one would close its connection
    // and free its place.
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 300; ++i) {
        flood.push_back(std::make_unique<RawClient>(service.port()));
        QVERIFY(flood.back()->isConnected());
        flood.back()->send(half);
    }
    // Connection number 301, made while the half-sent requests hold the places, so it succeeds
    // only if one of them gives way.
    QVERIFY(answersStatus(service));
    // The oldest half-sent requests gave way to the newer connections (the test's own
    // request among them).
    const int limit = RequestLimits{}.maxConnections;
    QVERIFY(QTest::qWaitFor(
        [&] {
            int closed = 0;
            for (auto& client : flood) {
                // A poll without waiting: it lets the socket notice that the service has closed
                // it, without which state() could stay at connected.
                client->socket().waitForReadyRead(0);
                if (client->socket().state() == QAbstractSocket::UnconnectedState)
                    ++closed;
            }
            // 300 flood connections and the status request compete for limit places, so the excess
            // must have been closed. With a limit of 200, for example, that would be at least 101.
            return closed >= 300 + 1 - limit;
        },
        5000));
    // The first and the last client show the order: the oldest is gone, the newest is still open
    // after the full 100 ms.
    QVERIFY(flood.front()->waitClosed(100));
    QVERIFY(!flood.back()->waitClosed(100));
    QVERIFY(answersStatus(service));
}

void TestRequestLimits::fullConnectionsRefuseNewcomer()
{
    RequestLimits limits;
    limits.maxConnections = 20;
    const auto service = serviceWith(limits);
    QVERIFY(service->isRunning());
    const QByteArray request = get("/api/status", hostOf(service->port()));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < limits.maxConnections; ++i) {
        clients.push_back(std::make_unique<RawClient>(service->port()));
        clients.back()->send(request);
        // The answer has to be read before the next client connects, because a connection that has
        // not completed a request could still give way.
        QCOMPARE(clients.back()->answer(false).status, 200);
    }
    // Every connection has completed a request: none gives way, the newcomer is refused.
    QTest::ignoreMessage(QtWarningMsg, "connection refused: all 20 connections in use");
    RawClient newcomer(service->port());
    QVERIFY(newcomer.isConnected());
    // The newcomer sends nothing: the 503 comes for the connection itself, not in reply to a
    // request.
    const RawAnswer answer = newcomer.answer(true);
    QCOMPARE(answer.status, 503);
    QVERIFY(answer.closed);
    // The oldest connection still works, so the refusal did not cost an established client its
    // place.
    clients.front()->send(request);
    QCOMPARE(clients.front()->answer(false).status, 200);

    // Once one closes, there is room again.
    clients.pop_back();
    QVERIFY(QTest::qWaitFor([&] { return answersStatus(*service); }, 5000));
}

void TestRequestLimits::hostAndOrigin_data()
{
    // The placeholder is needed because the rows are built before the service has a port.
    QTest::addColumn<QByteArray>("host");   // PORT stands for the service's port
    QTest::addColumn<QByteArray>("origin"); // empty: none sent
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");

    QTest::newRow("own, no Origin") << QByteArray("127.0.0.1:PORT") << QByteArray() << 200 << 0;
    QTest::newRow("localhost") << QByteArray("localhost:PORT") << QByteArray() << 200 << 0;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:PORT") << QByteArray() << 200 << 0;
    QTest::newRow("own Origin") << QByteArray("127.0.0.1:PORT") << QByteArray("http://127.0.0.1:PORT") << 200
                                << 0;
    QTest::newRow("localhost Origin")
        << QByteArray("localhost:PORT") << QByteArray("http://localhost:PORT") << 200 << 0;
    // Origin and Host name the loopback differently here and are still accepted: each is checked
    // against the service's own names, not against the other.
    QTest::newRow("IPv6 Origin") << QByteArray("127.0.0.1:PORT") << QByteArray("http://[::1]:PORT") << 200
                                 << 0;
    QTest::newRow("rebinding name") << QByteArray("evil.example:PORT") << QByteArray() << 421 << 1;
    QTest::newRow("no Host") << QByteArray() << QByteArray() << 421 << 1;
    QTest::newRow("foreign Origin") << QByteArray("127.0.0.1:PORT") << QByteArray("http://evil.example")
                                    << 403 << 4;
    QTest::newRow("Origin null") << QByteArray("127.0.0.1:PORT") << QByteArray("null") << 403 << 4;
    QTest::newRow("Origin of another port")
        << QByteArray("127.0.0.1:PORT") << QByteArray("http://127.0.0.1:1") << 403 << 4;
}

void TestRequestLimits::hostAndOrigin()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, origin);
    QFETCH(int, status);
    QFETCH(int, code);
    ServiceFixture service;
    QVERIFY(service.isRunning());
    const QByteArray port = QByteArray::number(service.port());
    // Creating the super administrator leaves a visible mark in /api/status, so the end of the
    // test can tell whether the request was carried out.
    const QByteArray body = R"({"userName":"admin","password":"Admin@123"})";
    QByteArray head = "POST /api/superuser HTTP/1.1\r\n";
    if (!host.isEmpty())
        head += "Host: " + QByteArray(host).replace("PORT", port) + "\r\n";
    if (!origin.isEmpty())
        head += "Origin: " + QByteArray(origin).replace("PORT", port) + "\r\n";
    head +=
        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

    RawClient client(service.port());
    QVERIFY(client.isConnected());
    client.send(head + body);
    // Waits for the close only when a refusal is expected. An accepted request leaves the
    // connection open, and waiting for its end would use up the whole time-out.
    const RawAnswer answer = client.answer(status != 200);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body.value(QStringLiteral("code")).toInt(-1), code);
    if (status != 200) {
        QVERIFY(answer.closed);
        QVERIFY(answer.body.value(QStringLiteral("message"))
                    .toString()
                    .contains(status == 421 ? QLatin1String("Host") : QLatin1String("Origin")));
    }
    // A refused request changed nothing; an accepted one made the super administrator.
    const bool made = service.get(QStringLiteral("/api/status")).value(QStringLiteral("superUser")).toBool();
    QCOMPARE(made, status == 200);
}

void TestRequestLimits::webSocketUpgradeChecked_data()
{
    QTest::addColumn<QString>("origin"); // PORT stands for the service's port
    QTest::addColumn<bool>("accepted");
    QTest::newRow("none, as the client's link sends") << QString() << true;
    QTest::newRow("own") << QStringLiteral("http://127.0.0.1:PORT") << true;
    QTest::newRow("foreign") << QStringLiteral("http://evil.example") << false;
    QTest::newRow("null") << QStringLiteral("null") << false;
}

void TestRequestLimits::webSocketUpgradeChecked()
{
    QFETCH(QString, origin);
    QFETCH(bool, accepted);
    ServiceFixture service;
    QVERIFY(service.createSuperUser());
    // The token is valid in every row, so a refused link can be put down to its Origin.
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());

    QWebSocket socket(origin.replace(QLatin1String("PORT"), QString::number(service.port())));
    bool welcomed = false;
    // Once set, the flag stays set whatever messages follow.
    connect(&socket, &QWebSocket::textMessageReceived, &socket,
            [&](const QString& text) { welcomed = welcomed || text.contains(QLatin1String("welcome")); });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/sdk?token=%2").arg(service.port()).arg(token)));
    if (accepted) {
        // The welcome text comes from the service over the finished link, which proves more than a
        // connected socket does.
        QVERIFY(QTest::qWaitFor([&] { return welcomed; }, 5000));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        // Upgraded links outlive the request time-outs and do not count as half-sent.
        socket.sendTextMessage(QStringLiteral("{}"));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(!welcomed);
    }
    QVERIFY(answersStatus(service));
}

void TestRequestLimits::webSocketMessageCapped()
{
    ServiceFixture service;
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QWebSocket socket;
    bool welcomed = false;
    connect(&socket, &QWebSocket::textMessageReceived, &socket,
            [&](const QString& text) { welcomed = welcomed || text.contains(QLatin1String("welcome")); });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/sdk?token=%2").arg(service.port()).arg(token)));
    // The link must be up before the large message is sent, or the close could not be put down to
    // its size.
    QVERIFY(QTest::qWaitFor([&] { return welcomed; }, 5000));

    // One byte per character in UTF-8, so the message has 2097152 bytes.
    socket.sendTextMessage(QString(2 * 1024 * 1024, QLatin1Char('a')));
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    // The close code tells a refusal for size from a connection that just broke off.
    QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QVERIFY(answersStatus(service));
}

KV_TEST_MAIN(TestRequestLimits)
#include "tst_requestlimits.moc"
