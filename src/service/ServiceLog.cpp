/*
 * Defines the log category that the service's warnings and notices use.
 */
#include "service/ServiceLog.h"

Q_LOGGING_CATEGORY(lcService, "kv.service")
