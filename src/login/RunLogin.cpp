#include "login/RunLogin.h"

#include "AppdataPath.h"
#include "ParamsMgr.h"
#include "common/KvLogging.h"
#include "login/SavedLogins.h"

#include <QDir>

namespace {

struct HeldLogin
{
    QString user;
    QString password;
};

HeldLogin& held()
{
    static HeldLogin login;
    return login;
}

} // namespace

void RunLogin::set(const QString& user, const QString& password)
{
    held() = {user, password};
    ParamsMgr::setRememberPswListener(&RunLogin::onRememberChanged);
}

QString RunLogin::user()
{
    return held().user;
}

QString RunLogin::password()
{
    return held().password;
}

void RunLogin::clear()
{
    held() = {};
    ParamsMgr::setRememberPswListener(nullptr);
}

void RunLogin::onRememberChanged(bool remember)
{
    const HeldLogin login = held();
    if (login.user.isEmpty())
        return;
    const QString dir = AppdataPath::GetPath();
    SavedLogins logins;
    // A file cut off early loads with an empty last user, so it stops here as well and is not
    // rewritten.
    if (!loadSavedLogins(QDir(dir).filePath(QString::fromLatin1(kSavedLoginsFileName)), &logins) ||
        logins.lastUser != login.user)
        return;
    const QString stored = remember ? login.password : QString();
    // Skips the write when the file already agrees. contains() is needed because value() gives an
    // empty string both for a missing user and for one stored with an empty password; the latter
    // must still be removed when remember is false.
    if (logins.lastPassword == stored && logins.passwords.value(login.user) == stored &&
        logins.passwords.contains(login.user) == remember)
        return;
    logins.lastPassword = stored;
    if (remember)
        logins.passwords[login.user] = login.password;
    else
        logins.passwords.remove(login.user);
    if (!saveSavedLogins(dir, logins))
        qCWarning(lcLogin) << "the remembered password could not be updated";
}
