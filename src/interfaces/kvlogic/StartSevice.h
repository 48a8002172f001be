#pragma once

#include "KvLogicGlobal.h"

#include <QByteArray>
#include <QString>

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
// The started service's standard error goes to startedServiceErrorPath() (emptied at each
// start), where the reason of a service that ends at once can be read
// (startedServiceReason()).
KVLOGIC_EXPORT bool StartSevice(const char* name, qint64* pid = nullptr);

// True when the local service answers GET /api/status on the port within timeoutMs.
KVLOGIC_EXPORT bool isLocalServiceRunning(int port, int timeoutMs = 1000);

// Where the standard error of the service that StartSevice started is kept: a file in the
// client's data folder.
KVLOGIC_EXPORT QString startedServiceErrorPath();

// True while the process with this id runs (a started service that ended is not).
KVLOGIC_EXPORT bool isProcessRunning(qint64 pid);

// The reason a service gave on its standard error: the last line that is not empty, with
// control characters dropped and at most kMaxServiceReasonLength characters; empty when
// there is none.
constexpr int kMaxServiceReasonLength = 300;
KVLOGIC_EXPORT QString serviceReasonFrom(const QByteArray& standardError);

// serviceReasonFrom() of the end of startedServiceErrorPath().
KVLOGIC_EXPORT QString startedServiceReason();
