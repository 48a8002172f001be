#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>

class QNetworkReply;
class QString;
class QUrl;

namespace KvTest {

// The JSON object of the reply, waiting at most timeoutMs in an event loop of its own;
// {} on a time-out (the request is aborted) or an answer that is no JSON object. The
// reply is deleted later.
QJsonObject waitForJson(QNetworkReply* reply, int timeoutMs = 5000);

// A request to the local service with the session token (when given) as its bearer, each
// over an access manager of its own; the answer as waitForJson gives it.
QJsonObject getJson(const QUrl& url, const QString& token, int timeoutMs = 5000);
QJsonObject postJson(const QUrl& url, const QJsonObject& body, const QString& token, int timeoutMs = 5000);

// What a request of sendRequest got back.
struct HttpReply
{
    int status = 0; // 0: no answer in time
    QByteArray body;
    QJsonObject json; // the body as a JSON object, or {}
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const;
};

// A request with exactly these method, headers and raw body (no Content-Type unless one is
// given), over an access manager of its own, waiting at most timeoutMs.
HttpReply sendRequest(const QUrl& url, const QByteArray& method,
                      const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body = {},
                      int timeoutMs = 5000);

} // namespace KvTest
