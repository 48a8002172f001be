#include "HomePageUI.h"

#include "HomePageFunctionBtn.h"
#include "HomePageRules.h"
#include "KvLogging.h"
#include "LibWebCommMgr.h"
#include "LogRedaction.h"
#include "WebOrigin.h"
#include "WebViewDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kDevConfigDelayMs = 200;

// The object of a page message or host command; empty when the text is not a JSON object.
QJsonObject messageObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString textOf(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toString();
}

int numberOf(const QJsonObject& object, const char* member)
{
    return object.value(QLatin1String(member)).toInt(0);
}

} // namespace

void HomePageUI::FuncWebNotifyCallback(QString& msg, QString& sn)
{
    const QJsonObject message = messageObject(msg);
    const QString action = message.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("openUrl"))
        emit sig_showWebPage(sn, message);
    else if (action == QLatin1String("alarm"))
        emit sig_alarmInfo();
    else if (action == QLatin1String("playback"))
        // Exactly as a click of the entry: rights check and notice included.
        emit entryOf(HomePageFunction::RemotePlayback)->clicked(false);
    else if (action == QLatin1String("recordDownload"))
        requestRecordDownloads(message.value(QStringLiteral("data")));
    else if (action == QLatin1String("getUserToken"))
        answerUserToken(sn);
    else if (action == QLatin1String("openDevConfig"))
        openDevConfigLater(message);
    else if (action == QLatin1String("showTip"))
        emit sig_showTip(textOf(message, "text"), textOf(message, "title"),
                         numberOf(message, "openPath") != 0);
    else if (action == QLatin1String("openSystemBrowser"))
        openSystemBrowser(message.value(QStringLiteral("url")));
}

void HomePageUI::requestRecordDownloads(const QJsonValue& data)
{
    if (data.isObject()) {
        emit sig_RecordDownload(data.toObject());
        return;
    }
    for (const QJsonValue& element : data.toArray()) {
        if (element.isObject())
            emit sig_RecordDownload(element.toObject());
    }
}

void HomePageUI::answerUserToken(const QString& sn)
{
    // Answered during the page's call, so that a synchronous exchange receives it in time.
    const QJsonObject answer{{QStringLiteral("token"), kvLibWebCommMgr()->getUserToken()}};
    WebViewDataCenter::instance()->HostResponse(compactText(answer), sn);
}

void HomePageUI::openDevConfigLater(const QJsonObject& message)
{
    // The device's password stays out of the log, and so does anything else secret.
    qCDebug(lcHomePage).noquote() << "msg"
                                  << redactSecrets(compactText(HomePageRules::withoutPassword(message)));
    const QString ip = textOf(message, "ip");
    const int port = numberOf(message, "port");
    const QString userName = textOf(message, "userName");
    const QString password = textOf(message, "password");
    const int devType = numberOf(message, "devType");
    const QString language = textOf(message, "language");
    const QString deviceName = textOf(message, "deviceName");
    const QString country = textOf(message, "country");
    // After the page's call has returned: the configuration window is not opened inside it.
    QTimer::singleShot(kDevConfigDelayMs, this, [=] {
        emit sig_showWebConfigPage(ip, port, userName, password, devType, language, deviceName, country);
    });
}

void HomePageUI::openSystemBrowser(const QJsonValue& url)
{
    if (!url.isString())
        return;
    // Only http and https go to the desktop's handler; the refusal or a failure to open
    // leaves a debug line with the address's origin (its query may carry a session).
    WebOrigin::openInSystemBrowser(QUrl(url.toString(), QUrl::TolerantMode));
}

void HomePageUI::FuncInfoCenterNotifyCallback(QString& message)
{
    const QJsonObject command = messageObject(message);
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    qCDebug(lcHomePage).noquote() << "cmdValue:" << cmd << "message" << redactSecrets(message);
    const QJsonValue data = command.value(QStringLiteral("data"));
    if (!data.isObject())
        return;
    if (cmd == QLatin1String("showTip"))
        onSavedFileCommand(data.toObject());
    else if (cmd == QLatin1String("afterSnapshot"))
        onSnapshotCommand(data.toObject());
}
