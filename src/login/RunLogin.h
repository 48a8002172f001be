#pragma once

#include <QString>

// The last successful login of this run of the client, held in memory only. "login.db"
// keeps the last password only while "Remember Password" is set; a dialog that logs in
// again by itself inside the same run (AutoRelogin) finds it here instead. GUI thread.
//
// While a login is held, a change of the remember flag (ParamsMgr::setRememberPsw, for
// example from the title bar's "Auto Login") is mirrored into "login.db": set, the held
// password is stored as the last login's and remembered for its user; cleared, both are
// taken out. Nothing is written when the file's last login is another user's.
class RunLogin
{
public:
    static void set(const QString& user, const QString& password);
    static QString user();
    static QString password();
    // Forgets the held login, as a new run starts without one.
    static void clear();

private:
    static void onRememberChanged(bool remember);
};
