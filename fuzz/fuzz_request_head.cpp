// The bytes of one connection as the service's socket guard frames them (RequestGuard).
// The verdict does not depend on how the bytes are split into reads; a refusal is one of
// the guard's own answers and reads back as a complete HTTP answer with a JSON body; a
// request only completes after a whole head.
#include "FuzzSupport.h"
#include "service/RequestGuard.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr quint16 kPort = 4321;

struct Verdict
{
    int status = 0;
    int started = 0;
    int completed = 0;
    bool upgraded = false;
    bool inRequest = false;
    bool operator==(const Verdict& o) const
    {
        return status == o.status && started == o.started && completed == o.completed &&
               upgraded == o.upgraded && inRequest == o.inRequest;
    }
};

// Small limits, so that the fuzzer reaches them with short inputs.
RequestLimits smallLimits()
{
    RequestLimits limits;
    limits.headBytes = 512;
    limits.bodyBytes = 64;
    return limits;
}

Verdict feedAt(const QByteArray& bytes, qsizetype step)
{
    RequestGuard guard(kPort, smallLimits());
    for (qsizetype at = 0; at < bytes.size(); at += step)
        guard.feed(QByteArrayView(bytes).sliced(at, qMin(step, bytes.size() - at)));
    return {guard.refusal().status, guard.requestsStarted(), guard.requestsCompleted(), guard.isUpgraded(),
            guard.inRequest()};
}

void checkAnswer(const GuardRefusal& refusal)
{
    static const QList<int> statuses{400, 403, 411, 413, 421, 431, 505};
    FuzzSupport::check(statuses.contains(refusal.status), "a refusal has one of the guard's statuses");
    const QByteArray answer = RequestGuard::answerFor(refusal);
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    FuzzSupport::check(answer.startsWith("HTTP/1.1 " + QByteArray::number(refusal.status) + ' ') &&
                           headEnd > 0,
                       "a refusal answer starts with its status line");
    FuzzSupport::check(answer.contains("\r\nConnection: close\r\n"), "a refusal answer closes");
    const QJsonObject body = QJsonDocument::fromJson(answer.mid(headEnd + 4)).object();
    FuzzSupport::check(body.value(QStringLiteral("code")).toInt(-1) == refusal.code &&
                           !body.value(QStringLiteral("message")).toString().isEmpty(),
                       "a refusal answer carries code and message");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the reads; the rest is the connection's bytes.
    const qsizetype step = 1 + data[0] % 17;
    const QByteArray bytes = FuzzSupport::bytesOf(data + 1, size - 1);

    const Verdict whole = feedAt(bytes, qMax<qsizetype>(1, bytes.size()));
    FuzzSupport::check(feedAt(bytes, step) == whole, "the verdict does not depend on the reads");
    FuzzSupport::check(feedAt(bytes, 1) == whole, "the verdict does not depend on the reads");
    FuzzSupport::check(whole.completed <= whole.started && whole.started <= whole.completed + 1,
                       "at most one request in progress");
    if (whole.completed > 0)
        FuzzSupport::check(bytes.contains("\r\n\r\n"), "no request completes without a whole head");
    if (whole.upgraded)
        FuzzSupport::check(whole.status == 0 && !whole.inRequest, "an upgraded connection has no request");

    RequestGuard guard(kPort, smallLimits());
    if (!guard.feed(bytes)) {
        checkAnswer(guard.refusal());
        FuzzSupport::check(!guard.feed("GET / HTTP/1.1\r\nHost: 127.0.0.1:4321\r\n\r\n"),
                           "a refused connection stays refused");
    }
    return 0;
}
