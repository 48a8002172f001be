// Download periods of a "recordDownload" request: HomePageRules::recordTime and
// HomePageRules::leadingNumber over the members of a request object.
#include "FuzzSupport.h"
#include "HomePageRules.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    for (const int bias : {0, -480, 720, INT_MIN, INT_MAX}) {
        const uint32_t time = recordTime(request, member, 77u, bias);
        if (!value.isString()) {
            FuzzSupport::check(time == 77u, "a member that is no text gives the fallback");
            continue;
        }
        FuzzSupport::check(uint32_t(time - recordTime(request, member, 77u, 0)) ==
                               uint32_t(qint64(bias) * 60),
                           "the bias moves the time by its minutes");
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
