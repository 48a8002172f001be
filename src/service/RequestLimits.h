#pragma once

#include <QtGlobal>

// The socket-level limits of the service, in one place. Every connection is held to them
// by its ConnectionGuard, before the HTTP server reads a byte of it (docs/local-service.md,
// "Request limits and refusals").
struct RequestLimits
{
    qsizetype headBytes = 16 * 1024;  // request line and headers, CRLFCRLF included (431)
    qint64 bodyBytes = 1024 * 1024;   // Content-Length above it is refused unread (413)
    int requestTimeoutMs = 10 * 1000; // from a request's first byte to its last (408)
    int idleTimeoutMs = 60 * 1000;    // a connection without a request in progress
    int lingerMs = 1000;              // reading and dropping after a refusal, then closed
    int maxConnections = 256;         // open at once, upgraded SDK links included

    // What every newly made GuardedTcpServer takes. Tests shorten the time-outs here
    // before they start a service; the service itself never changes it.
    static RequestLimits processDefaults();
    static void setProcessDefaults(const RequestLimits& limits);
};
