/*
 * Checks secret hashing at three levels: the hash functions called directly, a state object in a
 * temporary directory, and a running service reached over HTTP. The direct tests feed current, old
 * and damaged records to checkSecret and compare its verdicts. The service tests plant old records
 * in state.json while the service is stopped, restart it, post requests, and read the file again
 * to see what was replaced. The last two tests compare the time spent on known and unknown user
 * names, so they depend on the hash cost that initTestCase puts in force first.
 */
#include "KvTestMain.h"
#include "ServiceFixture.h"
#include "service/ServiceCrypto.h"
#include "service/ServiceState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

#include <sodium.h>

// Password and answer hashes of the service: Argon2id for everything new, the PBKDF2
// records of older state files still accepted and replaced at the next success, and the
// same cost for a user name that does not exist.
namespace {

using ServiceCrypto::Check;

const QString kAdmin = QStringLiteral("admin");
// The fixed record in oldAdminRecord was computed for exactly this text, so changing one means
// computing the other again.
const QString kAdminPassword = QStringLiteral("Admin@123");

// Records as the earlier service wrote them (PBKDF2-HMAC-SHA256, 20000 iterations,
// 32-byte key), computed independently of the service's code.
QJsonObject oldRecord(const char* saltHex, const char* hashHex)
{
    // The values stay hex text: 32 digits of salt are 16 bytes, 64 digits of hash the 32-byte key.
    // Nothing is checked here, so the same helper can also build broken records such as "zz".
    return {{QStringLiteral("salt"), QString::fromLatin1(saltHex)},
            {QStringLiteral("hash"), QString::fromLatin1(hashHex)}};
}
QJsonObject oldAdminRecord() // "Admin@123"
{
    return oldRecord("00112233445566778899aabbccddeeff",
                     "afbd62c8c54bd31344bbac0843f05b92e48aa04dc3ccefe80d794b2f72669fde");
}
QJsonObject oldAnswer(int id, const char* saltHex, const char* hashHex)
{
    // An answer is stored like a password record, with the question's id added to the same object.
    QJsonObject item = oldRecord(saltHex, hashHex);
    item.insert(QStringLiteral("id"), id);
    return item;
}
QJsonArray oldAnswers() // "dune", "paris", "42" for questions 1, 2, 3
{
    // The hashes are of the trimmed, lower-case answers, so " Dune" can match only if the service
    // normalises it first. The ids 1 to 3 match the numbering of answersBody.
    return {oldAnswer(1, "0f1e2d3c4b5a69788796a5b4c3d2e1f0",
                      "4b40d1edcbe33d01f5f94fba2c9806e3dbfaa3cc9c3d4396ff8c11a0a5ff8ab5"),
            oldAnswer(2, "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
                      "c56703539c92d3f26e97df352f1cdfc4c5ff41871314c11fdc823893c28f5c59"),
            oldAnswer(3, "5555aaaa5555aaaa5555aaaa5555aaaa",
                      "56cc4f2b60e0c2bb1f89933ca71962c805fa8a80e1e768fb2085ee90e121d194")};
}

int codeOf(const QJsonObject& answer)
{
    // A reply without a numeric code gives -1, so an empty or broken answer can't be taken for 0,
    // the success code.
    return answer.value(QStringLiteral("code")).toInt(-1);
}

QJsonObject readState(const QString& dataDir)
{
    QFile file(QDir(dataDir).filePath(QStringLiteral("state.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that can't be opened or parsed gives an empty object, and lookups in it give
    // undefined or empty values instead of failing.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeState(const QString& dataDir, const QJsonObject& root)
{
    QSaveFile file(QDir(dataDir).filePath(QStringLiteral("state.json")));
    // QSaveFile replaces the old file only at commit, so the order matters: a failed open or write
    // stops the chain and leaves the previous state in place.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) > 0 && file.commit();
}

QJsonObject answersBody(const QStringList& answers)
{
    QJsonArray items;
    // Ids come from the position: the first answer gets id 1, the second id 2.
    for (int i = 0; i < answers.size(); ++i)
        items.append(QJsonObject{{QStringLiteral("id"), i + 1}, {QStringLiteral("answer"), answers[i]}});
    return {{QStringLiteral("userName"), kAdmin}, {QStringLiteral("items"), items}};
}

QJsonObject loginBody(const QString& user, const QString& password)
{
    return {{QStringLiteral("userName"), user}, {QStringLiteral("password"), password}};
}

template <typename Fn> qint64 elapsedNs(Fn fn)
{
    // The callables return nothing, because QVERIFY and QCOMPARE inside them leave by a plain
    // return.
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.nsecsElapsed();
}

qint64 median(QList<qint64> values)
{
    // The list was passed by value, so sorting leaves the caller's order alone. It must not be
    // empty. With 7 values index 3 is taken, the fourth smallest, so one slow try can't shift the
    // result much.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

// Qt Test calls initTestCase before the tests, and a slot whose name ends in _data supplies the
// rows for the slot of the same name without it.
class tst_ServiceCrypto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newHashVerifies_data();
    void newHashVerifies();
    void oldRecordVerifiesAndAsksForRehash_data();
    void oldRecordVerifiesAndAsksForRehash();
    void otherLimitsAskForRehash();
    void unreadableRecordsNeverVerify_data();
    void unreadableRecordsNeverVerify();

    void oldPasswordLogsInAndIsRehashed();
    void oldAnswersCheckAndAreRehashed();
    void wrongAnswersLeaveOldRecords();
    void unknownUserCostsWhatAKnownOneCosts();
    void unknownUserCostsTheSameThroughTheService();

private:
    // A service whose super administrator "admin" exists; its state is then rewritten with
    // the given records and the service restarted on them.
    bool serviceWithOldRecords(ServiceFixture& service, const QJsonValue& password,
                               const QJsonArray& answers);
};

void tst_ServiceCrypto::initTestCase()
{
    // The real cost, whatever the test environment asks for: this test measures it.
    qputenv("KV_SERVICE_FAST_HASH", "0");
    // sodium_init returns 1 when the library is already initialised, which is fine too; only a
    // negative value is a failure. otherLimitsAskForRehash calls libsodium directly and relies on
    // this.
    QVERIFY(sodium_init() >= 0);
    // Shows that the variable set above took effect; with cheaper limits the timing tests would
    // measure something else.
    QCOMPARE(ServiceCrypto::hashLimits().opsLimit, ServiceCrypto::defaultHashLimits().opsLimit);
}

void tst_ServiceCrypto::newHashVerifies_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("wrong");
    // The wrong secret differs only in the case of its first letter.
    QTest::newRow("password") << kAdminPassword << QStringLiteral("admin@123");
    QTest::newRow("one character off") << QStringLiteral("Secret#2024") << QStringLiteral("Secret#2025");
    // "ß" and "ss" are equal under full case folding, so this row fails if secrets are folded
    // before hashing.
    QTest::newRow("non-ASCII") << QStringLiteral("Kennwort-Größe-密码")
                               << QStringLiteral("Kennwort-Grösse-密码");
    // An empty secret is hashed like any other, and a blank is not trimmed away at this level;
    // answers have to be normalised before they get here.
    QTest::newRow("empty against blank") << QString() << QStringLiteral(" ");
}

void tst_ServiceCrypto::newHashVerifies()
{
    QFETCH(QString, secret);
    QFETCH(QString, wrong);
    const QString hash = ServiceCrypto::hashSecret(secret);
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
    // Every string contains the empty one, so this check would fail for the empty secret.
    if (!secret.isEmpty())
        QVERIFY(!hash.contains(secret));
    // Right, not RightNeedsRehash: a hash made with the current limits must not ask to be
    // replaced, or each login would write a new one.
    QCOMPARE(ServiceCrypto::checkSecret(secret, hash), Check::Right);
    QCOMPARE(ServiceCrypto::checkSecret(wrong, hash), Check::Wrong);
    // A fresh salt each time: the same secret never gives the same text.
    QVERIFY(ServiceCrypto::hashSecret(secret) != hash);
}

void tst_ServiceCrypto::oldRecordVerifiesAndAsksForRehash_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("wrong");
    // This row ties the old form to values from outside. The next one has the service's code both
    // write and read a record, where a mistake made the same way on both sides would go unnoticed.
    QTest::newRow("fixed record of the earlier service")
        << kAdminPassword << oldAdminRecord() << QStringLiteral("Admin@124");
    QTest::newRow("record made now in the old form")
        << QStringLiteral("Old#Pass1") << ServiceCrypto::pbkdf2Record(QStringLiteral("Old#Pass1"))
        << QStringLiteral("old#pass1");
}

void tst_ServiceCrypto::oldRecordVerifiesAndAsksForRehash()
{
    QFETCH(QString, secret);
    QFETCH(QJsonObject, record);
    QFETCH(QString, wrong);
    QCOMPARE(ServiceCrypto::checkSecret(secret, record), Check::RightNeedsRehash);
    // A wrong secret gives plain Wrong even for an old record, so a failed check gives no reason
    // to replace it.
    QCOMPARE(ServiceCrypto::checkSecret(wrong, record), Check::Wrong);
}

void tst_ServiceCrypto::otherLimitsAskForRehash()
{
    // An Argon2id hash made with other limits than the service's still verifies, and is
    // to be made again with the current ones.
    const QByteArray secret = "Cheap#Hash1";
    char out[crypto_pwhash_STRBYTES] = {};
    // libsodium is called directly because the limits have to differ from those hashSecret uses.
    // It returns 0 on success and fails if the memory can't be had.
    QCOMPARE(crypto_pwhash_str(out, secret.constData(), quint64(secret.size()), crypto_pwhash_OPSLIMIT_MIN,
                               crypto_pwhash_MEMLIMIT_MIN),
             0);
    const QString cheap = QString::fromLatin1(out);
    // The limits are written in the hash text itself, which is how they can be compared with the
    // current ones.
    QCOMPARE(ServiceCrypto::checkSecret(QString::fromLatin1(secret), cheap), Check::RightNeedsRehash);
    QCOMPARE(ServiceCrypto::checkSecret(QStringLiteral("Cheap#Hash2"), cheap), Check::Wrong);
}

void tst_ServiceCrypto::unreadableRecordsNeverVerify_data()
{
    QTest::addColumn<QJsonValue>("record");
    // A valid hash of the very password that is checked later, so the damage alone must cause the
    // refusal in the rows derived from it.
    const QString hash = ServiceCrypto::hashSecret(kAdminPassword);
    QTest::newRow("nothing") << QJsonValue();
    QTest::newRow("empty text") << QJsonValue(QString());
    QTest::newRow("number") << QJsonValue(42);
    QTest::newRow("prefix only") << QJsonValue(QStringLiteral("$argon2id$"));
    QTest::newRow("cut short") << QJsonValue(hash.left(hash.size() - 8));
    // Read as a C string, this text would end after 20 characters.
    QTest::newRow("NUL inside") << QJsonValue(hash.left(20) + QChar(0) + hash.mid(20));
    // The 200 extra characters make the text longer than crypto_pwhash_STRBYTES, the size of
    // libsodium's own buffer for it.
    QTest::newRow("overlong") << QJsonValue(hash + QString(200, QLatin1Char('A')));
    QTest::newRow("other algorithm") << QJsonValue(
        QString(hash).replace(QStringLiteral("argon2id"), QStringLiteral("argon2i")));
    QTest::newRow("old form without salt")
        << QJsonValue(QJsonObject{{QStringLiteral("hash"), oldAdminRecord().value(QStringLiteral("hash"))}});
    // The 8 digits are the first 4 bytes of the real key, so a comparison over just the stored
    // length would accept the right password.
    QTest::newRow("old form, short key")
        << QJsonValue(oldRecord("00112233445566778899aabbccddeeff", "afb29cd5"));
    // QByteArray::fromHex skips characters that are not hex, so "zz" would decode to no bytes; an
    // empty key must not match anything.
    QTest::newRow("old form, not hex") << QJsonValue(oldRecord("zz", "zz"));
    QTest::newRow("empty object") << QJsonValue(QJsonObject());
}

void tst_ServiceCrypto::unreadableRecordsNeverVerify()
{
    QFETCH(QJsonValue, record);
    QCOMPARE(ServiceCrypto::checkSecret(kAdminPassword, record), Check::Wrong);
    // The empty secret is tried as well, so that nothing entered can't match nothing stored.
    QCOMPARE(ServiceCrypto::checkSecret(QString(), record), Check::Wrong);
}

bool tst_ServiceCrypto::serviceWithOldRecords(ServiceFixture& service, const QJsonValue& password,
                                              const QJsonArray& answers)
{
    // The user is created through the service first, so that the entry edited below is complete
    // apart from the replaced record.
    if (!service.start() || !service.createSuperUser(kAdmin, kAdminPassword))
        return false;
    // The service must be down while the file is edited, and it reads the planted records when it
    // starts again.
    service.stop();
    QJsonObject root = readState(service.dataDir());
    QJsonObject users = root.value(QStringLiteral("users")).toObject();
    // toObject returns copies, so each changed object has to be inserted back into its parent:
    // admin into users, then users into root.
    QJsonObject admin = users.value(kAdmin).toObject();
    admin.insert(QStringLiteral("password"), password);
    users.insert(kAdmin, admin);
    root.insert(QStringLiteral("users"), users);
    // With no answers given, the "security" part stays as the service wrote it.
    if (!answers.isEmpty()) {
        QJsonObject security = root.value(QStringLiteral("security")).toObject();
        security.insert(kAdmin, QJsonObject{{QStringLiteral("items"), answers}});
        root.insert(QStringLiteral("security"), security);
    }
    return writeState(service.dataDir(), root) && service.restart();
}

void tst_ServiceCrypto::oldPasswordLogsInAndIsRehashed()
{
    ServiceFixture service(false);
    QVERIFY(serviceWithOldRecords(service, oldAdminRecord(), {}));
    // Reads the file anew at each call, so it shows what the service has saved by then.
    const auto storedPassword = [&] {
        return readState(service.dataDir())
            .value(QStringLiteral("users"))
            .toObject()
            .value(kAdmin)
            .toObject()
            .value(QStringLiteral("password"));
    };

    // A wrong password changes nothing.
    QCOMPARE(
        codeOf(service.post(QStringLiteral("/api/login"), loginBody(kAdmin, QStringLiteral("Admin@124")))),
        2);
    QCOMPARE(storedPassword().toObject(), oldAdminRecord());

    QVERIFY(!service.login(kAdmin, kAdminPassword).isEmpty());
    // Read straight after the login reply, so the new hash must be on disk by the time the service
    // answers. An old record is an object, and toString would give an empty text for it.
    const QString renewed = storedPassword().toString();
    QVERIFY2(renewed.startsWith(QLatin1String("$argon2id$")), qPrintable(renewed));

    // The renewed record is the one in force, across a restart; it is not renewed again.
    QVERIFY(service.restart());
    QVERIFY(!service.login(kAdmin, kAdminPassword).isEmpty());
    // Equal text proves that no second hash was made, since a fresh salt would have changed it.
    QCOMPARE(storedPassword().toString(), renewed);
    QCOMPARE(
        codeOf(service.post(QStringLiteral("/api/login"), loginBody(kAdmin, QStringLiteral("Admin@124")))),
        2);
}

void tst_ServiceCrypto::oldAnswersCheckAndAreRehashed()
{
    ServiceFixture service(false);
    // The password is planted in the current form, leaving the answers as the only old records.
    QVERIFY(serviceWithOldRecords(service, ServiceCrypto::hashSecret(kAdminPassword), oldAnswers()));
    const auto storedItems = [&] {
        return readState(service.dataDir())
            .value(QStringLiteral("security"))
            .toObject()
            .value(kAdmin)
            .toObject()
            .value(QStringLiteral("items"))
            .toArray();
    };

    // Trimmed and case-folded before the check, as before.
    const QJsonObject passed =
        service.post(QStringLiteral("/api/security/check"),
                     answersBody({QStringLiteral(" Dune"), QStringLiteral("PARIS "), QStringLiteral("42")}));
    QCOMPARE(codeOf(passed), 0);
    QVERIFY(!passed.value(QStringLiteral("resetTicket")).toString().isEmpty());

    const QJsonArray items = storedItems();
    QCOMPARE(items.size(), 3);
    // Renewal must keep the number, order and ids of the questions, as well as change the form of
    // each hash.
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        QCOMPARE(item.value(QStringLiteral("id")).toInt(), i + 1);
        QVERIFY2(item.value(QStringLiteral("hash")).toString().startsWith(QLatin1String("$argon2id$")),
                 QJsonDocument(item).toJson(QJsonDocument::Compact).constData());
        // An Argon2id text carries its own salt, so a separate field would be a leftover of the
        // old form.
        QVERIFY(!item.contains(QStringLiteral("salt")));
    }

    // The renewed answers hold across a restart, normalised as before, and still refuse.
    QVERIFY(service.restart());
    QCOMPARE(codeOf(service.post(
                 QStringLiteral("/api/security/check"),
                 answersBody({QStringLiteral("dune"), QStringLiteral("Paris"), QStringLiteral(" 42 ")}))),
             0);
    QCOMPARE(codeOf(service.post(
                 QStringLiteral("/api/security/check"),
                 answersBody({QStringLiteral("dune"), QStringLiteral("Rome"), QStringLiteral("42")}))),
             7);
    // Neither the passing check nor the refused one after the restart rewrote the answers.
    QCOMPARE(storedItems(), items);
}

void tst_ServiceCrypto::wrongAnswersLeaveOldRecords()
{
    ServiceFixture service(false);
    QVERIFY(serviceWithOldRecords(service, ServiceCrypto::hashSecret(kAdminPassword), oldAnswers()));
    const QJsonObject refused =
        service.post(QStringLiteral("/api/security/check"),
                     answersBody({QStringLiteral("Dune"), QStringLiteral("Rome"), QStringLiteral("42")}));
    QCOMPARE(codeOf(refused), 7);
    const QJsonArray results = refused.value(QStringLiteral("results")).toArray();
    QCOMPARE(results.size(), 3);
    // A missing "ok" would read as false, so this true also shows that the field is there.
    QCOMPARE(results.at(0).toObject().value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(results.at(1).toObject().value(QStringLiteral("ok")).toBool(), false);
    // A check that fails as a whole renews nothing, not even the right answers.
    QCOMPARE(readState(service.dataDir())
                 .value(QStringLiteral("security"))
                 .toObject()
                 .value(kAdmin)
                 .toObject()
                 .value(QStringLiteral("items"))
                 .toArray(),
             oldAnswers());
}

void tst_ServiceCrypto::unknownUserCostsWhatAKnownOneCosts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The state object is used without a service, which keeps HTTP out of the measured time.
    ServiceState state(dir.path());
    QString error;
    QVERIFY2(state.load(&error), qPrintable(error));
    state.putUser(kAdmin, kAdminPassword, 1, {});

    // Alternating, so that a change of the machine's load falls on both.
    constexpr int kTries = 7;
    QList<qint64> known, unknown;
    for (int i = 0; i < kTries; ++i) {
        // The password changes with each try, and the unknown name below does too, so no try
        // repeats an earlier one.
        known.append(
            elapsedNs([&] { QVERIFY(!state.checkPassword(kAdmin, QStringLiteral("Wrong#%1").arg(i))); }));
        unknown.append(elapsedNs([&] {
            QVERIFY(
                !state.checkPassword(QStringLiteral("nobody%1").arg(i), QStringLiteral("Wrong#%1").arg(i)));
        }));
    }
    const qint64 knownMs = median(known) / 1000000, unknownMs = median(unknown) / 1000000;
    qInfo("median check: known user %lld ms, unknown user %lld ms", knownMs, unknownMs);
    // Each median must be less than twice the other, compared in nanoseconds before rounding.
    // Known 60 ms and unknown 40 ms pass, as 80 > 60 and 120 > 40; 60 and 30 fail, as 60 > 60 is
    // false.
    QVERIFY2(median(unknown) * 2 > median(known) && median(known) * 2 > median(unknown),
             qPrintable(QStringLiteral("known %1 ms, unknown %2 ms").arg(knownMs).arg(unknownMs)));
    // The cost is that of the hash, not of a quick refusal.
    QVERIFY2(unknownMs >= 20, qPrintable(QStringLiteral("unknown %1 ms").arg(unknownMs)));
}

void tst_ServiceCrypto::unknownUserCostsTheSameThroughTheService()
{
    // Through HTTP, with a fresh name for every try and fewer failures than lock an
    // account, so that only the hash decides the time.
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
    // Two known accounts, so that each takes only one failed login.
    QVERIFY(service.createUser(QStringLiteral("op1"), QStringLiteral("Oper@1234")));
    QVERIFY(service.createUser(QStringLiteral("op2"), QStringLiteral("Oper@1234")));
    const auto loginNs = [&](const QString& user) {
        return elapsedNs([&] {
            // Known and unknown names must get the same code, so the reply does not tell them
            // apart either.
            QCOMPARE(codeOf(service.post(QStringLiteral("/api/login"),
                                         loginBody(user, QStringLiteral("Wrong#1")))),
                     2);
        });
    };
    // Sums over two tries each, not medians; the pairs alternate so that both sides share the
    // machine's load.
    qint64 known = 0, unknown = 0;
    for (int i = 1; i <= 2; ++i) {
        known += loginNs(QStringLiteral("op%1").arg(i));
        unknown += loginNs(QStringLiteral("ghost%1").arg(i));
    }
    // Dividing by 2000000 averages the two tries and turns nanoseconds into milliseconds: a sum of
    // 150000000 ns is shown as 75 ms.
    qInfo("login through the service: known users %lld ms, unknown users %lld ms", known / 2000000,
          unknown / 2000000);
    QVERIFY2(
        unknown * 2 > known && known * 2 > unknown,
        qPrintable(QStringLiteral("known %1 ms, unknown %2 ms").arg(known / 2000000).arg(unknown / 2000000)));
}

// The class uses Q_OBJECT inside a source file, so moc's output has to be included here, after the
// class definition.
KV_TEST_MAIN(tst_ServiceCrypto)
#include "tst_servicecrypto.moc"
