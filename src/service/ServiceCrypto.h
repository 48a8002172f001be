#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// Secrets of the service: random tokens and password hashes.
//
// A stored secret is either the Argon2id string of libsodium's crypto_pwhash_str
// ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"), the form every new secret gets, or the
// older record {"salt": hex, "hash": hex} of salted PBKDF2-HMAC-SHA256 (20000 iterations,
// 32-byte key), which is still read and verified so that existing state files keep working.
namespace ServiceCrypto {

// `bytes` bytes from the system's random source, in lower-case hexadecimal.
QString randomHex(int bytes = 32);

// The Argon2id cost of new hashes.
struct HashLimits
{
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0; // bytes
};
// The shipped limits, or the minimal ones when the environment variable
// KV_SERVICE_FAST_HASH is "1" (tests only; read once).
HashLimits hashLimits();
HashLimits defaultHashLimits();

// The Argon2id string of the secret with a fresh random salt and hashLimits().
// Empty only when the hash could not be made (out of memory).
QString hashSecret(const QString& secret);

enum class Check
{
    Wrong,
    Right,            // right, and stored in the current form
    RightNeedsRehash, // right, but stored as PBKDF2 or with other limits: hash it again
};
// Checks secret against a stored secret: an Argon2id string, an object whose "hash" is
// one, or the old PBKDF2 object (constant-time comparison). Anything else is Wrong.
Check checkSecret(const QString& secret, const QJsonValue& stored);
inline bool verifySecret(const QString& secret, const QJsonValue& stored)
{
    return checkSecret(secret, stored) != Check::Wrong;
}

// Spends the time of one verification against a fixed hash made once per process, so
// that a check for a user who does not exist costs what a check for one who does costs.
void verifyDummy(const QString& secret);
// Makes that fixed hash now (the service calls it at start, so that the first check of an
// unknown user does not also pay for making it).
void prepareDummy();

// The old form {"salt","hash"} of PBKDF2-HMAC-SHA256; kept so that tests can make the
// records older state files hold. The service itself no longer writes it.
QJsonObject pbkdf2Record(const QString& secret);

// True for the Argon2id string form.
bool isArgon2id(const QString& stored);

// Security answers are compared trimmed and case-folded.
QString normaliseAnswer(const QString& answer);

} // namespace ServiceCrypto
