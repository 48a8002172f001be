#pragma once

// Records and enumerations shared by the client, its libraries and the client SDK.

#include <cstdint>
#include <string>

namespace KV {

// Page types of the home page's stack.
enum PageType : int32_t
{
    PAGE_HOME = 0,
    PAGE_LIVE_VIEW = 2,
    PAGE_REMOTE_PLAYBACK = 3,
    PAGE_DEVICE_MANAGE = 4,
    PAGE_ALARM_CONFIGURATION = 5,
    PAGE_EMAP = 6,
    PAGE_EVENT_RETRIEVAL = 7,
    PAGE_SETTING = 8,
    PAGE_SYSTEM_LOG = 9,
    PAGE_RECORD_SCHEDULE = 10,
    PAGE_USER_MANAGE = 11,
    PAGE_ALARM_INFORMATION = 12,
};

// Function rights of a user, as the service grants them.
enum RightOperation : int32_t
{
    RIGHT_QUIT = 1,
    RIGHT_EMAP = 2,
    RIGHT_RECORD_SCHEDULE = 3,
    RIGHT_SETTING = 4,
    RIGHT_DEVICE_MANAGE = 5,
    RIGHT_EVENT_RETRIEVAL = 6,
    RIGHT_ALARM_CONFIGURATION = 7,
    RIGHT_ALARM_INFORMATION = 8,
    RIGHT_SYSTEM_LOG = 9,
    RIGHT_LIVE_VIEW = 10,
    RIGHT_REMOTE_PLAYBACK = 11,
};

// Types of user, as the service stores them (LibWebCommMgr::getUserType()).
enum UserType : int32_t
{
    USER_TYPE_NONE = 0,                // without session
    USER_TYPE_SUPER_ADMINISTRATOR = 1, // all rights, only one exists
    USER_TYPE_OPERATOR = 2,
};

// Display modes of the main window.
enum ModeType : int32_t
{
    MODE_NORMAL = 0,
    MODE_WINDOW_FULL_SCREEN = 1,
    MODE_PAGE_MAXIMIZED = 2,
    MODE_FULL_SCREEN_PAGE = 3,
};

// Kinds of notification records. The payload of each kind is given beside it.
enum NotifyType : int32_t
{
    NOTIFY_PLAY_STATE = 13,            // channel GUID (QByteArray*)
    NOTIFY_RECORD_STATE = 25,          // channel GUID (QByteArray*)
    NOTIFY_LIVE_STOP_CHANNEL = 39,     // channel GUID (QString*): live view stops showing it
    NOTIFY_PLAYBACK_STOP_CHANNEL = 40, // channel GUID (QString*): playback stops showing it
    NOTIFY_MODE_CHANGE = 42,           // new ModeType (int32_t*)
    NOTIFY_PLAYBACK_TIME = 45,         // no payload
    NOTIFY_LOADING_STAGE = 46,         // stage (int32_t*)
    NOTIFY_LOGIN_STATE = 47,           // no payload
    NOTIFY_LOGOUT_STATE = 48,          // no payload
    NOTIFY_PAGE_REFRESH = 53,          // no payload
    NOTIFY_DEVICE_TREE_CHANGED = 58,   // no payload
    NOTIFY_CHANNEL_NAME_CHANGED = 59,  // no payload
    NOTIFY_DEVICE_STATUS = 64,         // device GUID (QString*)
    NOTIFY_PLAYBACK_DOWNLOAD = 65,     // no payload
};

// A notification record. The sender keeps it and its payload alive for the duration of
// the call that delivers it; receivers only read it.
struct _NOTIFY_PARAM
{
    int32_t type = 0;
    void* data = nullptr;
};

// What a page is: its type first, then what its element was initialised with.
struct _PageData
{
    PageType pageType = PAGE_HOME;
    int32_t tabType = 0;
    int32_t stateType = 0;
};

} // namespace KV

// Start-up stages reported to the loading manager while the main window is built.
enum Module_Type : int32_t
{
    MODULE_TITLE_BAR = 0,
    MODULE_CLIENT_DATA = 1,
    MODULE_MODELS = 2,
    MODULE_HOME_PAGE = 3,
    MODULE_WEB_VIEW = 4,
    MODULE_BOTTOM_BAR = 5,
    MODULE_PARAMS = 6,
    MODULE_FINISHED = 7,
};

// Type of a system log entry.
enum JW_SYSTEMLOG_TYPE : int32_t
{
    JW_SYSTEMLOG_OPERATION = 0,
    JW_SYSTEMLOG_ALARM = 1,
    JW_SYSTEMLOG_EXCEPTION = 2,
};

// Description code of a system log entry.
enum JW_LOGDESCRIPTION : int32_t
{
    JW_LOG_LOGIN = 1,
    JW_LOG_LOGOUT = 2,
    JW_LOG_LOCK = 3,
    JW_LOG_UNLOCK = 4,
    JW_LOG_SWITCH_USER = 5,
    JW_LOG_EXIT_CLIENT = 33,
};

// A device event of the client SDK. Created by the logic library; every receiver hands
// each record back exactly once with JwEventHelper::releaseEventInfo.
typedef struct __tagJwEventInfo
{
    int32_t eventType = 0;   // event code
    int32_t channelNo = 0;   // channel number on the device
    int64_t time = 0;        // seconds since the epoch, UTC
    std::string deviceGuid;  // device identifier
    std::string channelGuid; // channel identifier
    std::string description; // UTF-8 text
} JW_EVENT_INFO;

// A response of the service to an asynchronous request of the client SDK.
typedef struct __tagPfCommand
{
    std::string sn;    // serial number given with the request
    std::string msg;   // the service's answer, UTF-8 (usually JSON)
    std::string devId; // device the request was about
    int32_t cmd = 0;   // command of the request
    int32_t ack = 0;   // acknowledgement code: 0 success
} PF_COMMAND;
