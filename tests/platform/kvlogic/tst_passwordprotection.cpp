/*
 * Checks that PasswordProtection encrypts texts under a key file of the user and opens them again,
 * and that it refuses whatever does not fit. A stored value is a prefix followed by the base64 of
 * a box: 24 bytes of nonce, then a tag, then the ciphertext. The tests share one key file, which
 * several of them delete or alter, so init() puts a usable key in place before each one.
 */
#include "KvTestMain.h"
#include "PasswordProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>

class TestPasswordProtection : public QObject
{
    Q_OBJECT

private:
    static const QByteArray& prefix()
    {
        static const QByteArray value = QByteArrayLiteral("kvp1:");
        return value;
    }

    // Cuts off the prefix by length without comparing it, so it must be given a value that
    // protect() made. stored() is the way back and lets a test change single bytes in between.
    static QByteArray box(const QByteArray& stored)
    {
        return QByteArray::fromBase64(stored.mid(prefix().size()));
    }
    static QByteArray stored(const QByteArray& box) { return prefix() + box.toBase64(); }

    static bool setMode(mode_t mode)
    {
        return ::chmod(QFile::encodeName(PasswordProtection::keyFilePath()).constData(), mode) == 0;
    }

private slots:
    void init()
    {
        // Every test starts with this user's key in place and private.
        QVERIFY(!PasswordProtection::protect("warm-up").isEmpty());
        QVERIFY(setMode(0600));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArrayLiteral("Admin#2024");
        QTest::newRow("utf8") << QStringLiteral("密码-Päßwort").toUtf8();
        // The length is given because the text contains zero bytes; without it the array would end
        // at the first one and be empty.
        QTest::newRow("binary with zeros") << QByteArray("\0\x01\xff\0abc", 7);
        QTest::newRow("long") << QByteArray(10000, 'x');
    }

    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const QByteArray value = PasswordProtection::protect(plain);
        QVERIFY(value.startsWith(prefix()));
        // An empty array counts as contained in any other, and a very short one could turn up in
        // the base64 text by chance.
        if (plain.size() > 3)
            QVERIFY(!value.contains(plain) && !value.contains(plain.toBase64()));
        // Filled beforehand, so a call that reports success without writing the output is noticed,
        // above all in the empty row.
        QByteArray out("stale");
        QVERIFY(PasswordProtection::unprotect(value, &out));
        QCOMPARE(out, plain);
        // A null output pointer is allowed and just asks whether the value opens.
        QVERIFY(PasswordProtection::unprotect(value, nullptr));
    }

    void sameTextGivesDifferentValues()
    {
        const QByteArray first = PasswordProtection::protect("same");
        const QByteArray second = PasswordProtection::protect("same");
        // Equal passwords must not be recognisable as equal from what is stored.
        QVERIFY(first != second);
    }

    void keyFileIsPrivate()
    {
        const QFileInfo info(PasswordProtection::keyFilePath());
        QVERIFY(info.isFile());
        QVERIFY(info.filePath().endsWith(QStringLiteral("/kvclient/secret.key")));
        // Qt reports the owner's rights twice, as Owner and as User flags. Both are masked out,
        // and no right for group or others may remain.
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());
        QVERIFY(!QFileInfo(info.absolutePath()).permissions().testFlag(QFileDevice::ReadOther));
    }

    void aNewKeyIsCreatedPrivately()
    {
        QVERIFY(QFile::remove(PasswordProtection::keyFilePath()));
        const QByteArray value = PasswordProtection::protect("fresh");
        QVERIFY(!value.isEmpty());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(PasswordProtection::keyFilePath()).constData(), &st), 0);
        // The mask drops the file type bits. init() set the mode of the old file, which is gone,
        // so 0600 here is the work of protect() itself.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QByteArray out;
        QVERIFY(PasswordProtection::unprotect(value, &out));
        QCOMPARE(out, QByteArrayLiteral("fresh"));
    }

    void aValueOfAnotherKeyIsRefused()
    {
        const QByteArray foreign = PasswordProtection::protect("secret of another key");
        // Deleting the file makes the next protect() create a different key. A copy of the old key
        // kept in memory would still open the foreign value and fail the test.
        QVERIFY(QFile::remove(PasswordProtection::keyFilePath()));
        QVERIFY(!PasswordProtection::protect("new key").isEmpty());
        QByteArray out("stale");
        QVERIFY(!PasswordProtection::unprotect(foreign, &out));
        // A refusal must also empty the output, so a caller that ignores the result does not go on
        // with old text.
        QVERIFY(out.isEmpty());
    }

    void withoutAKeyNothingDecrypts()
    {
        const QByteArray value = PasswordProtection::protect("x");
        QVERIFY(QFile::remove(PasswordProtection::keyFilePath()));
        QVERIFY(!PasswordProtection::unprotect(value, nullptr));
        // Reading does not make a key that could never decrypt anything anyway.
        QVERIFY(!QFileInfo::exists(PasswordProtection::keyFilePath()));
    }

    void damagedValuesAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("nonce byte flipped") << 0;
        QTest::newRow("tag byte flipped") << 1;
        QTest::newRow("ciphertext byte flipped") << 2;
        QTest::newRow("last byte cut") << 3;
        QTest::newRow("cut to the nonce") << 4;
        QTest::newRow("byte appended") << 5;
        QTest::newRow("unknown prefix") << 6;
        QTest::newRow("no prefix") << 7;
        QTest::newRow("not base64") << 8;
        QTest::newRow("empty") << 9;
    }

    void damagedValuesAreRefused()
    {
        QFETCH(int, kind);
        const QByteArray good = PasswordProtection::protect("Admin#2024");
        QByteArray b = box(good);
        QByteArray bad;
        switch (kind) {
        case 0:
            // Byte 3 lies in the nonce, which fills bytes 0 to 23.
            b[3] = char(b[3] ^ 0x01);
            bad = stored(b);
            break;
        case 1:
            // Byte 26 is the third byte of the tag, which starts right after the nonce.
            b[24 + 2] = char(b[24 + 2] ^ 0x80);
            bad = stored(b);
            break;
        case 2:
            // The ciphertext comes last, and the ten characters of the password make sure there is
            // some.
            b[b.size() - 1] = char(b[b.size() - 1] ^ 0x10);
            bad = stored(b);
            break;
        case 3:
            bad = stored(b.left(b.size() - 1));
            break;
        case 4:
            bad = stored(b.left(24));
            break;
        case 5:
            bad = stored(b + 'x');
            break;
        case 6:
            // The box is intact here, so the prefix alone must lead to the refusal.
            bad = QByteArrayLiteral("kvp9:") + b.toBase64();
            break;
        case 7:
            bad = b.toBase64();
            break;
        case 8:
            // By default Qt's base64 decoder skips characters outside its alphabet, so such text
            // can still yield a few bytes; it has to be refused all the same.
            bad = prefix() + QByteArrayLiteral("!!not*base64!!");
            break;
        case 9:
            bad = QByteArray();
            break;
        }
        QByteArray out("stale");
        QVERIFY(!PasswordProtection::unprotect(bad, &out));
        QVERIFY(out.isEmpty());
        // The good value still opens.
        QVERIFY(PasswordProtection::unprotect(good, &out));
    }

    void looseKeyPermissionsAreRefused_data()
    {
        QTest::addColumn<int>("mode");
        // Octal modes, each of which gives group or others some access.
        QTest::newRow("0644") << 0644;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0606") << 0606;
        QTest::newRow("0660") << 0660;
    }

    void looseKeyPermissionsAreRefused()
    {
        QFETCH(int, mode);
        const QByteArray value = PasswordProtection::protect("Admin#2024");
        QVERIFY(setMode(static_cast<mode_t>(mode)));
        const QRegularExpression warning(QStringLiteral("key file refused.*0600"));
        // Registered twice in this test, since unprotect() and protect() must each warn.
        QTest::ignoreMessage(QtWarningMsg, warning);
        QByteArray out("stale");
        QVERIFY(!PasswordProtection::unprotect(value, &out));
        QVERIFY(out.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, warning);
        // With a refused key, encrypting gives an empty result; callers have to check for that
        // before they store it.
        QVERIFY(PasswordProtection::protect("other").isEmpty());
        // Not replaced behind the user's back: the same key opens again once private.
        QVERIFY(setMode(0600));
        QVERIFY(PasswordProtection::unprotect(value, &out));
        QCOMPARE(out, QByteArrayLiteral("Admin#2024"));
    }

    void aKeyOfTheWrongSizeIsRefused()
    {
        const QByteArray value = PasswordProtection::protect("x");
        QFile file(PasswordProtection::keyFilePath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("z");
        // Closing flushes the extra byte to disk; before that the key file could still look right
        // to unprotect().
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("key file refused")));
        QVERIFY(!PasswordProtection::unprotect(value, nullptr));
        // Removes the spoilt file, so the next init() can have a new key made.
        QVERIFY(QFile::remove(PasswordProtection::keyFilePath()));
    }

    void threadsShareOneKey()
    {
        // With no key in place, all eight threads may find it missing at once. Had two of them
        // gone on with different keys, some values would fail to open below.
        QVERIFY(QFile::remove(PasswordProtection::keyFilePath()));
        QList<QByteArray> values(8);
        QList<QThread*> threads;
        for (int i = 0; i < values.size(); ++i) {
            threads << QThread::create(
                [&values, i] { values[i] = PasswordProtection::protect(QByteArray::number(i)); });
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        for (int i = 0; i < values.size(); ++i) {
            QByteArray out;
            QVERIFY2(PasswordProtection::unprotect(values.at(i), &out), qPrintable(QString::number(i)));
            QCOMPARE(out, QByteArray::number(i));
        }
    }
};

KV_TEST_MAIN(TestPasswordProtection)
#include "tst_passwordprotection.moc"
