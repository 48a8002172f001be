/*
 * Carries a login from the typed or inherited credentials to a loaded client. logIn() asks the
 * service whether a super administrator exists, checks the input accordingly, creates the
 * administrator if needed, logs in and then loads device data and settings. The session object
 * from kvLibWebCommMgr() is shared by all these steps, and the loading comes last because it
 * follows a successful login.
 */
#include "HostLogin.h"

#include "ClientData.h"
#include "LibWebCommMgr.h"
#include "LogMgr.h"

#include <QRegularExpression>

HostCredentials HostLogin::takeFromEnvironment()
{
    HostCredentials credentials;
    credentials.user = qEnvironmentVariable(kUserVariable);
    credentials.password = qEnvironmentVariable(kPasswordVariable);
    // Unset only after both values have been copied, so a second call returns incomplete
    // credentials.
    qunsetenv(kUserVariable);
    qunsetenv(kPasswordVariable);
    return credentials;
}

int HostLogin::superUserState()
{
    return kvLibWebCommMgr()->isHaveSuperUser();
}

bool HostLogin::followsPasswordRules(const QString& password)
{
    if (password.size() < 8 || password.size() > 16)
        return false;
    static const QRegularExpression letter(QStringLiteral("[a-zA-Z]"));
    // Anything that is neither an ASCII letter nor white space counts here: "abcdefg1" passes,
    // while "abcdefgh" and "abcd efgh" fail.
    static const QRegularExpression digitOrMark(QStringLiteral("[^a-zA-Z\\s]"));
    return password.contains(letter) && password.contains(digitOrMark);
}

QString HostLogin::checkInput(const HostCredentials& credentials, bool createAdministrator,
                              const QString& adminName)
{
    if (!credentials.isComplete())
        return tr("Enter a user name and a password.");
    // The password rules bind new passwords only; an existing one is left for the service to
    // judge.
    if (!createAdministrator)
        return {};
    if (credentials.user != adminName)
        return tr("The first user of a new system is the administrator \"%1\".").arg(adminName);
    if (!followsPasswordRules(credentials.password))
        return tr("The password needs 8 to 16 characters, with a letter and a digit or punctuation mark.");
    return {};
}

// error is written without a null check, so it must point to a string. It stays untouched on
// success.
bool HostLogin::logIn(const HostCredentials& credentials, QString* error)
{
    LibWebCommMgr* session = kvLibWebCommMgr();
    // Asked anew on each attempt: if the administrator was created but the login after it failed,
    // the next try finds state 1 and goes straight to the login.
    const int superUser = session->isHaveSuperUser();
    if (superUser < 0) {
        *error = tr("The local service cannot be reached.");
        return false;
    }
    const bool create = superUser == 0;
    if (const QString problem = checkInput(credentials, create, session->superUserName());
        !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // Creating the account does not end the attempt; the same credentials go on to userLogin()
    // below.
    if (create) {
        if (!session->addSuperUser(credentials.user, credentials.password)) {
            *error = tr("The administrator could not be created.");
            return false;
        }
        LogMgr::logInfo(QStringLiteral("super administrator %1 created").arg(credentials.user));
    }

    QString message;
    const int result = session->userLogin(credentials.user, credentials.password, message);
    switch (result) {
    case LibWebCommMgr::LOGIN_SUCCESS:
        break;
    case LibWebCommMgr::LOGIN_WRONG_USER_OR_PASSWORD:
        *error = tr("Wrong user name or password.");
        return false;
    case LibWebCommMgr::LOGIN_UNREACHABLE:
        *error = tr("The local service cannot be reached.");
        return false;
    // Other results show the service's own message when it gave one.
    default:
        *error = message.isEmpty() ? tr("The login failed.") : tr("The login failed: %1").arg(message);
        return false;
    }
    LogMgr::logInfo(QStringLiteral("user %1 logged in").arg(credentials.user));

    // Without them the client still runs (an empty device tree, the default settings), so
    // a failure is logged rather than refused.
    if (!kvClientData()->Init())
        LogMgr::logErr(QStringLiteral("the device data could not be loaded"));
    if (!session->initSystemSetting())
        LogMgr::logErr(QStringLiteral("the service settings could not be loaded"));
    return true;
}
