#pragma once

#include "service/RequestLimits.h"

#include <QByteArray>
#include <QByteArrayView>

// Why a connection is refused: the HTTP status and the service's code and message of the
// answer written in place of the server's.
struct GuardRefusal
{
    int status = 0; // 0: nothing refused
    int code = 0;
    QByteArray message;
};

// The framing and checks of the requests on one connection, without a socket: the bytes
// go in as they arrive, split anywhere. It follows request boundaries (head up to CRLFCRLF,
// then Content-Length bytes of body, then the next pipelined request) and refuses, before
// the HTTP server sees the end of a head, a head that is too large, malformed, sent with
// a foreign or missing Host, a foreign Origin, a Transfer-Encoding, a bad or too large
// Content-Length, or an upgrade other than a WebSocket GET. After a WebSocket upgrade head
// the bytes are no longer HTTP and pass unframed.
class RequestGuard
{
public:
    RequestGuard(quint16 port, const RequestLimits& limits);

    // Takes the next bytes. False once a rule is broken (refusal() says which); every
    // later call is false too and looks at nothing.
    bool feed(QByteArrayView bytes);

    bool isRefused() const { return m_refusal.status != 0; }
    bool isUpgraded() const { return m_state == State::Upgraded; }
    // Between the first byte of a request and its last.
    bool inRequest() const { return m_state == State::Head || m_state == State::Body; }
    int requestsStarted() const { return m_started; }
    int requestsCompleted() const { return m_completed; }
    const GuardRefusal& refusal() const { return m_refusal; }

    // A complete HTTP/1.1 answer for the refusal: JSON body {"code", "message"},
    // Connection: close.
    static QByteArray answerFor(const GuardRefusal& refusal);
    // The refusal of a request that did not complete in time (408).
    static GuardRefusal timedOut();
    // The refusal of a connection beyond the limit when none can give way (503).
    static GuardRefusal tooManyConnections();

private:
    enum class State
    {
        Idle,     // between requests: stray CRLFs are skipped, anything else starts one
        Head,     // reading request line and headers
        Body,     // m_bodyLeft bytes of body to go
        Upgraded, // WebSocket: no longer HTTP
        Refused,
    };

    bool takeHeadByte(char c);
    bool finishHead();
    bool refuse(int status, int code, const char* message);
    void completeRequest();

    quint16 m_port;
    RequestLimits m_limits;
    State m_state = State::Idle;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    int m_started = 0;
    int m_completed = 0;
    GuardRefusal m_refusal;
};
