/*
 * Runs cloud login and logout over HTTP and fetches the head data of the user who logged in. A
 * login posts the credentials, and its finished handler turns the answer into a success or failure
 * signal carrying the caller's userData. Success also stores the user id, which the head request
 * started right afterwards needs. A new request of either kind drops the pending one of that kind,
 * and logout drops both.
 */
#include "NyLoginImplement.h"

#include "LibWebCommMgr.h"
#include "VideoModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcCloud, "kv.logic.cloud")

NyLoginImplement::NyLoginImplement(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setProxy(QNetworkProxy::NoProxy);
    // Applies to both kinds of request; a login that times out before any HTTP status arrives ends
    // as a network error.
    m_network->setTransferTimeout(LibWebCommMgr::requestTimeoutMs());
}

NyLoginImplement::~NyLoginImplement()
{
    // Replies are children of the manager; abandon them without their signals.
    if (m_loginReply)
        m_loginReply->disconnect(this);
    if (m_headReply)
        m_headReply->disconnect(this);
}

void NyLoginImplement::NyLogin(QString user, QString password, int userData)
{
    if (m_loginReply) {
        // Disconnect before abort: abort() emits finished, which would report a failure for the
        // login being replaced. The dropped attempt therefore gives no signal at all.
        m_loginReply->disconnect(this);
        m_loginReply->abort();
        m_loginReply->deleteLater();
    }
    const QJsonObject body{{QStringLiteral("user"), user}, {QStringLiteral("password"), password}};
    QNetworkReply* reply =
        m_network->post(kvLibWebCommMgr()->serviceRequest(QStringLiteral("/api/cloud/login")),
                        QJsonDocument(body).toJson(QJsonDocument::Compact));
    m_loginReply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, userData] { onLoginFinished(reply, userData); });
}

void NyLoginImplement::onLoginFinished(QNetworkReply* reply, int userData)
{
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (m_loginReply == reply)
        m_loginReply = nullptr;
    // A status exists only if a server answered, so an HTTP error status still goes on to the code
    // check.
    const bool reached = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // A body that is not JSON, or has no numeric code, yields -1 and so the general "Login
    // failed".
    const int code = answer.value(QStringLiteral("code")).toInt(-1);
    if (!reached) {
        qCWarning(lcCloud) << "cloud login not answered:" << reply->errorString();
        emit nyLoginFail(tr("Network error, please try again later"), userData);
        return;
    }
    if (code != 0) {
        emit nyLoginFail(code == 2 ? tr("Wrong account or password") : tr("Login failed"), userData);
        return;
    }
    // State, model and user id are set before the signal, so directly connected slots already see
    // the login.
    m_loggedIn = true;
    kvVideoModel()->setP2PLoginState(true);
    m_userId = answer.value(QStringLiteral("userId")).toString();
    emit nyLoginSuccess(answer.value(QStringLiteral("nickname")).toString(), m_userId, userData);
    downloadHead();
}

void NyLoginImplement::downloadHead()
{
    if (m_headReply) {
        m_headReply->disconnect(this);
        m_headReply->abort();
        m_headReply->deleteLater();
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userId"), m_userId);
    QNetworkReply* reply = m_network->get(kvLibWebCommMgr()->serviceRequest(
        QStringLiteral("/api/cloud/head?") + query.toString(QUrl::FullyEncoded)));
    m_headReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_headReply == reply)
            m_headReply = nullptr;
        const QByteArray bytes = reply->readAll();
        // A failed or empty download is dropped silently; the login itself stands.
        if (reply->error() != QNetworkReply::NoError || bytes.isEmpty() || !m_loggedIn)
            return;
        emit nyHeadDownloaded(bytes);
    });
}

void NyLoginImplement::NyLogout()
{
    if (m_loginReply) {
        m_loginReply->disconnect(this);
        m_loginReply->abort();
        m_loginReply->deleteLater();
    }
    if (m_headReply) {
        m_headReply->disconnect(this);
        m_headReply->abort();
        m_headReply->deleteLater();
    }
    if (m_loggedIn)
        kvVideoModel()->setP2PLoginState(false);
    m_loggedIn = false;
    m_userId.clear();
}
