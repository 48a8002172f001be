#pragma once

#include "KvLogicGlobal.h"

#include <QString>

// The client's parameters, kept in the INI file "kvclient.ini" in the application data
// folder (AppdataPath::GetPath()). Every operation is static, so ParamsMgr::x() and
// kvParamsMgr()->x() are the same call; every operation is thread-safe and a setter is
// on disk when it returns, so a new process sees it.
//
// Keys and defaults:
//   login/rememberPassword   false
//   login/autoLogin          false
//   language/code            ""   (empty: the language manager picks the system language)
//   service/port             28080
//   names/appName            "KvClient"   (the client's display name)
//   names/version            the project version
//   names/serviceName        "kvservice"  (the service executable next to the client)
//   names/p2pDisplay         "Cloud"      (display name of the cloud service)
//   ui/isAboutBtnVisible     true
//   ui/isShowP2PBtn          true
class KVLOGIC_EXPORT ParamsMgr
{
public:
    static ParamsMgr* instance();

    static QString appName();
    static QString version();
    static QString serviceName();
    static QString p2pDisplay();
    // Flags read "true"/"false" (any case) or "1"/"0"; any other stored text is damage
    // and reads as the flag's default.
    static bool isAboutBtnVisible();
    static bool isShowP2PBtn();

    static bool isRememberPsw();
    static void setRememberPsw(bool remember);
    // Called by every setRememberPsw once the flag is stored, on the setter's thread: the
    // login keeps the last password on disk only while the flag is set. nullptr removes it.
    using RememberPswListener = void (*)(bool remember);
    static void setRememberPswListener(RememberPswListener listener);
    static bool isAutoLogin();
    static void setAutoLogin(bool autoLogin);

    // Language code chosen by the user ("en", "zh_CN", ...); empty when never chosen.
    static QString currentLanCode();
    // Stores the user's choice; it also ends a language set with setRunLanCode.
    static void setCurrentLanCode(const QString& code);
    // In-memory language of this run (the host's --lang), returned by currentLanCode()
    // without being stored; empty removes it.
    static void setRunLanCode(const QString& code);

    // The local service's HTTP port: the in-memory override set with setG5rServerPort
    // (the host's --port, tests), else the environment variable KV_SERVICE_PORT, else the
    // INI value, else 28080. Values outside 1..65535 are skipped.
    static int g5rServerPort();
    // In-memory override of the port; 0 (or any invalid port) removes the override.
    static void setG5rServerPort(int port);
    // Stores the port in the INI file for the next runs.
    static void setIniServerPort(int port);

    // Full path of the INI file.
    static QString iniFilePath();

private:
    ParamsMgr() = default;
};

KVLOGIC_EXPORT ParamsMgr* kvParamsMgr();
