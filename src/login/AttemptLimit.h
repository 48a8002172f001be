#pragma once

#include <QString>

// What the login dialog shows when the service refuses a login or an answer check for
// too many failed attempts.
namespace AttemptLimit {

// "Too many attempts. Try again in N seconds." for seconds > 0; "Too many attempts. Try
// again later." when the service named no wait. Translated in the "LoginDlg" context.
QString tooManyAttemptsText(int seconds);

} // namespace AttemptLimit
