#pragma once

#include "KvLogicGlobal.h"

#include <QString>

// Returns the text with the values of members named password, psw, pwd, token,
// userToken, answer or newPassword (any case) replaced by "***": in JSON text (also
// JSON carried escaped inside a JSON string), in key=value text and after "Bearer ".
// Everything else is left as it is.
KVLOGIC_EXPORT QString redactSecrets(const QString& jsonOrText);
