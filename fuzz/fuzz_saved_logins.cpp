// The saved-logins file: readSavedLogins on any bytes, and the round trip of what it
// read: encoded again (passwords protected) and read back, it gives the same logins.
#include "FuzzSupport.h"
#include "login/SavedLogins.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The protection key of this run lives in a folder of its own, never in the user's.
QTemporaryDir* dataHome = nullptr;

void removeDataHome()
{
    delete dataHome;
    dataHome = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietLogs();
    dataHome = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kv-fuzz-logins-XXXXXX"));
    if (!dataHome->isValid())
        FuzzSupport::fail("no temporary folder for the protection key");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome->path()));
    std::atexit(removeDataHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    bool complete = false;
    const SavedLogins logins = readSavedLogins(bytes, &complete);
    FuzzSupport::check(qsizetype(logins.passwords.size()) * 8 <= bytes.size(),
                       "no more logins than the bytes hold");
    if (!complete)
        FuzzSupport::check(logins.lastUser.isEmpty() && logins.lastPassword.isEmpty(),
                           "a file that ends early leaves the last login empty");

    QByteArray encoded;
    FuzzSupport::check(encodeSavedLogins(logins, &encoded), "what was read can be written");
    bool again = false;
    const SavedLogins back = readSavedLogins(encoded, &again);
    FuzzSupport::check(again, "a written file is complete");
    FuzzSupport::check(back.passwords == logins.passwords, "the passwords survive the round trip");
    FuzzSupport::check(back.lastUser == logins.lastUser && back.lastPassword == logins.lastPassword,
                       "the last login survives the round trip");
    return 0;
}
