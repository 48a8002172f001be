#include "PlayPageBase.h"

#include "CTreeNodeInfo.h"
#include "ClientData.h"
#include "DeviceTreeModelBase.h"
#include "KvAssert.h"
#include "SkinMgr.h"
#include "TestFeedTile.h"
#include "platform/kvplaypage/PlayPageLog.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kMaxTiles = 16;
constexpr int kGuidRole = Qt::UserRole + 1;
constexpr int kNodeTypeRole = Qt::UserRole + 2;
constexpr int kStatusRole = Qt::UserRole + 3;
constexpr int kSplits[] = {1, 4, 9, 16};
// How long the filter waits for the next key before it narrows the tree.
constexpr int kFilterDelayMs = 30;

// One row of the device tree. A site has tens of thousands of them, so a row keeps its
// node's guid, kind and status as members and answers those roles, its tool tip and its
// colour from them (one allocation a row, texts always in the current language) instead
// of storing each role; and it keeps its name in lower case for the filter.
class DeviceTreeItem : public QTreeWidgetItem
{
public:
    explicit DeviceTreeItem(const CTreeNodeInfo& node)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), m_guid(QString::fromStdString(node.GetNodeGuid())),
          m_type(node.GetNodeType()), m_status(node.GetStatus())
    {
        setText(0, node.GetNodeName());
    }

    bool isChannel() const { return m_type == CTreeNodeInfo::NODE_CHANNEL; }
    const QString& guid() const { return m_guid; }
    const QString& lowerName() const { return m_lowerName; }
    // Hidden by the filter; the view is only told of a change.
    void setFilteredOut(bool out)
    {
        if (out == m_filteredOut)
            return;
        m_filteredOut = out;
        setHidden(out);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case kGuidRole:
                return m_guid;
            case kNodeTypeRole:
                return int(m_type);
            case kStatusRole:
                return m_status;
            case Qt::ToolTipRole:
                if (isChannel())
                    return m_status != 0 ? PlayPageBase::tr("Online") : PlayPageBase::tr("Offline");
                break;
            case Qt::ForegroundRole:
                if (isChannel() && m_status == 0)
                    return QBrush(QColor(SkinMgr::thirdLevelTextColor()));
                break;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && role == kStatusRole) {
            if (value.toInt() != m_status) {
                m_status = value.toInt();
                emitDataChanged();
            }
            return;
        }
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            m_lowerName = value.toString().toLower();
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString m_guid;
    QString m_lowerName;
    CTreeNodeInfo::NodeType m_type;
    int m_status;
    bool m_filteredOut = false;
};

DeviceTreeItem* rowOf(QTreeWidgetItem* item)
{
    return item && item->type() == QTreeWidgetItem::UserType ? static_cast<DeviceTreeItem*>(item) : nullptr;
}

} // namespace

PlayPageBase::PlayPageBase(QWidget* parent) : KvPage(parent)
{
    // The subclass isn't constructed yet, so nothing in buildUi() may depend on model() or
    // clientTree(). The tree is filled in init().
    buildUi();
}

// The channels are closed by the subclass destructors, since closeAll() needs their model().
PlayPageBase::~PlayPageBase() = default;

void PlayPageBase::buildUi()
{
    setObjectName(QStringLiteral("playPage"));
    setStyleSheet(
        QStringLiteral("#playPage,#playGrid{background:%1;}"
                       "#playToolBar{background:%6;}"
                       "#deviceTree{background:%2;color:%3;border:none;}"
                       "#deviceTreeFilter{background:%2;color:%3;border:1px solid %4;border-radius:4px;"
                       "margin:6px;padding:3px 6px;}"
                       "#deviceTreeFilter:focus{border-color:%5;}"
                       "#playToolBar QPushButton{color:%3;background:transparent;border:1px solid %4;"
                       "border-radius:4px;min-width:36px;min-height:24px;}"
                       "#playToolBar QPushButton#fullScreenBtn{padding:0 12px;}"
                       "#playToolBar QPushButton:checked{background:%5;border-color:%5;}"
                       "#playToolBar QPushButton:focus{border-color:%5;}")
            .arg(SkinMgr::mainBackgroundColor(), SkinMgr::themeColor(), SkinMgr::oneLevelTextColor(),
                 SkinMgr::dlgBorderColor(), SkinMgr::hoverRedColor())
            .arg(SkinMgr::themeSecondColor()));

    m_pSideBar = new QWidget(this);
    m_pSideBar->setFixedWidth(260);
    m_pTree = new QTreeWidget(m_pSideBar);
    m_pTree->setObjectName(QStringLiteral("deviceTree"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    // Every row is one line of text: the view lays out tens of thousands of rows from the
    // height of one.
    m_pTree->setUniformRowHeights(true);
    // Narrows the tree to the items whose name holds the text, with their groups.
    m_pFilter = new QLineEdit(m_pSideBar);
    m_pFilter->setObjectName(QStringLiteral("deviceTreeFilter"));
    m_pFilter->setPlaceholderText(tr("Filter channels"));
    m_pFilter->setAccessibleName(tr("Filter channels"));
    m_pFilter->setClearButtonEnabled(true);
    m_pFilterTimer = new QTimer(this);
    m_pFilterTimer->setSingleShot(true);
    m_pFilterTimer->setInterval(kFilterDelayMs);
    connect(m_pFilterTimer, &QTimer::timeout, this, &PlayPageBase::applyFilter);
    connect(m_pFilter, &QLineEdit::textChanged, this, &PlayPageBase::onFilterEdited);
    auto* sideLayout = new QVBoxLayout(m_pSideBar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    sideLayout->addWidget(m_pFilter);
    sideLayout->addWidget(m_pTree);
    auto* expandAll = new QAction(tr("Expand All"), m_pTree);
    expandAll->setObjectName(QStringLiteral("expandAllAction"));
    connect(expandAll, &QAction::triggered, m_pTree, &QTreeWidget::expandAll);
    auto* collapseAll = new QAction(tr("Collapse All"), m_pTree);
    collapseAll->setObjectName(QStringLiteral("collapseAllAction"));
    connect(collapseAll, &QAction::triggered, m_pTree, &QTreeWidget::collapseAll);
    m_pTree->addActions({expandAll, collapseAll});
    m_pTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, kNodeTypeRole).toInt() == CTreeNodeInfo::NODE_CHANNEL)
            openChannel(item->data(0, kGuidRole).toString().toStdString());
    });

    m_pToolBar = new QWidget(this);
    m_pToolBar->setObjectName(QStringLiteral("playToolBar"));
    m_pToolBar->setAttribute(Qt::WA_StyledBackground);
    auto* toolLayout = new QHBoxLayout(m_pToolBar);
    toolLayout->setContentsMargins(8, 4, 8, 4);
    toolLayout->addStretch(1);
    auto* group = new QButtonGroup(this);
    for (const int split : kSplits) {
        auto* btn = new QPushButton(QString::number(split), m_pToolBar);
        btn->setObjectName(QStringLiteral("split%1Btn").arg(split));
        btn->setCheckable(true);
        btn->setToolTip(tr("%n window(s)", nullptr, split));
        group->addButton(btn);
        toolLayout->addWidget(btn);
        m_splitBtns.append(btn);
        connect(btn, &QPushButton::clicked, this, [this, split] { setSplitCount(split); });
    }
    m_pFullScreenBtn = new QPushButton(tr("Full Screen"), m_pToolBar);
    m_pFullScreenBtn->setObjectName(QStringLiteral("fullScreenBtn"));
    m_pFullScreenBtn->setToolTip(tr("Full Screen"));
    toolLayout->addSpacing(12);
    toolLayout->addWidget(m_pFullScreenBtn);
    connect(m_pFullScreenBtn, &QPushButton::clicked, this,
            [this] { emit modeRequested(KV::MODE_FULL_SCREEN_PAGE); });

    m_pGridHost = new QWidget(this);
    m_pGridHost->setObjectName(QStringLiteral("playGrid"));
    m_pGridHost->setAttribute(Qt::WA_StyledBackground);
    m_pGrid = new QGridLayout(m_pGridHost);
    m_pGrid->setContentsMargins(2, 2, 2, 2);
    m_pGrid->setSpacing(2);
    for (int i = 0; i < kMaxTiles; ++i) {
        auto* tile = new TestFeedTile(i, m_pGridHost);
        tile->hide();
        connect(tile, &TestFeedTile::clicked, this, &PlayPageBase::selectTile);
        connect(tile, &TestFeedTile::doubleClicked, this, &PlayPageBase::onTileDoubleClicked);
        addTileCloseAction(tile);
        m_allTiles.append(tile);
    }

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_pToolBar);
    right->addWidget(m_pGridHost, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pSideBar);
    layout->addLayout(right, 1);

    rebuildGrid();
    selectTile(0);
}

void PlayPageBase::changeEvent(QEvent* event)
{
    // The full screen button is created after the filter field and the split buttons, so testing
    // it covers those too.
    if (event->type() == QEvent::LanguageChange && m_pFullScreenBtn) {
        for (int i = 0; i < m_splitBtns.size(); ++i)
            m_splitBtns.at(i)->setToolTip(tr("%n window(s)", nullptr, kSplits[i]));
        m_pFullScreenBtn->setText(tr("Full Screen"));
        m_pFullScreenBtn->setToolTip(tr("Full Screen"));
        m_pFilter->setPlaceholderText(tr("Filter channels"));
        m_pFilter->setAccessibleName(tr("Filter channels"));
        for (TestFeedTile* tile : std::as_const(m_allTiles)) {
            if (auto* close = tile->findChild<QAction*>(QStringLiteral("closeTileAction")))
                close->setText(tr("Close"));
        }
    }
    KvPage::changeEvent(event);
}

void PlayPageBase::addTileCloseAction(TestFeedTile* tile)
{
    auto* close = new QAction(tr("Close"), tile);
    close->setObjectName(QStringLiteral("closeTileAction"));
    tile->addAction(close);
    tile->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The channel is read when the action is triggered, so the menu follows whatever the tile
    // shows by then. An empty tile does nothing.
    connect(close, &QAction::triggered, this, [this, tile] {
        if (tile->hasChannel())
            closeChannel(tile->channelGuid());
    });
}

void PlayPageBase::onTileDoubleClicked(int index)
{
    // Selecting first means that a receiver of the mode request already finds this tile selected.
    selectTile(index);
    // A double click goes into full screen and, once there, back out.
    emit modeRequested(currentMode() == KV::MODE_FULL_SCREEN_PAGE ? KV::MODE_NORMAL
                                                                  : KV::MODE_FULL_SCREEN_PAGE);
}

void PlayPageBase::init(int tabType, int stateType, void* data)
{
    KvPage::init(tabType, stateType, data);
    // prepareTile() is virtual and may need subclass state, so it is called here and not while the
    // tiles are built.
    for (TestFeedTile* tile : std::as_const(m_allTiles))
        prepareTile(tile);
    reloadTree();
    // The unique connection lets init() run again without reloading the tree twice per change.
    connect(model(), &DeviceTreeModelBase::sig_treeChanged, this, &PlayPageBase::reloadTree,
            Qt::UniqueConnection);
}

void PlayPageBase::unInit(void* data)
{
    // Disconnected first so that no tree change starts a reload while the channels are closing.
    disconnect(model(), &DeviceTreeModelBase::sig_treeChanged, this, &PlayPageBase::reloadTree);
    closeAll();
    KvPage::unInit(data);
}

void PlayPageBase::prepareTile(TestFeedTile*) {}

// Returning false tells setNotify() that the record was not for this page, and it takes back its
// count.
bool PlayPageBase::handleOwnRecord(const KV::_NOTIFY_PARAM*)
{
    return false;
}

// The record's data is untyped, so the caller has to know what it holds: a QString when isString
// is true, otherwise a QByteArray with UTF-8 text. A wrong flag would read the memory as the wrong
// type. No data gives an empty string, which closeChannel() ignores.
QString PlayPageBase::guidOf(const KV::_NOTIFY_PARAM* record, bool isString)
{
    if (!record->data)
        return QString();
    if (isString)
        return *static_cast<const QString*>(record->data);
    return QString::fromUtf8(*static_cast<const QByteArray*>(record->data));
}

void PlayPageBase::setNotify(const KV::_NOTIFY_PARAM* record)
{
    KV_ASSERT(record, return);
    ++m_handledRecords;
    const int type = record->type;
    if (type == stopType()) {
        const QString guid = guidOf(record, true);
        qCDebug(lcPlayPage) << "stop showing channel" << guid;
        closeChannel(guid.toStdString());
        return;
    }
    switch (type) {
    case KV::NOTIFY_MODE_CHANGE:
        KvPage::setNotify(record); // calls setMode
        return;
    case KV::NOTIFY_PLAY_STATE:
        refreshFromClientData(false, true);
        return;
    case KV::NOTIFY_RECORD_STATE:
        toggleRecording(guidOf(record, false).toStdString());
        return;
    case KV::NOTIFY_DEVICE_STATUS:
        refreshDevice(guidOf(record, true));
        return;
    case KV::NOTIFY_PAGE_REFRESH:
    case KV::NOTIFY_DEVICE_TREE_CHANGED:
        reloadTree();
        return;
    case KV::NOTIFY_CHANNEL_NAME_CHANGED:
        refreshFromClientData(true, false);
        return;
    default:
        break;
    }
    if (!handleOwnRecord(record))
        --m_handledRecords;
}

void PlayPageBase::setMode(KV::ModeType mode)
{
    KvPage::setMode(mode);
    const bool bands = mode != KV::MODE_FULL_SCREEN_PAGE;
    // Modes other than full screen and normal leave both bars as they are.
    if (mode == KV::MODE_FULL_SCREEN_PAGE || mode == KV::MODE_NORMAL) {
        m_pSideBar->setVisible(bands);
        m_pToolBar->setVisible(bands);
    }
}

// The tiles in the grid are the first m_splitCount of the list.
QList<TestFeedTile*> PlayPageBase::tiles() const
{
    return m_allTiles.mid(0, m_splitCount);
}

// Looks at the tiles in the grid only and returns the first match, or null.
TestFeedTile* PlayPageBase::tileOf(const std::string& channelGuid) const
{
    for (TestFeedTile* tile : tiles())
        if (tile->hasChannel() && tile->channelGuid() == channelGuid)
            return tile;
    return nullptr;
}

TestFeedTile* PlayPageBase::selectedTile() const
{
    // value() gives null for an index outside the list instead of failing.
    return m_allTiles.value(m_selected);
}

// A count that has no split button is ignored.
void PlayPageBase::setSplitCount(int count)
{
    if (std::find(std::begin(kSplits), std::end(kSplits), count) == std::end(kSplits))
        return;
    // Tiles that no longer fit are closed, as a user sees them disappear.
    for (int i = count; i < m_splitCount; ++i)
        if (m_allTiles[i]->hasChannel())
            closeChannel(m_allTiles[i]->channelGuid());
    // Changed only after the loop, which needs the old count as its end. Going from 16 to 4 closes
    // the channels in tiles 4 to 15.
    m_splitCount = count;
    rebuildGrid();
    if (m_selected >= count)
        selectTile(0);
}

// Takes every tile out of the layout, then places the first m_splitCount row by row. With a split
// of 9 the side is 3, and tile 5 lands in row 1, column 2.
void PlayPageBase::rebuildGrid()
{
    for (TestFeedTile* tile : std::as_const(m_allTiles)) {
        m_pGrid->removeWidget(tile);
        tile->hide();
    }
    // Rounded rather than cut off, so a root slightly below a whole number can't lose a row.
    const int side = int(std::lround(std::sqrt(double(m_splitCount))));
    for (int i = 0; i < m_splitCount; ++i) {
        m_pGrid->addWidget(m_allTiles[i], i / side, i % side);
        m_allTiles[i]->show();
    }
    // The button text is read back as its split, so it has to stay a bare number.
    for (QPushButton* btn : std::as_const(m_splitBtns))
        btn->setChecked(btn->text().toInt() == m_splitCount);
}

void PlayPageBase::selectTile(int index)
{
    // An index outside the current split keeps the selection as it was.
    if (index < 0 || index >= m_splitCount)
        return;
    m_selected = index;
    for (TestFeedTile* tile : std::as_const(m_allTiles))
        tile->setSelected(tile->index() == index);
}

// Shows a channel of the loaded tree and returns false for an unknown guid or a node of another
// type. An index inside the split is used as given; with another index the method picks the tile.
// On success the selection moves to the tile used.
bool PlayPageBase::openChannel(const std::string& channelGuid, int index)
{
    const CTreeNodeInfo::Ptr node = m_root ? m_root->FindNode(channelGuid) : nullptr;
    if (!node || node->GetNodeType() != CTreeNodeInfo::NODE_CHANNEL)
        return false;
    // The selected tile is taken if it is free, otherwise the first free one. With a split of 4,
    // tile 0 selected and tiles 0 and 1 busy, the channel goes to tile 2. When all four are busy
    // it replaces the one in tile 0.
    if (index < 0 || index >= m_splitCount) {
        index = m_selected;
        if (m_allTiles[index]->hasChannel()) {
            for (int i = 0; i < m_splitCount; ++i)
                if (!m_allTiles[i]->hasChannel()) {
                    index = i;
                    break;
                }
        }
    }
    TestFeedTile* tile = m_allTiles[index];
    if (tile->hasChannel() && tile->channelGuid() != channelGuid) {
        // Copied before the tile is cleared, since the guid is needed afterwards. The replaced
        // channel loses its playing mark only if no other tile in the grid still shows it.
        const std::string previous = tile->channelGuid();
        tile->clearChannel();
        if (!tileOf(previous))
            model()->setPlaying(previous, false);
    }
    tile->setChannel(channelGuid, node->GetNodeName(), isOnline(node->GetStatus()));
    model()->setPlaying(channelGuid, true);
    selectTile(index);
    return true;
}

// Works by channel, not by tile: every tile that shows the channel is cleared, and an empty guid
// does nothing.
void PlayPageBase::closeChannel(const std::string& guid)
{
    // A copy: callers pass a tile's own guid, which clearing the tile empties.
    const std::string channelGuid = guid;
    if (channelGuid.empty())
        return;
    bool closed = false;
    for (TestFeedTile* tile : std::as_const(m_allTiles))
        if (tile->hasChannel() && tile->channelGuid() == channelGuid) {
            tile->clearChannel();
            closed = true;
        }
    // Also resets the mark when no tile showed the channel but the model still counts it as
    // playing. Otherwise the model is not touched.
    if (closed || model()->isPlaying(channelGuid))
        model()->setPlaying(channelGuid, false);
}

// Each closeChannel() call clears all tiles of its channel, so a channel shown twice is skipped
// the second time. It uses model(), so it has to run while the subclass is still alive.
void PlayPageBase::closeAll()
{
    for (TestFeedTile* tile : std::as_const(m_allTiles))
        if (tile->hasChannel())
            closeChannel(tile->channelGuid());
}

bool PlayPageBase::hasShapeOf(const std::shared_ptr<CTreeNodeInfo>& root) const
{
    if (!root || m_items.isEmpty())
        return false;
    // The same nodes in the same places: each row's children are the node's, in order.
    // (A guid that is not plain ASCII never compares equal here; the tree is then rebuilt.)
    std::function<bool(const CTreeNodeInfo::Ptr&, QTreeWidgetItem*)> same =
        [&](const CTreeNodeInfo::Ptr& node, QTreeWidgetItem* item) {
            const QList<CTreeNodeInfo::Ptr>& children = node->GetChildrenNode();
            const int count = item ? item->childCount() : m_pTree->topLevelItemCount();
            if (children.size() != count)
                return false;
            for (int i = 0; i < count; ++i) {
                DeviceTreeItem* row = rowOf(item ? item->child(i) : m_pTree->topLevelItem(i));
                if (!row || row->guid() != QLatin1String(children.at(i)->GetNodeGuid().c_str()) ||
                    !same(children.at(i), row))
                    return false;
            }
            return true;
        };
    return same(root, nullptr);
}

void PlayPageBase::updateRows(const std::shared_ptr<CTreeNodeInfo>& root, bool names, bool statuses)
{
    // One walk of the fresh tree; each node finds its row by its guid.
    std::function<void(const CTreeNodeInfo::Ptr&)> update = [&](const CTreeNodeInfo::Ptr& node) {
        for (const CTreeNodeInfo::Ptr& child : node->GetChildrenNode()) {
            if (DeviceTreeItem* row = rowOf(m_items.value(QString::fromStdString(child->GetNodeGuid())))) {
                if (names && row->text(0) != child->GetNodeName())
                    row->setText(0, child->GetNodeName());
                if (statuses && row->isChannel())
                    row->setData(0, kStatusRole, child->GetStatus());
            }
            update(child);
        }
    };
    update(root);
    // A renamed row may now hold the filter's text, or no longer.
    if (names && !m_filteredText.isEmpty())
        applyFilter();
}

void PlayPageBase::reloadTree()
{
    std::shared_ptr<CTreeNodeInfo> root = clientTree();
    // A tree of the same groups, devices and channels is updated in place: the rows the
    // user expanded, collapsed or scrolled to stay as they were.
    if (hasShapeOf(root))
        updateRows(root, true, true);
    else
        fillTree(root);
    m_root = root;
    // Tiles of channels that are gone close; the others take the current names.
    for (TestFeedTile* tile : std::as_const(m_allTiles)) {
        if (!tile->hasChannel())
            continue;
        const CTreeNodeInfo::Ptr node = m_root ? m_root->FindNode(tile->channelGuid()) : nullptr;
        if (!node) {
            closeChannel(tile->channelGuid());
            continue;
        }
        tile->setChannelName(node->GetNodeName());
        tile->setOnline(isOnline(node->GetStatus()));
    }
}

void PlayPageBase::fillTree(const std::shared_ptr<CTreeNodeInfo>& root)
{
    m_items.clear();
    // The old rows leave the view at once and are deleted on the next turn of the event
    // loop, so that a rebuild of a large site does not free tens of thousands of rows in
    // the same pass as it makes as many. No context object: once taken the rows belong
    // to nobody and must go also when the page has gone first.
    const QList<QTreeWidgetItem*> old = m_pTree->invisibleRootItem()->takeChildren();
    if (!old.isEmpty())
        QTimer::singleShot(0, [old] { qDeleteAll(old); });
    if (!root)
        return;
    // The rows are made apart from the view and handed to it at once: one insertion for
    // the whole tree instead of one (with its signals) for every row.
    QList<QTreeWidgetItem*> top;
    std::function<void(const CTreeNodeInfo::Ptr&, QTreeWidgetItem*)> add = [&](const CTreeNodeInfo::Ptr& node,
                                                                               QTreeWidgetItem* parent) {
        for (const CTreeNodeInfo::Ptr& child : node->GetChildrenNode()) {
            auto* item = new DeviceTreeItem(*child);
            m_items.insert(item->guid(), item);
            if (parent)
                parent->addChild(item);
            else
                top.append(item);
            add(child, item);
        }
    };
    add(root, nullptr);
    m_pTree->addTopLevelItems(top);
    m_pTree->expandAll();
    applyFilter();
}

void PlayPageBase::onFilterEdited()
{
    // A burst of keys (a paste, a fast typist) is filtered once, soon after the last key.
    m_pFilterTimer->start();
}

void PlayPageBase::applyFilter()
{
    m_pFilterTimer->stop();
    const QString text = m_pFilter->text().trimmed().toLower();
    // A row stays when its name holds the text, when it is below a row whose name holds
    // it (a device's channels, a group's devices), or when one of its children stays.
    std::function<bool(QTreeWidgetItem*, bool)> apply = [&](QTreeWidgetItem* item, bool aboveMatched) {
        DeviceTreeItem* row = rowOf(item);
        const bool matched = aboveMatched || text.isEmpty() || (row && row->lowerName().contains(text));
        bool childShown = false;
        for (int i = 0; i < item->childCount(); ++i)
            childShown = apply(item->child(i), matched) || childShown;
        const bool shown = matched || childShown;
        if (row)
            row->setFilteredOut(!shown);
        else
            item->setHidden(!shown);
        return shown;
    };
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        apply(m_pTree->topLevelItem(i), false);
    m_filteredText = m_pFilter->text().trimmed();
    emit deviceTreeFiltered(m_filteredText);
}

QTreeWidgetItem* PlayPageBase::findChannelItem(const std::string& guid) const
{
    DeviceTreeItem* row = rowOf(m_items.value(QString::fromStdString(guid)));
    return row && row->isChannel() ? row : nullptr;
}

void PlayPageBase::refreshFromClientData(bool names, bool statuses)
{
    // A fresh copy of the client data: the names and statuses as they stand now.
    std::shared_ptr<CTreeNodeInfo> root = clientTree();
    if (!root)
        return;
    updateRows(root, names, statuses);
    for (TestFeedTile* tile : std::as_const(m_allTiles)) {
        if (!tile->hasChannel())
            continue;
        const CTreeNodeInfo::Ptr node = root->FindNode(tile->channelGuid());
        if (!node)
            continue;
        if (names)
            tile->setChannelName(node->GetNodeName());
        if (statuses)
            tile->setOnline(isOnline(node->GetStatus()));
    }
    m_root = root;
}

void PlayPageBase::refreshDevice(const QString& deviceGuid)
{
    ClientData::StatusMap status;
    kvClientData()->GetDeviceStatus({deviceGuid.toStdString()}, status);
    const auto device = status.find(deviceGuid.toStdString());
    if (device == status.end())
        return;
    // Statuses by channel number of that device.
    const CTreeNodeInfo::Ptr deviceNode = m_root ? m_root->FindNode(device->first) : nullptr;
    if (!deviceNode)
        return;
    for (const CTreeNodeInfo::Ptr& channel : deviceNode->GetChildrenNode()) {
        const auto found = device->second.find(channel->GetChannelNo());
        if (found == device->second.end())
            continue;
        channel->SetStatus(found->second);
        const bool online = isOnline(found->second);
        if (QTreeWidgetItem* item = findChannelItem(channel->GetNodeGuid()))
            item->setData(0, kStatusRole, found->second);
        for (TestFeedTile* tile : std::as_const(m_allTiles))
            if (tile->hasChannel() && tile->channelGuid() == channel->GetNodeGuid())
                tile->setOnline(online);
    }
}

// Flips the mark instead of setting it, so two records for the same channel cancel out. Every tile
// that shows the channel is flipped.
void PlayPageBase::toggleRecording(const std::string& channelGuid)
{
    for (TestFeedTile* tile : std::as_const(m_allTiles))
        if (tile->hasChannel() && tile->channelGuid() == channelGuid)
            tile->setRecording(!tile->isRecording());
}
