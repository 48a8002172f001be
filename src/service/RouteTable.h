#pragma once

#include "service/ServiceRights.h"
#include "service/TextBounds.h"

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Who may call a route.
enum class Access
{
    Public,             // anyone
    Login,              // a valid session token
    SuperAdministrator, // the super administrator's session
};

// What a route takes as its body.
enum class BodyRule
{
    None,              // no body is read (reading routes)
    JsonObject,        // a JSON object sent as application/json
    JsonObjectOrEmpty, // as JsonObject, an empty body counts as {}
};

// What a handler gets once the guard let the request through.
struct RouteCall
{
    const QHttpServerRequest& request;
    QString user;     // the session's user; empty on public routes without a token
    QJsonObject body; // the parsed body ({} for BodyRule::None)
    QStringList args; // the <arg> parts of the path, percent-decoded once
    QByteArray tail;  // the <tail> of the path, still percent-encoded
};

using RouteHandler = std::function<QHttpServerResponse(const RouteCall&)>;

// One row: path pattern, methods, login, rights (any one of them), body rules.
// Pattern parts are literal, "<arg>" (one part) or a final "<tail>" (the rest, not empty).
struct Route
{
    QHttpServerRequest::Methods methods;
    QString pattern;
    Access access = Access::Public;
    QList<Right> rights; // any one of them; empty: none needed
    BodyRule body = BodyRule::None;
    QList<TextBound> bounds;
    RouteHandler handler;
    bool webSocket = false; // the SDK link's upgrade: handed over, never answered
};

// The service's routes; the first row whose pattern and method match is the one.
class RouteTable
{
public:
    struct Lookup
    {
        const Route* route = nullptr;
        QStringList args;
        QByteArray tail;
        bool pathKnown = false;              // some row has this path
        QHttpServerRequest::Methods allowed; // the methods of those rows
    };

    void add(Route route);
    // encodedPath: the request path as sent, still percent-encoded.
    Lookup lookup(const QByteArray& encodedPath, QHttpServerRequest::Method method) const;
    const std::vector<Route>& routes() const { return m_routes; }

    // "GET, POST" for the Allow header.
    static QByteArray methodNames(QHttpServerRequest::Methods methods);

private:
    static bool matches(const QString& pattern, const QByteArray& path, QStringList* args, QByteArray* tail);
    std::vector<Route> m_routes;
};
