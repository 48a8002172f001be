#include "ClientData.h"
#include "KvNvrPlayPage.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "PlayBackVideoModel.h"
#include "ServiceFixture.h"
#include "TestFeedTile.h"
#include "VideoModel.h"

#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <functional>

namespace {

// What the slots need to address one channel: guid opens it and finds its tile, deviceGuid with
// channelNo sets its state, and name finds it in the tree.
struct ChannelRef
{
    std::string deviceGuid;
    std::string guid;
    int channelNo = 0;
    QString name;
};

// Returns the first channel in document order, passing over groups and devices that have none. An
// answer without channels gives a default ChannelRef, whose empty guid initTestCase() tests for.
ChannelRef firstChannel(const QJsonObject& devices)
{
    for (const QJsonValue& g : devices.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue& d : g.toObject().value(QStringLiteral("devices")).toArray())
            for (const QJsonValue& c : d.toObject().value(QStringLiteral("channels")).toArray()) {
                const QJsonObject ch = c.toObject();
                // The braces fill ChannelRef by position, so this order has to follow the order of
                // its fields.
                return {d.toObject().value(QStringLiteral("guid")).toString().toStdString(),
                        ch.value(QStringLiteral("guid")).toString().toStdString(),
                        ch.value(QStringLiteral("channelNo")).toInt(),
                        ch.value(QStringLiteral("name")).toString()};
            }
    return {};
}

// Searches column 0 at all depths; without MatchRecursive only the groups at the top would be
// found. Several items with one name give the first, and no match gives nullptr.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestLivePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheServiceDeviceTree();
    void openedChannelShowsMovingFeedWhileVisible();
    void stopRecordClosesTheChannel();
    void nameAndStatusRecordsUpdateTreeAndTile();
    void fullScreenModeHidesTheTree();
    void playbackPageIgnoresLiveStopButTakesItsOwn();
    void fullScreenIsAskedForByButtonAndTile_data();
    void fullScreenIsAskedForByButtonAndTile();
    void closeActionClosesTheTile();
    void filterNarrowsTheTree();

private:
    // A member, so that one service and one login serve the whole run.
    ServiceFixture m_service;
    // The service's answer as read once at the start. It is the expected content of the tree and
    // does not follow later changes to the client data.
    QJsonObject m_devices;
    ChannelRef m_channel;
};

void TestLivePage::initTestCase()
{
    QVERIFY(m_service.isRunning());
    QVERIFY(m_service.logInClient());
    m_devices = m_service.get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken());
    m_channel = firstChannel(m_devices);
    QVERIFY2(!m_channel.guid.empty(), "the service has at least one channel");
}

void TestLivePage::showsTheServiceDeviceTree()
{
    LivePage page;
    page.init(1, 0, nullptr);
    page.setPageType(KV::PAGE_LIVE_VIEW);
    QCOMPARE(page.pageData().pageType, KV::PAGE_LIVE_VIEW);
    QCOMPARE(page.pageData().tabType, 1);
    QTreeWidget* tree = page.deviceTree();
    const QJsonArray groups = m_devices.value(QStringLiteral("groups")).toArray();
    // Groups and devices are compared by position, so the tree has to keep the service's order as
    // well as its counts.
    QCOMPARE(tree->topLevelItemCount(), groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        const QJsonObject group = groups[g].toObject();
        QTreeWidgetItem* groupItem = tree->topLevelItem(g);
        QCOMPARE(groupItem->text(0), group.value(QStringLiteral("name")).toString());
        const QJsonArray devices = group.value(QStringLiteral("devices")).toArray();
        QCOMPARE(groupItem->childCount(), devices.size());
        for (int d = 0; d < devices.size(); ++d) {
            const QJsonObject device = devices[d].toObject();
            QCOMPARE(groupItem->child(d)->text(0), device.value(QStringLiteral("name")).toString());
            // Channels are compared by number only; their names are looked up in other slots.
            QCOMPARE(groupItem->child(d)->childCount(),
                     device.value(QStringLiteral("channels")).toArray().size());
        }
    }
}

void TestLivePage::openedChannelShowsMovingFeedWhileVisible()
{
    LivePage page;
    page.resize(1000, 700);
    page.init(1, 0, nullptr);
    QTreeWidgetItem* item = findItem(page.deviceTree(), m_channel.name);
    QVERIFY(item);
    // As the user does it: a double click on the channel in the tree.
    emit page.deviceTree()->itemDoubleClicked(item, 0);
    // tileOf() gives null for a channel that is not open, and the slots use that as their test for
    // open and closed.
    TestFeedTile* tile = page.tileOf(m_channel.guid);
    QVERIFY(tile);
    QCOMPARE(tile->channelName(), m_channel.name);
    QVERIFY(kvVideoModel()->isPlaying(m_channel.guid));
    QVERIFY(!tile->isAnimating()); // not shown yet
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(tile->isAnimating());
    const int frames = tile->frameCount();
    // Asks for at least three more frames within 3 seconds, so one repaint caused by showing the
    // window is not taken for a moving picture.
    QTRY_VERIFY_WITH_TIMEOUT(tile->frameCount() > frames + 2, 3000);
    // One second of tolerance, because the clock may move on between drawing the frame and this
    // check.
    QVERIFY(qAbs(tile->shownTime().secsTo(QDateTime::currentDateTime())) <= 1);
    page.hide();
    QVERIFY(!tile->isAnimating());
    // Hiding stops the animation, but unInit() is what must end the playing state in the shared
    // model, which outlives this page.
    page.unInit(nullptr);
    QVERIFY(!kvVideoModel()->isPlaying(m_channel.guid));
}

void TestLivePage::stopRecordClosesTheChannel()
{
    LivePage page;
    page.init(1, 0, nullptr);
    QVERIFY(page.openChannel(m_channel.guid));
    // The record carries a pointer to a QString, not to the std::string used elsewhere, and the
    // string has to live until setNotify() returns.
    QString guid = QString::fromStdString(m_channel.guid);
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_LIVE_STOP_CHANNEL;
    record.data = &guid;
    page.setNotify(&record);
    QVERIFY(!page.tileOf(m_channel.guid));
    QVERIFY(!kvVideoModel()->isPlaying(m_channel.guid));
}

void TestLivePage::nameAndStatusRecordsUpdateTreeAndTile()
{
    LivePage page;
    page.init(1, 0, nullptr);
    QVERIFY(page.openChannel(m_channel.guid));
    TestFeedTile* tile = page.tileOf(m_channel.guid);
    QVERIFY(tile->isOnline());

    const QString renamed = QStringLiteral("Gate camera");
    QVERIFY(kvClientData()->SetNodeName(QString::fromStdString(m_channel.guid), renamed));
    // No data is set, so the new name can reach the page only through the client data changed
    // above.
    KV::_NOTIFY_PARAM names;
    names.type = KV::NOTIFY_CHANNEL_NAME_CHANGED;
    page.setNotify(&names);
    QCOMPARE(tile->channelName(), renamed);
    QVERIFY(findItem(page.deviceTree(), renamed));

    // State 0 makes the channel offline and 1 brings it back. The tile is not checked until the
    // record below has told the page.
    QVERIFY(kvClientData()->SetDeviceState(m_channel.deviceGuid, m_channel.channelNo, 0));
    // A status record names the device, not the channel, so the page has to work out which tiles
    // belong to it.
    QString device = QString::fromStdString(m_channel.deviceGuid);
    KV::_NOTIFY_PARAM status;
    status.type = KV::NOTIFY_DEVICE_STATUS;
    status.data = &device;
    page.setNotify(&status);
    QVERIFY(!tile->isOnline());
    // Looked up under the new name, since the tree was already renamed above.
    QCOMPARE(findItem(page.deviceTree(), renamed)->toolTip(0), QStringLiteral("Offline"));

    // Put the client data back for the other tests.
    QVERIFY(kvClientData()->SetDeviceState(m_channel.deviceGuid, m_channel.channelNo, 1));
    // Other slots find the channel in the tree by m_channel.name, so the old name has to return.
    QVERIFY(kvClientData()->SetNodeName(QString::fromStdString(m_channel.guid), m_channel.name));
    page.unInit(nullptr);
}

void TestLivePage::fullScreenModeHidesTheTree()
{
    LivePage page;
    page.init(1, 0, nullptr);
    // isVisible() is true only when the parents are shown too, so the page must be on screen for
    // the checks of the tree to mean something.
    page.show();
    QVERIFY(page.deviceTree()->isVisible());
    qint32 mode = KV::MODE_FULL_SCREEN_PAGE;
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    record.data = &mode;
    page.setNotify(&record);
    QVERIFY(!page.deviceTree()->isVisible());
    // The record still points at this variable, so changing it is enough to send the same record
    // again with another mode.
    mode = KV::MODE_NORMAL;
    page.setNotify(&record);
    QVERIFY(page.deviceTree()->isVisible());
}

void TestLivePage::playbackPageIgnoresLiveStopButTakesItsOwn()
{
    KvNvrPlayPage page;
    page.init(3, 0, nullptr);
    QVERIFY(page.openChannel(m_channel.guid));
    QVERIFY(kvPlayBackVideoModel()->isPlaying(m_channel.guid));
    QString guid = QString::fromStdString(m_channel.guid);
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_LIVE_STOP_CHANNEL;
    record.data = &guid;
    page.setNotify(&record);
    // The live stop names an open channel and is still ignored, so the kind of the record decides,
    // not the guid. The same guid with the playback kind closes the tile next.
    QVERIFY(page.tileOf(m_channel.guid));
    record.type = KV::NOTIFY_PLAYBACK_STOP_CHANNEL;
    page.setNotify(&record);
    QVERIFY(!page.tileOf(m_channel.guid));
    QVERIFY(!kvPlayBackVideoModel()->isPlaying(m_channel.guid));
}

void TestLivePage::fullScreenIsAskedForByButtonAndTile_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("live view") << true;
    QTest::newRow("playback") << false;
}

void TestLivePage::fullScreenIsAskedForByButtonAndTile()
{
    QFETCH(bool, live);
    // Held through the common base class so that both rows run the same steps. Tab 1 goes with the
    // live page and 3 with the playback page.
    std::unique_ptr<PlayPageBase> page;
    if (live)
        page = std::make_unique<LivePage>();
    else
        page = std::make_unique<KvNvrPlayPage>();
    page->init(live ? 1 : 3, 0, nullptr);
    page->resize(1000, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QVERIFY(page->openChannel(m_channel.guid));
    QSignalSpy asked(page.get(), &PlayPageBase::modeRequested);

    QPushButton* button = page->fullScreenButton();
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->objectName(), QStringLiteral("fullScreenBtn"));
    button->click();
    QCOMPARE(asked.count(), 1);
    // takeFirst() also empties the spy, so the next count starts from 0 and 1 again means exactly
    // one new request.
    QCOMPARE(asked.takeFirst().at(0).toInt(), int(KV::MODE_FULL_SCREEN_PAGE));

    // A double click on a tile asks for full screen and leaves the channel open.
    TestFeedTile* second = page->tiles().at(1);
    QTest::mouseDClick(second, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.takeFirst().at(0).toInt(), int(KV::MODE_FULL_SCREEN_PAGE));
    // The double click also selects the tile it hits, while the channel opened before stays open.
    QVERIFY(second->isSelected());
    QVERIFY(page->tileOf(m_channel.guid));

    // Once the window has put the page in mode 3, a double click asks to come back.
    qint32 mode = KV::MODE_FULL_SCREEN_PAGE;
    // The clicks above only asked for the mode. The test now plays the window's part and sends the
    // record that really changes it.
    KV::_NOTIFY_PARAM record;
    record.type = KV::NOTIFY_MODE_CHANGE;
    record.data = &mode;
    page->setNotify(&record);
    // In full-screen mode the button is hidden, which leaves the double click on a tile as the way
    // back tested here.
    QVERIFY(!button->isVisible());
    QTest::mouseDClick(page->tileOf(m_channel.guid), Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.takeFirst().at(0).toInt(), int(KV::MODE_NORMAL));
    QVERIFY(page->tileOf(m_channel.guid));
    page->unInit(nullptr);
}

void TestLivePage::closeActionClosesTheTile()
{
    LivePage page;
    page.init(1, 0, nullptr);
    QVERIFY(page.openChannel(m_channel.guid));
    TestFeedTile* tile = page.tileOf(m_channel.guid);
    QVERIFY(tile);
    // With this policy Qt builds the context menu from the widget's own actions, so triggering the
    // action stands for choosing the menu entry.
    QCOMPARE(tile->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* close = tile->findChild<QAction*>(QStringLiteral("closeTileAction"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    close->trigger();
    QVERIFY(!page.tileOf(m_channel.guid));
    // Closing empties the tile but does not delete it, so the pointer and its action can be used
    // again below.
    QVERIFY(!tile->hasChannel());
    QVERIFY(!kvVideoModel()->isPlaying(m_channel.guid));
    // On an empty tile it does nothing.
    close->trigger();
    QVERIFY(!tile->hasChannel());
}

void TestLivePage::filterNarrowsTheTree()
{
    LivePage page;
    page.init(1, 0, nullptr);
    QTreeWidget* tree = page.deviceTree();
    QLineEdit* filter = page.deviceTreeFilter();
    QVERIFY(filter);
    const QString channel = m_channel.name;
    // Typed as the user does, in other case: the channel, its device and its group stay
    // once the tree shows the result of the whole text.
    QSignalSpy filtered(&page, &PlayPageBase::deviceTreeFiltered);
    const auto shows = [&](const QString& text) {
        return QTest::qWaitFor(
            [&] { return !filtered.isEmpty() && filtered.last().value(0).toString() == text; }, 5000);
    };
    QTest::keyClicks(filter, channel.toUpper());
    QVERIFY(shows(channel.toUpper()));
    QTreeWidgetItem* item = findItem(tree, channel);
    QVERIFY(item);
    QVERIFY(!item->isHidden());
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        QVERIFY(!up->isHidden());
    // Every item left holds the text in its name or in one of its children's.
    std::function<bool(QTreeWidgetItem*)> holds = [&](QTreeWidgetItem* it) {
        if (it->text(0).contains(channel, Qt::CaseInsensitive))
            return true;
        for (int i = 0; i < it->childCount(); ++i)
            if (holds(it->child(i)))
                return true;
        return false;
    };
    int shown = 0;
    int all = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++all;
        if ((*it)->isHidden())
            continue;
        ++shown;
        QVERIFY2(holds(*it), qPrintable((*it)->text(0)));
    }
    QVERIFY(shown < all);
    // A text nothing holds hides everything; clearing it shows the whole tree again.
    filter->setText(QStringLiteral("no such channel name"));
    QVERIFY(shows(QStringLiteral("no such channel name")));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        QVERIFY((*it)->isHidden());
    filter->clear();
    QVERIFY(shows(QString()));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        QVERIFY(!(*it)->isHidden());
}

KV_TEST_MAIN(TestLivePage)
#include "tst_livepage.moc"
