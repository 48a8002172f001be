#include "login/SavedLogins.h"

#include "PasswordProtection.h"
#include "common/KvLogging.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr quint32 kNullString = 0xFFFFFFFFu;
// Reads the stream's fields from bytes whose every length is checked before use, so a
// damaged file can neither run past its end nor make the reader allocate more than the
// file itself holds.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray& data) : m_data(data) {}

    qint64 remaining() const { return m_data.size() - m_pos; }

    bool readInt32(qint32* value)
    {
        if (remaining() < 4)
            return false;
        *value = qFromBigEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }

    bool readString(QString* value)
    {
        if (remaining() < 4)
            return false;
        const quint32 bytes = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        if (bytes == kNullString) {
            *value = QString();
            return true;
        }
        if (bytes % 2 != 0 || bytes > remaining())
            return false;
        const qsizetype units = bytes / 2;
        QString text(units, Qt::Uninitialized);
        qFromBigEndian<char16_t>(m_data.constData() + m_pos, units, text.data());
        m_pos += bytes;
        *value = text;
        return true;
    }

private:
    const QByteArray& m_data;
    qint64 m_pos = 0;
};

bool hasProtectionPrefix(const QString& field)
{
    return field.startsWith(QLatin1String("kvp1:")) || field.startsWith(QLatin1String("kvw1:"));
}

// The clear text of a stored password field. A field that does not unprotect is a
// clear-text password of an older file (lone surrogates read as "?"), unless it carries the protected
// form's prefix: such a value was protected with a key that is not usable here, and its bytes are no
// password, so it reads as empty.
QString unprotectPassword(const QString& field)
{
    if (field.isEmpty())
        return field;
    QByteArray plain;
    if (PasswordProtection::unprotect(field.toUtf8(), &plain))
        return QString::fromUtf8(plain);
    if (hasProtectionPrefix(field)) {
        qCWarning(lcLogin) << "a saved password cannot be decrypted with this user's key; it is dropped";
        return QString();
    }
    // Passwords are protected as UTF-8, which cannot carry a lone surrogate: read the old
    // field as the text the next write will store, not as one that would change on it.
    return QString::fromUtf8(field.toUtf8());
}

bool protectPassword(const QString& password, QString* stored)
{
    if (password.isEmpty()) {
        *stored = password;
        return true;
    }
    const QByteArray protectedBytes = PasswordProtection::protect(password.toUtf8());
    if (protectedBytes.isEmpty())
        return false;
    *stored = QString::fromLatin1(protectedBytes);
    return true;
}

} // namespace

SavedLogins readSavedLogins(const QByteArray& data, bool* complete)
{
    SavedLogins logins;
    if (complete)
        *complete = false;
    FieldReader reader(data);
    qint32 count = 0;
    if (!reader.readInt32(&count) || count < 0)
        return logins;
    // A count larger than the file could hold is not refused up front: the pairs before
    // the damage are the user's remembered passwords. Each field is checked against the
    // bytes left, so the loop ends at the file's end however large the count.
    for (qint32 i = 0; i < count; ++i) {
        QString user;
        QString stored;
        if (!reader.readString(&user) || !reader.readString(&stored))
            return logins;
        logins.passwords.insert(user, unprotectPassword(stored));
    }
    QString lastUser;
    QString lastStored;
    if (!reader.readString(&lastUser) || !reader.readString(&lastStored))
        return logins;
    logins.lastUser = lastUser;
    logins.lastPassword = unprotectPassword(lastStored);
    if (complete)
        *complete = true;
    return logins;
}

SavedLogins readSavedLogins(QIODevice& device, bool* complete)
{
    return readSavedLogins(device.readAll(), complete);
}

bool encodeSavedLogins(const SavedLogins& logins, QByteArray* bytes)
{
    QByteArray encoded;
    QDataStream out(&encoded, QIODevice::WriteOnly);
    out << static_cast<qint32>(logins.passwords.size());
    QString stored;
    for (auto it = logins.passwords.cbegin(); it != logins.passwords.cend(); ++it) {
        if (!protectPassword(it.value(), &stored))
            return false;
        out << it.key() << stored;
    }
    if (!protectPassword(logins.lastPassword, &stored))
        return false;
    out << logins.lastUser << stored;
    *bytes = encoded;
    return true;
}

bool writeSavedLogins(QIODevice& device, const SavedLogins& logins)
{
    QByteArray bytes;
    if (!encodeSavedLogins(logins, &bytes)) {
        qCWarning(lcLogin) << "saved logins not written: passwords cannot be protected";
        return false;
    }
    return device.write(bytes) == bytes.size();
}

bool loadSavedLogins(const QString& filePath, SavedLogins* logins)
{
    *logins = SavedLogins();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool complete = false;
    *logins = readSavedLogins(file, &complete);
    if (!complete)
        qCWarning(lcLogin) << "saved logins file is damaged; read what it holds";
    return true;
}

bool saveSavedLogins(const QString& dirPath, const SavedLogins& logins)
{
    const QDir dir(dirPath);
    if (!dir.exists() && !QDir().mkpath(dirPath)) {
        qCWarning(lcLogin) << "cannot create the folder of the saved logins";
        return false;
    }
    QSaveFile file(dir.filePath(QString::fromLatin1(kSavedLoginsFileName)));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcLogin) << "cannot write the saved logins:" << file.errorString();
        return false;
    }
    if (!writeSavedLogins(file, logins)) {
        file.cancelWriting();
        return false;
    }
    // commit() does not notice a buffered write that fails while it flushes (a full
    // disk) and would put the cut-off file in place of the old one: flush first.
    if (!file.flush()) {
        qCWarning(lcLogin) << "cannot write the saved logins:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcLogin) << "cannot write the saved logins:" << file.errorString();
        return false;
    }
    return true;
}

QString historyUsersText(const QStringList& users)
{
    QString text;
    for (const QString& user : users)
        text += user + QLatin1Char(';');
    return text;
}

bool changeSavedPassword(SavedLogins* logins, const QString& user, const QString& newPassword)
{
    bool changed = false;
    const auto remembered = logins->passwords.find(user);
    if (remembered != logins->passwords.end() && !remembered->isEmpty()) {
        *remembered = newPassword;
        changed = true;
    }
    if (logins->lastUser == user && !logins->lastPassword.isEmpty()) {
        logins->lastPassword = newPassword;
        changed = true;
    }
    return changed;
}

bool updateSavedPassword(const QString& dirPath, const QString& user, const QString& newPassword)
{
    SavedLogins logins;
    if (!loadSavedLogins(QDir(dirPath).filePath(QString::fromLatin1(kSavedLoginsFileName)), &logins) ||
        !changeSavedPassword(&logins, user, newPassword))
        return false;
    return saveSavedLogins(dirPath, logins);
}
