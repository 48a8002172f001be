// Page messages of the home page: HomePageRules::pageRequestOf, and the download periods
// that a "recordDownload" request leads to.
#include "FuzzSupport.h"
#include "HomePageRules.h"

#include <QJsonDocument>

using namespace HomePageRules;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString msg = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const PageRequest request = pageRequestOf(msg);

    FuzzSupport::check(request.message == QJsonDocument::fromJson(msg.toUtf8()).object(),
                       "the message is the text's JSON object");
    if (request.action != PageAction::RecordDownload)
        FuzzSupport::check(request.downloads.isEmpty(), "only recordDownload carries downloads");
    if (request.action != PageAction::OpenSystemBrowser)
        FuzzSupport::check(!request.browserUrl, "only openSystemBrowser carries an address");
    if (request.action != PageAction::ShowTip)
        FuzzSupport::check(request.tipText.isEmpty() && request.tipTitle.isEmpty() && !request.tipOpensPath,
                           "only showTip carries a tip");

    for (const QJsonObject& download : request.downloads) {
        for (const int bias : {0, -480, 720, timeZoneBiasMinutes()}) {
            recordTime(download, QStringLiteral("startTime"), 1u, bias);
            recordTime(download, QStringLiteral("endTime"), 2u, bias);
        }
        platformSavePath(download.value(QLatin1String("savePath")).toString());
    }
    return 0;
}
