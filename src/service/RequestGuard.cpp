#include "service/RequestGuard.h"

#include "service/ServiceCodes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace {

// What the checks need of one request head.
struct Head
{
    QByteArray method;
    QByteArray version;
    QList<QByteArray> hosts;
    QList<QByteArray> origins;
    QList<QByteArray> contentLengths;
    bool transferEncoding = false;
    bool upgradeHeader = false;
    QByteArray upgrade; // the Upgrade values, joined
    bool connectionUpgrade = false;
};

// RFC 9110 token characters: method and header names.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Field values and the request target: no control characters but HT (the target not
// even that); bytes from 0x80 pass as the HTTP grammar allows.
bool isCleanText(QByteArrayView text, bool allowTab)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7f)
            return false;
    }
    return true;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool parseRequestLine(const QByteArray& line, Head* head)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() || !isCleanText(parts[1], false))
        return false;
    head->method = parts[0];
    head->version = parts[2];
    return true;
}

bool parseField(const QByteArray& line, Head* head)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    // No whitespace before the colon, and no folded (obsolete continuation) lines.
    if (!isToken(name) || !isCleanText(value, true))
        return false;
    if (name == "host")
        head->hosts.append(value);
    else if (name == "origin")
        head->origins.append(value);
    else if (name == "content-length")
        head->contentLengths.append(value);
    else if (name == "transfer-encoding")
        head->transferEncoding = true;
    else if (name == "upgrade") {
        head->upgradeHeader = true;
        head->upgrade += (head->upgrade.isEmpty() ? "" : ",") + value;
    } else if (name == "connection")
        head->connectionUpgrade = head->connectionUpgrade || hasToken(value, "upgrade");
    return true;
}

// head: everything before the final CRLFCRLF.
bool parseHead(const QByteArray& text, Head* head)
{
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // takeHeadByte let only CRLF pairs through; each line but the last ends with CR.
        const QByteArray line = i + 1 < lines.size() ? lines[i].chopped(1) : lines[i];
        if (!(i == 0 ? parseRequestLine(line, head) : parseField(line, head)))
            return false;
    }
    return true;
}

// The names this service answers to, as Host and Origin carry them (lower case).
QList<QByteArray> ownAuthorities(quint16 port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    QList<QByteArray> names{"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix};
    if (port == 80)
        names << "127.0.0.1"
              << "localhost"
              << "[::1]";
    return names;
}

bool isOwnHost(const QByteArray& host, quint16 port)
{
    return ownAuthorities(port).contains(host.toLower());
}

bool isOwnOrigin(const QByteArray& origin, quint16 port)
{
    const QByteArray lower = origin.toLower();
    return lower.startsWith("http://") && ownAuthorities(port).contains(lower.mid(7));
}

// Digits only: no sign, exponent, spaces or lists; false past limit (kept small).
bool parseLength(const QByteArray& text, qint64 limit, qint64* length, bool* tooLarge)
{
    *tooLarge = false;
    if (text.isEmpty())
        return false;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit) {
            *tooLarge = true;
            return false;
        }
    }
    *length = value;
    return true;
}

const char* reasonOf(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

} // namespace

RequestGuard::RequestGuard(quint16 port, const RequestLimits& limits) : m_port(port), m_limits(limits) {}

bool RequestGuard::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        switch (m_state) {
        case State::Refused:
            return false;
        case State::Upgraded:
            return true;
        case State::Body: {
            const qint64 taken = qMin<qint64>(m_bodyLeft, bytes.size() - at);
            m_bodyLeft -= taken;
            at += taken;
            if (m_bodyLeft == 0)
                completeRequest();
            break;
        }
        case State::Idle:
            // Empty lines before a request line are skipped, as the HTTP grammar allows.
            if (bytes[at] == '\r' || bytes[at] == '\n') {
                ++at;
                break;
            }
            m_state = State::Head;
            ++m_started;
            [[fallthrough]];
        case State::Head:
            if (!takeHeadByte(bytes[at++]))
                return false;
            break;
        }
    }
    return !isRefused();
}

bool RequestGuard::takeHeadByte(char c)
{
    // CR only before LF and LF only after CR: the server's parser takes a bare LF as a
    // line end too, and the guard must see the very boundaries that the server sees.
    const bool afterCr = m_head.endsWith('\r');
    if ((c == '\n') != afterCr)
        return refuse(400, ServiceCode::BadRequest, "malformed request head");
    if (m_head.size() >= m_limits.headBytes)
        return refuse(431, ServiceCode::BadRequest, "request head too large");
    m_head.append(c);
    if (c == '\n' && m_head.endsWith("\r\n\r\n"))
        return finishHead();
    return true;
}

bool RequestGuard::finishHead()
{
    Head head;
    const bool parsed = parseHead(m_head.chopped(4), &head);
    m_head.clear();
    if (!parsed)
        return refuse(400, ServiceCode::BadRequest, "malformed request head");
    if (head.version != "HTTP/1.1" && head.version != "HTTP/1.0")
        return refuse(505, ServiceCode::BadRequest, "HTTP version not supported");
    if (head.hosts.isEmpty())
        return refuse(421, ServiceCode::BadRequest, "Host header missing");
    if (head.hosts.size() != 1 || !isOwnHost(head.hosts.first(), m_port))
        return refuse(421, ServiceCode::BadRequest, "Host header names another server");
    for (const QByteArray& origin : std::as_const(head.origins)) {
        if (!isOwnOrigin(origin, m_port))
            return refuse(403, ServiceCode::Forbidden, "Origin header names another site");
    }
    // No chunked uploads: the server's chunk handling is not framed here, and nothing of
    // the service needs a body of unknown length.
    if (head.transferEncoding)
        return refuse(411, ServiceCode::BadRequest, "Transfer-Encoding not accepted; send Content-Length");
    if (head.contentLengths.size() > 1)
        return refuse(400, ServiceCode::BadRequest, "more than one Content-Length header");
    qint64 length = 0;
    if (!head.contentLengths.isEmpty()) {
        bool tooLarge = false;
        if (!parseLength(head.contentLengths.first(), m_limits.bodyBytes, &length, &tooLarge))
            return tooLarge ? refuse(413, ServiceCode::BadRequest, "request body too large")
                            : refuse(400, ServiceCode::BadRequest, "bad Content-Length header");
    }
    // The server's parser treats CONNECT, and Upgrade with "Connection: upgrade", as the
    // end of HTTP on the connection: only a WebSocket GET without body may do that.
    if (head.method == "CONNECT")
        return refuse(400, ServiceCode::BadRequest, "CONNECT not accepted");
    if (head.upgradeHeader && head.connectionUpgrade) {
        if (head.method != "GET" || length != 0 ||
            head.upgrade.compare("websocket", Qt::CaseInsensitive) != 0)
            return refuse(400, ServiceCode::BadRequest, "only a WebSocket upgrade is accepted");
        ++m_completed;
        m_state = State::Upgraded;
        return true;
    }
    m_bodyLeft = length;
    if (length == 0)
        completeRequest();
    else
        m_state = State::Body;
    return true;
}

void RequestGuard::completeRequest()
{
    ++m_completed;
    m_state = State::Idle;
}

bool RequestGuard::refuse(int status, int code, const char* message)
{
    m_refusal = {status, code, QByteArray(message)};
    m_state = State::Refused;
    m_head.clear();
    return false;
}

QByteArray RequestGuard::answerFor(const GuardRefusal& refusal)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("code"), refusal.code},
                                  {QStringLiteral("message"), QString::fromUtf8(refusal.message)}})
            .toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + reasonOf(refusal.status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

GuardRefusal RequestGuard::timedOut()
{
    return {408, ServiceCode::BadRequest, QByteArrayLiteral("request not complete in time")};
}

GuardRefusal RequestGuard::tooManyConnections()
{
    return {503, ServiceCode::BadRequest, QByteArrayLiteral("too many connections")};
}
