#pragma once

#include "KvLogicGlobal.h"

#include <QByteArray>
#include <QString>

// Per-user protection of stored secrets (saved passwords, the cloud account).
//
// Linux: XSalsa20-Poly1305 (libsodium secretbox) with a random key of this user, kept in
// "secret.key" (mode 0600) in the user's data folder "<GenericDataLocation>/kvclient/".
// The key is created on the first protect(); a key file that others may read or write,
// or that belongs to someone else, is refused and a warning is logged.
// Windows: the system's per-user data protection.
//
// Stored form: a version prefix ("kvp1:" Linux, "kvw1:" Windows) and the base64 text of
// nonce|ciphertext.
namespace PasswordProtection {

// Returns the stored form of plain, or an empty array when no key is usable.
KVLOGIC_EXPORT QByteArray protect(const QByteArray& plain);

// True and the plain text in *plain (when plain is not null) only when stored decrypts
// and authenticates with this user's key; false for a foreign key, a tampered or
// truncated value, an unknown prefix or a refused key file. *plain is cleared on failure.
KVLOGIC_EXPORT bool unprotect(const QByteArray& stored, QByteArray* plain);

// Path of the key file (Linux); empty on Windows.
KVLOGIC_EXPORT QString keyFilePath();

} // namespace PasswordProtection
