/*
 * Holds everything the service remembers as JSON values in memory and mirrors it in one file,
 * state.json. load() fills the members from that file or from the demo site, queries read them
 * directly, and changes edit a member and then call save(), which writes the whole state again.
 * Channels live in a tree of groups, devices and channels; alarm flags and record plans are kept
 * beside it by channel guid, map positions by device guid. QJson containers hand out copies, so an
 * edit inside a nested value counts only once it has been put back at each level above.
 */
#include "service/ServiceState.h"

#include "service/OwnerOnlyFiles.h"
#include "service/ServiceCrypto.h"
#include "service/ServiceLog.h"
#include "service/ServiceRights.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>
#include <QtMath>

#include <iterator>

namespace {

constexpr int kStateVersion = 1;
constexpr int kMaxLogs = 2000;
constexpr int kMaxFiles = 2000;

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonArray toArray(const QList<int>& list)
{
    QJsonArray array;
    for (int v : list)
        array.append(v);
    return array;
}

QList<int> toIntList(const QJsonArray& array)
{
    QList<int> list;
    for (const QJsonValue& v : array)
        list.append(v.toInt());
    return list;
}

QList<int> allRights()
{
    QList<int> list;
    // Counts from the first right to the last, so the values of Right must stay without gaps, and
    // a right added at the end needs kLastRight moved with it.
    for (int r = kFirstRight; r <= kLastRight; ++r)
        list.append(r);
    return list;
}

// Operators may quit, use the map, live view, playback, event retrieval and alarm
// information until someone gives them more.
QList<int> operatorRights()
{
    return {int(Right::Quit),           int(Right::ElectronicMap),
            int(Right::EventRetrieval), int(Right::AlarmInformation),
            int(Right::LiveView),       int(Right::RemotePlayback)};
}

// The demo site's cameras are named after the place they watch, as on a real site, so
// that a prompt or a list names the device and the channel each once. In seed order: the
// channels of Device 01, then Device 02, and so on.
// clang-format off
constexpr const char* kDemoChannelNames[] = {
    // Headquarters
    "Entrance", "Lobby", "Reception", "Main stairs",                           // Device 01
    "Corridor 1F", "Corridor 2F", "Meeting room", "Server room",
    "Office east", "Office west", "Canteen", "Roof access",                    // Device 02
    "Back door", "Mail room", "Elevator hall", "Corridor 3F",                  // Device 03
    "Garden", "Smoking area",                                                  // Device 04
    // Warehouse
    "Loading bay", "Dock 2", "Goods in", "Goods out",                          // Device 05
    "Aisle A", "Aisle B", "Aisle C", "Cold store",                             // Device 06
    "Yard north", "Yard south", "Forklift bay", "Warehouse office",            // Device 07
    // Parking
    "Parking", "Barrier in", "Barrier out", "Level -1",                        // Device 08
    "Pay station", "Bike shelter",                                             // Device 09
    "Gate", "Fence east", "Fence west", "Car wash",                            // Device 10
};
// clang-format on

QJsonObject demoChannel(int channelNo, int siteIndex)
{
    // channelNo starts at 1 in each device, while siteIndex runs from 0 over the whole site and
    // picks the name. The index is not checked here, so the caller has to keep it below the number
    // of names.
    return {{QStringLiteral("guid"), newGuid()},
            {QStringLiteral("channelNo"), channelNo},
            {QStringLiteral("name"), QString::fromLatin1(kDemoChannelNames[siteIndex])},
            {QStringLiteral("status"), 1}};
}

// firstChannel: the site-wide index of the device's first channel.
QJsonObject demoDevice(int index, int channels, int type, int firstChannel)
{
    const QString name = QStringLiteral("Device %1").arg(index, 2, 10, QLatin1Char('0'));
    QJsonArray list;
    // Channels count from 1 and names from 0, hence the - 1. Device 02 starts at index 4 and has 8
    // channels, so it takes names 4 to 11, "Corridor 1F" to "Roof access".
    for (int ch = 1; ch <= channels; ++ch)
        list.append(demoChannel(ch, firstChannel + ch - 1));
    return {{QStringLiteral("guid"), newGuid()},
            {QStringLiteral("name"), name},
            {QStringLiteral("ip"), QStringLiteral("192.168.1.%1").arg(100 + index)},
            {QStringLiteral("httpPort"), 80},
            {QStringLiteral("userName"), QStringLiteral("admin")},
            // Each demo device gets its own random password; it never leaves the service.
            {QStringLiteral("password"), ServiceCrypto::randomHex(8)},
            {QStringLiteral("type"), type},
            {QStringLiteral("online"), true},
            {QStringLiteral("channels"), list}};
}

} // namespace

// Reads nothing from disk; the members stay empty until load() is called.
ServiceState::ServiceState(const QString& dataDir) : m_dataDir(dataDir)
{
    // The hash that checks of unknown users are made against exists before the first check.
    ServiceCrypto::prepareDummy();
}

QString ServiceState::filePath() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("state.json"));
}

bool ServiceState::load(QString* error)
{
    // An existing folder is tightened only when it holds nothing but the service's files.
    if (!OwnerOnlyFiles::makeFolder(m_dataDir, {QStringLiteral("state.json"), QStringLiteral("state.json.*"),
                                                QStringLiteral("snapshots"), QStringLiteral("media")})) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_dataDir);
        return false;
    }
    QFile file(filePath());
    // A missing file means a first run. The demo site is saved at once, because its guids and
    // device passwords are random and would differ at the next start if they were not kept.
    if (!file.exists()) {
        seedDemo();
        if (!save()) {
            *error = QStringLiteral("cannot write %1").arg(filePath());
            return false;
        }
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(filePath());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A damaged file is reported and left as it is. Seeding here instead would overwrite users and
    // devices that might still be recovered from it.
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not valid: %2").arg(filePath(), parseError.errorString());
        return false;
    }
    fromJson(doc.object());
    return true;
}

bool ServiceState::save()
{
    // While saves are held, a call only notes that a write is owed and reports success, so many
    // changes can share one write. True therefore does not prove that the data is on disk.
    if (m_savesHeld) {
        m_unsaved = true;
        return true;
    }
    m_unsaved = false;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an interrupted
    // save leaves the previous state.json whole. A failed write() also makes commit() fail, which
    // is why the result of write() is not looked at.
    QSaveFile file(filePath());
    if (!OwnerOnlyFiles::open(&file)) {
        qCWarning(lcService) << "cannot write" << filePath() << file.errorString();
        file.cancelWriting();
        return false;
    }
    // Compact: a site of 10,000 channels is a third of the indented text.
    file.write(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCWarning(lcService) << "cannot commit" << filePath() << file.errorString();
        return false;
    }
    return true;
}

QJsonObject ServiceState::toJson() const
{
    // Each key here except "version" is read back by fromJson() under the same name; a new member
    // has to be added in both, and in seedDemo() if it needs a starting value.
    return {{QStringLiteral("version"), kStateVersion},
            {QStringLiteral("users"), m_users},
            {QStringLiteral("security"), m_security},
            {QStringLiteral("groups"), m_groups},
            {QStringLiteral("viewGroups"), m_viewGroups},
            {QStringLiteral("logs"), m_logs},
            {QStringLiteral("files"), m_files},
            {QStringLiteral("settings"), m_settings},
            {QStringLiteral("cloud"), m_cloud},
            {QStringLiteral("sessions"), m_sessions},
            {QStringLiteral("alarmConfig"), m_alarmConfig},
            {QStringLiteral("events"), m_events},
            {QStringLiteral("nextEventId"), m_nextEventId},
            {QStringLiteral("recordPlans"), m_recordPlans},
            {QStringLiteral("map"), m_map}};
}

void ServiceState::fromJson(const QJsonObject& root)
{
    // A section that is absent or of the wrong type reads as an empty object or array, so a file
    // written before a section existed still loads.
    m_users = root.value(QStringLiteral("users")).toObject();
    m_security = root.value(QStringLiteral("security")).toObject();
    m_groups = root.value(QStringLiteral("groups")).toArray();
    m_viewGroups = root.value(QStringLiteral("viewGroups")).toArray();
    m_logs = root.value(QStringLiteral("logs")).toArray();
    m_files = root.value(QStringLiteral("files")).toArray();
    m_settings = root.value(QStringLiteral("settings")).toObject();
    m_cloud = root.value(QStringLiteral("cloud")).toObject();
    m_sessions = root.value(QStringLiteral("sessions")).toObject();
    m_alarmConfig = root.value(QStringLiteral("alarmConfig")).toObject();
    m_events = root.value(QStringLiteral("events")).toArray();
    // Never below 1, even when the number is missing or damaged. The counter is stored rather than
    // derived from the events, because events are dropped when the list is full and their ids must
    // not come round again.
    m_nextEventId = qMax(1, root.value(QStringLiteral("nextEventId")).toInt(1));
    m_recordPlans = root.value(QStringLiteral("recordPlans")).toObject();
    m_map = root.value(QStringLiteral("map")).toObject();
}

bool ServiceState::setSessions(const QJsonObject& sessions)
{
    // Takes the complete set of session digests, not a change to it: what is missing from the
    // argument is gone from the state.
    m_sessions = sessions;
    return save();
}

void ServiceState::seedDemo()
{
    // Three groups, ten devices, forty channels; identifiers are made once and kept.
    const struct
    {
        const char* name;
        int devices;
    } groups[] = {{"Headquarters", 4}, {"Warehouse", 3}, {"Parking", 3}};
    // One entry per device across all groups, so its length must equal the sum of the group sizes,
    // 4 + 3 + 3 = 10. Its values add up to 40, the number of names. The assertion below counts
    // only the names, so this table has to be kept in step by hand.
    const int channelsPerDevice[] = {4, 8, 4, 2, 4, 4, 4, 4, 2, 4};
    static_assert(std::size(kDemoChannelNames) == 40, "one name per demo channel");
    int deviceIndex = 0;
    int channelIndex = 0;
    m_groups = {};
    for (const auto& g : groups) {
        QJsonArray devices;
        // i starts again in each group, while deviceIndex runs on through the site: the first
        // device of Warehouse has i = 0 and deviceIndex = 4 and becomes Device 05.
        for (int i = 0; i < g.devices; ++i, ++deviceIndex) {
            // Every third device, starting with the second, gets type 2: indexes 1, 4 and 7, which
            // are Devices 02, 05 and 08. The others get type 1.
            devices.append(demoDevice(deviceIndex + 1, channelsPerDevice[deviceIndex],
                                      deviceIndex % 3 == 1 ? 2 : 1, channelIndex));
            // Moves on to the first name of the next device: 4 after Device 01, 12 after Device
            // 02, 16 after Device 03.
            channelIndex += channelsPerDevice[deviceIndex];
        }
        m_groups.append(QJsonObject{{QStringLiteral("guid"), newGuid()},
                                    {QStringLiteral("name"), QString::fromLatin1(g.name)},
                                    {QStringLiteral("devices"), devices}});
    }
    const QJsonArray children{
        QJsonObject{{QStringLiteral("guid"), newGuid()}, {QStringLiteral("name"), QStringLiteral("View 1")}}};
    m_viewGroups = {QJsonObject{{QStringLiteral("guid"), newGuid()},
                                {QStringLiteral("name"), QStringLiteral("Default view group")},
                                {QStringLiteral("children"), children}}};
    m_settings = {{QStringLiteral("language"), QStringLiteral("en")},
                  {QStringLiteral("imageType"), QStringLiteral("jpg")},
                  {QStringLiteral("recordDiskFree"), 0},
                  {QStringLiteral("recordDiskNeeded"), 0}};
    // The demo site comes without users, so hasSuperUser() is false until putUser() adds a super
    // administrator.
    m_users = {};
    m_security = {};
    m_logs = {};
    m_files = {};
    m_cloud = {};
    m_alarmConfig = {};
    m_events = {};
    m_nextEventId = 1;
    m_recordPlans = {};
    m_map = {};
}

// ---- users ----

bool ServiceState::hasSuperUser() const
{
    return !superUserName().isEmpty();
}

QString ServiceState::superUserName() const
{
    for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it) {
        if (it.value().toObject().value(QStringLiteral("userType")).toInt() ==
            int(UserType::SuperAdministrator))
            return it.key();
    }
    return {};
}

bool ServiceState::hasUser(const QString& userName) const
{
    return m_users.contains(userName);
}

// Adds a user or replaces the whole record of an existing one, password and rights included. A
// super administrator gets all rights whatever the list says. For other types an empty list means
// the operator defaults, so a user without any rights can only be made with setRights()
// afterwards.
void ServiceState::putUser(const QString& userName, const QString& password, int userType,
                           const QList<int>& rights)
{
    const QList<int> granted = userType == int(UserType::SuperAdministrator)
                                   ? allRights()
                                   : (rights.isEmpty() ? operatorRights() : rights);
    m_users.insert(userName, QJsonObject{{QStringLiteral("userType"), userType},
                                         {QStringLiteral("password"), ServiceCrypto::hashSecret(password)},
                                         {QStringLiteral("rights"), toArray(granted)}});
    save();
}

bool ServiceState::setPassword(const QString& userName, const QString& password)
{
    if (!hasUser(userName))
        return false;
    // Works on a copy of the record and puts it back, which changes the password and leaves type
    // and rights as they were.
    QJsonObject user = m_users.value(userName).toObject();
    user.insert(QStringLiteral("password"), ServiceCrypto::hashSecret(password));
    m_users.insert(userName, user);
    return save();
}

bool ServiceState::checkPassword(const QString& userName, const QString& password)
{
    // An unknown name yields an empty object, and putUser() never stores an empty one, so
    // emptiness is enough to tell that there is no such user.
    const QJsonObject user = m_users.value(userName).toObject();
    if (user.isEmpty()) {
        // An unknown name costs what a known one costs, so that names cannot be told by time.
        ServiceCrypto::verifyDummy(password);
        return false;
    }
    const ServiceCrypto::Check check =
        ServiceCrypto::checkSecret(password, user.value(QStringLiteral("password")));
    // The plain password is at hand only during a successful check, so this is the moment at which
    // an old record can be brought to the current form. The result does not depend on whether that
    // works.
    if (check == ServiceCrypto::Check::RightNeedsRehash)
        rehashPassword(userName, password);
    return check != ServiceCrypto::Check::Wrong;
}

void ServiceState::rehashPassword(const QString& userName, const QString& password)
{
    const QString hash = ServiceCrypto::hashSecret(password);
    if (hash.isEmpty())
        return; // keep the record that still verifies
    QJsonObject user = m_users.value(userName).toObject();
    user.insert(QStringLiteral("password"), hash);
    m_users.insert(userName, user);
    save();
    qCInfo(lcService) << "password of a user rehashed with Argon2id";
}

int ServiceState::userType(const QString& userName) const
{
    // 0 for an unknown user, a value that no UserType has, so comparisons with a type simply fail.
    return m_users.value(userName).toObject().value(QStringLiteral("userType")).toInt();
}

QList<int> ServiceState::rights(const QString& userName) const
{
    // Computed instead of read from the record, so a super administrator stored before a new right
    // was introduced has that right too.
    if (userType(userName) == int(UserType::SuperAdministrator))
        return allRights();
    return toIntList(m_users.value(userName).toObject().value(QStringLiteral("rights")).toArray());
}

bool ServiceState::hasRight(const QString& userName, int right) const
{
    return rights(userName).contains(right);
}

bool ServiceState::setRights(const QString& userName, const QList<int>& rights)
{
    if (!hasUser(userName))
        return false;
    QJsonObject user = m_users.value(userName).toObject();
    // Stores the list as given. An empty list here takes away all rights, unlike in putUser(), and
    // for a super administrator the stored list has no effect because rights() does not read it.
    user.insert(QStringLiteral("rights"), toArray(rights));
    m_users.insert(userName, user);
    return save();
}

QJsonObject ServiceState::userInfo(const QString& userName) const
{
    // Leaves out the password hash, which makes this the form of a user that users() lists. An
    // unknown name gives type 0 and no rights.
    return {{QStringLiteral("userName"), userName},
            {QStringLiteral("userType"), userType(userName)},
            {QStringLiteral("rights"), toArray(rights(userName))}};
}

// ---- security questions ----

bool ServiceState::securitySet(const QString& userName) const
{
    return m_security.contains(userName);
}

QList<int> ServiceState::questionIds(const QString& userName) const
{
    // The ids come in stored order, and checkSecurity() compares by position, so answers have to
    // be given in this same order.
    QList<int> ids;
    const QJsonArray items = m_security.value(userName).toObject().value(QStringLiteral("items")).toArray();
    for (const QJsonValue& item : items)
        ids.append(item.toObject().value(QStringLiteral("id")).toInt());
    return ids;
}

void ServiceState::setSecurity(const QString& userName, const Answers& answers)
{
    QJsonArray items;
    for (const auto& [id, answer] : answers) {
        // The answer is normalised before hashing. checkSecurity() and rehashAnswers() must apply
        // the same normalisation, or correct answers would no longer match.
        items.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("hash"), ServiceCrypto::hashSecret(ServiceCrypto::normaliseAnswer(answer))}});
    }
    m_security.insert(userName, QJsonObject{{QStringLiteral("items"), items}});
    save();
}

QList<bool> ServiceState::checkSecurity(const QString& userName, const Answers& answers)
{
    const QJsonArray items = m_security.value(userName).toObject().value(QStringLiteral("items")).toArray();
    QList<bool> results;
    QList<int> stale; // right answers kept in an old form
    for (int i = 0; i < answers.size(); ++i) {
        // Reading past the end of the array gives an empty object, whose id would read as 0. The
        // size test in the next statement keeps such a missing entry from matching a question with
        // id 0.
        const QJsonObject stored = items.at(i).toObject();
        const bool sameQuestion =
            i < items.size() && stored.value(QStringLiteral("id")).toInt() == answers[i].first;
        // The whole stored object is passed on, because an old record needs its "salt" next to its
        // "hash", while a new one has an Argon2id string in "hash". An answer to another question
        // is Wrong without being hashed.
        const ServiceCrypto::Check check =
            sameQuestion
                ? ServiceCrypto::checkSecret(ServiceCrypto::normaliseAnswer(answers[i].second), stored)
                : ServiceCrypto::Check::Wrong;
        // One result for each given answer, in the order given, so the caller can see which of
        // them failed.
        results.append(check != ServiceCrypto::Check::Wrong);
        if (check == ServiceCrypto::Check::RightNeedsRehash)
            stale.append(i);
    }
    // Only a check that passes as a whole renews the stored answers.
    if (!stale.isEmpty() && !results.contains(false))
        rehashAnswers(userName, answers, stale);
    return results;
}

void ServiceState::rehashAnswers(const QString& userName, const Answers& answers, const QList<int>& indexes)
{
    QJsonObject record = m_security.value(userName).toObject();
    QJsonArray items = record.value(QStringLiteral("items")).toArray();
    // Changes go to a local copy of the items that is put back after the loop. If one hash cannot
    // be made, the early return leaves all stored answers as they were.
    for (int i : indexes) {
        const QString hash = ServiceCrypto::hashSecret(ServiceCrypto::normaliseAnswer(answers[i].second));
        if (hash.isEmpty())
            return; // keep the records that still verify
        // Replaces the whole entry and not just "hash", so the separate salt of an old record goes
        // with it.
        items[i] = QJsonObject{{QStringLiteral("id"), answers[i].first}, {QStringLiteral("hash"), hash}};
    }
    record.insert(QStringLiteral("items"), items);
    m_security.insert(userName, record);
    save();
    qCInfo(lcService) << "security answers of a user rehashed with Argon2id";
}

// ---- devices ----

template <typename Fn> bool ServiceState::forEachChannel(Fn fn)
{
    // Calls fn for each channel in the tree with editable copies of the device and the channel. fn
    // returns true to have its edit kept; the flags then carry the change upwards, and only the
    // branches that changed are written back. The walk does not stop at a hit, so each channel is
    // visited. The result tells whether fn accepted at least one.
    bool changed = false;
    for (int g = 0; g < m_groups.size(); ++g) {
        QJsonObject group = m_groups[g].toObject();
        QJsonArray devices = group.value(QStringLiteral("devices")).toArray();
        bool groupChanged = false;
        for (int d = 0; d < devices.size(); ++d) {
            QJsonObject device = devices[d].toObject();
            QJsonArray channels = device.value(QStringLiteral("channels")).toArray();
            bool deviceChanged = false;
            for (int c = 0; c < channels.size(); ++c) {
                QJsonObject channel = channels[c].toObject();
                if (fn(device, channel)) {
                    channels[c] = channel;
                    deviceChanged = true;
                }
            }
            // The channel list goes into the device, the device into the list, and after the loop
            // the list into its group. Leaving out one of these steps would lose the edit without
            // any error.
            if (deviceChanged) {
                device.insert(QStringLiteral("channels"), channels);
                devices[d] = device;
                groupChanged = true;
            }
        }
        if (groupChanged) {
            group.insert(QStringLiteral("devices"), devices);
            m_groups[g] = group;
            changed = true;
        }
    }
    return changed;
}

// The reading walk, chosen in const methods. It ignores what fn returns and cannot be stopped
// early, and a device without channels is never passed to fn.
template <typename Fn> void ServiceState::forEachChannel(Fn fn) const
{
    for (const QJsonValue& g : m_groups) {
        for (const QJsonValue& d : g.toObject().value(QStringLiteral("devices")).toArray()) {
            const QJsonObject device = d.toObject();
            for (const QJsonValue& c : device.value(QStringLiteral("channels")).toArray())
                fn(device, c.toObject());
        }
    }
}

namespace {
// The values are given by position, so their order has to follow the order of the fields in
// ChannelRef.
ChannelRef refOf(const QJsonObject& device, const QJsonObject& channel)
{
    return {device.value(QStringLiteral("guid")).toString(), channel.value(QStringLiteral("guid")).toString(),
            channel.value(QStringLiteral("channelNo")).toInt(),
            channel.value(QStringLiteral("name")).toString()};
}
} // namespace

QJsonObject ServiceState::devicesForClient() const
{
    QJsonArray groups;
    for (const QJsonValue& g : m_groups) {
        QJsonObject group = g.toObject();
        QJsonArray devices;
        for (const QJsonValue& d : group.value(QStringLiteral("devices")).toArray()) {
            QJsonObject device = d.toObject();
            // The tree that goes to the client carries no device passwords. Only the copy is
            // changed; m_groups keeps them for deviceAccess().
            device.remove(QStringLiteral("password"));
            devices.append(device);
        }
        group.insert(QStringLiteral("devices"), devices);
        groups.append(group);
    }
    return {{QStringLiteral("groups"), groups}, {QStringLiteral("viewGroups"), m_viewGroups}};
}

QJsonObject ServiceState::statusMap(const QStringList& deviceGuids) const
{
    // Builds {"<deviceGuid>": {"<channelNo>": status}}. An empty list of guids selects all
    // devices. Unknown guids and devices without channels do not appear in the result.
    QJsonObject map;
    forEachChannel([&](const QJsonObject& device, const QJsonObject& channel) {
        const ChannelRef ref = refOf(device, channel);
        if (!deviceGuids.isEmpty() && !deviceGuids.contains(ref.deviceGuid))
            return;
        // Takes out what has been gathered for this device, adds one channel and puts it back,
        // since value() returns a copy.
        QJsonObject channels = map.value(ref.deviceGuid).toObject();
        channels.insert(QString::number(ref.channelNo), channel.value(QStringLiteral("status")).toInt());
        map.insert(ref.deviceGuid, channels);
    });
    return map;
}

bool ServiceState::setChannelStatus(const QString& deviceGuid, int channelNo, int status)
{
    // This method is not const, so the call picks the editing walk; returning true from the lambda
    // is what gets the new status stored.
    const bool found = forEachChannel([&](QJsonObject& device, QJsonObject& channel) {
        if (device.value(QStringLiteral("guid")).toString() != deviceGuid ||
            channel.value(QStringLiteral("channelNo")).toInt() != channelNo)
            return false;
        channel.insert(QStringLiteral("status"), status);
        return true;
    });
    // False either for an unknown channel or for a failed write. After a failed write the new
    // status is still in memory and goes out with the next successful save.
    return found && save();
}

ChannelRef ServiceState::channel(const QString& channelGuid) const
{
    // Stays default-made when no channel has the guid; callers test the result with valid().
    ChannelRef found;
    forEachChannel([&](const QJsonObject& device, const QJsonObject& channel) {
        if (channel.value(QStringLiteral("guid")).toString() == channelGuid)
            found = refOf(device, channel);
    });
    return found;
}

ChannelRef ServiceState::channelByNo(const QString& deviceGuid, int channelNo) const
{
    // Both values are compared because channel numbers repeat: in the demo site each device has a
    // channel 1.
    ChannelRef found;
    forEachChannel([&](const QJsonObject& device, const QJsonObject& channel) {
        if (device.value(QStringLiteral("guid")).toString() == deviceGuid &&
            channel.value(QStringLiteral("channelNo")).toInt() == channelNo)
            found = refOf(device, channel);
    });
    return found;
}

QList<ChannelRef> ServiceState::allChannels() const
{
    QList<ChannelRef> list;
    forEachChannel(
        [&](const QJsonObject& device, const QJsonObject& channel) { list.append(refOf(device, channel)); });
    return list;
}

namespace {

// Renames the entry with the guid in a tree of objects whose children sit under
// childKey (and, for view groups, "children"). Returns true when found.
bool renameIn(QJsonArray& list, const QString& guid, const QString& name, const QStringList& childKeys)
{
    // Searches depth first and stops at the first match. Each level holds a copy, so on the way
    // back the changed child list is put into its item and the item into its list. For a channel
    // the path is group, "devices", device, "channels". A key that an item lacks gives an empty
    // list and ends that branch.
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject item = list[i].toObject();
        if (item.value(QStringLiteral("guid")).toString() == guid) {
            item.insert(QStringLiteral("name"), name);
            list[i] = item;
            return true;
        }
        for (const QString& key : childKeys) {
            QJsonArray children = item.value(key).toArray();
            if (renameIn(children, guid, name, childKeys)) {
                item.insert(key, children);
                list[i] = item;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool ServiceState::rename(const QString& guid, const QString& name, ChannelRef* renamedChannel)
{
    // Looked up while the tree is still unchanged, so it holds the old name, which is replaced
    // below. It is not valid when the guid belongs to a group, a device or a view.
    const ChannelRef ref = channel(guid);
    const QStringList deviceKeys{QStringLiteral("devices"), QStringLiteral("channels")};
    // The view groups are searched only when the device tree has no such guid, so one call renames
    // one entry.
    if (!renameIn(m_groups, guid, name, deviceKeys) &&
        !renameIn(m_viewGroups, guid, name, {QStringLiteral("children")}))
        return false;
    // The caller's ChannelRef is written only when a channel was renamed; otherwise it keeps what
    // it held before.
    if (renamedChannel && ref.valid()) {
        *renamedChannel = ref;
        renamedChannel->name = name;
    }
    return save();
}

// ---- log, files, settings ----

void ServiceState::addLog(const QJsonObject& entry)
{
    // The newest entry is last, so the oldest go first once there are more than kMaxLogs. The
    // loop, unlike a single removal, also shortens a longer list read from a file.
    m_logs.append(entry);
    while (m_logs.size() > kMaxLogs)
        m_logs.removeFirst();
    save();
}

void ServiceState::addFile(const QJsonObject& entry)
{
    m_files.append(entry);
    while (m_files.size() > kMaxFiles)
        m_files.removeFirst();
    save();
}

QJsonArray ServiceState::files(int type) const
{
    // Type 0 stands for all files, so an entry stored with type 0 or without a type cannot be
    // asked for separately.
    if (type == 0)
        return m_files;
    QJsonArray list;
    for (const QJsonValue& f : m_files) {
        if (f.toObject().value(QStringLiteral("type")).toInt() == type)
            list.append(f);
    }
    return list;
}

bool ServiceState::updateSettings(const QJsonObject& changes)
{
    static const QStringList imageTypes{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp")};
    // Changes are collected in a copy that replaces m_settings only after the last one has passed.
    // One bad value therefore rejects the whole request and leaves the settings untouched.
    QJsonObject next = m_settings;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        const QString& key = it.key();
        if (key == QLatin1String("language")) {
            if (!it->isString() || it->toString().isEmpty())
                return false;
        } else if (key == QLatin1String("imageType")) {
            // A value that is not a string reads as empty text, which is not in the list, so it
            // needs no type check of its own.
            if (!imageTypes.contains(it->toString()))
                return false;
        } else if (key == QLatin1String("downloadPath")) {
            if (!it->isString())
                return false;
        } else if (key == QLatin1String("recordDiskFree") || key == QLatin1String("recordDiskNeeded")) {
            // Zero is accepted, and it is also what seedDemo() starts with; text and negative
            // numbers are refused.
            if (!it->isDouble() || it->toDouble() < 0)
                return false;
        } else {
            continue; // unknown keys are ignored
        }
        next.insert(key, it.value());
    }
    m_settings = next;
    return save();
}

// ---- cloud ----

bool ServiceState::cloudLogin(const QString& user, const QString& password, QJsonObject* account)
{
    QJsonObject accounts = m_cloud.value(QStringLiteral("accounts")).toObject();
    QJsonObject record = accounts.value(user).toObject();
    // A name that has not been seen before gets an account with the given password, and the login
    // succeeds. From then on the same name has to come with that password. account is written only
    // on success.
    if (record.isEmpty()) {
        // The nickname is the part of the name before the first '@', or the whole name when it has
        // none: "cam7@site" gives "cam7".
        record = {{QStringLiteral("password"), ServiceCrypto::hashSecret(password)},
                  {QStringLiteral("nickname"), user.section(QLatin1Char('@'), 0, 0)},
                  {QStringLiteral("userId"), ServiceCrypto::randomHex(8)}};
        accounts.insert(user, record);
        m_cloud.insert(QStringLiteral("accounts"), accounts);
        save();
    } else if (!ServiceCrypto::verifySecret(password, record.value(QStringLiteral("password")))) {
        return false;
    }
    *account = {{QStringLiteral("nickname"), record.value(QStringLiteral("nickname"))},
                {QStringLiteral("userId"), record.value(QStringLiteral("userId"))}};
    return true;
}

// ---- users (list, removal) ----

QJsonArray ServiceState::users() const
{
    QJsonArray list;
    // QJsonObject keeps its keys sorted, so the list comes out ordered by user name and not by
    // time of creation.
    for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it)
        list.append(userInfo(it.key()));
    return list;
}

bool ServiceState::removeUser(const QString& userName)
{
    // The super administrator cannot be removed, so the service is never left without one through
    // this method.
    if (!hasUser(userName) || userType(userName) == int(UserType::SuperAdministrator))
        return false;
    m_users.remove(userName);
    // The security answers go with the user; otherwise a later user of the same name would take
    // them over.
    m_security.remove(userName);
    return save();
}

// ---- devices (names, access) ----

QString ServiceState::deviceName(const QString& deviceGuid) const
{
    for (const QJsonValue& g : m_groups) {
        for (const QJsonValue& d : g.toObject().value(QStringLiteral("devices")).toArray()) {
            if (d.toObject().value(QStringLiteral("guid")).toString() == deviceGuid)
                return d.toObject().value(QStringLiteral("name")).toString();
        }
    }
    return {};
}

bool ServiceState::hasDevice(const QString& deviceGuid) const
{
    // deviceAccess() fills in its keys for any device it finds and returns an empty object only
    // when there is none, so this test also holds for a device with empty fields.
    return !deviceAccess(deviceGuid).isEmpty();
}

bool ServiceState::inDeviceTree(const QString& guid) const
{
    // Looks at groups first, then devices, then channels. View groups and their views are not part
    // of this tree and give false.
    for (const QJsonValue& g : m_groups) {
        if (g.toObject().value(QStringLiteral("guid")).toString() == guid)
            return true;
    }
    return hasDevice(guid) || channel(guid).valid();
}

QJsonObject ServiceState::deviceAccess(const QString& deviceGuid) const
{
    for (const QJsonValue& g : m_groups) {
        for (const QJsonValue& d : g.toObject().value(QStringLiteral("devices")).toArray()) {
            const QJsonObject device = d.toObject();
            if (device.value(QStringLiteral("guid")).toString() != deviceGuid)
                continue;
            // Unlike devicesForClient(), this includes the device password, so the result must not
            // be passed on where the device list would do.
            return {{QStringLiteral("ip"), device.value(QStringLiteral("ip"))},
                    {QStringLiteral("port"), device.value(QStringLiteral("httpPort"))},
                    {QStringLiteral("devType"), device.value(QStringLiteral("type"))},
                    {QStringLiteral("userName"), device.value(QStringLiteral("userName"))},
                    {QStringLiteral("password"), device.value(QStringLiteral("password"))},
                    {QStringLiteral("deviceName"), device.value(QStringLiteral("name"))},
                    {QStringLiteral("country"), device.value(QStringLiteral("country")).toString()}};
        }
    }
    return {};
}

// ---- files (removal) ----

int ServiceState::removeFiles(const QString& filePath)
{
    int removed = 0;
    // Runs from the back, because removeAt() moves the later entries down and a forward loop would
    // skip the one after each removal. Only entries of the list are removed, and all with this
    // path; the file on disk is not touched.
    for (int i = int(m_files.size()) - 1; i >= 0; --i) {
        if (m_files.at(i).toObject().value(QStringLiteral("filePath")).toString() == filePath) {
            m_files.removeAt(i);
            ++removed;
        }
    }
    if (removed > 0)
        save();
    return removed;
}

// ---- alarm configuration ----

namespace {
constexpr int kMaxRecordSeconds = 300;
} // namespace

QJsonObject ServiceState::alarmConfig() const
{
    // Starts from the channels of the tree and looks up the stored flags for each. A channel
    // nobody has configured still appears, with both alarms on, while flags of a channel that is
    // no longer in the tree are left out.
    const QJsonObject flags = m_alarmConfig.value(QStringLiteral("channels")).toObject();
    QJsonArray channels;
    for (const ChannelRef& ref : allChannels()) {
        const QJsonObject f = flags.value(ref.channelGuid).toObject();
        channels.append(
            QJsonObject{{QStringLiteral("channelId"), ref.channelGuid},
                        {QStringLiteral("channelName"), ref.name},
                        {QStringLiteral("deviceName"), deviceName(ref.deviceGuid)},
                        {QStringLiteral("motion"), f.value(QStringLiteral("motion")).toBool(true)},
                        {QStringLiteral("videoLoss"), f.value(QStringLiteral("videoLoss")).toBool(true)}});
    }
    return {
        {QStringLiteral("soundEnabled"), m_alarmConfig.value(QStringLiteral("soundEnabled")).toBool(true)},
        {QStringLiteral("soundFile"), m_alarmConfig.value(QStringLiteral("soundFile")).toString()},
        {QStringLiteral("popupEnabled"), m_alarmConfig.value(QStringLiteral("popupEnabled")).toBool(true)},
        {QStringLiteral("recordSeconds"), m_alarmConfig.value(QStringLiteral("recordSeconds")).toInt(30)},
        {QStringLiteral("channels"), channels}};
}

bool ServiceState::updateAlarmConfig(const QJsonObject& changes)
{
    // As with the settings, the edits go to a copy that is taken over at the end, so a fault in
    // the last channel also discards the changes before it.
    QJsonObject next = m_alarmConfig;
    for (const char* key : {"soundEnabled", "popupEnabled"}) {
        const QJsonValue v = changes.value(QLatin1String(key));
        // An absent key leaves the stored value alone, whereas a null counts as a wrong type and
        // fails the request.
        if (v.isUndefined())
            continue;
        if (!v.isBool())
            return false;
        next.insert(QLatin1String(key), v);
    }
    if (changes.contains(QStringLiteral("soundFile"))) {
        if (!changes.value(QStringLiteral("soundFile")).isString())
            return false;
        next.insert(QStringLiteral("soundFile"), changes.value(QStringLiteral("soundFile")));
    }
    if (changes.contains(QStringLiteral("recordSeconds"))) {
        const QJsonValue v = changes.value(QStringLiteral("recordSeconds"));
        // Accepts whole numbers from 0 to kMaxRecordSeconds: 300 passes, 301 fails, and 12.5 fails
        // because it differs from its floor of 12.
        const double seconds = v.toDouble(-1);
        if (!v.isDouble() || seconds != qFloor(seconds) || seconds < 0 || seconds > kMaxRecordSeconds)
            return false;
        next.insert(QStringLiteral("recordSeconds"), int(seconds));
    }
    if (changes.contains(QStringLiteral("channels"))) {
        const QJsonValue list = changes.value(QStringLiteral("channels"));
        if (!list.isArray())
            return false;
        // Starts from the flags already stored, so channels that the request does not name keep
        // theirs.
        QJsonObject flags = next.value(QStringLiteral("channels")).toObject();
        for (const QJsonValue& c : list.toArray()) {
            const QJsonObject item = c.toObject();
            const QString id = item.value(QStringLiteral("channelId")).toString();
            if (!channel(id).valid())
                return false;
            // Flags are merged for each channel too: an entry with only "motion" leaves the stored
            // "videoLoss" as it was.
            QJsonObject f = flags.value(id).toObject();
            for (const char* key : {"motion", "videoLoss"}) {
                const QJsonValue v = item.value(QLatin1String(key));
                if (v.isUndefined())
                    continue;
                if (!v.isBool())
                    return false;
                f.insert(QLatin1String(key), v);
            }
            flags.insert(id, f);
        }
        next.insert(QStringLiteral("channels"), flags);
    }
    m_alarmConfig = next;
    return save();
}

// ---- events ----

namespace {
QString snapshotPathOf(const QString& dataDir, int id)
{
    // The id alone decides the file name, so event 7 gets snapshots/event-7.png in the data
    // folder. Ids must not repeat, or a new picture would replace that of another event.
    return QDir::toNativeSeparators(
        QDir(dataDir).absoluteFilePath(QStringLiteral("snapshots/event-%1.png").arg(id)));
}
} // namespace

QJsonObject ServiceState::addEvent(QJsonObject event)
{
    // Takes the id and moves the counter on in one step; the save() below stores both the event
    // and the new counter.
    const int id = m_nextEventId++;
    event.insert(QStringLiteral("id"), id);
    event.insert(QStringLiteral("deviceName"),
                 deviceName(event.value(QStringLiteral("deviceGuid")).toString()));
    event.insert(QStringLiteral("snapshotPath"), snapshotPathOf(m_dataDir, id));
    event.insert(QStringLiteral("acknowledged"), false);
    m_events.append(event);
    // The list is in order of arrival, so the first event is the oldest. Its picture has to be
    // deleted before the entry goes, since the path is known only from the entry.
    while (m_events.size() > kMaxEvents) {
        // The picture goes with its event.
        QFile::remove(m_events.first().toObject().value(QStringLiteral("snapshotPath")).toString());
        m_events.removeFirst();
    }
    save();
    return event;
}

QJsonArray ServiceState::events(const EventFilter& filter) const
{
    QJsonArray list;
    // Walks from the end so that the newest event comes first in the result.
    for (qsizetype i = m_events.size() - 1; i >= 0; --i) {
        const QJsonObject e = m_events.at(i).toObject();
        const qint64 time = e.value(QStringLiteral("time")).toInteger();
        // A negative start or end means no limit on that side. Both limits are inclusive: with
        // start 100 and end 200, events at 100 and at 200 are kept.
        if ((filter.start >= 0 && time < filter.start) || (filter.end >= 0 && time > filter.end))
            continue;
        if (!filter.channelId.isEmpty() &&
            e.value(QStringLiteral("channelGuid")).toString() != filter.channelId)
            continue;
        if (filter.eventType >= 0 && e.value(QStringLiteral("eventType")).toInt() != filter.eventType)
            continue;
        // Exclusive, so a client can pass the highest id it knows: with afterId 10 the first event
        // returned can be 11.
        if (e.value(QStringLiteral("id")).toInt() <= filter.afterId)
            continue;
        list.append(e);
    }
    return list;
}

QJsonObject ServiceState::event(int id) const
{
    // An event that was dropped when the list was full gives an empty object, the same as an id
    // that never existed.
    for (const QJsonValue& e : m_events) {
        if (e.toObject().value(QStringLiteral("id")).toInt() == id)
            return e.toObject();
    }
    return {};
}

int ServiceState::acknowledge(const QList<int>& ids)
{
    // An empty list of ids means all events. The count covers only events that were still open, so
    // a repeated call returns 0 and does not save.
    int changed = 0;
    for (int i = 0; i < m_events.size(); ++i) {
        QJsonObject e = m_events.at(i).toObject();
        if (e.value(QStringLiteral("acknowledged")).toBool())
            continue;
        if (!ids.isEmpty() && !ids.contains(e.value(QStringLiteral("id")).toInt()))
            continue;
        e.insert(QStringLiteral("acknowledged"), true);
        m_events[i] = e;
        ++changed;
    }
    if (changed > 0)
        save();
    return changed;
}

// ---- record schedule ----

namespace {
// The low 24 bits set: the largest mask setRecordPlan() takes, and the value for each day of a
// channel without a plan.
constexpr int kAllHours = 0xffffff;
} // namespace

QJsonArray ServiceState::recordPlans() const
{
    QJsonArray list;
    for (const ChannelRef& ref : allChannels()) {
        // A missing plan, or one that does not have seven days, is shown as full for the whole
        // week. This default is only returned, not stored.
        QJsonArray days = m_recordPlans.value(ref.channelGuid).toArray();
        if (days.size() != 7)
            days = toArray({kAllHours, kAllHours, kAllHours, kAllHours, kAllHours, kAllHours, kAllHours});
        list.append(QJsonObject{{QStringLiteral("channelId"), ref.channelGuid},
                                {QStringLiteral("channelName"), ref.name},
                                {QStringLiteral("deviceName"), deviceName(ref.deviceGuid)},
                                {QStringLiteral("days"), days}});
    }
    return list;
}

bool ServiceState::setRecordPlan(const QString& channelGuid, const QList<int>& days)
{
    if (!channel(channelGuid).valid() || days.size() != 7)
        return false;
    // All seven masks are checked before anything is stored, so a bad one leaves the old plan in
    // force. 0 is a valid day; 0x1000000, one above kAllHours, is not.
    for (int mask : days) {
        if (mask < 0 || mask > kAllHours)
            return false;
    }
    m_recordPlans.insert(channelGuid, toArray(days));
    return save();
}

// ---- electronic map ----

QJsonArray ServiceState::mapPositions() const
{
    QJsonArray list;
    // Lists what is stored, so a device that has not been placed on the map is absent.
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        const QJsonObject p = it.value().toObject();
        list.append(QJsonObject{{QStringLiteral("deviceGuid"), it.key()},
                                {QStringLiteral("x"), p.value(QStringLiteral("x"))},
                                {QStringLiteral("y"), p.value(QStringLiteral("y"))}});
    }
    return list;
}

bool ServiceState::setMapPosition(const QString& deviceGuid, double x, double y)
{
    // Positions are fractions from 0 to 1, both ends included. The test is written as "not inside"
    // because comparisons with NaN are false: this form refuses NaN, while x < 0 || x > 1 would
    // let it through.
    if (!hasDevice(deviceGuid) || !(x >= 0 && x <= 1) || !(y >= 0 && y <= 1))
        return false;
    m_map.insert(deviceGuid, QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
    return save();
}

bool ServiceState::removeMapPosition(const QString& deviceGuid)
{
    // Asks the map and not the device tree, so a position can be removed even when its device is
    // no longer in the tree.
    if (!m_map.contains(deviceGuid))
        return false;
    m_map.remove(deviceGuid);
    return save();
}
