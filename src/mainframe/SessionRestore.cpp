/*
 * Turns the open tabs and windows into a JSON file for each user and back, and decides what of a
 * saved state can still be shown. write and read move a State to and from disk through toJson and
 * fromJson; available then filters it by allowed pages and existing channels, and placedGeometry
 * fits a window to the present screens. Reading is lenient with single entries and strict with the
 * whole: a bad page or tile is dropped, a wrong version or shape rejects the file.
 */
#include "mainframe/SessionRestore.h"

#include "KvTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

namespace SessionRestore {

namespace {

// These names are the file format: renaming one makes saved pages of that kind drop out on
// reading, while the numbers behind them may change. No page may have the number 0, which
// pageTypeOfName returns for an unknown name.
const std::array<std::pair<int, const char*>, 11> kPageNames{{
    {KV::PAGE_LIVE_VIEW, "liveView"},
    {KV::PAGE_REMOTE_PLAYBACK, "remotePlayback"},
    {KV::PAGE_DEVICE_MANAGE, "deviceManage"},
    {KV::PAGE_ALARM_CONFIGURATION, "alarmConfiguration"},
    {KV::PAGE_EMAP, "eMap"},
    {KV::PAGE_EVENT_RETRIEVAL, "eventRetrieval"},
    {KV::PAGE_SETTING, "setting"},
    {KV::PAGE_SYSTEM_LOG, "systemLog"},
    {KV::PAGE_RECORD_SCHEDULE, "recordSchedule"},
    {KV::PAGE_USER_MANAGE, "userManage"},
    {KV::PAGE_ALARM_INFORMATION, "alarmInformation"},
}};

bool isPlayPage(int pageType)
{
    return pageType == KV::PAGE_LIVE_VIEW || pageType == KV::PAGE_REMOTE_PLAYBACK;
}

QJsonObject pageToJson(const Page& page)
{
    QJsonObject object{{QStringLiteral("page"), pageName(page.pageType)}};
    // Without a valid split the tiles are left out too, since pageFromJson checks their indexes
    // against it.
    if (isPlayPage(page.pageType) && isValidSplit(page.split)) {
        object.insert(QStringLiteral("split"), page.split);
        QJsonArray tiles;
        for (const Tile& tile : page.tiles)
            tiles.append(QJsonObject{{QStringLiteral("index"), tile.index},
                                     {QStringLiteral("guid"), tile.guid},
                                     {QStringLiteral("name"), tile.name}});
        object.insert(QStringLiteral("tiles"), tiles);
    }
    return object;
}

// False for an entry that is not a page this client restores.
bool pageFromJson(const QJsonValue& value, Page* page)
{
    const QJsonObject object = value.toObject();
    page->pageType = pageTypeOfName(object.value(QStringLiteral("page")).toString());
    if (page->pageType == 0)
        return false;
    // A missing or non-numeric split reads as 0, which is not valid, so the page comes back
    // without tiles instead of being lost.
    const int split = object.value(QStringLiteral("split")).toInt();
    if (!isPlayPage(page->pageType) || !isValidSplit(split))
        return true;
    page->split = split;
    for (const QJsonValue& entry : object.value(QStringLiteral("tiles")).toArray()) {
        const QJsonObject tile = entry.toObject();
        const QJsonValue index = tile.value(QStringLiteral("index"));
        const QString guid = tile.value(QStringLiteral("guid")).toString();
        // isDouble is tested because toInt gives 0 for a missing index, which would claim the
        // first tile. With split 4 the indexes 0 to 3 pass and 4 is skipped.
        if (!index.isDouble() || index.toInt() < 0 || index.toInt() >= split || guid.isEmpty())
            continue;
        // Of two entries for one tile the first wins.
        const bool taken = std::any_of(page->tiles.cbegin(), page->tiles.cend(),
                                       [&index](const Tile& t) { return t.index == index.toInt(); });
        if (!taken)
            page->tiles.append({index.toInt(), guid, tile.value(QStringLiteral("name")).toString()});
    }
    return true;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString pageName(int pageType)
{
    for (const auto& [type, name] : kPageNames) {
        if (type == pageType)
            return QString::fromLatin1(name);
    }
    return {};
}

int pageTypeOfName(const QString& name)
{
    for (const auto& [type, pageNameText] : kPageNames) {
        if (name == QLatin1String(pageNameText))
            return type;
    }
    return 0;
}

bool isValidSplit(int split)
{
    return split == 1 || split == 4 || split == 9 || split == 16;
}

QString filePath(const QString& dataDir, const QString& userName)
{
    // Percent-encoded, so that no user name can leave the folder or clash with another.
    const QString file = QString::fromLatin1(QUrl::toPercentEncoding(userName));
    // User a/b gets a%2Fb.json. The percent sign is encoded as well, so a user called a%2Fb gets
    // a%252Fb.json.
    return dataDir + QStringLiteral("/session/") + file + QStringLiteral(".json");
}

QByteArray toJson(const State& state)
{
    QJsonObject root{{QStringLiteral("version"), kVersion}, {QStringLiteral("enabled"), state.enabled}};
    QJsonArray tabs;
    for (const Page& page : state.tabs)
        tabs.append(pageToJson(page));
    root.insert(QStringLiteral("tabs"), tabs);
    root.insert(QStringLiteral("currentTab"), state.currentTab);
    QJsonArray windows;
    for (const Window& window : state.windows)
        windows.append(QJsonObject{{QStringLiteral("page"), pageToJson(window.page)},
                                   {QStringLiteral("screen"), window.screen},
                                   {QStringLiteral("x"), window.geometry.x()},
                                   {QStringLiteral("y"), window.geometry.y()},
                                   {QStringLiteral("width"), window.geometry.width()},
                                   {QStringLiteral("height"), window.geometry.height()},
                                   {QStringLiteral("maximized"), window.maximized}});
    root.insert(QStringLiteral("windows"), windows);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// All or nothing: state is assigned only at the end, so it keeps its old content when false is
// returned.
bool fromJson(const QByteArray& data, State* state, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, parseError.errorString());
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("version")).toInt() != kVersion)
        return fail(error, QStringLiteral("not a session file of version %1").arg(kVersion));
    const QJsonValue tabs = root.value(QStringLiteral("tabs"));
    const QJsonValue windows = root.value(QStringLiteral("windows"));
    // Either list may be absent and then counts as empty; present with another type, it rejects
    // the file.
    if ((!tabs.isUndefined() && !tabs.isArray()) || (!windows.isUndefined() && !windows.isArray()))
        return fail(error, QStringLiteral("tabs and windows must be lists"));

    State result;
    result.enabled = root.value(QStringLiteral("enabled")).toBool(true);
    const int current = root.value(QStringLiteral("currentTab")).toInt(-1);
    const QJsonArray tabList = tabs.toArray();
    for (int i = 0; i < tabList.size(); ++i) {
        Page page;
        if (!pageFromJson(tabList.at(i), &page))
            continue;
        // currentTab counts the file's list, so it is converted to the place in the kept list: of
        // three tabs with the second unknown, a current 2 becomes 1. If the current tab itself is
        // dropped, the default of State stays.
        if (i == current)
            result.currentTab = static_cast<int>(result.tabs.size());
        result.tabs.append(page);
    }
    for (const QJsonValue& value : windows.toArray()) {
        const QJsonObject object = value.toObject();
        Window window;
        if (!pageFromJson(object.value(QStringLiteral("page")), &window.page))
            continue;
        window.screen = object.value(QStringLiteral("screen")).toString();
        window.geometry = QRect(
            object.value(QStringLiteral("x")).toInt(), object.value(QStringLiteral("y")).toInt(),
            object.value(QStringLiteral("width")).toInt(), object.value(QStringLiteral("height")).toInt());
        window.maximized = object.value(QStringLiteral("maximized")).toBool();
        // Missing sizes read as 0, so such a window is dropped here.
        if (window.geometry.width() <= 0 || window.geometry.height() <= 0)
            continue;
        result.windows.append(window);
    }
    *state = result;
    return true;
}

// state is reset first, so after Missing or Damaged it holds the defaults, not the caller's old
// content. error is not touched for a missing file.
ReadResult read(const QString& path, State* state, QString* error)
{
    *state = State();
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return ReadResult::Damaged;
    }
    State parsed;
    if (!fromJson(file.readAll(), &parsed, error))
        return ReadResult::Damaged;
    *state = parsed;
    return ReadResult::Read;
}

bool write(const QString& path, const State& state, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return fail(error, QStringLiteral("the folder could not be made"));
        // Only a folder made here is narrowed to its owner; one that exists keeps its permissions.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // QSaveFile writes to a temporary file and replaces the old one in commit, so a failure on the
    // way leaves the last saved session whole. The permissions are set before the data goes in.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(error, file.errorString());
    const QByteArray data = toJson(state);
    if (file.write(data) != data.size() || !file.commit())
        return fail(error, file.errorString());
    return true;
}

bool isEnabled(const QString& path)
{
    State state;
    // A missing or damaged file leaves the defaults in state, so the answer is then the default of
    // State.
    read(path, &state, nullptr);
    return state.enabled;
}

bool setEnabled(const QString& path, bool enabled, QString* error)
{
    State state;
    // Switching on keeps the saved tabs and windows; switching off writes a default State, so they
    // do not return when it is switched on again.
    if (enabled)
        read(path, &state, nullptr);
    else
        state = State();
    state.enabled = enabled;
    return write(path, state, error);
}

State available(const State& saved, const Availability& availability, LeftOut* leftOut)
{
    LeftOut gone;
    auto noteType = [&gone](int pageType) {
        if (!gone.pageTypes.contains(pageType))
            gone.pageTypes.append(pageType);
    };
    // Fills kept and returns true only for an allowed page. A page whose channels are all gone
    // stays, with its split and no tiles.
    auto keep = [&](const Page& page, Page* kept) {
        if (!availability.pageAllowed(page.pageType)) {
            noteType(page.pageType);
            return false;
        }
        *kept = page;
        kept->tiles.clear();
        for (const Tile& tile : page.tiles) {
            if (availability.channelExists(tile.guid)) {
                kept->tiles.append(tile);
                continue;
            }
            // The guid stands in where no name was saved; two lost channels of the same name are
            // listed once.
            const QString name = tile.name.isEmpty() ? tile.guid : tile.name;
            if (!gone.channels.contains(name))
                gone.channels.append(name);
        }
        return true;
    };

    State result;
    result.enabled = saved.enabled;
    for (int i = 0; i < saved.tabs.size(); ++i) {
        Page kept;
        if (!keep(saved.tabs.at(i), &kept))
            continue;
        // Shifted as in fromJson: with tabs 0 and 1 refused, a current 2 becomes 0.
        if (i == saved.currentTab)
            result.currentTab = static_cast<int>(result.tabs.size());
        result.tabs.append(kept);
    }
    for (const Window& window : saved.windows) {
        Window kept = window;
        if (keep(window.page, &kept.page))
            result.windows.append(kept);
    }
    if (leftOut)
        *leftOut = gone;
    return result;
}

QRect placedGeometry(const Window& window, const QList<Screen>& screens, const QRect& fallback)
{
    auto fit = [](const QRect& wanted, const QRect& area) {
        // Shrunk first, because std::clamp needs a lower bound that is not above the upper one. On
        // an area 1920 wide from 0, right() is 1919, so a window of 800 at 1500 moves to 1919 -
        // 800 + 1 = 1120.
        const QSize size = wanted.size().boundedTo(area.size());
        QRect placed(wanted.topLeft(), size);
        // Kept whole on the area: moved in from whichever edge it crosses.
        placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - size.width() + 1));
        placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - size.height() + 1));
        return placed;
    };
    for (const Screen& screen : screens) {
        // A screen that is gone or has an empty area leads to the centred placement below.
        if (screen.name == window.screen && !screen.area.isEmpty())
            return fit(window.geometry, screen.area);
    }
    QRect centred(QPoint(), window.geometry.size().boundedTo(fallback.size()));
    centred.moveCenter(fallback.center());
    return fit(centred, fallback);
}

} // namespace SessionRestore
