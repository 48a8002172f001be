/*
 * Defines the logging category through which this module's messages are filtered.
 */
#include "platform/kvcommonui/CommonUiLog.h"

Q_LOGGING_CATEGORY(lcCommonUi, "kv.commonui")
