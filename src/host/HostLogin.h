#pragma once

#include "HostCredentials.h"

#include <QCoreApplication>
#include <QString>

// The host's own small login: the credentials come from the environment or from the
// login form. On a system without a super administrator the first credentials create it.
// Every call asks the local service and blocks until its answer.
class HostLogin
{
    Q_DECLARE_TR_FUNCTIONS(HostLogin)

public:
    // Variables the first login is taken from (and removed from the environment, so that
    // no child process inherits the password).
    static constexpr const char* kUserVariable = "KV_LOGIN_USER";
    static constexpr const char* kPasswordVariable = "KV_LOGIN_PASSWORD";

    // Takes the credentials out of the environment: both variables are read and unset.
    static HostCredentials takeFromEnvironment();

    // 1 a super administrator exists, 0 not yet (first run), -1 the service cannot be asked.
    static int superUserState();

    // What is wrong with credentials before the service is asked; empty when nothing.
    // With createAdministrator the user must be adminName and the password must follow
    // the client's password rules.
    static QString checkInput(const HostCredentials& credentials, bool createAdministrator,
                              const QString& adminName);

    // The client's rule for a new password: 8 to 16 characters, with a letter and a digit
    // or punctuation mark.
    static bool followsPasswordRules(const QString& password);

    // Creates the super administrator when none exists, logs in and loads the client data
    // and the service's settings. False with error set (a text for the user) when any step
    // that the client cannot do without fails.
    static bool logIn(const HostCredentials& credentials, QString* error);
};
