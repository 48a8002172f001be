#pragma once

#include "KvLogicGlobal.h"

#include <QString>

// The application's data folder (QStandardPaths::AppDataLocation), without a trailing
// separator; the folder is created (mode 0700) when it is missing.
//
// A host can replace that folder for the whole process with an isolated one (kvclient's
// --data-dir), so that two instances or a test never share parameters, saved logins or
// logs. Set it before anything asks for a path; every caller of GetPath() (parameters,
// log, saved logins) follows it. A service that the client starts itself then keeps its
// state in "<that folder>/service" (StartSevice).
class KVLOGIC_EXPORT AppdataPath
{
public:
    static QString GetPath();

    // Replaces the data folder for the rest of the process; an empty path restores
    // QStandardPaths::AppDataLocation. The path is made absolute and cleaned.
    static void setOverridePath(const QString& path);
    // The folder set with setOverridePath, empty when none is set.
    static QString overridePath();
};
