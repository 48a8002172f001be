// Page messages of the home page: HomePageRules::pageRequestOf, and the save paths of a
// "recordDownload" request (its periods are fuzzed in fuzz_record_time).
#include "FuzzSupport.h"
#include "homepage/HomePageRules.h"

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

    // The fields tied to one action must stay empty under every other one, so a request cannot
    // carry leftovers of a branch that was not taken.
    if (request.action != PageAction::RecordDownload)
        FuzzSupport::check(request.downloads.isEmpty(), "only recordDownload carries downloads");
    if (request.action != PageAction::OpenSystemBrowser)
        FuzzSupport::check(!request.browserUrl, "only openSystemBrowser carries an address");
    if (request.action != PageAction::SetLanguage)
        FuzzSupport::check(request.language.isEmpty(), "only setLanguage carries a language");
    if (request.action != PageAction::ShowTip)
        FuzzSupport::check(request.tipText.isEmpty() && request.tipTitle.isEmpty() && !request.tipOpensPath,
                           "only showTip carries a tip");

    // The check above leaves this loop empty unless the action is RecordDownload. A missing or
    // non-text savePath becomes an empty string, so platformSavePath must cope with that too; its
    // result is dropped, as only a crash counts here.
    for (const QJsonObject& download : request.downloads)
        platformSavePath(download.value(QLatin1String("savePath")).toString());
    return 0;
}
