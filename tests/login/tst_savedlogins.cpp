#include "KvTestMain.h"
#include "PasswordProtection.h"
#include "login/SavedLogins.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

using Passwords = QMap<QString, QString>;

// The file's bytes, built by hand from its description: 32-bit big-endian integers;
// strings as a 32-bit big-endian byte length (all ones for a null string) followed by
// UTF-16 code units, big-endian.
QByteArray int32(qint64 value)
{
    // The unsigned conversion keeps the low 32 bits, so -1 becomes FF FF FF FF, and the
    // null-string mark, too large for a signed 32-bit integer, passes through the 64-bit parameter
    // unchanged.
    const quint32 v = static_cast<quint32>(value);
    QByteArray bytes;
    bytes.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return bytes;
}

QByteArray str(const QString& text)
{
    // Null must be told apart before the size is used, because a null string also has size 0: null
    // gives FF FF FF FF, an empty string 00 00 00 00.
    if (text.isNull())
        return int32(0xFFFFFFFFu);
    // The length counts bytes, not characters: "bob" is written as length 6 followed by 00 62 00
    // 6F 00 62, ten bytes in all.
    QByteArray bytes = int32(text.size() * 2);
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

// Builds one counted entry and also the last login, which has the same form but follows the
// entries and is not included in the count.
QByteArray pair(const QString& user, const QString& password)
{
    return str(user) + str(password);
}

// Reads the hand-made form back, independently of the code under test.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_pos == m_bytes.size(); }
    // A read past the end returns 0 and clears m_ok, which is not set again, so one ok() check
    // after the last read covers all the reads before it.
    qint32 int32()
    {
        if (m_pos + 4 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        quint32 v = 0;
        // Each byte goes through quint8 because char may be signed: 0xFF would otherwise widen to
        // -1 and overwrite the bits already gathered.
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint8(m_bytes[m_pos++]);
        return qint32(v);
    }
    QString str()
    {
        const quint32 length = quint32(int32());
        // The null mark is an odd number, so it has to be recognised before the check for odd
        // lengths, which would report it as damage.
        if (length == 0xFFFFFFFFu)
            return QString();
        // The sum is formed in 64 bits, so a length close to 4 GiB cannot wrap round and seem to
        // fit.
        if (length % 2 || m_pos + qint64(length) > m_bytes.size()) {
            m_ok = false;
            return QString();
        }
        QString text;
        for (quint32 i = 0; i < length; i += 2, m_pos += 2)
            text.append(QChar(char16_t((quint8(m_bytes[m_pos]) << 8) | quint8(m_bytes[m_pos + 1]))));
        return text;
    }
    bool ok() const { return m_ok; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// Drops the four length bytes and leaves the bare code units, the form in which a clear-text
// password would stand in the file.
QByteArray utf16be(const QString& text)
{
    return str(text).mid(4);
}

// Gives a null string when the value cannot be unprotected. That compares equal to an empty one,
// so a check through this helper means something only for a non-empty expected password.
QString clearTextOf(const QString& stored)
{
    QByteArray plain;
    return PasswordProtection::unprotect(stored.toUtf8(), &plain) ? QString::fromUtf8(plain) : QString();
}

// An unreadable file and an empty one both give no bytes; a test that must tell them apart has to
// check for content itself.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content of an existing file. The folder must exist already, since QFile does
// not create it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// While alive, no file of this process may grow beyond `bytes`: a write past it fails
// as on a full disk (EFBIG instead of the signal).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ
        // ends the process at the first write that is too long.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the constructor's steps in reverse: while the low limit still holds, the signal must
    // stay ignored.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added.
class TestSavedLogins : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void hugeCountKeepsThePairsReadSoFar();
    void roundTrip_data();
    void roundTrip();
    void writeProtectsEveryPassword();
    void clearTextIsStoredProtectedOnTheNextWrite();
    void writeCreatesMissingFolders();
    void failedWriteKeepsTheOldFile();
    void missingFileReadsNothing();
    void changedPasswordReplacesOnlyARememberedOne_data();
    void changedPasswordReplacesOnlyARememberedOne();
    void historyUsersText_data();
    void historyUsersText();
};

void TestSavedLogins::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Passwords>("passwords");
    QTest::addColumn<QString>("lastUser");
    QTest::addColumn<QString>("lastPassword");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("warning"); // what the reader reports, if anything

    const QByteArray last = pair(QStringLiteral("bob"), QStringLiteral("Bob12345"));
    QTest::newRow("two clear-text pairs of an older file")
        << int32(2) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) +
               pair(QStringLiteral("bob"), QStringLiteral("Bob12345")) + last
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")},
                     {QStringLiteral("bob"), QStringLiteral("Bob12345")}}
        << QStringLiteral("bob") << QStringLiteral("Bob12345") << true << QString();
    QTest::newRow("zero pairs") << int32(0) + pair(QStringLiteral("admin"), QStringLiteral("Admin123"))
                                << Passwords{} << QStringLiteral("admin") << QStringLiteral("Admin123")
                                << true << QString();
    QTest::newRow("names differing only in case")
        << int32(2) + pair(QStringLiteral("Admin"), QStringLiteral("Upper123")) +
               pair(QStringLiteral("admin"), QStringLiteral("lower123")) + last
        << Passwords{{QStringLiteral("Admin"), QStringLiteral("Upper123")},
                     {QStringLiteral("admin"), QStringLiteral("lower123")}}
        << QStringLiteral("bob") << QStringLiteral("Bob12345") << true << QString();
    QTest::newRow("a later pair replaces an earlier one")
        << int32(2) + pair(QStringLiteral("bob"), QStringLiteral("old12345")) +
               pair(QStringLiteral("bob"), QStringLiteral("new12345")) + last
        << Passwords{{QStringLiteral("bob"), QStringLiteral("new12345")}} << QStringLiteral("bob")
        << QStringLiteral("Bob12345") << true << QString();
    QTest::newRow("empty and null passwords stay empty")
        << int32(2) + pair(QStringLiteral("a"), QStringLiteral("")) + pair(QStringLiteral("b"), QString()) +
               pair(QStringLiteral("b"), QString())
        << Passwords{{QStringLiteral("a"), QStringLiteral("")}, {QStringLiteral("b"), QStringLiteral("")}}
        << QStringLiteral("b") << QStringLiteral("") << true << QString();
    QTest::newRow("a password of another user's key reads as empty")
        << int32(1) +
               pair(QStringLiteral("carol"),
                    QStringLiteral("kvp1:") + QString::fromLatin1(QByteArray(40, '\x5a').toBase64())) +
               last
        << Passwords{{QStringLiteral("carol"), QStringLiteral("")}} << QStringLiteral("bob")
        << QStringLiteral("Bob12345") << true
        << QStringLiteral("a saved password cannot be decrypted with this user's key; it is dropped");
    QTest::newRow("a lone surrogate of a clear-text password reads as a question mark")
        << int32(1) +
               pair(QStringLiteral("dave"), QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("c")) + last
        << Passwords{{QStringLiteral("dave"), QStringLiteral("ab?c")}} << QStringLiteral("bob")
        << QStringLiteral("Bob12345") << true << QString();
    QTest::newRow("truncated inside the second pair")
        << int32(2) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) + str(QStringLiteral("bob")) +
               QByteArray("\x00\x00", 2)
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")}} << QStringLiteral("")
        << QStringLiteral("") << false << QString();
    QTest::newRow("truncated inside the last password")
        << int32(1) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) +
               str(QStringLiteral("alice")) + str(QStringLiteral("Alice123")).left(9)
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")}} << QStringLiteral("")
        << QStringLiteral("") << false << QString();
    QTest::newRow("no last login") << int32(1) + pair(QStringLiteral("alice"), QStringLiteral("Alice123"))
                                   << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")}}
                                   << QStringLiteral("") << QStringLiteral("") << false << QString();
    QTest::newRow("string longer than the file")
        << int32(1) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) + int32(0x7FFFFFF0) +
               QByteArray(16, 'x')
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")}} << QStringLiteral("")
        << QStringLiteral("") << false << QString();
    QTest::newRow("odd string length")
        << int32(0) + int32(3) + QByteArray("abc") + str(QStringLiteral("x")) << Passwords{}
        << QStringLiteral("") << QStringLiteral("") << false << QString();
    QTest::newRow("negative count") << int32(-1) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) +
                                           last
                                    << Passwords{} << QStringLiteral("") << QStringLiteral("") << false
                                    << QString();
    // The count is read as it stands: what follows is taken as pairs up to the damage, so
    // the last login's two strings read as one more pair.
    QTest::newRow("count larger than the bytes can hold")
        << int32(9) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) + last
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")},
                     {QStringLiteral("bob"), QStringLiteral("Bob12345")}}
        << QStringLiteral("") << QStringLiteral("") << false << QString();
    QTest::newRow("count larger than the bytes can hold, cut inside a pair")
        << int32(1000) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) +
               pair(QStringLiteral("bob"), QStringLiteral("Bob12345")) + str(QStringLiteral("carol"))
        << Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")},
                     {QStringLiteral("bob"), QStringLiteral("Bob12345")}}
        << QStringLiteral("") << QStringLiteral("") << false << QString();
    QTest::newRow("empty file") << QByteArray() << Passwords{} << QStringLiteral("") << QStringLiteral("")
                                << false << QString();
    QTest::newRow("three bytes") << QByteArray("\x00\x00\x00", 3) << Passwords{} << QStringLiteral("")
                                 << QStringLiteral("") << false << QString();
}

void TestSavedLogins::read()
{
    QFETCH(QByteArray, file);
    QFETCH(Passwords, passwords);
    QFETCH(QString, lastUser);
    QFETCH(QString, lastPassword);
    QFETCH(bool, complete);
    QFETCH(QString, warning);

    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    bool wasComplete = !complete;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const SavedLogins logins = readSavedLogins(buffer, &wasComplete);
    QCOMPARE(logins.passwords, passwords);
    QCOMPARE(logins.lastUser, lastUser);
    QCOMPARE(logins.lastPassword, lastPassword);
    QCOMPARE(wasComplete, complete);
}

void TestSavedLogins::hugeCountKeepsThePairsReadSoFar()
{
    // A reader that believed the count would loop two thousand million times or try to
    // reserve room for that many pairs; one that refused it would lose both passwords.
    const QByteArray file = int32(0x7FFFFFFF) + pair(QStringLiteral("alice"), QStringLiteral("Alice123")) +
                            pair(QStringLiteral("bob"), QStringLiteral("Bob12345"));
    QElapsedTimer timer;
    timer.start();
    bool complete = true;
    const SavedLogins logins = readSavedLogins(file, &complete);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(logins.passwords, (Passwords{{QStringLiteral("alice"), QStringLiteral("Alice123")},
                                          {QStringLiteral("bob"), QStringLiteral("Bob12345")}}));
    QVERIFY(logins.lastUser.isEmpty());
    QVERIFY(logins.lastPassword.isEmpty());
    QVERIFY(!complete);
}

void TestSavedLogins::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");

    const QString loneHigh(QChar(0xD800));
    const QString loneLow(QChar(0xDDDD));
    QTest::newRow("clear-text passwords with lone surrogates")
        << int32(2) +
               pair(QStringLiteral("u"), QStringLiteral("kvp2:") + loneHigh + QStringLiteral("A") + loneLow) +
               pair(QStringLiteral("v"), loneLow + loneHigh) +
               pair(QStringLiteral("u"), QStringLiteral("x") + loneHigh);
    QTest::newRow("user names with lone surrogates")
        << int32(1) + pair(loneLow + QStringLiteral("name"), QStringLiteral("pw")) +
               pair(loneHigh, QStringLiteral(""));
    QTest::newRow("null and empty fields")
        << int32(1) + pair(QString(), QString()) + pair(QString(), QStringLiteral(""));
}

void TestSavedLogins::roundTrip()
{
    // What the login dialog read is what the next write stores: read back, it is the same.
    QFETCH(QByteArray, file);
    bool complete = false;
    // The first read may already change a password, as the question mark row of read_data() shows.
    // The second read is therefore compared with the first and not with the hand-made bytes.
    const SavedLogins logins = readSavedLogins(file, &complete);
    QVERIFY(complete);
    QByteArray encoded;
    QVERIFY(encodeSavedLogins(logins, &encoded));
    const SavedLogins back = readSavedLogins(encoded, &complete);
    QVERIFY(complete);
    QCOMPARE(back.passwords, logins.passwords);
    QCOMPARE(back.lastUser, logins.lastUser);
    QCOMPARE(back.lastPassword, logins.lastPassword);
}

void TestSavedLogins::writeProtectsEveryPassword()
{
    SavedLogins logins;
    logins.passwords = {{QStringLiteral("zed"), QStringLiteral("Zed12345")},
                        {QStringLiteral("Bob"), QStringLiteral("Bob12345")},
                        {QStringLiteral("alice"), QStringLiteral("")}};
    logins.lastUser = QStringLiteral("zed");
    logins.lastPassword = QStringLiteral("Last1234");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(writeSavedLogins(buffer, logins));

    ByteReader reader(bytes);
    QCOMPARE(reader.int32(), 3);
    // Ascending order of the names' UTF-16 code units: upper case first.
    const QStringList users{QStringLiteral("Bob"), QStringLiteral("alice"), QStringLiteral("zed")};
    for (const QString& user : users) {
        QCOMPARE(reader.str(), user);
        const QString stored = reader.str();
        if (logins.passwords[user].isEmpty()) {
            QCOMPARE(stored, QString(QStringLiteral("")));
        } else {
            QVERIFY(stored.startsWith(QStringLiteral("kvp1:")));
            QCOMPARE(clearTextOf(stored), logins.passwords[user]);
        }
    }
    QCOMPARE(reader.str(), QString(QStringLiteral("zed")));
    QCOMPARE(clearTextOf(reader.str()), QString(QStringLiteral("Last1234")));
    QVERIFY(reader.ok());
    QVERIFY(reader.atEnd());

    for (const QString& clear :
         QStringList{QStringLiteral("Zed12345"), QStringLiteral("Bob12345"), QStringLiteral("Last1234")}) {
        QVERIFY(!bytes.contains(utf16be(clear)));
        QVERIFY(!bytes.contains(clear.toUtf8()));
    }

    const SavedLogins back = readSavedLogins(bytes);
    QCOMPARE(back.passwords, logins.passwords);
    QCOMPARE(back.lastUser, logins.lastUser);
    QCOMPARE(back.lastPassword, logins.lastPassword);
}

void TestSavedLogins::clearTextIsStoredProtectedOnTheNextWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("login.db"));
    QVERIFY(writeFile(path, int32(1) + pair(QStringLiteral("admin"), QStringLiteral("Admin123")) +
                                pair(QStringLiteral("admin"), QStringLiteral("Admin123"))));

    SavedLogins logins;
    QVERIFY(loadSavedLogins(path, &logins));
    QCOMPARE(logins.passwords.value(QStringLiteral("admin")), QString(QStringLiteral("Admin123")));
    QCOMPARE(logins.lastPassword, QString(QStringLiteral("Admin123")));

    QVERIFY(saveSavedLogins(dir.path(), logins));
    const QByteArray written = readFile(path);
    QVERIFY(!written.contains(utf16be(QStringLiteral("Admin123"))));
    QVERIFY(!written.contains("Admin123"));

    SavedLogins again;
    QVERIFY(loadSavedLogins(path, &again));
    QCOMPARE(again.passwords, logins.passwords);
    QCOMPARE(again.lastUser, QString(QStringLiteral("admin")));
    QCOMPARE(again.lastPassword, QString(QStringLiteral("Admin123")));
}

void TestSavedLogins::writeCreatesMissingFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("data/kvclient/"));
    SavedLogins logins;
    logins.lastUser = QStringLiteral("admin");
    logins.lastPassword = QStringLiteral("Admin123");

    QVERIFY(saveSavedLogins(folder, logins));

    ByteReader reader(readFile(dir.filePath(QStringLiteral("data/kvclient/login.db"))));
    QCOMPARE(reader.int32(), 0);
    QCOMPARE(reader.str(), QString(QStringLiteral("admin")));
    QCOMPARE(clearTextOf(reader.str()), QString(QStringLiteral("Admin123")));
    QVERIFY(reader.ok() && reader.atEnd());
}

void TestSavedLogins::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SavedLogins old;
    old.lastUser = QStringLiteral("admin");
    old.lastPassword = QStringLiteral("Admin123");
    QVERIFY(saveSavedLogins(dir.path(), old));
    const QByteArray oldBytes = readFile(dir.filePath(QStringLiteral("login.db")));
    QVERIFY(!oldBytes.isEmpty());

    SavedLogins bigger = old;
    for (int i = 0; i < 50; ++i)
        bigger.passwords.insert(QString(QStringLiteral("user%1")).arg(i), QStringLiteral("Secret123"));
    {
        FileSizeLimit diskFull(64);
        QVERIFY(diskFull.active());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^cannot write the saved logins: ")));
        QVERIFY(!saveSavedLogins(dir.path(), bigger));
    }
    QCOMPARE(readFile(dir.filePath(QStringLiteral("login.db"))), oldBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("login.db")});

    // A folder that cannot be made (a file stands in its place) is reported too.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    QTest::ignoreMessage(QtWarningMsg, "cannot create the folder of the saved logins");
    QVERIFY(!saveSavedLogins(dir.filePath(QStringLiteral("plain/sub")), old));
}

void TestSavedLogins::missingFileReadsNothing()
{
    SavedLogins logins;
    logins.lastUser = QStringLiteral("stale");
    QVERIFY(!loadSavedLogins(QDir::temp().filePath(QStringLiteral("no-such-folder-kv/login.db")), &logins));
    QVERIFY(logins.passwords.isEmpty());
    QVERIFY(logins.lastUser.isEmpty());
}

void TestSavedLogins::changedPasswordReplacesOnlyARememberedOne_data()
{
    // The store before the change: the pairs as "user=password;..." and the last login.
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QString>("lastUser");
    QTest::addColumn<QString>("lastPassword");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("pairsAfter");
    QTest::addColumn<QString>("lastPasswordAfter");

    QTest::newRow("remembered and last")
        << QStringLiteral("ann=Old12345;bob=Bob12345") << QStringLiteral("ann") << QStringLiteral("Old12345")
        << true << QStringLiteral("ann=New#2027;bob=Bob12345") << QStringLiteral("New#2027");
    QTest::newRow("remembered, another user last")
        << QStringLiteral("ann=Old12345;bob=Bob12345") << QStringLiteral("bob") << QStringLiteral("Bob12345")
        << true << QStringLiteral("ann=New#2027;bob=Bob12345") << QStringLiteral("Bob12345");
    QTest::newRow("last login only") << QStringLiteral("bob=Bob12345") << QStringLiteral("ann")
                                     << QStringLiteral("Old12345") << true << QStringLiteral("bob=Bob12345")
                                     << QStringLiteral("New#2027");
    QTest::newRow("not remembered") << QStringLiteral("bob=Bob12345") << QStringLiteral("ann")
                                    << QStringLiteral("") << false << QStringLiteral("bob=Bob12345")
                                    << QStringLiteral("");
    QTest::newRow("user names are case-sensitive")
        << QStringLiteral("Ann=Old12345") << QStringLiteral("Ann") << QStringLiteral("Old12345") << false
        << QStringLiteral("Ann=Old12345") << QStringLiteral("Old12345");
}

void TestSavedLogins::changedPasswordReplacesOnlyARememberedOne()
{
    QFETCH(QString, pairs);
    QFETCH(QString, lastUser);
    QFETCH(QString, lastPassword);
    QFETCH(bool, changed);
    QFETCH(QString, pairsAfter);
    QFETCH(QString, lastPasswordAfter);
    // Cuts each entry at its first '=' only, so a password may contain further ones. Skipping
    // empty parts turns an empty text into an empty map instead of one with an empty name.
    const auto toMap = [](const QString& text) {
        QMap<QString, QString> map;
        for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            map.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        return map;
    };
    // Filled by position, so this line depends on the order of the members: pairs, last user, last
    // password.
    SavedLogins logins{toMap(pairs), lastUser, lastPassword};
    QCOMPARE(changeSavedPassword(&logins, QStringLiteral("ann"), QStringLiteral("New#2027")), changed);
    QCOMPARE(logins.passwords, toMap(pairsAfter));
    QCOMPARE(logins.lastUser, lastUser);
    QCOMPARE(logins.lastPassword, lastPasswordAfter);
}

void TestSavedLogins::historyUsersText_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{} << QStringLiteral("");
    QTest::newRow("one") << QStringList{QStringLiteral("admin")} << QStringLiteral("admin;");
    QTest::newRow("two in order") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                  << QStringLiteral("a;b;");
}

void TestSavedLogins::historyUsersText()
{
    QFETCH(QStringList, users);
    QFETCH(QString, text);
    // The leading :: is required: inside the class the plain name means this test slot, which
    // hides the function under test.
    QCOMPARE(::historyUsersText(users), text);
}

KV_TEST_MAIN(TestSavedLogins)
#include "tst_savedlogins.moc"
