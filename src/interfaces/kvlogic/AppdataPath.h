#pragma once

#include "KvLogicGlobal.h"

#include <QString>

// The application's data folder (QStandardPaths::AppDataLocation), without a trailing
// separator; the folder is created (mode 0700) when it is missing.
class KVLOGIC_EXPORT AppdataPath
{
public:
    static QString GetPath();
};
