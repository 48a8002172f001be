/*
 * Sends HTTP requests for tests and blocks until the reply has finished or the time is up.
 * getJson() and postJson() build their request with requestWithToken() and leave the waiting and
 * parsing to waitForJson(), while sendRequest() fills an HttpReply itself. Both ways run through
 * waitForFinished(), which returns nothing, so its callers ask isFinished() again to tell a
 * finished reply from a time-out, and abort in the second case.
 */
#include "JsonReply.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace KvTest {

namespace {

QNetworkRequest requestWithToken(const QUrl& url, const QString& token)
{
    QNetworkRequest request(url);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

// Runs an event loop of its own until the reply has finished or timeoutMs have passed.
void waitForFinished(QNetworkReply* reply, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished emits no further signal, so entering the loop would wait
    // out the whole timeoutMs.
    if (!reply->isFinished())
        loop.exec();
}

} // namespace

QJsonObject waitForJson(QNetworkReply* reply, int timeoutMs)
{
    waitForFinished(reply, timeoutMs);
    QJsonObject answer;
    // The HTTP status plays no part: an error answer with a JSON object as its body is returned
    // like a success.
    if (reply->isFinished())
        answer = QJsonDocument::fromJson(reply->readAll()).object();
    else
        reply->abort();
    reply->deleteLater();
    return answer;
}

QJsonObject getJson(const QUrl& url, const QString& token, int timeoutMs)
{
    QNetworkAccessManager nam;
    return waitForJson(nam.get(requestWithToken(url, token)), timeoutMs);
}

QJsonObject postJson(const QUrl& url, const QJsonObject& body, const QString& token, int timeoutMs)
{
    QNetworkAccessManager nam;
    QNetworkRequest request = requestWithToken(url, token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return waitForJson(nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)), timeoutMs);
}

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpReply sendRequest(const QUrl& url, const QByteArray& method,
                      const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body,
                      int timeoutMs)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A GET with a body takes the custom route, since get() here carries none.
    QNetworkReply* reply =
        method == "GET" && body.isEmpty() ? nam.get(request) : nam.sendCustomRequest(request, method, body);
    waitForFinished(reply, timeoutMs);
    HttpReply result;
    if (reply->isFinished()) {
        // Without an HTTP answer, as on a refused connection, the attribute is invalid and toInt()
        // gives 0.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.json = QJsonDocument::fromJson(result.body).object();
        result.headers = reply->rawHeaderPairs();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

} // namespace KvTest
