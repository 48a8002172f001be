#pragma once

#include "service/RouteTable.h"

#include <QHttpServerResponse>

#include <optional>

class ServiceState;
class ServiceSessions;

// Applies the route table to a request before any handler runs: unknown path 404 (code 5),
// wrong method 405 with Allow, a write without a JSON content type 415, no login 401
// (code 3), a missing right 403 (code 4), a body that is no JSON object or a text that is
// too long 400 (code 1).
class RouteGuard
{
public:
    RouteGuard(const RouteTable& table, const ServiceState& state, const ServiceSessions& sessions);

    struct Outcome
    {
        const Route* route = nullptr;
        std::optional<QHttpServerResponse> refusal; // set: answer this, run no handler
        QString user;
        QJsonObject body;
        QStringList args;
        QByteArray tail;
    };
    Outcome apply(const QHttpServerRequest& request) const;

    // The user of the request's token, or empty.
    QString userOf(const QHttpServerRequest& request) const;
    // "application/json", with parameters such as "; charset=utf-8", in any case.
    static bool isJsonType(const QByteArray& contentType);
    static bool changesState(QHttpServerRequest::Method method);

private:
    std::optional<QHttpServerResponse> refuseAccess(const Route& route, const QString& user) const;
    static std::optional<QHttpServerResponse> readBody(const Route& route, const QHttpServerRequest& request,
                                                       QJsonObject* body);

    const RouteTable& m_table;
    const ServiceState& m_state;
    const ServiceSessions& m_sessions;
};
