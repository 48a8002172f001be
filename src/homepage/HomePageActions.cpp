#include "homepage/HomePageUI.h"

#include "HomePageFunctionBtn.h"
#include "LibWebCommMgr.h"
#include "LogRedaction.h"
#include "common/KvLogging.h"
#include "homepage/HomePageLanguage.h"
#include "homepage/HomePageRules.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebViewDataCenter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kDevConfigDelayMs = 200;

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

void HomePageUI::FuncWebNotifyCallback(QString& msg, QString& sn)
{
    using HomePageRules::PageAction;
    const HomePageRules::PageRequest request = HomePageRules::pageRequestOf(msg);
    switch (request.action) {
    case PageAction::OpenUrl:
        emit sig_showWebPage(sn, request.message);
        break;
    case PageAction::Alarm:
        emit sig_alarmInfo();
        break;
    case PageAction::Playback:
        // Exactly as a click of the entry: rights check and notice included.
        emit entryOf(HomePageFunction::RemotePlayback)->clicked(false);
        break;
    case PageAction::RecordDownload:
        for (const QJsonObject& download : request.downloads)
            emit sig_RecordDownload(download, sn);
        break;
    case PageAction::GetUserToken:
        answerUserToken(sn);
        break;
    case PageAction::OpenDevConfig:
        openDevConfigLater(request.message, request.devConfig);
        break;
    case PageAction::ShowTip:
        emit sig_showTip(request.tipText, request.tipTitle, request.tipOpensPath);
        break;
    case PageAction::OpenSystemBrowser:
        if (request.browserUrl)
            openSystemBrowser(*request.browserUrl);
        break;
    case PageAction::SetLanguage:
        // After the page's call has returned: the page that asked reloads with the others.
        QTimer::singleShot(0, this, [this, code = request.language] { HomePageLanguage::apply(this, code); });
        break;
    case PageAction::None:
        break;
    }
}

void HomePageUI::answerUserToken(const QString& sn)
{
    // Answered during the page's call, so that a synchronous exchange receives it in time.
    const QJsonObject answer{{QStringLiteral("token"), kvLibWebCommMgr()->getUserToken()}};
    WebViewDataCenter::instance()->HostResponse(compactText(answer), sn);
}

void HomePageUI::openDevConfigLater(const QJsonObject& message, const HomePageRules::DevConfigRequest& device)
{
    // The device's password stays out of the log, and so does anything else secret.
    qCDebug(lcHomePage).noquote() << "msg"
                                  << redactSecrets(compactText(HomePageRules::withoutPassword(message)));
    // After the page's call has returned: the configuration window is not opened inside it.
    QTimer::singleShot(kDevConfigDelayMs, this, [this, device] {
        emit sig_showWebConfigPage(device.ip, device.port, device.userName, device.password, device.devType,
                                   device.language, device.deviceName, device.country);
    });
}

void HomePageUI::openSystemBrowser(const QString& url)
{
    // Only http and https go to the desktop's handler; the refusal or a failure to open
    // leaves a debug line with the address's origin (its query may carry a session).
    WebOrigin::openInSystemBrowser(QUrl(url, QUrl::TolerantMode));
}

void HomePageUI::FuncInfoCenterNotifyCallback(QString& message)
{
    const HomePageRules::HostRequest request = HomePageRules::hostRequestOf(message);
    qCDebug(lcHomePage).noquote() << "cmdValue:" << request.cmd << "message" << redactSecrets(message);
    if (request.action == HomePageRules::HostAction::SavedFile)
        emit sig_showTip(request.tipText, request.tipTitle, true);
    else if (request.action == HomePageRules::HostAction::Snapshot)
        onSnapshotCommand(request);
}
