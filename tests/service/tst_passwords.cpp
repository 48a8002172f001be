// Account passwords: one rule for every account (the client's dialogs and the service
// compile the same rule), the super administrator setting an operator's password, and a
// user changing their own password after the old one.
#include "KvTestMain.h"
#include "ServiceFixture.h"
#include "common/PasswordRules.h"

#include <QJsonArray>

namespace {

// The three passwords all satisfy the rule (9, 9 and 10 characters, with letters, digits and a
// special character) and differ from one another, so a login shows which one is in force.
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperator = QStringLiteral("guard");
const QString kOperatorPassword = QStringLiteral("Guard@123");
const QString kNewPassword = QStringLiteral("Night#2027");

// A missing or non-numeric code becomes -1. toInt() without the default would give 0, the code
// these tests take for success.
int codeOf(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("code")).toInt(-1);
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so a row starts with a fresh service
// that has just the super administrator. Rows may therefore change passwords or lock an account
// without touching the next row.
class tst_Passwords : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServiceFixture> m_service;
    // Session token of the super administrator, renewed by init() for each row; newOperator()
    // depends on it.
    QString m_admin;

    // Returns the whole answer rather than the code, because a refusal's message is checked too.
    QJsonObject newOperator(const QString& name, const QString& password)
    {
        return m_service->post(QStringLiteral("/api/users"),
                               {{QStringLiteral("userName"), name}, {QStringLiteral("password"), password}},
                               m_admin);
    }
    // Probe for whether a session still lives: the tests expect 0 for a live token and 3 for one
    // that has ended.
    int userInfoCode(const QString& token)
    {
        return codeOf(m_service->get(QStringLiteral("/api/user/info"), token));
    }
    QJsonObject changeOwn(const QString& token, const QString& oldPassword, const QString& newPassword)
    {
        return m_service->post(
            QStringLiteral("/api/user/password"),
            {{QStringLiteral("oldPassword"), oldPassword}, {QStringLiteral("newPassword"), newPassword}},
            token);
    }

private slots:
    // A failed check here makes Qt Test skip the test function, so the tests can rely on a running
    // service and a valid m_admin.
    void init()
    {
        m_service = std::make_unique<ServiceFixture>();
        QVERIFY(m_service->isRunning());
        QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
        m_admin = m_service->login(kAdmin, kAdminPassword);
        QVERIFY(!m_admin.isEmpty());
    }
    void cleanup() { m_service.reset(); }

    // One table for the rule itself and for what the service accepts for a new operator.
    void operatorsFollowTheAdministratorsRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("three digits") << QStringLiteral("123") << false;
        // The rows from here to the special characters have 8 characters each but one kind of
        // character, so length alone is not enough. Upper and lower case count as the same kind.
        QTest::newRow("eight digits") << QStringLiteral("12345678") << false;
        QTest::newRow("letters of both cases") << QStringLiteral("AbcdEfgh") << false;
        QTest::newRow("special characters only") << QStringLiteral("@#$%^&*!") << false;
        // 7 and 17 characters, one outside the range at either end; the last two rows have 8 and
        // 16 and are accepted.
        QTest::newRow("seven characters") << QStringLiteral("Abc@123") << false;
        QTest::newRow("seventeen characters") << QStringLiteral("Abcdefgh@12345678") << false;
        // 3 letters and 5 spaces make 8 characters, but a space does not count as a second kind.
        QTest::newRow("spaces with a letter") << QStringLiteral("abc     ") << false;
        QTest::newRow("letter and digit") << QStringLiteral("abcdefg1") << true;
        QTest::newRow("letter and special") << QStringLiteral("abcdefg@") << true;
        QTest::newRow("eight characters") << QStringLiteral("Abc@1234") << true;
        QTest::newRow("sixteen characters") << QStringLiteral("Abcdefgh@1234567") << true;
    }
    void operatorsFollowTheAdministratorsRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        // The compiled rule is checked first, then the service with the same password, so a
        // failure shows which of the two departs from the table.
        QCOMPARE(passwordMeetsRules(password), accepted);
        const QJsonObject created = newOperator(kOperator, password);
        QCOMPARE(codeOf(created), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(created.value(QStringLiteral("message")).toString().contains(QStringLiteral("8 to 16")));
        // The login confirms the answer: a refused operator must not exist, an accepted one must
        // be able to log in.
        QCOMPARE(m_service->login(kOperator, password).isEmpty(), !accepted);
    }

    void administratorSetsAnOperatorsPassword_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::newRow("operator") << kOperator << kNewPassword << 0;
        QTest::newRow("weak password") << kOperator << QStringLiteral("123") << 1;
        QTest::newRow("no password") << kOperator << QString() << 1;
        // The new password is a good one here and in the next row, so the code can come only from
        // the target: 5 for a name that does not exist, 4 for the super administrator, even when
        // asking for themselves.
        QTest::newRow("unknown user") << QStringLiteral("nobody") << kNewPassword << 5;
        QTest::newRow("super administrator") << kAdmin << kNewPassword << 4;
    }
    void administratorSetsAnOperatorsPassword()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(int, code);
        // The operator is created in every row, also where another user is the target, so that the
        // later checks can show that this account was left alone.
        QCOMPARE(codeOf(newOperator(kOperator, kOperatorPassword)), 0);
        const QString session = m_service->login(kOperator, kOperatorPassword);
        QVERIFY(!session.isEmpty());
        const QJsonObject body{{QStringLiteral("userName"), userName},
                               {QStringLiteral("newPassword"), password}};
        // Only the super administrator sets other users' passwords.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/password"), body, session)), 4);
        // This has to come after the operator's own attempt. A successful change ends the
        // operator's session, and that attempt would then be answered with 3 instead of 4.
        QCOMPARE(codeOf(m_service->post(QStringLiteral("/api/users/password"), body, m_admin)), code);
        const bool changed = code == 0;
        // A changed password ends the operator's sessions; the administrator stays in.
        QCOMPARE(userInfoCode(session), changed ? 3 : 0);
        QCOMPARE(userInfoCode(m_admin), 0);
        // Exactly one of the two passwords may work afterwards: the new one if the change was
        // made, otherwise the old one.
        QCOMPARE(m_service->login(kOperator, kOperatorPassword).isEmpty(), changed);
        QCOMPARE(m_service->login(kOperator, kNewPassword).isEmpty(), !changed);
        QVERIFY(!m_service->login(kAdmin, kAdminPassword).isEmpty());
    }

    void aUserChangesTheirOwnPassword_data()
    {
        // password is what the user logs in with, oldPassword what the change request claims. They
        // are separate so that a row can log in properly and then state a wrong old password.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<int>("code");
        QTest::newRow("operator") << kOperator << kOperatorPassword << kOperatorPassword << kNewPassword << 0;
        QTest::newRow("administrator") << kAdmin << kAdminPassword << kAdminPassword << kNewPassword << 0;
        // Differs from the real password in the last digit only and satisfies the rule itself, so
        // code 2 stands for the mismatch.
        QTest::newRow("wrong old password")
            << kOperator << kOperatorPassword << QStringLiteral("Guard@124") << kNewPassword << 2;
        QTest::newRow("no old password") << kOperator << kOperatorPassword << QString() << kNewPassword << 2;
        // The old password is right, which leaves the new one as the sole reason for code 1.
        QTest::newRow("weak new password")
            << kOperator << kOperatorPassword << kOperatorPassword << QStringLiteral("123") << 1;
    }
    void aUserChangesTheirOwnPassword()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(int, code);
        QCOMPARE(codeOf(newOperator(kOperator, kOperatorPassword)), 0);
        // Two logins of the same user give two sessions: one asks for the change, the other shows
        // what happens to the rest.
        const QString caller = m_service->login(userName, password);
        const QString elsewhere = m_service->login(userName, password);
        QVERIFY(!caller.isEmpty() && !elsewhere.isEmpty());
        QCOMPARE(codeOf(changeOwn(caller, oldPassword, newPassword)), code);
        const bool changed = code == 0;
        // The caller stays logged in; the user's other sessions end with the old password.
        QCOMPARE(userInfoCode(caller), 0);
        QCOMPARE(userInfoCode(elsewhere), changed ? 3 : 0);
        QCOMPARE(m_service->login(userName, password).isEmpty(), changed);
        QCOMPARE(m_service->login(userName, newPassword).isEmpty(), !changed);
        // Without a session there is nothing to change.
        QCOMPARE(codeOf(changeOwn(QString(), password, newPassword)), 3);
    }

    void guessingTheOldPasswordIsLockedOut()
    {
        QCOMPARE(codeOf(newOperator(kOperator, kOperatorPassword)), 0);
        const QString session = m_service->login(kOperator, kOperatorPassword);
        QVERIFY(!session.isEmpty());
        // The five guesses, Guess@0 to Guess@4, are each answered as a plain wrong password; the
        // lock shows from the sixth request on.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(codeOf(changeOwn(session, QStringLiteral("Guess@%1").arg(i), kNewPassword)), 2);
        // Now even the right old password is refused without being checked, with the wait.
        const QJsonObject locked = changeOwn(session, kOperatorPassword, kNewPassword);
        QCOMPARE(codeOf(locked), 8);
        // toInt() gives 0 for an absent value, so this also fails when retryAfter is missing.
        QVERIFY(locked.value(QStringLiteral("retryAfter")).toInt() > 0);
        QVERIFY(m_service->login(kOperator, kNewPassword).isEmpty());
        // The lock stops password changes but does not end the session that made the guesses.
        QCOMPARE(userInfoCode(session), 0);
    }
};

KV_TEST_MAIN(tst_Passwords)
#include "tst_passwords.moc"
