/*
 * Builds the translated text for a login refused after too many attempts.
 */
#include "login/AttemptLimit.h"

#include <QCoreApplication>

namespace AttemptLimit {

QString tooManyAttemptsText(int seconds)
{
    if (seconds <= 0)
        return QCoreApplication::translate("LoginDlg", "Too many attempts. Try again later.");
    // %n lets a translation pick the plural form that fits the number of seconds.
    return QCoreApplication::translate("LoginDlg", "Too many attempts. Try again in %n seconds.", nullptr,
                                       seconds);
}

} // namespace AttemptLimit
