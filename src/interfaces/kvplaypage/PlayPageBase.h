#pragma once

#include "KvPage.h"
#include "KvPlayPageGlobal.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <string>

class CTreeNodeInfo;
class DeviceTreeModelBase;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TestFeedTile;

// What the live view and the remote playback pages share: the device tree on the left
// (groups, devices, channels, from the logic library's client data), a grid of 1, 4, 9
// or 16 tiles with a drawn test feed on the right, and the handling of the notification
// records the client sends to play pages. No video is decoded.
//
// The tree opens with every group and device expanded; its context menu offers "Expand All"
// and "Collapse All" (actions "expandAllAction", "collapseAllAction").
// A channel is opened by double-clicking it in the tree (into the selected tile, else the
// first free one); a tile is closed by its context menu's "Close". The tool bar's
// full-screen button, or a double click on a tile, asks for display mode 3 (modeRequested);
// a double click on a tile in mode 3 asks for 0. The window that holds the page decides:
// the main window's display mode, or a detached window's own full screen. The page tells
// its model which channels it shows. Records handled (payloads as in KvTypes.h):
//  13 play state, 64 device status: statuses of the channel's / device's tiles and tree
//     items are taken again from the client data;
//  25 record state: the channel's tiles switch their recording mark;
//  stopType() (39 live, 40 playback): the channel's tiles are closed;
//  42 display mode: mode 3 hides tree and tool bar so the grid fills the page, 0 shows them;
//  53 page refresh, 58 device tree changed: the tree is rebuilt from the client data and
//     tiles of channels that are gone are closed;
//  59 channel names changed: names of tree items and tiles are taken again.
class KVPLAYPAGE_EXPORT PlayPageBase : public KvPage
{
    Q_OBJECT
public:
    explicit PlayPageBase(QWidget* parent = nullptr);
    ~PlayPageBase() override;

    void init(int tabType, int stateType, void* data) override;
    void unInit(void* data) override;
    void setNotify(const KV::_NOTIFY_PARAM* record) override;
    void setMode(KV::ModeType mode) override;

    QTreeWidget* deviceTree() const { return m_pTree; }
    // The line above the tree that narrows it to the rows whose name holds its text (in
    // any case), with the rows above them and every row below them (a device's name keeps
    // its channels). It narrows the tree 30 ms after the last key, so that a burst of keys
    // costs one pass over a large site; deviceTreeFiltered says when the tree shows it.
    QLineEdit* deviceTreeFilter() const { return m_pFilter; }
    QList<TestFeedTile*> tiles() const;                         // the tiles shown, in grid order
    TestFeedTile* tileOf(const std::string& channelGuid) const; // first tile showing it
    int splitCount() const { return m_splitCount; }
    void setSplitCount(int count); // 1, 4, 9 or 16
    // Opens the channel in tile index (-1: the selected tile if free, else the first free
    // one, else the selected one). False for an unknown channel.
    bool openChannel(const std::string& channelGuid, int index = -1);
    void closeChannel(const std::string& channelGuid);
    void closeAll();
    void reloadTree();
    // Number of records this page has acted on so far.
    int handledRecords() const { return m_handledRecords; }
    QPushButton* fullScreenButton() const { return m_pFullScreenBtn; }

signals:
    // The user asks for a display mode (KV::ModeType: 3 full-screen page, 0 normal).
    void modeRequested(int mode);
    // The tree shows the result of the filter's text (empty: the whole tree).
    void deviceTreeFiltered(const QString& text);

protected:
    // A change of language sets the tool bar's texts and the tiles' menu entries again.
    void changeEvent(QEvent* event) override;
    virtual DeviceTreeModelBase* model() const = 0;
    virtual std::shared_ptr<CTreeNodeInfo> clientTree() const = 0;
    virtual int stopType() const = 0;
    // A record the shared handling does not know; false when not handled.
    virtual bool handleOwnRecord(const KV::_NOTIFY_PARAM* record);
    virtual void prepareTile(TestFeedTile* tile);
    QWidget* sideBar() const { return m_pSideBar; }
    QWidget* toolBar() const { return m_pToolBar; }
    TestFeedTile* selectedTile() const;

private:
    void buildUi();
    void rebuildGrid();
    void fillTree(const std::shared_ptr<CTreeNodeInfo>& root);
    // True when the tree shows exactly root's nodes, in the same places.
    bool hasShapeOf(const std::shared_ptr<CTreeNodeInfo>& root) const;
    // Names and statuses of the rows taken from root's nodes.
    void updateRows(const std::shared_ptr<CTreeNodeInfo>& root, bool names, bool statuses);
    void onFilterEdited();
    void applyFilter();
    void refreshFromClientData(bool names, bool statuses);
    void refreshDevice(const QString& deviceGuid);
    void toggleRecording(const std::string& channelGuid);
    void selectTile(int index);
    void onTileDoubleClicked(int index);
    void addTileCloseAction(TestFeedTile* tile);
    QTreeWidgetItem* findChannelItem(const std::string& guid) const;
    static bool isOnline(int status) { return status != 0; }
    static QString guidOf(const KV::_NOTIFY_PARAM* record, bool isString);

    QWidget* m_pSideBar = nullptr;
    QWidget* m_pToolBar = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QLineEdit* m_pFilter = nullptr;
    QTimer* m_pFilterTimer = nullptr;
    QString m_filteredText;                   // the text the tree shows the result of
    QHash<QString, QTreeWidgetItem*> m_items; // every row of the tree by its node's guid
    QWidget* m_pGridHost = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QList<TestFeedTile*> m_allTiles; // 16, the first splitCount() shown
    QList<QPushButton*> m_splitBtns;
    QPushButton* m_pFullScreenBtn = nullptr;
    std::shared_ptr<CTreeNodeInfo> m_root;
    int m_splitCount = 4;
    int m_selected = 0;
    int m_handledRecords = 0;
};
