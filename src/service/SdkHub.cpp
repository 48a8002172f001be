/*
 * Runs the WebSocket links to the clients: accept() checks and greets a new one, onText() sorts
 * each incoming JSON message by its type and sends back at most one answer or a replay of alarms,
 * and broadcast() sends one text to every link. m_links holds the accepted links until they
 * disconnect or are dropped. Both forget() and dropAll() leave deletion to the event loop, because
 * a socket may still be inside its own signal.
 */
#include "service/SdkHub.h"

#include "service/ServiceCrypto.h"
#include "service/ServiceLog.h"
#include "service/ServiceSessions.h"
#include "service/ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

enum SdkCommand : int
{
    GetDeviceList = 1,
    GetSettings = 2,
    Ping = 3
};

// The client sends small JSON requests on the link (well under a kilobyte); a frame or
// message above this closes the link (close code 1009) before it is buffered whole.
constexpr quint64 kMaxIncomingBytes = 1024 * 1024;

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

SdkHub::SdkHub(ServiceState* state, ServiceSessions* sessions, QObject* parent)
    : QObject(parent), m_state(state), m_sessions(sessions)
{
}

SdkHub::~SdkHub()
{
    dropAll();
}

void SdkHub::accept(std::unique_ptr<QWebSocket> owned)
{
    // The QObject parent takes over from the unique_ptr, so a socket still there when the hub goes
    // is deleted with it.
    QWebSocket* socket = owned.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    const QUrl url = socket->requestUrl();
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
    // A wrong path is refused before the token is looked up. The close reason is the same for
    // both; only the log tells them apart. A refused socket is never listed, so it gets no
    // broadcast.
    if (url.path() != QLatin1String("/sdk") || m_sessions->userOf(token).isEmpty()) {
        qCInfo(lcService) << "SDK link refused:"
                          << (url.path() == QLatin1String("/sdk") ? "bad token" : "bad path");
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not authenticated"));
        socket->deleteLater();
        return;
    }
    m_links.append(socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
    socket->sendTextMessage(compact({{QStringLiteral("type"), QStringLiteral("welcome")},
                                     {QStringLiteral("lastEventId"), m_state->lastEventId()}}));
    qCInfo(lcService) << "SDK link opened; links:" << m_links.size();
}

void SdkHub::forget(QWebSocket* socket)
{
    // Only the call that takes the link off the list schedules its deletion, so a second call for
    // the same socket does nothing.
    if (m_links.removeOne(socket))
        socket->deleteLater();
}

void SdkHub::broadcast(const QJsonObject& frame)
{
    const QString text = compact(frame);
    for (QWebSocket* socket : std::as_const(m_links))
        socket->sendTextMessage(text);
}

void SdkHub::notify(const QString& key, const QString& value)
{
    broadcast({{QStringLiteral("type"), QStringLiteral("dataCache")},
               {QStringLiteral("key"), key},
               {QStringLiteral("value"), value}});
}

void SdkHub::dropAll()
{
    const QList<QWebSocket*> links = m_links;
    m_links.clear();
    for (QWebSocket* socket : links) {
        // Cuts both lambdas off before close(), which can emit disconnected; otherwise forget()
        // could run in the middle of the loop, or of the destructor.
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("dropped"));
        socket->deleteLater();
    }
}

void SdkHub::onText(QWebSocket* socket, const QString& text)
{
    // Text that is no JSON object becomes an empty object here, has an empty type and ends in the
    // unknown branch.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    QJsonObject answer;
    if (type == QLatin1String("request"))
        answer = answerRequest(message);
    else if (type == QLatin1String("getDeviceStatus"))
        answer = answerDeviceStatus(message);
    else if (type == QLatin1String("getDevSessionId"))
        answer = answerSessionId(message);
    else if (type == QLatin1String("p2pLogout"))
        qCInfo(lcService) << "SDK link: p2p logout";
    else if (type == QLatin1String("eventsSince"))
        replayAlarms(socket, message);
    else if (type == QLatin1String("ping"))
        answer = {{QStringLiteral("type"), QStringLiteral("pong")}}; // the client's heartbeat
    else
        qCInfo(lcService) << "SDK link: unknown message type" << type;
    // Left empty by p2pLogout, eventsSince and unknown types, which get no answer of their own.
    if (!answer.isEmpty())
        socket->sendTextMessage(compact(answer));
}

void SdkHub::replayAlarms(QWebSocket* socket, const QJsonObject& message) const
{
    ServiceState::EventFilter filter;
    filter.afterId = ServiceState::EventFilter::afterIdOf(message.value(QStringLiteral("since")).toDouble());
    const QJsonArray missed = m_state->events(filter); // newest first
    // Walked from the back: ids 9, 8, 7 go out as 7, 8, 9, so a client that keeps the last id it
    // saw ends on the newest.
    for (qsizetype i = missed.size() - 1; i >= 0; --i) {
        socket->sendTextMessage(compact({{QStringLiteral("type"), QStringLiteral("dataCache")},
                                         {QStringLiteral("key"), QStringLiteral("vms.notify.alarm")},
                                         {QStringLiteral("value"), compact(missed.at(i).toObject())}}));
    }
    if (!missed.isEmpty())
        qCInfo(lcService) << "SDK link: alarms sent again:" << missed.size();
}

QJsonObject SdkHub::answerRequest(const QJsonObject& message) const
{
    // A "cmd" that is missing or no whole number becomes 0, which no command uses, and is answered
    // with ack 1.
    const int cmd = message.value(QStringLiteral("cmd")).toInt();
    int ack = 0;
    QString msg;
    switch (cmd) {
    case GetDeviceList:
        msg = compact(m_state->devicesForClient());
        break;
    case GetSettings:
        msg = compact(m_state->settings());
        break;
    case Ping:
        msg = message.value(QStringLiteral("msg")).toString();
        break;
    default:
        ack = 1;
        msg = compact({{QStringLiteral("error"), QStringLiteral("unknown command")}});
        break;
    }
    // A sync request gets its "id" back, others their "sn", cmd and devId. An "id", "sn" or
    // "devId" the request lacks is missing from the answer too, because QJsonObject does not store
    // undefined values.
    if (message.value(QStringLiteral("sync")).toBool()) {
        return {{QStringLiteral("type"), QStringLiteral("reply")},
                {QStringLiteral("id"), message.value(QStringLiteral("id"))},
                {QStringLiteral("ack"), ack},
                {QStringLiteral("msg"), msg}};
    }
    return {{QStringLiteral("type"), QStringLiteral("response")},
            {QStringLiteral("sn"), message.value(QStringLiteral("sn"))},
            {QStringLiteral("cmd"), cmd},
            {QStringLiteral("devId"), message.value(QStringLiteral("devId"))},
            {QStringLiteral("ack"), ack},
            {QStringLiteral("msg"), msg}};
}

QJsonObject SdkHub::answerDeviceStatus(const QJsonObject& message) const
{
    QStringList devices;
    for (const QJsonValue& v : message.value(QStringLiteral("devices")).toArray())
        devices.append(v.toString());
    return {{QStringLiteral("type"), QStringLiteral("reply")},
            {QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("ack"), 0},
            {QStringLiteral("data"), m_state->statusMap(devices)}};
}

QJsonObject SdkHub::answerSessionId(const QJsonObject& message)
{
    const QString devId = message.value(QStringLiteral("devId")).toString();
    const bool known = !m_state->statusMap({devId}).isEmpty();
    QString session;
    if (known) {
        session = m_devSessions.value(devId);
        if (session.isEmpty()) {
            // 16 random bytes give 32 hex digits. The map belongs to the hub, so later requests
            // for this device, from any link, get the same id.
            session = ServiceCrypto::randomHex(16);
            m_devSessions.insert(devId, session);
        }
    }
    // An unknown device gets ack 1 with an empty msg and leaves no entry in the map.
    return {{QStringLiteral("type"), QStringLiteral("reply")},
            {QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("ack"), known ? 0 : 1},
            {QStringLiteral("msg"), session}};
}

#include "moc_SdkHub.cpp"
