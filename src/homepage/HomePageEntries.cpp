/*
 * Holds the constant table that describes the functions of the home page and answers lookups in it
 * by function and by page type. It also decides whether a user may open a row, with the rights
 * supplied by the caller as a callback, so nothing here depends on a session. The lookups hand out
 * references and pointers into the table, which stay valid for the life of the program.
 */
#include "homepage/HomePageEntries.h"

#include <QtGlobal>

namespace {

using F = HomePageFunction;
using P = HomePagePanel;
using R = HomePageRightKind;
using O = HomePageOpener;

// Texts are translated in the context "HomePageUI" where the buttons are made.
const std::array<HomePageEntry, kHomePageFunctionCount> kEntries{{
    {F::LiveView, "liveMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "LivePlay"), "livePlayBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "LivePlay"), P::LeftRow1, R::Numbered, KV::RIGHT_LIVE_VIEW, O::PlayPage,
     KV::PAGE_LIVE_VIEW, nullptr},
    {F::RemotePlayback, "playbackMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Playback"), "playbackBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "Playback"), P::LeftRow1, R::Numbered, KV::RIGHT_REMOTE_PLAYBACK,
     O::PlayPage, KV::PAGE_REMOTE_PLAYBACK, nullptr},
    {F::DeviceManage, "deviceManageMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Device Manage"),
     "deviceManageBtn", QT_TRANSLATE_NOOP("HomePageUI", "Device Manage"), P::LeftRow1, R::Numbered,
     KV::RIGHT_DEVICE_MANAGE, O::WebPage, KV::PAGE_DEVICE_MANAGE, "/web/static/#/deviceGroupManage"},
    {F::AlarmConfiguration, "AlarmMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Alarm Configuration"),
     "AlarmBtn", QT_TRANSLATE_NOOP("HomePageUI", "Alarm Configuration"), P::LeftRow1, R::Numbered,
     KV::RIGHT_ALARM_CONFIGURATION, O::WebPage, KV::PAGE_ALARM_CONFIGURATION,
     "/web/static/#/alarmConfiguration"},
    {F::EMap, "eMapMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "EMap"), "eMapBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "EMap"), P::LeftRow2, R::Numbered, KV::RIGHT_EMAP, O::WebPage,
     KV::PAGE_EMAP, "/web/static/#/eMap"},
    {F::FaceRecognition, "AIFaceMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "AI Face"), "AIFaceBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "AI Face"), P::Hidden, R::Never, KV::RIGHT_QUIT, O::PlayPage,
     KV::PAGE_HOME, nullptr},
    {F::EventRetrieval, "eventRetrievalMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Event Retrieval"),
     "eventRetrievalBtn", QT_TRANSLATE_NOOP("HomePageUI", "Event Retrieval"), P::LeftRow2, R::Numbered,
     KV::RIGHT_EVENT_RETRIEVAL, O::WebPage, KV::PAGE_EVENT_RETRIEVAL, "/web/static/#/eventRetrieval"},
    {F::Setting, "settingMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Setting"), "settingBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "Setting"), P::LeftRow2, R::Numbered, KV::RIGHT_SETTING, O::WebPage,
     KV::PAGE_SETTING, "/web/static/#/systemSet"},
    {F::TvWall, "tvWallMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "TV Wall"), "tvWallBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "TV Wall"), P::Hidden, R::Never, KV::RIGHT_QUIT, O::PlayPage,
     KV::PAGE_HOME, nullptr},
    {F::UserManage, "userMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "User Manage"), "userManageBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "User Manage"), P::Right, R::SuperUser, KV::RIGHT_QUIT, O::WebPage,
     KV::PAGE_USER_MANAGE, "/web/static/#/userManage"},
    {F::RecordSchedule, "storageMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Record Schedule"), "storageBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "Record Schedule"), P::Right, R::Numbered, KV::RIGHT_RECORD_SCHEDULE,
     O::WebPage, KV::PAGE_RECORD_SCHEDULE, "/web/static/#/recordPlan"},
    {F::AlarmInformation, "AlarmMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "Alarm Information"),
     "alarmInfoBtn", QT_TRANSLATE_NOOP("HomePageUI", "Alarm Information"), P::Right, R::Numbered,
     KV::RIGHT_ALARM_INFORMATION, O::WebPage, KV::PAGE_ALARM_INFORMATION, "/web/static/#/alarmInformation"},
    {F::SystemLog, "systemLogMenuBtn", QT_TRANSLATE_NOOP("HomePageUI", "SystemLog"), "systemLogBtn",
     QT_TRANSLATE_NOOP("HomePageUI", "SystemLog"), P::Right, R::Numbered, KV::RIGHT_SYSTEM_LOG, O::WebPage,
     KV::PAGE_SYSTEM_LOG, "/web/static/#/log"},
}};

} // namespace

const std::array<HomePageEntry, kHomePageFunctionCount>& homePageEntries()
{
    return kEntries;
}

// Reads the row at the enum's value, so the rows must stand in the order of HomePageFunction: EMap
// is 4 and has to be the fifth row. A row out of place would give a function another one's texts,
// right and page without any error. There is no range check; the argument must be one of the
// enumerators.
const HomePageEntry& homePageEntry(HomePageFunction function)
{
    return kEntries[static_cast<std::size_t>(function)];
}

const HomePageEntry* homePageEntryForPageType(int pageType)
{
    // FaceRecognition and TvWall have no page and carry PAGE_HOME in its place. Without this test
    // a search for the home page would return FaceRecognition, the first of the two.
    if (pageType == KV::PAGE_HOME)
        return nullptr;
    for (const HomePageEntry& entry : kEntries) {
        if (entry.pageType == pageType)
            return &entry;
    }
    return nullptr;
}

// The row's kind decides which input counts. UserManage, for example, is a SuperUser row: its
// right field is never passed to hasRight, and only userType matters. A Never row is refused
// whatever the user's type or rights.
bool isHomePageEntryAllowed(const HomePageEntry& entry,
                            const std::function<bool(KV::RightOperation)>& hasRight, int userType)
{
    switch (entry.rightKind) {
    case HomePageRightKind::Numbered:
        // The function object is tested first because calling an empty std::function throws; with
        // no source of rights the answer is no.
        return hasRight && hasRight(entry.right);
    case HomePageRightKind::SuperUser:
        return userType == KV::USER_TYPE_SUPER_ADMINISTRATOR;
    case HomePageRightKind::Never:
        return false;
    }
    // Reached only with a value outside the enumerators, which is refused as well.
    return false;
}
