#pragma once

#include <QLoggingCategory>

// Diagnostics of the client SDK ("kv.sdk").
Q_DECLARE_LOGGING_CATEGORY(lcKvSdk)
