/*
 * Defines the logging categories that the header declares, each under a "kv." name that filter
 * rules match.
 */
#include "common/KvLogging.h"

Q_LOGGING_CATEGORY(lcMainFrame, "kv.mainframe")
Q_LOGGING_CATEGORY(lcHomePage, "kv.homepage")
Q_LOGGING_CATEGORY(lcLogin, "kv.login")
Q_LOGGING_CATEGORY(lcWebBridge, "kv.webbridge")
Q_LOGGING_CATEGORY(lcDialogs, "kv.dialogs")
Q_LOGGING_CATEGORY(lcWebScript, "kv.webbridge.script", QtInfoMsg)
