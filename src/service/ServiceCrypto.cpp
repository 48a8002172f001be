#include "ServiceCrypto.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

// Enough to make guessing slow, small enough that a login stays well under a second.
constexpr int kIterations = 20000;
constexpr int kKeyLength = 32;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator* gen = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(gen->bounded(256));
    return bytes;
}

QByteArray derive(const QString& secret, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt, kIterations,
                                              kKeyLength);
}

} // namespace

namespace ServiceCrypto {

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QJsonObject hashSecret(const QString& secret)
{
    const QByteArray salt = randomBytes(16);
    return {{QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
            {QStringLiteral("hash"), QString::fromLatin1(derive(secret, salt).toHex())}};
}

bool verifySecret(const QString& secret, const QJsonObject& record)
{
    const QByteArray salt = QByteArray::fromHex(record.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray expected =
        QByteArray::fromHex(record.value(QStringLiteral("hash")).toString().toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength)
        return false;
    const QByteArray actual = derive(secret, salt);
    unsigned char diff = 0;
    for (int i = 0; i < kKeyLength; ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

QString normaliseAnswer(const QString& answer)
{
    return answer.trimmed().toCaseFolded();
}

} // namespace ServiceCrypto
