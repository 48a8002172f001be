/*
 * Decides for one request whether a handler may run, as a chain in which the first failing check
 * ends the work. apply() goes from path and method to content type, session user, access and body,
 * so the checks on the request line come before the session lookup and the JSON parser.
 * refuseAccess() and readBody() return an empty optional to let the request pass. The guard holds
 * references only, so table, state and sessions must outlive it.
 */
#include "service/RouteGuard.h"

#include "service/ServiceCodes.h"
#include "service/ServiceHttp.h"
#include "service/ServiceSessions.h"
#include "service/ServiceState.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

using Method = QHttpServerRequest::Method;
using namespace ServiceCode;

} // namespace

RouteGuard::RouteGuard(const RouteTable& table, const ServiceState& state, const ServiceSessions& sessions)
    : m_table(table), m_state(state), m_sessions(sessions)
{
}

// Cuts at the first semicolon, so "Application/JSON ; charset=utf-8" leaves "Application/JSON"
// after trimming and passes; an empty header does not.
bool RouteGuard::isJsonType(const QByteArray& contentType)
{
    const int semicolon = contentType.indexOf(';');
    const QByteArray type = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed();
    return type.compare("application/json", Qt::CaseInsensitive) == 0;
}

// Names the reading methods, so a method not listed here counts as a write, DELETE included.
bool RouteGuard::changesState(Method method)
{
    return method != Method::Get && method != Method::Head && method != Method::Options;
}

QString RouteGuard::userOf(const QHttpServerRequest& request) const
{
    const QString user = m_sessions.userOf(ServiceHttp::tokenOf(request));
    // A session whose user the state does not know counts as no login.
    return m_state.hasUser(user) ? user : QString();
}

std::optional<QHttpServerResponse> RouteGuard::refuseAccess(const Route& route, const QString& user) const
{
    if (route.access == Access::Public)
        return std::nullopt;
    if (user.isEmpty())
        return ServiceHttp::answer(NotAuthenticated);
    // Passing this test is not enough when the route also lists rights; the loop below still
    // applies.
    if (route.access == Access::SuperAdministrator &&
        m_state.userType(user) != int(UserType::SuperAdministrator))
        return ServiceHttp::answer(Forbidden);
    if (route.rights.isEmpty())
        return std::nullopt;
    for (Right right : route.rights) {
        if (m_state.hasRight(user, int(right)))
            return std::nullopt;
    }
    return ServiceHttp::answer(Forbidden);
}

std::optional<QHttpServerResponse> RouteGuard::readBody(const Route& route, const QHttpServerRequest& request,
                                                        QJsonObject* body)
{
    if (route.body == BodyRule::None)
        return std::nullopt;
    // A body of blanks alone passes here and leaves *body as the empty object the caller made.
    if (route.body == BodyRule::JsonObjectOrEmpty && request.body().trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (!doc.isObject())
        return ServiceHttp::answer(BadRequest, {}, QStringLiteral("the body must be a JSON object"));
    *body = doc.object();
    // *body is already filled when a text is too long, so callers must look at the refusal first.
    const QString member = TextBounds::firstTooLong(*body, route.bounds);
    if (!member.isEmpty())
        return ServiceHttp::answer(BadRequest, {{QStringLiteral("member"), member}},
                                   QStringLiteral("%1 is too long").arg(member));
    return std::nullopt;
}

RouteGuard::Outcome RouteGuard::apply(const QHttpServerRequest& request) const
{
    Outcome outcome;
    // The path stays encoded so that a %2F inside a part is not taken for a separator when the
    // table splits it.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    const RouteTable::Lookup found = m_table.lookup(path, request.method());
    if (!found.pathKnown) {
        outcome.refusal = ServiceHttp::answer(NotFound);
        return outcome;
    }
    if (!found.route) {
        QHttpServerResponse refusal(
            QJsonObject{{QStringLiteral("code"), BadRequest},
                        {QStringLiteral("message"), QStringLiteral("method not allowed")}},
            QHttpServerResponse::StatusCode::MethodNotAllowed);
        refusal.setHeader("Allow", RouteTable::methodNames(found.allowed));
        outcome.refusal = std::move(refusal);
        return outcome;
    }
    const Route& route = *found.route;
    outcome.route = &route;
    if (changesState(request.method()) && !isJsonType(ServiceHttp::headerOf(request, "Content-Type"))) {
        outcome.refusal =
            QHttpServerResponse(QJsonObject{{QStringLiteral("code"), BadRequest},
                                            {QStringLiteral("message"),
                                             QStringLiteral("the content type must be application/json")}},
                                QHttpServerResponse::StatusCode::UnsupportedMediaType);
        return outcome;
    }
    outcome.user = userOf(request);
    if (auto refusal = refuseAccess(route, outcome.user)) {
        outcome.refusal = std::move(refusal);
        return outcome;
    }
    if (auto refusal = readBody(route, request, &outcome.body)) {
        outcome.refusal = std::move(refusal);
        return outcome;
    }
    // Handed over only on success; a refused outcome has empty args and tail.
    outcome.args = found.args;
    outcome.tail = found.tail;
    return outcome;
}
