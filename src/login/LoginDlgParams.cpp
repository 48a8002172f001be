#include "login/LoginDlg.h"

#include "AppdataPath.h"
#include "ParamsMgr.h"
#include "common/KvLogging.h"
#include "login/RunLogin.h"
#include "login/SavedLogins.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>

// The saved logins: "login.db" in the application data folder (passwords only in their
// protected form), the two "normal/..." settings keys and the two flags of the parameters
// manager.

void LoginDlg::initDataDir()
{
    m_dataDir = AppdataPath::GetPath();
    if (m_dataDir.isEmpty() ||
        !(m_dataDir.endsWith(QDir::separator()) || m_dataDir.endsWith(QLatin1Char('/'))))
        m_dataDir += QDir::separator();
}

void LoginDlg::readParams()
{
    initDataDir();
    SavedLogins logins;
    if (QDir(m_dataDir).exists() &&
        loadSavedLogins(m_dataDir + QString::fromLatin1(kSavedLoginsFileName), &logins)) {
        m_savedPasswords = logins.passwords;
        m_lastUser = logins.lastUser;
        m_lastPassword = logins.lastPassword;
    }

    const bool remember = ParamsMgr::isRememberPsw();
    m_pRememberCheckBox->setChecked(remember);
    m_pAutoLoginCheckBox->setChecked(ParamsMgr::isAutoLogin());
    if (remember) {
        m_pUserEdit->setText(m_lastUser);
        m_pPasswordEdit->setText(m_lastPassword);
    }
}

void LoginDlg::writeParams()
{
    const QString user = m_pUserEdit->text();
    const QString password = m_pPasswordEdit->text();
    if (!m_historyUsers.contains(user))
        m_historyUsers.append(user);

    QSettings settings;
    settings.setValue(QStringLiteral("normal/last_user"), user);
    settings.setValue(QStringLiteral("normal/history_users"), historyUsersText(m_historyUsers));

    const bool remember = m_pRememberCheckBox->isChecked();
    // Held before the flags change, which mirror themselves into the file for this login.
    RunLogin::set(user, password);
    ParamsMgr::setRememberPsw(remember);
    ParamsMgr::setAutoLogin(m_pAutoLoginCheckBox->isChecked());

    if (remember)
        m_savedPasswords[user] = password;
    else
        m_savedPasswords.remove(user);

    // The first-run page never read the store; it still writes into the data folder.
    if (m_dataDir.isEmpty())
        initDataDir();
    SavedLogins logins;
    logins.passwords = m_savedPasswords;
    logins.lastUser = user;
    // Unremembered, the password stays in this run's memory only (RunLogin).
    logins.lastPassword = remember ? password : QString();
    if (!saveSavedLogins(m_dataDir, logins))
        qCWarning(lcLogin) << "the saved logins could not be written to" << m_dataDir;
}
