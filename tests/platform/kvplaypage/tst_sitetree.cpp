// The live view's device tree at the scale of a real site: a service seeded with 1,000
// devices and 10,000 channels (the demo site), the client data loaded from it as at a
// login, and the tree as the user sees it: every channel under its device, what the
// filter leaves, and Expand All / Collapse All from the tree's menu.
#include "ClientData.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "ServiceFixture.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int kDevices = 1000;

struct SiteChannel
{
    QString group;
    QString device;
    QString name;
};

// The names on the rows the user sees, from the top down (collapsed and filtered rows left
// out), with their depth: 0 group, 1 device, 2 channel.
QList<QPair<int, QString>> shownRows(QTreeWidget* tree)
{
    QList<QPair<int, QString>> rows;
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (tree->isRowHidden(index.row(), index.parent()))
            continue;
        int depth = 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        rows.append({depth, index.data().toString()});
    }
    return rows;
}

// The channel names the user sees, each with the device row it is under.
std::multiset<std::pair<QString, QString>> shownChannels(QTreeWidget* tree)
{
    std::multiset<std::pair<QString, QString>> channels;
    QString device;
    for (const auto& [depth, name] : shownRows(tree)) {
        if (depth == 1)
            device = name;
        else if (depth == 2)
            channels.insert({device, name});
    }
    return channels;
}

} // namespace

class TestSiteTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void treeHoldsEveryChannelUnderItsDevice();
    void filterFindsTheChannels_data();
    void filterFindsTheChannels();
    void expandAllExpandsEveryDevice();
    void treeChangedKeepsTheRowsAsTheOperatorLeftThem();

private:
    // The page opened and shown, its tree built from the client data.
    void open(LivePage& page);
    // Types text into the filter and waits until the tree shows its result.
    bool filterBy(LivePage& page, const QString& text);

    ServiceFixture m_service{false};
    std::vector<SiteChannel> m_channels;
    int m_groups = 0;
    int m_deviceCount = 0;
};

void TestSiteTree::initTestCase()
{
    m_service.setDemoDevices(kDevices);
    QVERIFY(m_service.start());
    QVERIFY(m_service.logInClient());
    const QJsonObject site =
        m_service.get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken(), 20000);
    for (const QJsonValue& g : site.value(QStringLiteral("groups")).toArray()) {
        ++m_groups;
        const QJsonObject group = g.toObject();
        for (const QJsonValue& d : group.value(QStringLiteral("devices")).toArray()) {
            ++m_deviceCount;
            const QJsonObject device = d.toObject();
            for (const QJsonValue& c : device.value(QStringLiteral("channels")).toArray())
                m_channels.push_back({group.value(QStringLiteral("name")).toString(),
                                      device.value(QStringLiteral("name")).toString(),
                                      c.toObject().value(QStringLiteral("name")).toString()});
        }
    }
    QCOMPARE(m_deviceCount, kDevices);
    QCOMPARE(int(m_channels.size()), kDevices * 10);
}

void TestSiteTree::open(LivePage& page)
{
    page.resize(1280, 800);
    page.init(1, 0, nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, 5000));
}

bool TestSiteTree::filterBy(LivePage& page, const QString& text)
{
    QSignalSpy filtered(&page, &PlayPageBase::deviceTreeFiltered);
    QLineEdit* filter = page.deviceTreeFilter();
    filter->setFocus();
    filter->selectAll();
    if (text.isEmpty())
        QTest::keyClick(filter, Qt::Key_Backspace);
    else
        QTest::keyClicks(filter, text);
    return QTest::qWaitFor([&] { return !filtered.isEmpty() && filtered.last().value(0).toString() == text; },
                           5000);
}

void TestSiteTree::treeHoldsEveryChannelUnderItsDevice()
{
    LivePage page;
    open(page);
    std::multiset<std::pair<QString, QString>> expected;
    for (const SiteChannel& channel : m_channels)
        expected.insert({channel.device, channel.name});
    QCOMPARE(shownChannels(page.deviceTree()), expected);
    const QList<QPair<int, QString>> rows = shownRows(page.deviceTree());
    QCOMPARE(rows.size(), m_groups + m_deviceCount + int(m_channels.size()));
}

void TestSiteTree::filterFindsTheChannels_data()
{
    QTest::addColumn<QString>("text");
    // The channels expected: those whose name, device's name or group's name holds the
    // text in any case (a device's name keeps all its channels); -1: more than one.
    QTest::addColumn<int>("count");
    // Device 0511 has 16 channels, the eighth its server room.
    QTest::newRow("a channel's name") << QStringLiteral("Server room 511") << 1;
    QTest::newRow("part of names, other case") << QStringLiteral("ROOM 51") << -1;
    QTest::newRow("a device's name") << QStringLiteral("Device 0511") << 16;
    QTest::newRow("no match") << QStringLiteral("no such camera") << 0;
}

void TestSiteTree::filterFindsTheChannels()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    LivePage page;
    open(page);
    QVERIFY(filterBy(page, text));
    std::multiset<std::pair<QString, QString>> expected;
    for (const SiteChannel& channel : m_channels) {
        if (channel.name.contains(text, Qt::CaseInsensitive) ||
            channel.device.contains(text, Qt::CaseInsensitive) ||
            channel.group.contains(text, Qt::CaseInsensitive))
            expected.insert({channel.device, channel.name});
    }
    if (count >= 0)
        QCOMPARE(int(expected.size()), count);
    else
        QVERIFY(expected.size() > 1);
    QCOMPARE(shownChannels(page.deviceTree()), expected);
    // Cleared, the whole tree is back.
    QVERIFY(filterBy(page, QString()));
    QCOMPARE(int(shownChannels(page.deviceTree()).size()), int(m_channels.size()));
}

void TestSiteTree::expandAllExpandsEveryDevice()
{
    LivePage page;
    open(page);
    QTreeWidget* tree = page.deviceTree();
    auto* collapseAll = tree->findChild<QAction*>(QStringLiteral("collapseAllAction"));
    auto* expandAll = tree->findChild<QAction*>(QStringLiteral("expandAllAction"));
    QVERIFY(collapseAll && expandAll);
    QVERIFY(tree->actions().contains(collapseAll) && tree->actions().contains(expandAll));
    QCOMPARE(tree->contextMenuPolicy(), Qt::ActionsContextMenu);

    collapseAll->trigger();
    QCOMPARE(shownRows(tree).size(), m_groups);
    expandAll->trigger();
    int devices = 0;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        QVERIFY(group->isExpanded());
        for (int d = 0; d < group->childCount(); ++d, ++devices)
            QVERIFY2(group->child(d)->isExpanded(), qPrintable(group->child(d)->text(0)));
    }
    QCOMPARE(devices, m_deviceCount);
    QCOMPARE(int(shownChannels(tree).size()), int(m_channels.size()));
}

void TestSiteTree::treeChangedKeepsTheRowsAsTheOperatorLeftThem()
{
    LivePage page;
    open(page);
    QTreeWidget* tree = page.deviceTree();
    tree->findChild<QAction*>(QStringLiteral("collapseAllAction"))->trigger();
    tree->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* device = tree->topLevelItem(0)->child(0);
    device->setExpanded(true);
    const QList<QPair<int, QString>> left = shownRows(tree);
    QVERIFY(left.size() > m_groups);

    // The same groups, devices and channels again: the rows stay as they were.
    KV::_NOTIFY_PARAM changed;
    changed.type = KV::NOTIFY_DEVICE_TREE_CHANGED;
    page.setNotify(&changed);
    QCOMPARE(shownRows(tree), left);
    QCOMPARE(tree->topLevelItem(0)->child(0), device);

    // A device fewer: the tree is built again and no longer shows it.
    QJsonObject site =
        m_service.get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken(), 20000);
    QJsonArray groups = site.value(QStringLiteral("groups")).toArray();
    QJsonObject first = groups.first().toObject();
    QJsonArray devices = first.value(QStringLiteral("devices")).toArray();
    const QString removed = devices.first().toObject().value(QStringLiteral("name")).toString();
    const int removedChannels =
        int(devices.first().toObject().value(QStringLiteral("channels")).toArray().size());
    devices.removeFirst();
    first.insert(QStringLiteral("devices"), devices);
    groups.replace(0, first);
    site.insert(QStringLiteral("groups"), groups);
    const auto restore = qScopeGuard([] { kvClientData()->Init(); });
    QVERIFY(kvClientData()->LoadFromJson(QJsonDocument(site).toJson(QJsonDocument::Compact)));
    page.setNotify(&changed);
    const std::multiset<std::pair<QString, QString>> shown = shownChannels(tree);
    QCOMPARE(int(shown.size()), int(m_channels.size()) - removedChannels);
    QVERIFY(
        std::none_of(shown.cbegin(), shown.cend(), [&](const auto& row) { return row.first == removed; }));
}

KV_TEST_MAIN(TestSiteTree)
#include "tst_sitetree.moc"
