#include "PasswordProtection.h"

#include "platform/kvlogic/KvLogicLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>

#include <dpapi.h>
#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif
#else
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// An empty result stands for a foreign prefix, damaged Base64 and a prefix with nothing after it
// alike, so callers need one check only.
QByteArray decodeStored(const QByteArray& stored, const QByteArray& prefix)
{
    if (!stored.startsWith(prefix))
        return QByteArray();
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(prefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

#ifdef Q_OS_WIN

namespace {
const QByteArray kPrefix = QByteArrayLiteral("kvw1:");
} // namespace

// Empty here, because Windows manages the key and no file is involved.
QString PasswordProtection::keyFilePath()
{
    return QString();
}

QByteArray PasswordProtection::protect(const QByteArray& plain)
{
    // DATA_BLOB takes a non-const pointer, hence the cast; the call only reads its input.
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{0, nullptr};
    // No machine-wide flag is passed, so the result is bound to the current Windows user.
    // UI_FORBIDDEN makes the call fail rather than show a prompt.
    if (!CryptProtectData(&in, L"kvclient", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        qCWarning(lcKvLogic) << "data protection failed" << GetLastError();
        return QByteArray();
    }
    // The API allocates the output, so it is copied into a QByteArray and then released with
    // LocalFree.
    const QByteArray blob(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return kPrefix + blob.toBase64();
}

bool PasswordProtection::unprotect(const QByteArray& stored, QByteArray* plain)
{
    if (plain)
        plain->clear();
    QByteArray blob = decodeStored(stored, kPrefix);
    if (blob.isEmpty())
        return false;
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    if (plain)
        *plain = QByteArray(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    // The API's buffer holds the plain secret, so it is wiped before it goes back to the heap.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

#else

namespace {

// Differs from the Windows prefix, so a value stored on the other platform is turned down before
// any decryption.
const QByteArray kPrefix = QByteArrayLiteral("kvp1:");
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

bool sodiumReady()
{
    // Function-local static: initialised once, thread-safe.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Missing is kept apart from Refused because only a missing key may be created. Replacing a
// refused one would make everything encrypted with it unreadable.
enum class KeyState
{
    Ok,
    Missing,
    Refused
};

// Key bytes wiped when they go out of scope.
struct SecretKey
{
    unsigned char bytes[kKeySize];
    SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
};

// Opens the file first and then checks the descriptor, so the checks and the read concern the same
// file even if the path is replaced meanwhile. O_NOFOLLOW refuses a symbolic link as the last path
// component.
KeyState readKey(SecretKey& key)
{
    const QByteArray path = QFile::encodeName(PasswordProtection::keyFilePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return KeyState::Missing;
        qCWarning(lcKvLogic) << "key file refused: cannot open it," << std::strerror(errno);
        return KeyState::Refused;
    }
    struct stat st;
    KeyState state = KeyState::Ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        qCWarning(lcKvLogic) << "key file refused: not a regular file of this user";
        state = KeyState::Refused;
    } else if ((st.st_mode & 077) != 0) {
        qCWarning(lcKvLogic) << "key file refused: its permissions are looser than 0600";
        state = KeyState::Refused;
    } else if (st.st_size != static_cast<off_t>(kKeySize) ||
               ::read(fd, key.bytes, kKeySize) != static_cast<ssize_t>(kKeySize)) {
        qCWarning(lcKvLogic) << "key file refused: wrong size";
        state = KeyState::Refused;
    }
    ::close(fd);
    return state;
}

// write() may take only part of the data, so the loop moves on by what was written and retries
// when a signal interrupts it.
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a fresh key to a private temporary file and links it into place, so the key file
// never exists with other permissions or half written, and a concurrent creator wins
// cleanly (link() does not replace an existing file).
bool createKey()
{
    const QString path = PasswordProtection::keyFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    // Process id and random number keep concurrent creators apart, and O_EXCL fails if the name
    // exists all the same. The name lies in the key's own directory because link() cannot cross
    // file systems.
    const QByteArray tmp = QFile::encodeName(path) + ".tmp." +
                           QByteArray::number(static_cast<qint64>(::getpid())) + '.' +
                           QByteArray::number(randombytes_random());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcKvLogic) << "cannot create the key file:" << std::strerror(errno);
        return false;
    }
    SecretKey key;
    randombytes_buf(key.bytes, kKeySize);
    // fsync comes before link, so the key's bytes are flushed before the final name appears.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.bytes, kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST means another creator was first. That counts as success, and the caller must read the
    // file again to get the key that won.
    if (ok && ::link(tmp.constData(), QFile::encodeName(path).constData()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(tmp.constData());
    if (!ok)
        qCWarning(lcKvLogic) << "cannot create the key file";
    return ok;
}

} // namespace

QString PasswordProtection::keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kvclient/secret.key");
}

QByteArray PasswordProtection::protect(const QByteArray& plain)
{
    if (!sodiumReady())
        return QByteArray();
    SecretKey key;
    // The key is read back after creation rather than handed over by createKey(), as the file may
    // hold another process's key.
    KeyState state = readKey(key);
    if (state == KeyState::Missing && createKey())
        state = readKey(key);
    if (state != KeyState::Ok)
        return QByteArray();

    // Layout: nonce, then authentication tag and ciphertext. With a 24-byte nonce and a 16-byte
    // tag, 10 plain bytes give a 50-byte box, which is 68 Base64 characters after the prefix.
    QByteArray box(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                       plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key. A fresh random one per call also makes equal secrets
    // encrypt differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.bytes);
    return kPrefix + box.toBase64();
}

bool PasswordProtection::unprotect(const QByteArray& stored, QByteArray* plain)
{
    if (plain)
        plain->clear();
    if (!sodiumReady())
        return false;
    const QByteArray box = decodeStored(stored, kPrefix);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A box of exactly the overhead is valid and holds an empty secret, so callers must go by the
    // return value and not by an empty buffer.
    if (box.size() < overhead)
        return false;
    SecretKey key;
    // A missing key is not created here, since a new key could not open an existing box.
    if (readKey(key) != KeyState::Ok)
        return false;

    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray out(box.size() - overhead, Qt::Uninitialized);
    // Fails if the key differs or any byte of the box was changed; the output is then not handed
    // over.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, key.bytes) != 0) {
        return false;
    }
    if (plain)
        *plain = out;
    sodium_memzero(out.data(), static_cast<size_t>(out.size()));
    return true;
}

#endif
