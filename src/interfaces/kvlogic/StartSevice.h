#pragma once

#include "KvLogicGlobal.h"

// Starts the local service if it is not running. A listener on the port that belongs to
// another user (ListenerOwner::checkPort) is asked nothing and gets no second service:
// false. Otherwise, when GET /api/status on
// 127.0.0.1:<ParamsMgr::g5rServerPort()> does not answer within about a second, the
// executable "<applicationDirPath>/<name>" is started detached with "--port <port>", and,
// when the process runs with an isolated data folder (AppdataPath::setOverridePath), with
// "--data-dir <that folder>/service".
// The name must be a plain file name (no separators, no ".."); nothing outside the
// application folder is ever run. Returns true when the service answered or was started;
// *pid (when given) receives the started process's id, or 0 when nothing was started.
KVLOGIC_EXPORT bool StartSevice(const char* name, qint64* pid = nullptr);

// True when the local service answers GET /api/status on the port within timeoutMs.
KVLOGIC_EXPORT bool isLocalServiceRunning(int port, int timeoutMs = 1000);
