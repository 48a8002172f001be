#include "platform/kvlogic/SdkLink.h"

#include "platform/kvlogic/SdkLog.h"

#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

SdkLink::SdkLink(const QUrl& url, FrameHandler onFrame, StateHandler onState)
    : m_url(url), m_onFrame(std::move(onFrame)), m_onState(std::move(onState))
{
}

SdkLink::~SdkLink()
{
    delete m_socket;
}

void SdkLink::open()
{
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SdkLink::connectSocket);
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(kHeartbeatMs);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &SdkLink::heartbeat);
    m_greetingTimer = new QTimer(this);
    m_greetingTimer->setSingleShot(true);
    m_greetingTimer->setInterval(kSilenceLimitMs);
    connect(m_greetingTimer, &QTimer::timeout, this, &SdkLink::dropSilentLink);

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::stateChanged, this, &SdkLink::onStateChanged);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &SdkLink::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
            [](const QByteArray&) { qCDebug(lcKvSdk) << "ignored binary frame"; });
    connectSocket();
}

void SdkLink::sendText(const QByteArray& frame)
{
    // Frames are dropped, not queued, until the service's first frame has arrived.
    if (!m_socket || !m_connected) {
        qCDebug(lcKvSdk) << "link down; frame not sent";
        return;
    }
    m_socket->sendTextMessage(QString::fromUtf8(frame));
}

void SdkLink::shutdown()
{
    m_shuttingDown = true;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (m_greetingTimer)
        m_greetingTimer->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    if (m_connected) {
        m_connected = false;
        m_onState(false);
    }
    thread()->quit();
}

void SdkLink::connectSocket()
{
    if (m_shuttingDown || !m_socket)
        return;
    // The query carries the session token: log the address without it.
    qCDebug(lcKvSdk) << "connecting to" << m_url.toString(QUrl::RemoveQuery);
    m_greetingTimer->start();
    m_socket->open(m_url);
}

void SdkLink::heartbeat()
{
    if (!m_connected || !m_socket)
        return;
    if (m_lastHeard.elapsed() >= kSilenceLimitMs) {
        dropSilentLink();
        return;
    }
    m_socket->sendTextMessage(QStringLiteral(R"({"type":"ping"})"));
}

// The service neither greeted nor answered in time: the socket is dropped, which counts
// the link down (when it was up) and schedules the next attempt.
void SdkLink::dropSilentLink()
{
    if (!m_socket || m_shuttingDown)
        return;
    if (m_connected)
        qCInfo(lcKvSdk) << "no frame from the service for" << m_lastHeard.elapsed() << "ms; link dropped";
    else
        qCDebug(lcKvSdk) << "no greeting within" << kSilenceLimitMs << "ms; trying again";
    m_socket->abort();
}

// The service accepts a link by greeting it; a link it refuses (an unknown token) is
// closed before any frame arrives. So the link counts as up with its first frame, never
// with the bare handshake.
void SdkLink::onText(const QString& text)
{
    m_lastHeard.start();
    if (!m_connected) {
        m_backoffMs = kFirstBackoffMs;
        m_connected = true;
        m_greetingTimer->stop();
        m_heartbeatTimer->start();
        qCDebug(lcKvSdk) << "link up";
        m_onState(true);
    }
    // The answer to the heartbeat has done its work by arriving.
    if (text == QLatin1String(R"({"type":"pong"})"))
        return;
    m_onFrame(text.toUtf8());
}

void SdkLink::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    m_heartbeatTimer->stop();
    m_greetingTimer->stop();
    if (m_connected) {
        m_connected = false;
        qCDebug(lcKvSdk) << "link down";
        m_onState(false);
    } else if (m_socket && m_socket->closeCode() == QWebSocketProtocol::CloseCodePolicyViolated) {
        qCDebug(lcKvSdk) << "link refused by the service:" << m_socket->closeReason();
    }
    scheduleReconnect();
}

void SdkLink::scheduleReconnect()
{
    if (m_shuttingDown || m_reconnectTimer->isActive())
        return;
    // Successive failures wait 200, 400, 800, 1600 and then 2000 ms each time.
    m_reconnectTimer->start(m_backoffMs);
    m_backoffMs = std::min(m_backoffMs * 2, kLastBackoffMs);
}
