#pragma once

#include "KvTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The one process-wide relay between native code and the web pages. Native producers
// call its operations; each becomes one of its six signals. Every web view container
// forwards the first four to its page; the home page receives the last two, which carry
// messages from pages to the host.
//
// Threads: NotifyDevStatus, NotifyDataCache, NotifyServerResponse and HostResponse may be
// called from any thread (their signals carry copies and reach the containers queued on
// the GUI thread). NotifyToHost, NotifyToHostEx and NotifyInfoCenter are called on the GUI
// thread only: their signals carry modifiable references and are delivered directly.
// The one lock guards only the table of synchronous host notifications in progress.
class WebViewDataCenter : public QObject
{
    Q_OBJECT
public:
    // device identifier -> channel number -> status
    using StatusMap = std::map<std::string, std::map<int, int>>;

    // Created on first use (safe against concurrent first calls), lives to process exit.
    static WebViewDataCenter* instance();

    void NotifyDevStatus(const StatusMap& status);
    // key and value are UTF-8.
    void NotifyDataCache(const std::string& key, const std::string& value);
    // A response record of the client SDK; a null record is ignored.
    void NotifyServerResponse(const __tagPfCommand* response);
    // The host's answer to the page message that carried sn.
    void HostResponse(const QString& message, const QString& sn);
    // Page message to the host; always 0.
    int NotifyToHost(const QString& msg, const QString& sn);
    // The longest a synchronous exchange keeps the calling thread (the GUI thread, for a
    // page) waiting, whatever time-out the caller asks for.
    static constexpr int kSyncWaitCapMs = 3000;
    // The wait a synchronous exchange grants for a requested time-out: 0..kSyncWaitCapMs.
    static int syncWaitMs(int requestedMs);

    // Page message to the host that waits at most timeout ms (capped, syncWaitMs) for the
    // host's answer; the empty text when none came in time.
    QString NotifyToHostEx(const QString& msg, int timeout);
    // Host command ("cmd" and "data", UTF-8 JSON); always 0.
    int NotifyInfoCenter(const QByteArray& message);
    // Requests to the service through the client SDK; texts UTF-8; the SDK's result. The
    // synchronous one waits at most timeout ms (capped, syncWaitMs).
    int RequestToServer(int cmd, const std::string& msg, const std::string& sn, const std::string& devid);
    int RequestToServerSync(int cmd, const std::string& msg, const std::string& devid, int timeout,
                            QString& answer);
    void GetDevSessionId(const std::string& devId, std::string& sessionId);
    // Always 0.
    int GetDevStatus(std::vector<std::string>& devices, StatusMap& status);

    // Sizes of the two tables of synchronous host notifications (empty unless a
    // NotifyToHostEx call is in progress).
    std::size_t waitingCount() const;
    std::size_t answerCount() const;

signals:
    void emitInfoNotifyEx(const QString& message, const QString& sn);
    void emitDevStatus(const QString& msg);
    void emitDataCacheNotify(const QString& key, const QString& value);
    void emitServerRespone(const QString& sn, int ack, const QString& msg);
    void emitFuncWebNotify(QString& msg, QString& sn);
    void emitFuncInfoCenterNotify(QString& message);

private:
    WebViewDataCenter();
    ~WebViewDataCenter() override;

    mutable std::mutex m_lock;
    std::condition_variable m_answerArrived;
    std::map<QString, int> m_waiting;     // sn -> 0 waiting, 1 answered
    std::map<QString, QString> m_answers; // sn -> answer
};
