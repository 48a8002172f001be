#pragma once

#include <QLoggingCategory>

// Diagnostics of the logic library's own services (parameters, skin, languages, log file,
// password protection, service start).
Q_DECLARE_LOGGING_CATEGORY(lcKvLogic)
