#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;

// The WebSocket end of the client SDK. Lives on the SDK's worker thread: it is moved there
// before the thread starts, opens the socket when the thread starts and reconnects with a
// growing backoff whenever the link drops or is refused, until shutdown(). The link is up
// from the service's first frame (its greeting) until the socket closes.
//
// A service that hangs keeps its socket open but sends nothing: while the link is up a
// heartbeat ("ping", answered "pong") goes out every kHeartbeatMs, and when nothing at all
// has come from the service for kMissedHeartbeats heartbeats the socket is dropped, so the
// link counts as down and is opened again. A connection whose greeting does not come
// within the same time is dropped and tried again as well. Pongs are not passed on.
class SdkLink : public QObject
{
    Q_OBJECT
public:
    using FrameHandler = std::function<void(const QByteArray& frame)>;
    using StateHandler = std::function<void(bool connected)>;

    SdkLink(const QUrl& url, FrameHandler onFrame, StateHandler onState);
    ~SdkLink() override;

    // Worker thread only (invoked queued from elsewhere).
    void open();
    void sendText(const QByteArray& frame);
    // Closes the socket, cancels reconnection and ends the worker thread's event loop.
    void shutdown();

    static constexpr int kFirstBackoffMs = 200;
    static constexpr int kLastBackoffMs = 2000;
    static constexpr int kHeartbeatMs = 2000;
    static constexpr int kMissedHeartbeats = 3;
    static constexpr int kSilenceLimitMs = kHeartbeatMs * kMissedHeartbeats;

private:
    void connectSocket();
    void heartbeat();
    void dropSilentLink();
    void onText(const QString& text);
    void onStateChanged(QAbstractSocket::SocketState state);
    void scheduleReconnect();

    QUrl m_url;
    FrameHandler m_onFrame;
    StateHandler m_onState;
    QWebSocket* m_socket = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    QTimer* m_heartbeatTimer = nullptr; // runs while the link is up
    QTimer* m_greetingTimer = nullptr;  // runs from a connection attempt to the greeting
    QElapsedTimer m_lastHeard;          // since the last frame of the service
    int m_backoffMs = kFirstBackoffMs;
    bool m_connected = false;
    bool m_shuttingDown = false;
};
