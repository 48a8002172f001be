/*
 * Defines the logging category that the client SDK's diagnostics use.
 */
#include "SdkLog.h"

Q_LOGGING_CATEGORY(lcKvSdk, "kv.sdk")
