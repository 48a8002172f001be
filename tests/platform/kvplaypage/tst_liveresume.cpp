#include "ClientData.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "SdkLinkState.h"
#include "ServiceFixture.h"
#include "TestFeedTile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTreeWidget>

namespace {

constexpr int kWaitMs = 10000;

struct ChannelRef
{
    std::string deviceGuid;
    std::string guid;
    int channelNo = 0;
    QString name;
};

// The first count channels of the service's device tree.
QList<ChannelRef> channels(const QJsonObject& devices, int count)
{
    QList<ChannelRef> found;
    for (const QJsonValue& g : devices.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue& d : g.toObject().value(QStringLiteral("devices")).toArray())
            for (const QJsonValue& c : d.toObject().value(QStringLiteral("channels")).toArray()) {
                const QJsonObject ch = c.toObject();
                if (found.size() < count)
                    found.append({d.toObject().value(QStringLiteral("guid")).toString().toStdString(),
                                  ch.value(QStringLiteral("guid")).toString().toStdString(),
                                  ch.value(QStringLiteral("channelNo")).toInt(),
                                  ch.value(QStringLiteral("name")).toString()});
            }
    return found;
}

// Sets a channel's status in the state file of a stopped service, as if the device had
// changed while nobody was told: the service comes back with it.
bool setStoredStatus(const QString& dataDir, const std::string& channelGuid, int status)
{
    QFile in(dataDir + QStringLiteral("/state.json"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject state = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    bool changed = false;
    QJsonArray groups = state.value(QStringLiteral("groups")).toArray();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QJsonObject group = groups[g].toObject();
        QJsonArray devices = group.value(QStringLiteral("devices")).toArray();
        for (qsizetype d = 0; d < devices.size(); ++d) {
            QJsonObject device = devices[d].toObject();
            QJsonArray list = device.value(QStringLiteral("channels")).toArray();
            for (qsizetype c = 0; c < list.size(); ++c) {
                QJsonObject channel = list[c].toObject();
                if (channel.value(QStringLiteral("guid")).toString().toStdString() != channelGuid)
                    continue;
                channel.insert(QStringLiteral("status"), status);
                list[c] = channel;
                changed = true;
            }
            device.insert(QStringLiteral("channels"), list);
            devices[d] = device;
        }
        group.insert(QStringLiteral("devices"), devices);
        groups[g] = group;
    }
    state.insert(QStringLiteral("groups"), groups);
    QSaveFile out(in.fileName());
    return changed && out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(state).toJson()) > 0 &&
           out.commit();
}

QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The live view's tiles while the link to a real service is lost and after it is back.
class TestLiveResume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(m_service.logInClient());
        m_channels =
            channels(m_service.get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken()), 2);
        QCOMPARE(m_channels.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isUp(), kWaitMs);
    }

    // The feeds stop while the link is lost; when it is back every tile loads its feed
    // again, from its first frame, and a channel that went offline meanwhile (the client
    // was not told) shows "Offline" in its tile and in the tree.
    void feedsStallWhileLostAndResumeWithTheServiceStatuses()
    {
        LivePage page;
        page.resize(1000, 700);
        page.init(1, 0, nullptr);
        QVERIFY(page.openChannel(m_channels[0].guid));
        QVERIFY(page.openChannel(m_channels[1].guid));
        TestFeedTile* goesOffline = page.tileOf(m_channels[0].guid);
        TestFeedTile* staysOnline = page.tileOf(m_channels[1].guid);
        QVERIFY(goesOffline && staysOnline && goesOffline != staysOnline);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(goesOffline->isAnimating() && staysOnline->isAnimating());
        // Long enough that a feed from its first frame is told apart.
        QTRY_VERIFY_WITH_TIMEOUT(staysOnline->frameCount() > 40, kWaitMs);

        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(SdkLinkState::processWide()->isLost(), kWaitMs);
        for (TestFeedTile* tile : {goesOffline, staysOnline}) {
            QVERIFY(tile->isStalled());
            QVERIFY(!tile->isAnimating());
        }
        const int framesBefore = staysOnline->frameCount();
        QVERIFY(framesBefore > 40);
        QVERIFY(setStoredStatus(m_service.dataDir(), m_channels[0].guid, 0));

        QVERIFY(m_service.start());
        QTRY_VERIFY_WITH_TIMEOUT(!staysOnline->isStalled(), kWaitMs);
        QVERIFY(staysOnline->frameCount() < framesBefore);
        QVERIFY(staysOnline->isAnimating());
        QVERIFY(staysOnline->isOnline());
        QVERIFY(!goesOffline->isStalled());
        QVERIFY(!goesOffline->isOnline());
        QVERIFY(!goesOffline->isAnimating());
        QTreeWidgetItem* item = findItem(page.deviceTree(), m_channels[0].name);
        QVERIFY(item);
        QCOMPARE(item->toolTip(0), QStringLiteral("Offline"));
        ClientData::StatusMap status;
        kvClientData()->GetDeviceStatus({m_channels[0].deviceGuid}, status);
        QCOMPARE(status[m_channels[0].deviceGuid][m_channels[0].channelNo], 0);
    }

private:
    ServiceFixture m_service;
    QList<ChannelRef> m_channels;
};

KV_TEST_MAIN(TestLiveResume)
#include "tst_liveresume.moc"
