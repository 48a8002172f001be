#pragma once

#include <QLoggingCategory>

// One logging category per subsystem of the library.
Q_DECLARE_LOGGING_CATEGORY(lcMainFrame)
Q_DECLARE_LOGGING_CATEGORY(lcHomePage)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcWebBridge)
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
