/*
 * Turns service codes into HTTP answers and reads the session token, language and JSON fields out
 * of requests. Routes finish through answer(), which takes its text from defaultMessage() and its
 * HTTP status from statusFor(), so a new code needs a case in both. The readers build on
 * headerOf() and cookieValue() and return an empty value, not an error, when something is absent.
 * No state is held here.
 */
#include "service/ServiceHttp.h"

#include "service/ServiceCodes.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>

namespace ServiceHttp {

namespace {

using namespace ServiceCode;

const char* defaultMessage(int code)
{
    switch (code) {
    case Ok:
        return "ok";
    case BadRequest:
        return "bad request";
    case WrongLogin:
        return "wrong user name or password";
    case NotAuthenticated:
        return "not authenticated";
    case Forbidden:
        return "forbidden";
    case NotFound:
        return "not found";
    case Exists:
        return "already exists";
    case WrongAnswer:
        return "wrong security answer";
    case TooManyAttempts:
        return "too many attempts";
    }
    return "error";
}

QByteArray cookieValue(const QHttpServerRequest& request, const QByteArray& name)
{
    const QList<QByteArray> cookies = headerOf(request, "Cookie").split(';');
    for (const QByteArray& cookie : cookies) {
        const QByteArray pair = cookie.trimmed();
        // The '=' belongs to the comparison, so that a cookie whose name merely begins with the
        // wanted one does not match.
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

} // namespace

// Some codes share a status, such as WrongLogin and NotAuthenticated with 401, so a client has to
// read "code" in the body to tell them apart. A code without a case gives 500.
QHttpServerResponse::StatusCode statusFor(int code)
{
    using Status = QHttpServerResponse::StatusCode;
    switch (code) {
    case Ok:
        return Status::Ok;
    case BadRequest:
        return Status::BadRequest;
    case WrongLogin:
    case NotAuthenticated:
        return Status::Unauthorized;
    case Forbidden:
    case WrongAnswer:
        return Status::Forbidden;
    case NotFound:
        return Status::NotFound;
    case Exists:
        return Status::Conflict;
    case TooManyAttempts:
        return Status::TooManyRequests;
    }
    return Status::InternalServerError;
}

QHttpServerResponse answer(int code, QJsonObject extra, const QString& message)
{
    // Inserted after the caller's fields, so a "code" or "message" in extra is overwritten.
    extra.insert(QStringLiteral("code"), code);
    extra.insert(QStringLiteral("message"),
                 message.isEmpty() ? QString::fromLatin1(defaultMessage(code)) : message);
    return QHttpServerResponse(extra, statusFor(code));
}

QByteArray headerOf(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString tokenOf(const QHttpServerRequest& request)
{
    const QByteArray authorization = headerOf(request, "Authorization").trimmed();
    // The scheme is matched with its exact case and one space, seven characters in all; any other
    // Authorization header falls through to the cookie.
    if (authorization.startsWith("Bearer "))
        return QString::fromLatin1(authorization.mid(7).trimmed());
    return QString::fromLatin1(cookieValue(request, "userToken"));
}

QString languageOf(const QHttpServerRequest& request)
{
    // Only the known codes; the cookie text itself never reaches a page.
    const QByteArray code = cookieValue(request, "language");
    for (const char* known : {"zh_CN", "de"}) {
        if (code == known)
            return QString::fromLatin1(known);
    }
    return QStringLiteral("en");
}

QString text(const QJsonObject& body, const char* key)
{
    return body.value(QLatin1String(key)).toString();
}

bool intList(const QJsonValue& value, QList<int>* list)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isDouble())
            return false;
        // Appends without clearing, so after a false the list may already hold the entries that
        // came before the bad one.
        list->append(v.toInt());
    }
    return true;
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace ServiceHttp
