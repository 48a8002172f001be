/*
 * Keeps the cloud login form's state in an INI file: user name, the two check boxes and, only if
 * remembering is on, the password in protected form. LoadUser() fills the widgets from the file
 * and SaveUser() writes them back under the same keys. Both accept null for widgets the form
 * lacks.
 */
#include "UserLoginRecord.h"

#include "AppdataPath.h"

#include "PasswordProtection.h"
#include "platform/kvcommonui/CommonUiLog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

namespace {
const QString kUserKey = QStringLiteral("cloud/user");
const QString kPasswordKey = QStringLiteral("cloud/password");
const QString kRememberKey = QStringLiteral("cloud/remember");
const QString kAutoLoginKey = QStringLiteral("cloud/autoLogin");
} // namespace

UserLoginRecord::UserLoginRecord() : m_filePath(defaultFilePath()) {}

UserLoginRecord::UserLoginRecord(const QString& filePath) : m_filePath(filePath) {}

UserLoginRecord::~UserLoginRecord() = default;

QString UserLoginRecord::defaultFilePath()
{
    return AppdataPath::GetPath() + QStringLiteral("/cloudlogin.ini");
}

// The user name and both boxes are restored even when remembering is off; the password field is
// then emptied.
void UserLoginRecord::LoadUser(QLineEdit* userEdit, QLineEdit* passwordEdit, QCheckBox* rememberBox,
                               QCheckBox* autoLoginBox)
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const bool remember = settings.value(kRememberKey, false).toBool();
    if (userEdit)
        userEdit->setText(settings.value(kUserKey).toString());
    if (rememberBox)
        rememberBox->setChecked(remember);
    if (autoLoginBox)
        autoLoginBox->setChecked(settings.value(kAutoLoginKey, false).toBool());
    if (!passwordEdit)
        return;
    QByteArray plain;
    const QByteArray stored = settings.value(kPasswordKey).toByteArray();
    // Decryption is tried only for a remembered, non-empty entry. On failure the buffer is
    // cleared, so no partial result reaches the field.
    if (remember && !stored.isEmpty() && !PasswordProtection::unprotect(stored, &plain)) {
        qCWarning(lcCommonUi) << "saved cloud password does not decrypt for this user; left empty";
        plain.clear();
    }
    passwordEdit->setText(remember ? QString::fromUtf8(plain) : QString());
}

bool UserLoginRecord::SaveUser(QLineEdit* userEdit, QLineEdit* passwordEdit, QCheckBox* rememberBox,
                               QCheckBox* autoLoginBox)
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // A missing box counts as not remembering.
    const bool remember = rememberBox && rememberBox->isChecked();
    QByteArray protectedPassword;
    if (remember && passwordEdit && !passwordEdit->text().isEmpty()) {
        protectedPassword = PasswordProtection::protect(passwordEdit->text().toUtf8());
        if (protectedPassword.isEmpty())
            qCWarning(lcCommonUi) << "no usable key: the cloud password is not saved";
    }
    {
        QSettings settings(m_filePath, QSettings::IniFormat);
        settings.setValue(kUserKey, userEdit ? userEdit->text() : QString());
        settings.setValue(kRememberKey, remember);
        settings.setValue(kAutoLoginKey, autoLoginBox && autoLoginBox->isChecked());
        // Also wipes a password saved earlier when remembering is now off, the field is empty or
        // protection failed.
        if (protectedPassword.isEmpty())
            settings.remove(kPasswordKey);
        else
            settings.setValue(kPasswordKey, QString::fromLatin1(protectedPassword));
        // Forces the write now, so that status() reflects its outcome.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            qCWarning(lcCommonUi) << "cloud login record could not be written";
            return false;
        }
    }
    // Comes after the block, when the file has been written and QSettings is gone; access is then
    // limited to the owner.
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
