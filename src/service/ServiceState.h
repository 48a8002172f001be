#pragma once

#include <limits>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// A channel found by its identifier.
struct ChannelRef
{
    QString deviceGuid;
    QString channelGuid;
    int channelNo = 0;
    QString name;
    bool valid() const { return !channelGuid.isEmpty(); }
};

// Everything the service keeps: users (secrets hashed), security questions, devices and
// view groups, system log, file entries, settings, cloud accounts, open sessions. Saved to
// <dataDir>/state.json with QSaveFile after every change, so the file is always whole.
class ServiceState
{
public:
    explicit ServiceState(const QString& dataDir);

    // Reads state.json, or seeds the demo data and writes it when there is none.
    bool load(QString* error);
    bool save();
    // Replaces the device tree with a demo site of that many devices (DemoSite; the service's
    // --demo-devices), for a new system; view groups and everything else stay. Saves.
    bool seedDemoSite(int devices);
    // While held, save() only notes that there is something to save; the holder saves
    // later. The demo activity holds them, so that its many small changes reach the file
    // at most once a second, where every change would write the whole state (megabytes
    // for a large site).
    void holdSaves(bool held) { m_savesHeld = held; }
    bool hasUnsavedChanges() const { return m_unsaved; }
    QString filePath() const;
    QString dataDir() const { return m_dataDir; }

    // Users
    bool hasSuperUser() const;
    bool hasUser(const QString& userName) const;
    // Creates or replaces a user. rights empty: the defaults of the user type.
    void putUser(const QString& userName, const QString& password, int userType, const QList<int>& rights);
    bool setPassword(const QString& userName, const QString& password);
    // False for an unknown user, after the time a known one costs. A right password kept
    // in an older form (PBKDF2, other Argon2id limits) is hashed again and saved.
    bool checkPassword(const QString& userName, const QString& password);
    int userType(const QString& userName) const;
    QList<int> rights(const QString& userName) const;
    bool hasRight(const QString& userName, int right) const;
    bool setRights(const QString& userName, const QList<int>& rights);
    QJsonObject userInfo(const QString& userName) const;
    QString superUserName() const;
    QJsonArray users() const; // userInfo of every user, by name
    // Removes an operator and the answers kept for it; false for the super administrator
    // or an unknown user.
    bool removeUser(const QString& userName);

    // Security questions: pairs of (question number 1..7, answer).
    using Answers = QList<QPair<int, QString>>;
    bool securitySet(const QString& userName) const;
    QList<int> questionIds(const QString& userName) const;
    void setSecurity(const QString& userName, const Answers& answers);
    // One flag per given answer, in order; false for a wrong answer or question. When every
    // answer is right, those kept in an older form are hashed again and saved.
    QList<bool> checkSecurity(const QString& userName, const Answers& answers);

    // Devices
    QJsonObject devicesForClient() const; // {"groups","viewGroups"} without device passwords
    QJsonObject statusMap(const QStringList& deviceGuids) const; // {dev: {chNo: status}}
    bool setChannelStatus(const QString& deviceGuid, int channelNo, int status);
    ChannelRef channel(const QString& channelGuid) const;
    ChannelRef channelByNo(const QString& deviceGuid, int channelNo) const;
    QList<ChannelRef> allChannels() const;
    QString deviceName(const QString& deviceGuid) const;
    bool hasDevice(const QString& deviceGuid) const;
    // True for a group, device or channel (not a view group).
    bool inDeviceTree(const QString& guid) const;
    // What the device's own configuration page needs, password included; {} when unknown.
    QJsonObject deviceAccess(const QString& deviceGuid) const;
    // Renames a group, device, channel or view group; the channel it was, if one.
    bool rename(const QString& guid, const QString& name, ChannelRef* renamedChannel);

    // System log, files, settings
    void addLog(const QJsonObject& entry);
    QJsonArray logs() const { return m_logs; }
    void addFile(const QJsonObject& entry);
    QJsonArray files(int type) const;         // type 0: all
    int removeFiles(const QString& filePath); // how many entries named it

    // Alarm configuration: {"soundEnabled","soundFile","popupEnabled","recordSeconds",
    // "channels":[{"channelId","channelName","deviceName","motion","videoLoss"}]}
    QJsonObject alarmConfig() const;
    // Merges the given members; false (nothing changed) for a wrong value or channel.
    bool updateAlarmConfig(const QJsonObject& changes);

    // Events, oldest first inside, at most kMaxEvents. addEvent gives the event its id and
    // the path of its snapshot (<dataDir>/snapshots/event-<id>.png) and returns it.
    QJsonObject addEvent(QJsonObject event);
    struct EventFilter
    {
        qint64 start = -1, end = -1;
        QString channelId;
        int eventType = -1;
        int afterId = 0; // only events of a greater id (those raised since that one)
        // An id a caller asks "since" as afterId: nothing below 0 (every event), nothing
        // above any id (no event), whatever number or text it sent.
        static int afterIdOf(double since)
        {
            if (!(since > 0))
                return 0;
            return since >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                    : int(since);
        }
    };
    QJsonArray events(const EventFilter& filter) const; // newest first
    QJsonObject event(int id) const;
    int lastEventId() const { return m_nextEventId - 1; } // 0 before the first event
    int acknowledge(const QList<int>& ids);               // empty: all; how many changed
    static constexpr int kMaxEvents = 2000;

    // Record schedule: per channel seven day masks (bit h = record in hour h), Sunday first.
    QJsonArray recordPlans() const; // [{"channelId","channelName","deviceName","days"}]
    bool setRecordPlan(const QString& channelGuid, const QList<int>& days);

    // Electronic map: where devices sit on the map picture, as fractions 0..1.
    QJsonArray mapPositions() const; // [{"deviceGuid","x","y"}]
    bool setMapPosition(const QString& deviceGuid, double x, double y);
    bool removeMapPosition(const QString& deviceGuid);
    QJsonObject settings() const { return m_settings; }
    // Merges known keys; false (nothing changed) when a value is of the wrong kind.
    bool updateSettings(const QJsonObject& changes);

    // Open sessions as the session store writes them (token digests only).
    QJsonObject sessions() const { return m_sessions; }
    bool setSessions(const QJsonObject& sessions);

    // Cloud account: the first login with a user name registers it.
    bool cloudLogin(const QString& user, const QString& password, QJsonObject* account);

private:
    void rehashPassword(const QString& userName, const QString& password);
    void rehashAnswers(const QString& userName, const Answers& answers, const QList<int>& indexes);
    void seedDemo();
    QJsonObject toJson() const;
    void fromJson(const QJsonObject& root);
    template <typename Fn> bool forEachChannel(Fn fn);
    template <typename Fn> void forEachChannel(Fn fn) const;

    QString m_dataDir;
    QJsonObject m_users;
    QJsonObject m_security;
    QJsonArray m_groups;
    QJsonArray m_viewGroups;
    QJsonArray m_logs;
    QJsonArray m_files;
    QJsonObject m_settings;
    QJsonObject m_cloud;
    QJsonObject m_sessions;
    QJsonObject m_alarmConfig; // channel flags under "channels" by channel guid
    QJsonArray m_events;
    int m_nextEventId = 1;
    bool m_savesHeld = false;
    bool m_unsaved = false;
    QJsonObject m_recordPlans; // channel guid -> [7 masks]
    QJsonObject m_map;         // device guid -> {"x","y"}
};
