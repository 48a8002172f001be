/*
 * Defines the "kv.sdk" logging category that the frame parser writes to.
 */
#include "platform/kvlogic/SdkLog.h"

Q_LOGGING_CATEGORY(lcKvSdk, "kv.sdk")
