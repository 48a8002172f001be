#pragma once

#include "KvCommonUIGlobal.h"

#include <QString>

class QCheckBox;
class QLineEdit;

// The saved form of the cloud account panel: user name, password and the two check
// boxes (remember password, auto login), kept between runs in an INI file of the
// application data folder ("cloudlogin.ini", readable by its owner only).
//
// The password is stored only while "remember" is ticked, and only in the protected
// form of PasswordProtection; a stored password that does not decrypt with this user's
// key (another user's file, a tampered value) loads as an empty password.
class KVCOMMONUI_EXPORT UserLoginRecord
{
public:
    UserLoginRecord();
    // A record kept in another file (tests, a second account).
    explicit UserLoginRecord(const QString& filePath);
    ~UserLoginRecord();

    // Fills the controls from the saved record; null controls are skipped.
    void LoadUser(QLineEdit* userEdit, QLineEdit* passwordEdit, QCheckBox* rememberBox,
                  QCheckBox* autoLoginBox);
    // Stores the controls' current state; false when the file could not be written.
    bool SaveUser(QLineEdit* userEdit, QLineEdit* passwordEdit, QCheckBox* rememberBox,
                  QCheckBox* autoLoginBox);

    QString filePath() const { return m_filePath; }
    static QString defaultFilePath();

private:
    QString m_filePath;
};
