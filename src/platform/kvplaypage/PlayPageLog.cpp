/*
 * Defines the logging category that filters messages logged through lcPlayPage.
 */
#include "platform/kvplaypage/PlayPageLog.h"

Q_LOGGING_CATEGORY(lcPlayPage, "kv.playpage")
