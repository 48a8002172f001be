#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Secrets of the service: random tokens and salted PBKDF2-HMAC-SHA256 hashes.
namespace ServiceCrypto {

// `bytes` bytes from the system's random source, in lower-case hexadecimal.
QString randomHex(int bytes = 32);

// {"salt": hex, "hash": hex} of the secret with a fresh 16-byte salt.
QJsonObject hashSecret(const QString& secret);

// True when secret matches a record made by hashSecret (constant-time comparison).
bool verifySecret(const QString& secret, const QJsonObject& record);

// Security answers are compared trimmed and case-folded.
QString normaliseAnswer(const QString& answer);

} // namespace ServiceCrypto
