#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// What the client remembers of a user's screen between two logins, and the rules that
// bring it back. Plain data and functions, tested without widgets; the main window
// gathers the state at quit and at switch user and applies it after the login.
//
// One file per user, "<data folder>/session/<user name, percent-encoded>.json", written
// atomically and readable by its owner only. It holds no secret: page kinds, channel
// guids and names, screen names and window geometry. Example:
//
//   {"version": 1, "enabled": true, "currentTab": 1,
//    "tabs": [{"page": "deviceManage"},
//             {"page": "liveView", "split": 4,
//              "tiles": [{"index": 0, "guid": "...", "name": "Front door"}]}],
//    "windows": [{"page": {"page": "alarmInformation"}, "screen": "HDMI-1",
//                 "x": 1920, "y": 0, "width": 1600, "height": 900, "maximized": false}]}
//
// "currentTab" is the position in "tabs" of the current tab, -1 for the home tab.
// A file that cannot be read as such is damaged: it is ignored (the caller warns) and
// the next save replaces it.
namespace SessionRestore {

inline constexpr int kVersion = 1;

// A channel shown in one tile of a play page's grid.
struct Tile
{
    int index = 0;
    QString guid;
    QString name; // as shown when saved, for the notice when the channel is gone
    bool operator==(const Tile& o) const { return index == o.index && guid == o.guid && name == o.name; }
};

// An open page: its kind (KV::PageType) and, for a play page, its grid.
struct Page
{
    int pageType = 0;
    int split = 0; // 1, 4, 9 or 16 for a play page; 0 for any other page
    QList<Tile> tiles;
    bool operator==(const Page& o) const
    {
        return pageType == o.pageType && split == o.split && tiles == o.tiles;
    }
};

// A detached window: the page it holds, the screen (by name) and its geometry.
struct Window
{
    Page page;
    QString screen;
    QRect geometry;
    bool maximized = false;
    bool operator==(const Window& o) const
    {
        return page == o.page && screen == o.screen && geometry == o.geometry && maximized == o.maximized;
    }
};

struct State
{
    bool enabled = true; // the user's setting; false: nothing is saved or restored
    QList<Page> tabs;    // in the order of the tab strip
    int currentTab = -1; // position in tabs; -1 the home tab
    QList<Window> windows;
    bool operator==(const State& o) const
    {
        return enabled == o.enabled && tabs == o.tabs && currentTab == o.currentTab && windows == o.windows;
    }
};

// The name of a page kind in the file ("liveView", "deviceManage", ...); empty for a
// kind that is not restored (the home page, unknown kinds).
QString pageName(int pageType);
// The page kind of such a name; 0 for an unknown name.
int pageTypeOfName(const QString& name);
// Whether a grid of that many tiles exists.
bool isValidSplit(int split);

// The user's file in the data folder dataDir.
QString filePath(const QString& dataDir, const QString& userName);

QByteArray toJson(const State& state);
// The state in data; false (and error set) when data is not a file of this kind. Entries
// of unknown pages, tiles outside the grid and a current tab outside the list are
// dropped rather than failing the whole file.
bool fromJson(const QByteArray& data, State* state, QString* error);

enum class ReadResult
{
    Missing, // no file yet: the defaults
    Read,
    Damaged, // present but not readable as such: the defaults, error tells why
};
ReadResult read(const QString& path, State* state, QString* error);
// Writes atomically (a file of the owner only, in a folder of the owner only); false
// when the file could not be written, with error set.
bool write(const QString& path, const State& state, QString* error);

// The user's setting in the file at path: on unless turned off (also when the file is
// missing or damaged).
bool isEnabled(const QString& path);
// Turns it on or off; turning it off also drops what was saved. False when the file could
// not be written, with error set.
bool setEnabled(const QString& path, bool enabled, QString* error);

// What the user may still open, asked while a saved state is applied.
struct Availability
{
    std::function<bool(int pageType)> pageAllowed;     // the right for the page and the page exists
    std::function<bool(const QString&)> channelExists; // the channel is in the user's device tree
};

// What was left out of a state, to tell the user once.
struct LeftOut
{
    QList<int> pageTypes; // pages without the right (or unknown), in the order met
    QStringList channels; // names (the guid when no name was saved) of channels gone
    bool isEmpty() const { return pageTypes.isEmpty() && channels.isEmpty(); }
};

// The state with every page the user may no longer open and every channel that no longer
// exists taken out; a current tab that went falls back to the home tab.
State available(const State& saved, const Availability& availability, LeftOut* leftOut);

// A screen as the placement sees it: its name and available area.
struct Screen
{
    QString name;
    QRect area;
};

// Where a saved window opens: on its screen when that screen is still there, moved and
// made smaller as needed to lie on it; when its screen is gone, with the same size
// (fitted) in the middle of fallback, the available area of the main window's screen.
QRect placedGeometry(const Window& window, const QList<Screen>& screens, const QRect& fallback);

} // namespace SessionRestore
