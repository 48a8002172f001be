#pragma once

#include <QLoggingCategory>

// One logging category per subsystem of the library.
Q_DECLARE_LOGGING_CATEGORY(lcMainFrame)
Q_DECLARE_LOGGING_CATEGORY(lcHomePage)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcWebBridge)
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
// The results of the scripts the containers run in their pages, one line per notification
// and page: its debug output is off unless asked for (QT_LOGGING_RULES
// "kv.webbridge.script.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcWebScript)
