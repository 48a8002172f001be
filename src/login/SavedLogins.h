#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;

// What the login dialog remembers between runs, held in clear text in memory only.
//
// File "login.db" (QDataStream, current version, big-endian): qint32 count; count pairs
// (QString user, QString password) in ascending user order; QString last user; QString
// last password. Passwords are always written in the protected form of
// PasswordProtection; a field that does not unprotect is an older clear-text password
// and is read as it is (the next write protects it; a lone surrogate, which the
// protected UTF-8 form cannot hold, reads as "?"), except one in the protected form
// whose key is not usable here (another user's file, a lost key): it reads as empty.
// An empty password stays empty.
struct SavedLogins
{
    QMap<QString, QString> passwords; // user name -> password; case-sensitive keys
    QString lastUser;
    QString lastPassword;
};

inline constexpr char kSavedLoginsFileName[] = "login.db";

// Parses a saved-logins file. Safe for any bytes: a negative count stops reading at once
// (nothing is read); a file that ends early, also one whose count is larger than its
// bytes could hold, keeps the pairs read so far and leaves the last login empty. No field
// is allocated beyond the bytes the file holds. A later pair with the same user replaces
// the earlier one. *complete (when given) tells whether every field was there.
SavedLogins readSavedLogins(const QByteArray& data, bool* complete = nullptr);
// Reads the rest of the device and parses it as above.
SavedLogins readSavedLogins(QIODevice& device, bool* complete = nullptr);

// The file's bytes with every non-empty password protected; false (and *bytes left
// untouched) when a password cannot be protected, because none may be stored in clear.
bool encodeSavedLogins(const SavedLogins& logins, QByteArray* bytes);
// Writes the encoded form to the device; false when it cannot be encoded or written.
bool writeSavedLogins(QIODevice& device, const SavedLogins& logins);

// Reads the file; false (and *logins empty) when it does not exist or cannot be opened.
bool loadSavedLogins(const QString& filePath, SavedLogins* logins);
// Writes "login.db" into dirPath, creating missing folders. The old file is replaced
// only once the new one is complete, so a crash or a full disk leaves it whole. False
// when the folder cannot be created or the file cannot be written.
bool saveSavedLogins(const QString& dirPath, const SavedLogins& logins);

// After user changed their own password: a password remembered for user (in the pairs,
// or as the last login's) becomes newPassword; nothing is remembered where nothing was.
// False when nothing was remembered for user, so there is nothing to write.
bool changeSavedPassword(SavedLogins* logins, const QString& user, const QString& newPassword);
// The same on "login.db" in dirPath, written (protected, atomically) only when it held a
// password for user. False when nothing was remembered or the file could not be written.
bool updateSavedPassword(const QString& dirPath, const QString& user, const QString& newPassword);

// The "normal/history_users" value: every user followed by ";" ("a;b;").
QString historyUsersText(const QStringList& users);
