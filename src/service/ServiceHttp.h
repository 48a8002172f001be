#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QString>

class QHttpServerRequest;
class QJsonValue;

// What every route answers with and reads from a request.
namespace ServiceHttp {

// {"code", "message", ...extra} with the HTTP status of the code; message empty: the
// code's own text.
QHttpServerResponse answer(int code, QJsonObject extra = {}, const QString& message = {});
QHttpServerResponse::StatusCode statusFor(int code);

QByteArray headerOf(const QHttpServerRequest& request, const QByteArray& name);
// The session token: the Bearer header, else the userToken cookie.
QString tokenOf(const QHttpServerRequest& request);
// The page language from the "language" cookie: "zh_CN", "de", or else "en".
QString languageOf(const QHttpServerRequest& request);

QString text(const QJsonObject& body, const char* key);
// A list of whole numbers; false when the value is not such a list.
bool intList(const QJsonValue& value, QList<int>* list);
QString compact(const QJsonObject& object);

} // namespace ServiceHttp
