/*
 * Keeps one WebSocket link to a service on the local host, turning calls into JSON frames and
 * received frames into callbacks. start() builds an SdkLink and moves it to a worker thread, where
 * post() queues the frames to send. Received frames go through handleFrame() on the worker, which
 * calls a registered callback or completes a waiting exchange(). Blocking callers sleep on
 * syncChanged until their reply, a time-out or the loss of the link. Callbacks, link, exchanges
 * and listeners have separate mutexes.
 */
#include "IPfClientSdk.h"

#include "JwEventHelper.h"
#include "KvLogic.h"
#include "SdkMessageParser.h"
#include "platform/kvlogic/SdkLink.h"
#include "platform/kvlogic/SdkLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

// Blocking look-ups that the callers do not time themselves.
constexpr int kLookupTimeoutMs = 3000;
// Bound on joining the worker: only a callback that never returns can hold it up.
constexpr int kJoinTimeoutMs = 5000;

// One blocking exchange waiting for its "reply".
struct PendingReply
{
    // Set once under syncMutex, by deliverReply() or abortPendingLocked(); whichever comes first
    // decides the outcome of the exchange.
    bool done = false;
    bool aborted = false; // the link went away before the answer
    SdkMessageParser::Reply reply;
};

QByteArray toFrame(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

using DataCacheMessage = SdkMessageParser::DataCache;

struct IPfClientSdk::Private
{
    // Callbacks: replaced from any thread, copied out and called on the worker.
    std::mutex callbackMutex;
    EventCallback eventCallback;
    void* eventUser = nullptr;
    ServerResponseCallback responseCallback;
    DevStatusCallback devStatusCallback;
    ChannelNameCallback channelNameCallback;
    void* channelNameUser = nullptr;
    DataCacheCallback dataCacheCallback;
    ExportProgressCallback exportProgressCallback;

    // Link lifecycle: start/stop and posting frames to the worker.
    std::mutex linkMutex;
    QThread* thread = nullptr;
    SdkLink* link = nullptr;
    // Read without a lock by onWorker(), which lets exchange() recognise the thread that has to
    // deliver its answer.
    std::atomic<QThread*> workerThread{nullptr};
    std::atomic<bool> dispatching{false}; // false while stopped or stopping: frames are dropped

    // Blocking exchanges and the connection state they wait for.
    std::mutex syncMutex;
    std::condition_variable syncChanged;
    bool connected = false;
    bool running = false;
    std::map<quint64, std::shared_ptr<PendingReply>> pending;
    // Not reset by start(), so a reply meant for an earlier link cannot match a newer exchange.
    std::atomic<quint64> nextId{1};

    bool onWorker() const { return QThread::currentThread() == workerThread.load(); }

    bool post(const QByteArray& frame)
    {
        // Held until the frame is queued. stop() clears `link` under the same lock before it
        // queues shutdown(), so a frame accepted here is ahead of the shutdown in the worker's
        // queue.
        std::lock_guard<std::mutex> lock(linkMutex);
        if (!link)
            return false;
        SdkLink* target = link;
        // True means that the call was queued for the worker, not that the frame has been sent.
        return QMetaObject::invokeMethod(
            target, [target, frame] { target->sendText(frame); }, Qt::QueuedConnection);
    }

    void setConnected(bool up)
    {
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(syncMutex);
            // The link that stop() ends is no change of the link: listeners hear Stopped.
            changed = running && connected != up;
            connected = up;
            if (!up)
                abortPendingLocked();
            syncChanged.notify_all();
        }
        // Told after syncMutex is released, so that a listener may call isConnected(). A repeated
        // report of the same state is not passed on.
        if (changed)
            tellListeners(up ? LinkChange::Up : LinkChange::Down);
    }

    // Link listeners: held under their own lock while they are called, so that a removed
    // listener is never called afterwards.
    std::mutex listenerMutex;
    std::map<int, LinkListener> listeners;
    int nextListenerId = 1;

    void tellListeners(LinkChange change)
    {
        // The mutex is not recursive: a listener must not add or remove listeners from inside its
        // call, nor stop a running link.
        std::lock_guard<std::mutex> lock(listenerMutex);
        for (const auto& entry : listeners)
            entry.second(change);
    }

    // Exchanges sent on a link that went away will never be answered.
    void abortPendingLocked()
    {
        // The caller holds syncMutex and notifies syncChanged afterwards. An exchange that is
        // already answered keeps its reply, even if its caller has not woken yet.
        for (auto& entry : pending) {
            if (!entry.second->done) {
                entry.second->done = true;
                entry.second->aborted = true;
            }
        }
    }

    // Sends `frame` (given the id `id`) and waits for its reply until `deadline`.
    int exchange(quint64 id, const QJsonObject& frame, int timeoutMs, SdkMessageParser::Reply& answer)
    {
        // Replies are delivered by the worker, so a wait on that thread would hold up the very
        // answer it waits for.
        if (onWorker()) {
            qCWarning(lcKvSdk) << "blocking SDK call from an SDK callback refused";
            return PF_ERR_WRONG_THREAD;
        }
        // One deadline covers both waits: with 3000 ms and a link that needs 1200 ms to come up,
        // 1800 ms are left for the answer. A negative time-out counts as 0.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
        auto entry = std::make_shared<PendingReply>();
        std::unique_lock<std::mutex> lock(syncMutex);
        // A link that is coming up (start, reconnect) gets the rest of the time-out to do so.
        if (!syncChanged.wait_until(lock, deadline, [this] { return connected || !running; }))
            return PF_ERR_TIMEOUT;
        // The wait also ends when the SDK is stopped or was not started, so such a call fails at
        // once instead of using up its time-out.
        if (!connected)
            return PF_ERR_NOT_CONNECTED;
        // Registered before the frame is posted, because the reply can arrive before post()
        // returns and deliverReply() drops ids it does not find.
        pending[id] = entry;
        // post() takes linkMutex; releasing syncMutex first keeps the two from being held
        // together, so they need no locking order.
        lock.unlock();
        const bool posted = post(toFrame(frame));
        lock.lock();
        if (!posted) {
            pending.erase(id);
            return PF_ERR_NOT_CONNECTED;
        }
        // If the reply or the loss of the link came while the lock was released, `done` is already
        // set and this returns without sleeping.
        const bool answered = syncChanged.wait_until(lock, deadline, [&entry] { return entry->done; });
        // Removed whatever the outcome, so that a late reply finds no entry. The local shared
        // pointer keeps the answer alive after this.
        pending.erase(id);
        if (!answered) {
            qCDebug(lcKvSdk) << "no answer within" << timeoutMs << "ms";
            return PF_ERR_TIMEOUT;
        }
        if (entry->aborted)
            return PF_ERR_NOT_CONNECTED;
        answer = std::move(entry->reply);
        return PF_OK;
    }

    void deliverReply(SdkMessageParser::Reply&& reply)
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        auto it = pending.find(reply.id);
        // An aborted entry stays in the map until its caller wakes, and a repeated reply can find
        // one already answered; neither result may be overwritten.
        if (it == pending.end() || it->second->done) {
            qCDebug(lcKvSdk) << "late or unknown reply" << reply.id << "dropped";
            return;
        }
        it->second->reply = std::move(reply);
        it->second->done = true;
        // Exchanges share this one variable, each with its own condition, so waking a single
        // waiter could pick the wrong one.
        syncChanged.notify_all();
    }

    void handleFrame(const QByteArray& text);
    void deliverEvent(const JW_EVENT_INFO& parsed);

    // Alarms missed while the link was down (worker thread only). The first greeting gives
    // the newest event's id; each later one asks the service for the alarms after the
    // newest one heard. An alarm heard twice (live and again) is passed on once.
    void onWelcome(const QJsonObject& frame);
    bool firstHearing(const DataCacheMessage& message);
    qint64 lastAlarmId = -1; // -1: no greeting yet on this start
    std::set<qint64> heardAlarmIds;
    static constexpr std::size_t kHeardAlarmIds = 512;
};

void IPfClientSdk::Private::onWelcome(const QJsonObject& frame)
{
    // A greeting without a usable id gives -1 and changes nothing below.
    const qint64 newest = frame.value(QStringLiteral("lastEventId")).toInteger(-1);
    // Example: with 40 as the newest alarm heard, a greeting with 43 asks for the alarms since 40,
    // and lastAlarmId advances as they pass through firstHearing(). A greeting with 40 does
    // nothing. One with 5 forgets the heard ids and goes on from 5, because ids given out again
    // would otherwise be taken for repeats.
    if (lastAlarmId >= 0 && newest > lastAlarmId)
        post(toFrame(QJsonObject{{QStringLiteral("type"), QStringLiteral("eventsSince")},
                                 {QStringLiteral("since"), lastAlarmId}}));
    else if (newest >= 0) {
        // The first link, or a service whose events started again from the first id.
        if (newest < lastAlarmId)
            heardAlarmIds.clear();
        lastAlarmId = newest;
    }
}

bool IPfClientSdk::Private::firstHearing(const DataCacheMessage& message)
{
    // Other keys, and alarms without a numeric id, are let through, as there is nothing to compare
    // them by.
    if (message.key != "vms.notify.alarm")
        return true;
    const QJsonValue idValue = QJsonDocument::fromJson(QByteArray::fromStdString(message.value))
                                   .object()
                                   .value(QStringLiteral("id"));
    if (!idValue.isDouble())
        return true;
    const qint64 id = idValue.toInteger();
    if (!heardAlarmIds.insert(id).second)
        return false;
    // The set is ordered by id, so the 513th entry pushes out the smallest id, not the one
    // inserted first.
    if (heardAlarmIds.size() > kHeardAlarmIds)
        heardAlarmIds.erase(heardAlarmIds.begin());
    // An alarm sent again can arrive after a newer live one; the maximum keeps the mark from
    // moving back.
    lastAlarmId = qMax(lastAlarmId, id);
    return true;
}

// Each callback is copied under callbackMutex and called after the lock is released, so that it
// may replace callbacks itself and a slow one does not block the setters. A callback that is
// replaced meanwhile can therefore still be running, or about to run, when the setter returns, and
// what its `user` points to must outlive that call.
void IPfClientSdk::Private::handleFrame(const QByteArray& text)
{
    if (!dispatching.load())
        return;
    using namespace SdkMessageParser;
    QJsonObject frame;
    FrameType type = FrameType::Unknown;
    if (!parseFrame(text, frame, type))
        return;
    switch (type) {
    case FrameType::DevStatus: {
        PfDevStatusMap status;
        if (!parseDevStatus(frame, status))
            return;
        DevStatusCallback cb;
        {
            std::lock_guard<std::mutex> lock(callbackMutex);
            cb = devStatusCallback;
        }
        if (cb)
            cb(status);
        return;
    }
    case FrameType::ChannelName: {
        ChannelName message;
        if (!parseChannelName(frame, message))
            return;
        ChannelNameCallback cb;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(callbackMutex);
            cb = channelNameCallback;
            user = channelNameUser;
        }
        if (cb)
            cb(message.channelId, message.channelNo, message.name, user);
        return;
    }
    case FrameType::DataCache: {
        DataCache message;
        // firstHearing() records the id as it checks it, so it must run just once for a message
        // and only after parsing has filled it in.
        if (!parseDataCache(frame, message) || !firstHearing(message))
            return;
        DataCacheCallback cb;
        {
            std::lock_guard<std::mutex> lock(callbackMutex);
            cb = dataCacheCallback;
        }
        if (cb)
            cb(message.key, message.value);
        return;
    }
    case FrameType::Response: {
        PF_COMMAND response;
        if (!parseResponse(frame, response))
            return;
        ServerResponseCallback cb;
        {
            std::lock_guard<std::mutex> lock(callbackMutex);
            cb = responseCallback;
        }
        if (cb)
            cb(&response);
        return;
    }
    case FrameType::Reply: {
        Reply reply;
        // Goes to the thread blocked in exchange(), not to a callback.
        if (parseReply(frame, reply))
            deliverReply(std::move(reply));
        return;
    }
    case FrameType::Event: {
        JW_EVENT_INFO parsed;
        if (parseEvent(frame, parsed))
            deliverEvent(parsed);
        return;
    }
    case FrameType::ExportProgress: {
        ExportProgress message;
        if (!parseExportProgress(frame, message))
            return;
        ExportProgressCallback cb;
        {
            std::lock_guard<std::mutex> lock(callbackMutex);
            cb = exportProgressCallback;
        }
        if (cb)
            cb(message.taskId, message.progress, message.state, message.filePath);
        return;
    }
    case FrameType::Welcome: // the link's state already follows it; missed alarms do not
        onWelcome(frame);
        return;
    case FrameType::Unknown:
        return;
    }
}

// Copies the event into a record that JwEventHelper keeps track of. A registered receiver has to
// hand it back through releaseEventInfo(); without a receiver it is released here, so that it does
// not leak.
void IPfClientSdk::Private::deliverEvent(const JW_EVENT_INFO& parsed)
{
    EventCallback cb;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        cb = eventCallback;
        user = eventUser;
    }
    JW_EVENT_INFO* record = JwEventHelper::allocateEventInfo();
    *record = parsed;
    if (cb)
        cb(record, 1, record->channelNo, user); // the receiver now owns the record
    else
        JwEventHelper::releaseEventInfo(record);
}

IPfClientSdk::IPfClientSdk() : d(std::make_unique<Private>()) {}

IPfClientSdk::~IPfClientSdk()
{
    // The link's callbacks hold a raw pointer to Private, so the worker has to end before `d` is
    // destroyed.
    stop();
}

void IPfClientSdk::setEventCallback(EventCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->eventCallback = std::move(callback);
    d->eventUser = user;
}

// Ids rise from 1 and are not reused, so removing an old id twice cannot hit another listener. The
// current state is not reported on adding; a caller that needs it asks isConnected().
int IPfClientSdk::addLinkListener(LinkListener listener)
{
    std::lock_guard<std::mutex> lock(d->listenerMutex);
    const int id = d->nextListenerId++;
    d->listeners.emplace(id, std::move(listener));
    return id;
}

void IPfClientSdk::removeLinkListener(int id)
{
    // Blocks while a round of listener calls is in progress, so the caller must not hold a lock
    // that a listener needs.
    std::lock_guard<std::mutex> lock(d->listenerMutex);
    d->listeners.erase(id);
}

IPfRequest* IPfClientSdk::requestInterface()
{
    return this;
}

IPfNotify* IPfClientSdk::notifyInterface()
{
    return this;
}

namespace {

void stopProcessWideSdk()
{
    KvLogic::clientSdk()->stop();
}

// The worker's event loop cannot be reached once the application object is gone, so the
// process-wide link ends while the application is being destroyed, not at exit.
void stopWithTheApplication(const IPfClientSdk* sdk)
{
    static QPointer<QCoreApplication> registeredFor;
    QCoreApplication* app = QCoreApplication::instance();
    // Other instances are left to their owners. The QPointer becomes null when its application is
    // destroyed, so a later application object is registered anew, while repeated starts under the
    // same one are not.
    if (sdk != KvLogic::clientSdk() || !app || registeredFor == app)
        return;
    registeredFor = app;
    qAddPostRoutine(stopProcessWideSdk);
}

} // namespace

void IPfClientSdk::start(quint16 port, const std::string& token)
{
    // A repeated start() replaces the link; exchanges already sent on the old one return
    // PF_ERR_NOT_CONNECTED.
    stop();
    stopWithTheApplication(this);
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QStringLiteral("/sdk"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), QString::fromStdString(token));
    url.setQuery(query);

    Private* p = d.get();
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("kv.sdk"));
    auto* link = new SdkLink(
        url, [p](const QByteArray& frame) { p->handleFrame(frame); }, [p](bool up) { p->setConnected(up); });
    // The link has no parent, because Qt does not move an object that has one; the `finished`
    // connection deletes it instead.
    link->moveToThread(thread);
    // Opening from the signal makes open() run on the worker, not on the caller's thread.
    QObject::connect(thread, &QThread::started, link, &SdkLink::open);
    QObject::connect(thread, &QThread::finished, link, &QObject::deleteLater);
    {
        std::lock_guard<std::mutex> lock(d->syncMutex);
        // Set before the worker starts, so that an exchange() made right after start() waits for
        // the link instead of failing at once.
        d->running = true;
        d->connected = false;
    }
    // A new start (a new login) hears alarms from its own first greeting on.
    d->lastAlarmId = -1;
    // Reset before thread->start(), since afterwards these fields belong to the new worker.
    d->heardAlarmIds.clear();
    {
        std::lock_guard<std::mutex> lock(d->linkMutex);
        d->thread = thread;
        d->link = link;
    }
    // Both are set before the thread starts, so that the first frame is not dropped and a callback
    // it triggers is recognised as running on the worker.
    d->workerThread.store(thread);
    d->dispatching.store(true);
    thread->start();
}

void IPfClientSdk::stop()
{
    QThread* thread = nullptr;
    SdkLink* link = nullptr;
    {
        // Taking both pointers out under the lock leaves the shutdown to one caller: an
        // overlapping stop() finds no thread and returns at once, possibly before the first has
        // finished joining.
        std::lock_guard<std::mutex> lock(d->linkMutex);
        thread = d->thread;
        link = d->link;
        d->thread = nullptr;
        d->link = nullptr;
    }
    if (!thread)
        return;
    d->dispatching.store(false);
    {
        std::lock_guard<std::mutex> lock(d->syncMutex);
        // Cleared before shutdown() is queued, so that the link's own report of its end already
        // finds `running` false.
        d->running = false;
        d->connected = false;
        d->abortPendingLocked();
        d->syncChanged.notify_all();
    }
    // The wait below relies on shutdown() ending the worker's event loop, as nothing here calls
    // quit().
    QMetaObject::invokeMethod(link, &SdkLink::shutdown, Qt::QueuedConnection);
    // Runs on the thread that called stop(), before the join, and only if there was a link to
    // stop.
    d->tellListeners(LinkChange::Stopped);
    if (QThread::currentThread() == thread) {
        // Called from one of our own callbacks: the thread cannot join itself; it ends as
        // soon as the callback returns and cleans up after itself.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        d->workerThread.store(nullptr);
        return;
    }
    if (!thread->wait(QDeadlineTimer(kJoinTimeoutMs))) {
        // A callback that never returns: the thread cannot be deleted while running.
        qCWarning(lcKvSdk) << "SDK worker did not end in time; left behind";
        d->workerThread.store(nullptr);
        return;
    }
    d->workerThread.store(nullptr);
    delete thread;
}

bool IPfClientSdk::isConnected() const
{
    std::lock_guard<std::mutex> lock(d->syncMutex);
    return d->connected;
}

int IPfClientSdk::request(int cmd, const std::string& msg, const std::string& sn, const std::string& devid)
{
    // post() accepts a frame as soon as a link object exists, even while it is still connecting.
    // This check refuses the request then; unlike requestSync(), it does not wait for the link.
    if (!isConnected())
        return PF_ERR_NOT_CONNECTED;
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("request")},
                            {QStringLiteral("id"), static_cast<qint64>(d->nextId++)},
                            {QStringLiteral("sync"), false},
                            {QStringLiteral("cmd"), cmd},
                            {QStringLiteral("sn"), qs(sn)},
                            {QStringLiteral("devId"), qs(devid)},
                            {QStringLiteral("msg"), qs(msg)}};
    // PF_OK says that the request was queued, not that it succeeded: its id is not entered in
    // `pending`, and Response frames go to the response callback.
    return d->post(toFrame(frame)) ? PF_OK : PF_ERR_NOT_CONNECTED;
}

int IPfClientSdk::requestSync(int cmd, const std::string& msg, const std::string& devid, int timeout,
                              std::string& out)
{
    // Cleared first, so that a failed call does not leave an earlier answer in `out`.
    out.clear();
    const quint64 id = d->nextId++;
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("request")},
                            {QStringLiteral("id"), static_cast<qint64>(id)},
                            {QStringLiteral("sync"), true},
                            {QStringLiteral("cmd"), cmd},
                            {QStringLiteral("sn"), QString()},
                            {QStringLiteral("devId"), qs(devid)},
                            {QStringLiteral("msg"), qs(msg)}};
    SdkMessageParser::Reply reply;
    const int result = d->exchange(id, frame, timeout, reply);
    if (result != PF_OK)
        return result;
    out = std::move(reply.msg);
    // The return value has two sources: a PF_ code when the exchange failed, else the service's
    // own ack. A non-zero result can thus come with a filled `out`.
    return reply.ack;
}

void IPfClientSdk::setResponseCallback(ServerResponseCallback callback)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->responseCallback = std::move(callback);
}

int IPfClientSdk::getDeviceStatus(const std::vector<std::string>& devices, PfDevStatusMap& status)
{
    const quint64 id = d->nextId++;
    QJsonArray list;
    for (const std::string& device : devices)
        list.append(qs(device));
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("getDeviceStatus")},
                            {QStringLiteral("id"), static_cast<qint64>(id)},
                            {QStringLiteral("devices"), list}};
    SdkMessageParser::Reply reply;
    const int result = d->exchange(id, frame, kLookupTimeoutMs, reply);
    if (result != PF_OK)
        return result;
    // An answer without data is a failure even when its ack is 0, which becomes PF_ERR_BAD_ANSWER;
    // a non-zero ack is passed on.
    if (!reply.hasData)
        return reply.ack != 0 ? reply.ack : int(PF_ERR_BAD_ANSWER);
    // Merged into the caller's map: channels in the answer overwrite their old values and the
    // others stay, as `status` is not cleared.
    for (auto& device : reply.data) {
        for (const auto& channel : device.second)
            status[device.first][channel.first] = channel.second;
    }
    return reply.ack;
}

void IPfClientSdk::setDevStatusCallback(DevStatusCallback callback)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->devStatusCallback = std::move(callback);
}

int IPfClientSdk::getDevSessionId(const std::string& devId, std::string& out)
{
    out.clear();
    const quint64 id = d->nextId++;
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("getDevSessionId")},
                            {QStringLiteral("id"), static_cast<qint64>(id)},
                            {QStringLiteral("devId"), qs(devId)}};
    SdkMessageParser::Reply reply;
    const int result = d->exchange(id, frame, kLookupTimeoutMs, reply);
    if (result != PF_OK)
        return result;
    out = std::move(reply.msg);
    return reply.ack;
}

void IPfClientSdk::setChannelNameCallback(ChannelNameCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->channelNameCallback = std::move(callback);
    d->channelNameUser = user;
}

void IPfClientSdk::p2pLogout()
{
    // Sent without an id, so no answer is awaited; with the link down it is skipped and the caller
    // is not told.
    if (isConnected())
        d->post(toFrame(QJsonObject{{QStringLiteral("type"), QStringLiteral("p2pLogout")}}));
}

void IPfClientSdk::setDataCacheCallback(DataCacheCallback callback)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->dataCacheCallback = std::move(callback);
}

void IPfClientSdk::setExportProgressCallback(ExportProgressCallback callback)
{
    std::lock_guard<std::mutex> lock(d->callbackMutex);
    d->exportProgressCallback = std::move(callback);
}

// The process-wide SDK object: created on first use (function-local static, so the first
// call from any thread is safe) and at the latest when the library is loaded.
IPfClientSdk* KvLogic::clientSdk()
{
    static IPfClientSdk sdk;
    return &sdk;
}

// Other static initialisers should call clientSdk() instead, because this pointer may still be
// null when they run.
IPfClientSdk* KvLogic::m_ClientSdk = KvLogic::clientSdk();
