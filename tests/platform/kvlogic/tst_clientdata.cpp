/*
 * Compares the client's device data with the JSON that a running local service gives for the same
 * session: the trees, the setters, the load and reload paths and the signals of the video model.
 * The service and the login are set up once and shared by the whole class. Before each test the
 * client loads its data anew and the service's list is then fetched separately into m_devices,
 * which supplies the guids and expected values. Trees are snapshots, so a test that changes
 * something asks for a new tree before it looks at the result. Names changed on the service itself
 * are still there for the tests that follow.
 */
#include "CarouseModel.h"
#include "ClientData.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "PlayBackVideoModel.h"
#include "ServiceFixture.h"
#include "VideoModel.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Holds the ways a channel is addressed in these tests: by its own guid, or by its device's guid
// together with the channel number.
struct ChannelRow
{
    std::string deviceGuid;
    std::string channelGuid;
    int channelNo = 0;
};

// Every channel of the service's device list, in list order.
std::vector<ChannelRow> serviceChannels(const QJsonObject& devices)
{
    // A missing or wrongly typed value becomes an empty array or object, so a bad answer gives
    // fewer rows instead of an error. That is why init() insists on a list that is not empty.
    std::vector<ChannelRow> rows;
    for (const QJsonValue& group : devices.value(QStringLiteral("groups")).toArray()) {
        for (const QJsonValue& device : group.toObject().value(QStringLiteral("devices")).toArray()) {
            for (const QJsonValue& channel : device.toObject().value(QStringLiteral("channels")).toArray()) {
                // The braces fill ChannelRow by position, so the order here has to follow the
                // order of its fields; the two guids have the same type and could be swapped
                // without a compiler error.
                rows.push_back({device.toObject().value(QStringLiteral("guid")).toString().toStdString(),
                                channel.toObject().value(QStringLiteral("guid")).toString().toStdString(),
                                channel.toObject().value(QStringLiteral("channelNo")).toInt()});
            }
        }
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes the rows for a test
// from the slot with the same name plus _data. init() runs before each test function and again
// before each row.
class TestClientData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void treesMirrorService();
    void initNeedsSession();
    void reloadAfterRename();
    void viewGroupRename();
    void setters_data();
    void setters();
    void rejectsBadJson_data();
    void rejectsBadJson();
    void concurrentSettersAndReaders();
    void modelReportsChangedDevices();
    void modelPlayingChannels();

private:
    // Made in initTestCase() and destroyed in cleanupTestCase(), so the service runs for the
    // length of the tests and not from the construction of this object.
    std::unique_ptr<ServiceFixture> m_service;
    // The service's answer as init() fetched it. A rename made during a test does not show up
    // here.
    QJsonObject m_devices;
};

// The account has to exist before the login. If a check fails here, Qt Test skips the test
// functions, so they can rely on the service and the session.
void TestClientData::initTestCase()
{
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser());
    QString message;
    QCOMPARE(kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), QStringLiteral("Admin@123"), message), 1);
}

// Loads the client first and fetches the same list right after, so both describe one state of the
// service. The token is asked for each time because initNeedsSession() logs out and in again.
void TestClientData::init()
{
    QVERIFY(kvClientData()->Init());
    m_devices = m_service->get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken());
    QVERIFY(!serviceChannels(m_devices).empty());
}

// Logs out while the service is still running, and only then destroys it.
void TestClientData::cleanupTestCase()
{
    kvLibWebCommMgr()->logout();
    m_service.reset();
}

void TestClientData::treesMirrorService()
{
    const QJsonArray groups = m_devices.value(QStringLiteral("groups")).toArray();
    // auto becomes a std::initializer_list here, which works because the four getters return the
    // same type.
    const auto trees = {kvClientData()->GetPreviewTree(), kvClientData()->GetRemotePlaybackTree(),
                        kvClientData()->GetLocalPlaybackTree(), kvClientData()->GetCarouselTree()};
    for (const auto& root : trees) {
        // Sizes are compared before the nodes are indexed. A failed QCOMPARE leaves the function,
        // so the index g stays within the children of the root. Nodes are matched by position,
        // which checks the order of the list as well as its content.
        QCOMPARE(root->GetChildrenNode().size(), groups.size());
        for (int g = 0; g < groups.size(); ++g) {
            const QJsonObject group = groups[g].toObject();
            const CTreeNodeInfo::Ptr groupNode = root->GetChildrenNode()[g];
            QCOMPARE(groupNode->GetNodeType(), CTreeNodeInfo::NODE_GROUP);
            QCOMPARE(QString::fromStdString(groupNode->GetNodeGuid()),
                     group.value(QStringLiteral("guid")).toString());
            QCOMPARE(groupNode->GetNodeName(), group.value(QStringLiteral("name")).toString());
            // The link upwards must lead to the very root that was handed out, not to an equal
            // node of another tree.
            QCOMPARE(groupNode->GetParentNode(), root);
            const QJsonArray devices = group.value(QStringLiteral("devices")).toArray();
            QCOMPARE(groupNode->GetChildrenNode().size(), devices.size());
            for (int d = 0; d < devices.size(); ++d) {
                const QJsonObject device = devices[d].toObject();
                const CTreeNodeInfo::Ptr deviceNode = groupNode->GetChildrenNode()[d];
                QCOMPARE(QString::fromStdString(deviceNode->GetNodeGuid()),
                         device.value(QStringLiteral("guid")).toString());
                QCOMPARE(deviceNode->GetIp(), device.value(QStringLiteral("ip")).toString());
                QCOMPARE(deviceNode->GetChildrenNode().size(),
                         device.value(QStringLiteral("channels")).toArray().size());
                // A channel carries the guid of its device itself, and it has to agree with the
                // node it hangs under.
                for (const CTreeNodeInfo::Ptr& channel : deviceNode->GetChildrenNode()) {
                    QCOMPARE(channel->GetNodeType(), CTreeNodeInfo::NODE_CHANNEL);
                    QCOMPARE(channel->GetDeviceGuid(), deviceNode->GetNodeGuid());
                }
            }
        }
    }
    // Each call hands out a tree of its own.
    QVERIFY(kvClientData()->GetPreviewTree() != kvClientData()->GetPreviewTree());

    // The view tree is compared by counts alone: the number of groups, and the number of views in
    // the first group.
    const QJsonArray viewGroups = m_devices.value(QStringLiteral("viewGroups")).toArray();
    const auto viewRoot = kvClientData()->GetViewGroupTree();
    QCOMPARE(viewRoot->GetChildrenNode().size(), viewGroups.size());
    QCOMPARE(viewRoot->GetChildrenNode().first()->GetChildrenNode().size(),
             viewGroups.first().toObject().value(QStringLiteral("children")).toArray().size());
}

void TestClientData::initNeedsSession()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    kvLibWebCommMgr()->logout();
    // Has to be announced before the call that logs it. Qt Test also fails the test if the
    // announced line does not come, so this checks the code in the message too.
    QTest::ignoreMessage(QtWarningMsg, "device list not loaded, code 3");
    QVERIFY(!kvClientData()->Init());
    QString message;
    // The session is shared by the class, so it is restored here for the tests that follow.
    QCOMPARE(kvLibWebCommMgr()->userLogin(QStringLiteral("admin"), QStringLiteral("Admin@123"), message), 1);
    QVERIFY(kvClientData()->Init());
    QVERIFY(!kvClientData()->GetPreviewTree()->GetChildrenNode().isEmpty());
}

void TestClientData::reloadAfterRename()
{
    const ChannelRow row = serviceChannels(m_devices).front();
    const auto before = kvClientData()->GetPreviewTree();
    const QString oldName = before->FindNode(row.channelGuid)->GetNodeName();

    // The rename goes straight to the service with the client's token and bypasses ClientData, so
    // the client's own copy still has the old name.
    const QJsonObject answer =
        m_service->post(QStringLiteral("/api/devices/rename"),
                        {{QStringLiteral("guid"), QString::fromStdString(row.channelGuid)},
                         {QStringLiteral("name"), QStringLiteral("Gate east")}},
                        kvLibWebCommMgr()->getUserToken());
    // With -1 as the default, an answer without a code does not pass for the success value 0.
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    // Not seen until the client reloads.
    QCOMPARE(kvClientData()->GetPreviewTree()->FindNode(row.channelGuid)->GetNodeName(), oldName);
    QVERIFY(kvClientData()->Init());
    QCOMPARE(kvClientData()->GetPreviewTree()->FindNode(row.channelGuid)->GetNodeName(),
             QStringLiteral("Gate east"));
    // A tree handed out earlier is a snapshot and stays as it was.
    QCOMPARE(before->FindNode(row.channelGuid)->GetNodeName(), oldName);
}

void TestClientData::viewGroupRename()
{
    const auto root = kvClientData()->GetViewGroupTree();
    // These two checks guard the calls of first() below, which must not be made on an empty list.
    QVERIFY(!root->GetChildrenNode().isEmpty());
    QVERIFY(!root->GetChildrenNode().first()->GetChildrenNode().isEmpty());
    const CTreeNodeInfo::Ptr view = root->GetChildrenNode().first()->GetChildrenNode().first();
    QVERIFY(kvClientData()->ReNameViewGroup(view->GetNodeGuid(), QStringLiteral("2X2")));
    // Asks for a new tree, since root was handed out before the rename and keeps the old name.
    QCOMPARE(kvClientData()->GetViewGroupTree()->FindNode(view->GetNodeGuid())->GetNodeName(),
             QStringLiteral("2X2"));
    // The service has it too.
    const QJsonObject devices =
        m_service->get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken());
    const QJsonObject first = devices.value(QStringLiteral("viewGroups")).toArray().first().toObject();
    QCOMPARE(first.value(QStringLiteral("children"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             QStringLiteral("2X2"));

    QTest::ignoreMessage(QtWarningMsg, "view rename refused, code 5");
    QVERIFY(!kvClientData()->ReNameViewGroup(std::string("no-such-view"), QStringLiteral("x")));
}

// Each row runs setters() once, with a fresh init() before it. A new word needs a branch of its
// own there, because a word that matches no branch runs no checks.
void TestClientData::setters_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("status") << QStringLiteral("status");
    QTest::newRow("name by guid") << QStringLiteral("name");
    QTest::newRow("8-bit name by channel guid") << QStringLiteral("name8");
    QTest::newRow("8-bit name by device and number") << QStringLiteral("name8device");
    QTest::newRow("device parameters") << QStringLiteral("param");
}

void TestClientData::setters()
{
    QFETCH(QString, which);
    // Taking the last channel makes a setter search the whole list; one that merely changed the
    // first entry would fail.
    const ChannelRow row = serviceChannels(m_devices).back();
    ClientData* data = kvClientData();
    if (which == QStringLiteral("status")) {
        QVERIFY(data->SetDeviceState(row.deviceGuid, row.channelNo, 7));
        ClientData::StatusMap status;
        data->GetDeviceStatus({row.deviceGuid}, status);
        // The size is checked before the map is indexed, since operator[] adds an entry that is
        // missing. One guid was asked for, so one device may come back.
        QCOMPARE(status.size(), size_t(1));
        QCOMPARE(status[row.deviceGuid][row.channelNo], 7);
        QCOMPARE(data->GetPreviewTree()->FindNode(row.channelGuid)->GetStatus(), 7);
        // Both parts of the address have to match: a known device with a strange number is
        // refused, and so is a known number under a strange device.
        QVERIFY(!data->SetDeviceState(row.deviceGuid, 999, 1));
        QVERIFY(!data->SetDeviceState("unknown", row.channelNo, 1));
        ClientData::StatusMap all;
        // An empty list of guids means no filter. The check below therefore needs a service with
        // at least two devices.
        data->GetDeviceStatus({}, all);
        QVERIFY(all.size() > 1);
    } else if (which == QStringLiteral("name")) {
        // The same call takes the guid of a channel or of a device, as the next pair of lines
        // shows.
        QVERIFY(data->SetNodeName(QString::fromStdString(row.channelGuid), QStringLiteral("Dock")));
        QCOMPARE(data->GetPreviewTree()->FindNode(row.channelGuid)->GetNodeName(), QStringLiteral("Dock"));
        QVERIFY(data->SetNodeName(QString::fromStdString(row.deviceGuid), QStringLiteral("NVR 9")));
        QCOMPARE(data->GetCarouselTree()->FindNode(row.deviceGuid)->GetNodeName(), QStringLiteral("NVR 9"));
        QVERIFY(!data->SetNodeName(QStringLiteral("unknown"), QStringLiteral("x")));
    } else if (which == QStringLiteral("name8")) {
        // The 8-bit name is UTF-8: these five bytes have to become four characters, with c3 a9
        // read as one é.
        QVERIFY(data->SetNodeName(row.channelGuid, row.channelNo, std::string("Caf\xc3\xa9")));
        QCOMPARE(data->GetPreviewTree()->FindNode(row.channelGuid)->GetNodeName(), QStringLiteral("Café"));
    } else if (which == QStringLiteral("name8device")) {
        // Here the guid is the device's and the number picks the channel, so the new name must
        // land on the channel node.
        QVERIFY(data->SetNodeName(row.deviceGuid, row.channelNo, std::string("Yard")));
        QCOMPARE(data->GetPreviewTree()->FindNode(row.channelGuid)->GetNodeName(), QStringLiteral("Yard"));
    } else if (which == QStringLiteral("param")) {
        QVERIFY(data->SetNodeParam(row.deviceGuid, "Recorder", 8081, "viewer", "secret"));
        const auto device = data->GetPreviewTree()->FindNode(row.deviceGuid);
        QCOMPARE(device->GetNodeName(), QStringLiteral("Recorder"));
        QCOMPARE(device->GetHttpPort(), 8081);
        QCOMPARE(device->GetUserName(), QStringLiteral("viewer"));
    }
}

// The rows go from no JSON at all to JSON of the wrong shape. In the last one groups is an object,
// which toArray() would turn into an empty list, so a loader has to test the type to tell it from
// a service without devices.
void TestClientData::rejectsBadJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("groups");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("no groups") << QByteArray("{\"code\":0}");
    QTest::newRow("groups not a list") << QByteArray("{\"groups\":{}}");
}

// A refused load must leave the data loaded before it in place, which is judged by the number of
// groups.
void TestClientData::rejectsBadJson()
{
    QFETCH(QByteArray, json);
    const int before = int(kvClientData()->groups().size());
    QVERIFY(!kvClientData()->LoadFromJson(json));
    QCOMPARE(int(kvClientData()->groups().size()), before);
}

void TestClientData::concurrentSettersAndReaders()
{
    const std::vector<ChannelRow> rows = serviceChannels(m_devices);
    constexpr int kWriters = 4;
    constexpr int kRounds = 400;
    std::atomic<bool> stop{false};
    // Bad reads are counted and checked after the threads have ended, because a failing QCOMPARE
    // in a thread would just return from its lambda.
    std::atomic<int> badReads{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto tree = kvClientData()->GetPreviewTree();
                // Names and states change all the time, but the number of channels does not, so a
                // tree with another count was caught half built.
                if (int(tree->GetChannels().size()) != int(rows.size()))
                    ++badReads;
                ClientData::StatusMap status;
                kvClientData()->GetDeviceStatus({}, status);
                kvVideoModel()->updateChannelStatus();
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the threads, which are joined below.
        writers.emplace_back([&, w] {
            for (int round = 1; round <= kRounds; ++round) {
                // Splits the rows so that each channel has one writer: writer 1 takes rows 1, 5, 9
                // and so on. Without this the final name of a channel would depend on timing.
                for (size_t i = size_t(w); i < rows.size(); i += kWriters) {
                    kvClientData()->SetDeviceState(rows[i].deviceGuid, rows[i].channelNo, round);
                    kvClientData()->SetNodeName(rows[i].channelGuid, rows[i].channelNo,
                                                "w" + std::to_string(w) + "-" + std::to_string(round));
                }
            }
        });
    }
    // The writers are joined before stop is set, so the readers keep reading for as long as
    // anything is written.
    for (std::thread& writer : writers)
        writer.join();
    stop = true;
    for (std::thread& reader : readers)
        reader.join();

    QCOMPARE(badReads.load(), 0);
    const auto tree = kvClientData()->GetPreviewTree();
    // The last round leaves its number in the status and in the name, and i % kWriters gives the
    // writer back: row 5 belongs to writer 1 and must be called w1-400.
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto channel = tree->FindNode(rows[i].channelGuid);
        QCOMPARE(channel->GetStatus(), kRounds);
        QCOMPARE(channel->GetNodeName(), QStringLiteral("w%1-%2").arg(i % kWriters).arg(kRounds));
    }
}

void TestClientData::modelReportsChangedDevices()
{
    const std::vector<ChannelRow> rows = serviceChannels(m_devices);
    VideoModel* model = kvVideoModel();
    model->reSetDeviceTreeNode(kvClientData()->GetPreviewTree());
    const auto before = model->deviceTreeNode();
    // The spies are made after the model got its tree, so signals from that step are not counted.
    // They are not cleared later, so the counts below add up: 0 and 0, then 1 and 1, then 1 and 2.
    QSignalSpy changed(model, &VideoModel::sig_updateDeviceStatus);
    QSignalSpy treeChanged(model, &VideoModel::sig_treeChanged);

    model->updateChannelStatus(); // nothing changed
    QCOMPARE(changed.count(), 0);
    QCOMPARE(treeChanged.count(), 0);

    const ChannelRow& row = rows.front();
    const int old = before->FindNode(row.channelGuid)->GetStatus();
    // Adding to the old value makes sure that the status really differs, whatever the service
    // reported.
    QVERIFY(kvClientData()->SetDeviceState(row.deviceGuid, row.channelNo, old + 100));
    model->updateChannelStatus();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString::fromStdString(row.deviceGuid));
    QCOMPARE(treeChanged.count(), 1);
    QCOMPARE(model->deviceTreeNode()->FindNode(row.channelGuid)->GetStatus(), old + 100);
    QCOMPARE(before->FindNode(row.channelGuid)->GetStatus(), old); // the old snapshot is untouched

    // A rename alone refreshes the tree without a status report.
    QVERIFY(kvClientData()->SetNodeName(QString::fromStdString(row.channelGuid), QStringLiteral("Lobby")));
    model->updateChannelStatus();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(treeChanged.count(), 2);
    QCOMPARE(model->deviceTreeNode()->FindNode(row.channelGuid)->GetNodeName(), QStringLiteral("Lobby"));
}

void TestClientData::modelPlayingChannels()
{
    VideoModel* live = kvVideoModel();
    PlayBackVideoModel* playback = kvPlayBackVideoModel();
    const std::string guid = serviceChannels(m_devices).front().channelGuid;
    QVERIFY(!live->isPlaying(guid));
    live->setPlaying(guid, true);
    QVERIFY(live->isPlaying(guid));
    // The same question through the overloads for a C string and for a QString; a null C string
    // further down counts as not playing.
    QVERIFY(live->isPlaying(guid.c_str()));
    QVERIFY(live->isPlaying(QString::fromStdString(guid)));
    QVERIFY(!playback->isPlaying(guid)); // each page has its own
    live->setPlaying(guid, false);
    QVERIFY(!live->isPlaying(guid));
    QVERIFY(!live->isPlaying(static_cast<const char*>(nullptr)));

    QSignalSpy pageChanged(live, &VideoModel::sig_livePageChanged);
    // Despite its name this call sets the state. Starting from a hidden page, the first true
    // signals, the repeated true does not and false signals again, which makes the two signals
    // counted below.
    live->isLivePage(true);
    live->isLivePage(true);
    QVERIFY(live->livePageShown());
    live->isLivePage(false);
    QCOMPARE(pageChanged.count(), 2);
    QVERIFY(kvCarouseModel()->treeKind() == DeviceTreeModelBase::CarouselTree);
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included after it.
KV_TEST_MAIN(TestClientData)
#include "tst_clientdata.moc"
