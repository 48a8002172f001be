// The service's events list as the home page's status strip reads it (summarizeEvents)
// and the texts it makes of each event. The count of unacknowledged events is never
// negative nor larger than the list, at most the asked number of rows is kept, and only
// an answer with code 0 is taken.
#include "FuzzSupport.h"
#include "homepage/HomeStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const int newestCount = size > 0 ? data[0] % 8 : 5;
    const HomeStatus::EventSummary summary = HomeStatus::summarizeEvents(bytes, newestCount);
    FuzzSupport::check(summary.newest.size() <= newestCount, "no more rows than asked for");
    FuzzSupport::check(summary.unacknowledged >= 0, "unacknowledged count not negative");
    if (!summary.valid) {
        FuzzSupport::check(summary.newest.isEmpty() && summary.unacknowledged == 0,
                           "nothing from a refused answer");
        return 0;
    }
    FuzzSupport::check(summary.code == 0, "only code 0 is taken");
    const QJsonArray events =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("events")).toArray();
    FuzzSupport::check(summary.unacknowledged <= events.size(), "no more unacknowledged than listed");
    const QLocale locale(QLocale::German, QLocale::Germany);
    for (const HomeStatus::EventRow& row : summary.newest) {
        const QString text = HomeStatus::eventRowText(row, 1700000000, locale);
        FuzzSupport::check(text.contains(HomeStatus::eventPlaceText(row)), "the row names its place");
    }
    return 0;
}
