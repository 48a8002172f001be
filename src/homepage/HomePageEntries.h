#pragma once

#include "KvTypes.h"

#include <array>
#include <cstddef>
#include <functional>

// The functions of the home page, in the order of their tab buttons. The large entries
// are the first nine (live view to TV wall), the small entries the last four.
enum class HomePageFunction : int
{
    LiveView,
    RemotePlayback,
    DeviceManage,
    AlarmConfiguration,
    EMap,
    FaceRecognition,
    EventRetrieval,
    Setting,
    TvWall,
    UserManage,
    RecordSchedule,
    AlarmInformation,
    SystemLog,
};

constexpr std::size_t kHomePageFunctionCount = 13;
constexpr std::size_t kHomePageLargeEntryCount = 9;
constexpr std::size_t kHomePageSmallEntryCount = 4;

// Where an entry sits on the home page.
enum class HomePagePanel
{
    LeftRow1,
    LeftRow2,
    Right,
    Hidden,
};

// What guards an entry.
enum class HomePageRightKind
{
    Numbered,  // a KV::RightOperation granted by the service
    SuperUser, // only the super administrator (user type 1)
    Never,     // not available in this client
};

// What a click on the entry (or its tab) opens.
enum class HomePageOpener
{
    PlayPage, // a page of the play-page library (jumpPage)
    WebPage,  // a page of the local service (callWebView)
};

// One function of the home page: its tab and its entry (object name and source text,
// translated in the context "HomePageUI"), the right, and the page it opens.
struct HomePageEntry
{
    HomePageFunction function;
    const char* tabObjectName;
    const char* tabText;
    const char* entryObjectName;
    const char* entryText;
    HomePagePanel panel;
    HomePageRightKind rightKind;
    KV::RightOperation right; // for HomePageRightKind::Numbered
    HomePageOpener opener;
    KV::PageType pageType;   // PAGE_HOME for a function without a page
    const char* servicePath; // null for a function that is not a service page
};

// Every function, indexed by HomePageFunction.
const std::array<HomePageEntry, kHomePageFunctionCount>& homePageEntries();
const HomePageEntry& homePageEntry(HomePageFunction function);
// The function whose page has this type; null for the home page and unknown types.
const HomePageEntry* homePageEntryForPageType(int pageType);

// Whether a user may open the function. hasRight answers for a numbered right.
bool isHomePageEntryAllowed(const HomePageEntry& entry,
                            const std::function<bool(KV::RightOperation)>& hasRight, int userType);
