#include "service/ServiceCrypto.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <sodium.h>

namespace {

// Argon2id limits of new hashes: one verification takes about 100 ms on the development
// machine (docs/local-service.md, Conventions, gives the measurement).
constexpr unsigned long long kOpsLimit = 3;
constexpr std::size_t kMemLimit = std::size_t(64) * 1024 * 1024;

// The old PBKDF2 records: still verified, never written by the service.
constexpr int kPbkdf2Iterations = 20000;
constexpr int kPbkdf2KeyLength = 32;

const QString kArgon2idPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator* gen = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(gen->bounded(256));
    return bytes;
}

// The secret's UTF-8 bytes, wiped when the holder goes.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& secret) : m_bytes(secret.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), std::size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray argon2idHash(const SecretBytes& secret, const ServiceCrypto::HashLimits& limits)
{
    if (!sodiumReady())
        return {};
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, secret.data(), secret.size(), limits.opsLimit, limits.memLimit) != 0)
        return {};
    return QByteArray(out);
}

bool argon2idVerify(const QByteArray& stored, const SecretBytes& secret)
{
    // crypto_pwhash_str_verify reads a C string; a stored text with a NUL inside or no
    // room for one is no hash of ours.
    if (!sodiumReady() || stored.size() >= crypto_pwhash_STRBYTES || stored.contains('\0'))
        return false;
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

bool argon2idCurrent(const QByteArray& stored)
{
    const ServiceCrypto::HashLimits limits = ServiceCrypto::hashLimits();
    return crypto_pwhash_str_needs_rehash(stored.constData(), limits.opsLimit, limits.memLimit) == 0;
}

QByteArray derivePbkdf2(const SecretBytes& secret, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.bytes(), salt,
                                              kPbkdf2Iterations, kPbkdf2KeyLength);
}

bool pbkdf2Verify(const QJsonObject& record, const SecretBytes& secret)
{
    const QByteArray salt = QByteArray::fromHex(record.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray expected =
        QByteArray::fromHex(record.value(QStringLiteral("hash")).toString().toLatin1());
    if (salt.isEmpty() || expected.size() != kPbkdf2KeyLength)
        return false;
    const QByteArray actual = derivePbkdf2(secret, salt);
    return actual.size() == kPbkdf2KeyLength &&
           sodium_memcmp(actual.constData(), expected.constData(), kPbkdf2KeyLength) == 0;
}

// The Argon2id text of a stored secret, or empty when it is not of that form.
QByteArray argon2idText(const QJsonValue& stored)
{
    const QString text =
        stored.isObject() ? stored.toObject().value(QStringLiteral("hash")).toString() : stored.toString();
    return ServiceCrypto::isArgon2id(text) ? text.toLatin1() : QByteArray();
}

} // namespace

namespace ServiceCrypto {

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

HashLimits defaultHashLimits()
{
    return {kOpsLimit, kMemLimit};
}

HashLimits hashLimits()
{
    static const HashLimits limits = qEnvironmentVariable("KV_SERVICE_FAST_HASH") == QLatin1String("1")
                                         ? HashLimits{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}
                                         : defaultHashLimits();
    return limits;
}

QString hashSecret(const QString& secret)
{
    const SecretBytes bytes(secret);
    return QString::fromLatin1(argon2idHash(bytes, hashLimits()));
}

Check checkSecret(const QString& secret, const QJsonValue& stored)
{
    const SecretBytes bytes(secret);
    const QByteArray argon2id = argon2idText(stored);
    if (!argon2id.isEmpty()) {
        if (!argon2idVerify(argon2id, bytes))
            return Check::Wrong;
        return argon2idCurrent(argon2id) ? Check::Right : Check::RightNeedsRehash;
    }
    if (!stored.isObject()) {
        verifyDummy(secret); // an unreadable record costs what a readable one costs
        return Check::Wrong;
    }
    const bool right = pbkdf2Verify(stored.toObject(), bytes);
    // An old record also spends one Argon2id verification, so that the age of a record
    // does not tell a known user from an unknown one.
    verifyDummy(secret);
    return right ? Check::RightNeedsRehash : Check::Wrong;
}

namespace {

const QByteArray& dummyHash()
{
    // Made once per process, of a random secret nobody knows.
    static const QByteArray dummy = argon2idHash(SecretBytes(randomHex(16)), hashLimits());
    return dummy;
}

} // namespace

void prepareDummy()
{
    (void)dummyHash();
}

void verifyDummy(const QString& secret)
{
    const QByteArray& dummy = dummyHash();
    if (dummy.isEmpty())
        return;
    const SecretBytes bytes(secret);
    (void)argon2idVerify(dummy, bytes);
}

QJsonObject pbkdf2Record(const QString& secret)
{
    const SecretBytes bytes(secret);
    const QByteArray salt = randomBytes(16);
    return {{QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
            {QStringLiteral("hash"), QString::fromLatin1(derivePbkdf2(bytes, salt).toHex())}};
}

bool isArgon2id(const QString& stored)
{
    return stored.startsWith(kArgon2idPrefix);
}

QString normaliseAnswer(const QString& answer)
{
    return answer.trimmed().toCaseFolded();
}

} // namespace ServiceCrypto
