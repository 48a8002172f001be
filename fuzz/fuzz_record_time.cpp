// Download periods of a "recordDownload" request: HomePageRules::recordTime (local times of
// fixed and of daylight-saving zones) and HomePageRules::leadingNumber over the members of a
// request object.
#include "FuzzSupport.h"
#include "homepage/HomePageRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <climits>

using namespace HomePageRules;

namespace {

// The value of the leading digits when they are few enough to be exact; nothing otherwise.
std::optional<qint64> exactLeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    qint64 value = 0;
    int digits = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (++digits > 17)
            return std::nullopt;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

void checkMember(const QJsonObject& request, const QString& member)
{
    const QJsonValue value = request.value(member);
    const uint32_t utc = recordTime(request, member, 77u, QTimeZone::utc());
    // Fixed offsets, from the westmost to the eastmost zone.
    for (const int offsetSeconds : {0, 8 * 3600, -12 * 3600, 14 * 3600, -14 * 3600, 5 * 3600 + 45 * 60}) {
        const uint32_t time = recordTime(request, member, 77u, QTimeZone(offsetSeconds));
        if (!value.isString()) {
            FuzzSupport::check(time == 77u, "a member that is no text gives the fallback");
            continue;
        }
        // Far outside any date a zone knows of (2^40 s), a time is taken as it stands.
        const bool far = qAbs(leadingNumber(value.toString())) >= (qint64(1) << 40);
        FuzzSupport::check(uint32_t(utc - time) == (far ? 0u : uint32_t(offsetSeconds)),
                           "a fixed offset moves the time by exactly that offset");
    }
    // A zone with daylight saving: any local time, the changes' gaps and repeats included.
    static const QTimeZone berlin("Europe/Berlin");
    if (berlin.isValid()) {
        const uint32_t time = recordTime(request, member, 77u, berlin);
        if (!value.isString())
            FuzzSupport::check(time == 77u, "a member that is no text gives the fallback");
    }
    if (!value.isString())
        return;
    const QString text = value.toString();
    const qint64 number = leadingNumber(text);
    if (const std::optional<qint64> exact = exactLeadingNumber(text))
        FuzzSupport::check(number == *exact, "a short leading number is read exactly");
    else
        FuzzSupport::check(number > LLONG_MAX / 100 || number < -(LLONG_MAX / 100),
                           "a long leading number saturates");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const QJsonObject request = QJsonDocument::fromJson(bytes).object();
    checkMember(request, QStringLiteral("startTime"));
    checkMember(request, QStringLiteral("endTime"));
    // The text itself as a member: any characters, not only those JSON lets through.
    const QJsonObject raw{{QStringLiteral("startTime"), QString::fromUtf8(bytes)}};
    checkMember(raw, QStringLiteral("startTime"));
    return 0;
}
