#pragma once

#include "KvLogicGlobal.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Sign-in to the cloud account through the local service: POST /api/cloud/login, then
// GET /api/cloud/head for the account's picture. Asynchronous: NyLogin returns at once
// and the outcome arrives as a signal on this object's thread. A login started while
// another runs replaces it. The login state is also told to the live view model
// (VideoModel::setP2PLoginState), which logs the account out when the client ends.
class KVLOGIC_EXPORT NyLoginImplement : public QObject
{
    Q_OBJECT
public:
    explicit NyLoginImplement(QObject* parent = nullptr);
    ~NyLoginImplement() override;

    void NyLogin(QString user, QString password, int userData);
    void NyLogout();
    bool isLoggedIn() const { return m_loggedIn; }

signals:
    void nyLoginSuccess(QString nickname, QString userID, int userData);
    void nyLoginFail(QString tips, int userData);
    void nyHeadDownloaded(QByteArray bytes);

private:
    void onLoginFinished(QNetworkReply* reply, int userData);
    void downloadHead();

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_loginReply;
    QPointer<QNetworkReply> m_headReply;
    bool m_loggedIn = false;
    QString m_userId;
};
