#include "HomePageUI.h"

#include "KvLogging.h"
#include "LibWebCommMgr.h"
#include "WebViewDataCenter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The object of a page message or host command; empty when the text is not a JSON object.
QJsonObject messageObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

void HomePageUI::FuncWebNotifyCallback(QString& msg, QString& sn)
{
    const QJsonObject message = messageObject(msg);
    const QString action = message.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("openUrl"))
        emit sig_showWebPage(sn, message);
    else if (action == QLatin1String("getUserToken"))
        answerUserToken(sn);
    else
        qCDebug(lcHomePage) << "page action not handled:" << action;
}

void HomePageUI::answerUserToken(const QString& sn)
{
    // Answered during the page's call, so that a synchronous exchange receives it in time.
    const QJsonObject answer{{QStringLiteral("token"), kvLibWebCommMgr()->getUserToken()}};
    WebViewDataCenter::instance()->HostResponse(
        QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)), sn);
}

void HomePageUI::FuncInfoCenterNotifyCallback(QString& message)
{
    const QString cmd = messageObject(message).value(QStringLiteral("cmd")).toString();
    qCDebug(lcHomePage) << "cmdValue:" << cmd << "message" << message;
}
