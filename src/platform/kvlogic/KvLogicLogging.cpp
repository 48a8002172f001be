/*
 * Defines the logging category "kv.logic" that its header declares.
 */
#include "platform/kvlogic/KvLogicLogging.h"

Q_LOGGING_CATEGORY(lcKvLogic, "kv.logic")
