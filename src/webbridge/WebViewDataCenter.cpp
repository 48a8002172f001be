/*
 * Relays messages between native code, the host and the pages, mostly by turning a call into a
 * signal. A synchronous exchange registers a serial, emits the message and blocks until
 * HostResponse brings the answer for that serial or the wait ends. The two maps of waiting serials
 * and answers are shared between threads and touched only under m_lock. Signals to the host and
 * the pages are emitted without that lock, because a receiver may call back into the relay.
 */
#include "webbridge/WebViewDataCenter.h"

#include "ClientData.h"
#include "IPfClientSdk.h"
#include "KvAssert.h"
#include "KvLogic.h"
#include "LogRedaction.h"
#include "common/KvLogging.h"
#include "webbridge/RelayText.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <chrono>

WebViewDataCenter* WebViewDataCenter::instance()
{
    static WebViewDataCenter center;
    return &center;
}

// moveToThread must be called from the object's current thread, which holds here since the
// constructor runs on it. Without an application object the relay stays on the thread that created
// it.
WebViewDataCenter::WebViewDataCenter()
{
    // The relay belongs to the GUI thread, whichever thread used it first.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

WebViewDataCenter::~WebViewDataCenter() = default;

void WebViewDataCenter::NotifyDevStatus(const StatusMap& status)
{
    emit emitDevStatus(RelayText::devStatusJson(status));
}

// Only the value is cleaned; the key reaches the pages unchanged.
void WebViewDataCenter::NotifyDataCache(const std::string& key, const std::string& value)
{
    emit emitDataCacheNotify(QString::fromStdString(key), RelayText::cleaned(QString::fromStdString(value)));
}

void WebViewDataCenter::NotifyServerResponse(const __tagPfCommand* response)
{
    KV_ASSERT(response, return);
    emit emitServerRespone(QString::fromStdString(response->sn), response->ack,
                           RelayText::cleaned(QString::fromStdString(response->msg)));
}

void WebViewDataCenter::HostResponse(const QString& message, const QString& sn)
{
    const QString answer = RelayText::cleaned(message);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto waiter = m_waiting.find(sn);
        if (waiter != m_waiting.end()) {
            // The flag and the answer change under one lock, so a waiter that sees 1 also finds
            // its text.
            waiter->second = 1;
            m_answers[sn] = answer;
            // Waiters with different serials share this condition variable; waking just one could
            // wake the wrong one and leave the right one asleep.
            m_answerArrived.notify_all();
            return;
        }
    }
    // No synchronous call waits for sn: the answer goes to the pages. Emitted without the
    // lock, so that a receiver may use the relay again.
    emit emitInfoNotifyEx(answer, sn);
}

// Does not wait: the result is 0 whatever the receivers do, and an answer comes back through
// HostResponse under the same serial.
int WebViewDataCenter::NotifyToHost(const QString& msg, const QString& sn)
{
    QString message = msg;
    QString serial = sn;
    emit emitFuncWebNotify(message, serial);
    return 0;
}

int WebViewDataCenter::syncWaitMs(int requestedMs)
{
    // The caller's thread processes no events meanwhile: a page must not be able to freeze
    // the client for longer than this, whatever it asks.
    return std::clamp(requestedMs, 0, kSyncWaitCapMs);
}

QString WebViewDataCenter::NotifyToHostEx(const QString& msg, int timeout)
{
    QString answer;
    const QString sn = QUuid::createUuid().toString(QUuid::WithBraces);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Registered before the emit, since a receiver may answer from within it; HostResponse
        // would otherwise find no waiter and send the answer to the pages.
        m_waiting[sn] = 0;
    }
    // The receivers get copies: a receiver that changes them cannot lose the exchange.
    QString message = msg;
    QString serial = sn;
    emit emitFuncWebNotify(message, serial);

    // The time starts after the emit, so what directly connected receivers spend is not counted. A
    // negative timeout becomes 0, and an answer that is already there is still taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(syncWaitMs(timeout));
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate is checked before sleeping and after each wake-up, so early answers, spurious
    // wake-ups and answers for other serials are all handled.
    const bool answered = m_answerArrived.wait_until(lock, deadline, [this, &sn] {
        const auto waiter = m_waiting.find(sn);
        return waiter != m_waiting.end() && waiter->second == 1;
    });
    if (answered)
        answer = m_answers[sn];
    else
        qCDebug(lcWebBridge) << "[NotifyToHostEx]:get respone timeout.";
    // Still under the lock, and on timeout too, so neither map grows. A late answer then finds no
    // waiter and goes to the pages as an ordinary notification.
    m_waiting.erase(sn);
    m_answers.erase(sn);
    return answer;
}

int WebViewDataCenter::NotifyInfoCenter(const QByteArray& message)
{
    QString text = QString::fromUtf8(message);
    emit emitFuncInfoCenterNotify(text);
    return 0;
}

int WebViewDataCenter::RequestToServer(int cmd, const std::string& msg, const std::string& sn,
                                       const std::string& devid)
{
    // Redaction touches only the logged copy; the request below gets msg as given.
    qCDebug(lcWebBridge) << "RequestToServer:cmd=" << cmd << "devid=" << devid.c_str() << "sn=" << sn.c_str()
                         << "param=" << redactSecrets(QString::fromStdString(msg));
    return KvLogic::clientSdk()->requestInterface()->request(cmd, msg, sn, devid);
}

int WebViewDataCenter::RequestToServerSync(int cmd, const std::string& msg, const std::string& devid,
                                           int timeout, QString& answer)
{
    qCDebug(lcWebBridge) << "RequestToServerSync:cmd=" << cmd << "devid=" << devid.c_str()
                         << "msg=" << redactSecrets(QString::fromStdString(msg));
    std::string filled;
    const int result =
        KvLogic::clientSdk()->requestInterface()->requestSync(cmd, msg, devid, syncWaitMs(timeout), filled);
    // Set whatever the result code is, so a failed request overwrites the caller's earlier text as
    // well.
    answer = RelayText::cleaned(QString::fromStdString(filled));
    qCDebug(lcWebBridge).noquote() << "RequestToServerSync:result="
                                   << redactSecrets(QString::fromStdString(filled));
    return result;
}

void WebViewDataCenter::GetDevSessionId(const std::string& devId, std::string& sessionId)
{
    KvLogic::clientSdk()->requestInterface()->getDevSessionId(devId, sessionId);
}

int WebViewDataCenter::GetDevStatus(std::vector<std::string>& devices, StatusMap& status)
{
    kvClientData()->GetDeviceStatus(devices, status);
    return 0;
}

std::size_t WebViewDataCenter::waitingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiting.size();
}

// An answer is counted only from its arrival until the waiting call has taken it.
std::size_t WebViewDataCenter::answerCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_answers.size();
}

#include "moc_WebViewDataCenter.cpp"
