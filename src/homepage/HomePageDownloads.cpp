#include "HomePageUI.h"

#include "KvLogging.h"
#include "KvLowerRightCornerMessageBox.h"

#include <QJsonObject>

void HomePageUI::showTip(const QString& text, const QString& title, bool openUrl)
{
    KvLowerRightCornerMessageBox::success(this, text, title, openUrl);
    qCDebug(lcHomePage).noquote() << "HomePageUI::showTip:  "
                                  << "text=" << text << ";title=" << title << ";openurl=\n"
                                  << openUrl;
}

void HomePageUI::slots_downLoadTip(const QString& path)
{
    KvLowerRightCornerMessageBox::success(this, path, tr("Download completed"), true);
}

void HomePageUI::RecordDownload(const QJsonObject& dataObject)
{
    // Record downloads asked for by pages are not started by this client yet.
    qCDebug(lcHomePage) << "record download not handled, channel"
                        << dataObject.value(QStringLiteral("channelId")).toString();
}

void HomePageUI::slots_p2pDownLoad(char* channelGuid, int row)
{
    // Downloads that would take a watched channel are not confirmed by this client yet.
    qCDebug(lcHomePage) << "download of channel" << channelGuid << "in row" << row << "not handled";
}
