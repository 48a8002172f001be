#include "KvTestMain.h"
#include "ScopedTranslation.h"
#include "common/PasswordRules.h"
#include "login/AttemptLimit.h"
#include "login/SecurityQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace {

// Answers every text of one context with a marker, so a test sees which context a text
// is looked up in and that it is looked up at each call.
class MarkingTranslator : public QTranslator
{
public:
    // Keeps the pointer without copying the text, so the context string must outlive the
    // translator; a literal does.
    explicit MarkingTranslator(const char* context) : m_context(context) {}
    // The base class would report true because no messages are loaded, and installTranslator()
    // would then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // The null string means "not found here": the lookup goes on and ends at the source text
        // if no other translator answers.
        if (qstrcmp(context, m_context) != 0)
            return QString();
        return QStringLiteral("[de] ") + QString::fromUtf8(sourceText);
    }

private:
    const char* m_context;
};

} // namespace

class TestLoginRules : public QObject
{
    Q_OBJECT
private slots:
    void strengthAndRules_data();
    void strengthAndRules();
    void distinctQuestions_data();
    void distinctQuestions();
    void questionTextsFollowTheLanguage();
    void tooManyAttemptsText_data();
    void tooManyAttemptsText();
};

void TestLoginRules::strengthAndRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("strength");
    QTest::addColumn<bool>("lengthRule");
    QTest::addColumn<bool>("mixRule");
    QTest::addColumn<QString>("barColor");

    QTest::newRow("empty") << QStringLiteral("") << 0 << false << false << QStringLiteral("");
    QTest::newRow("eight lower-case letters")
        << QStringLiteral("abcdefgh") << 1 << true << false << QStringLiteral("#E3192B");
    QTest::newRow("seven lower-case letters and a digit")
        << QStringLiteral("abcdefg1") << 2 << true << true << QStringLiteral("#FF9D0A");
    QTest::newRow("upper, six lower, a digit")
        << QStringLiteral("Abcdefg1") << 3 << true << true << QStringLiteral("#24BA4A");
    QTest::newRow("letters of both cases only")
        << QStringLiteral("abcdEFGH") << 2 << true << false << QStringLiteral("#FF9D0A");
    QTest::newRow("seven digits and a special")
        << QStringLiteral("1234567!") << 2 << true << false << QStringLiteral("#FF9D0A");
    QTest::newRow("all four classes")
        << QStringLiteral("Ab1!efgh") << 3 << true << true << QStringLiteral("#24BA4A");
    QTest::newRow("seven characters of three classes")
        << QStringLiteral("Abc1xyz") << 1 << false << true << QStringLiteral("#E3192B");
    QTest::newRow("seven lower-case letters")
        << QStringLiteral("abcdefg") << 1 << false << false << QStringLiteral("#E3192B");
    QTest::newRow("sixteen characters")
        << QStringLiteral("Abcdefgh12345678") << 3 << true << true << QStringLiteral("#24BA4A");
    QTest::newRow("seventeen characters")
        << QStringLiteral("Abcdefgh123456789") << 1 << false << true << QStringLiteral("#E3192B");
    QTest::newRow("white space is no special character")
        << QStringLiteral("abcd efgh") << 1 << true << false << QStringLiteral("#E3192B");
    QTest::newRow("a non-ASCII letter counts as special")
        << QString::fromUtf8("passwörd") << 2 << true << true << QStringLiteral("#FF9D0A");
}

void TestLoginRules::strengthAndRules()
{
    QFETCH(QString, password);
    QFETCH(int, strength);
    QFETCH(bool, lengthRule);
    QFETCH(bool, mixRule);
    QFETCH(QString, barColor);

    const PasswordCheck check = checkPassword(password);
    QCOMPARE(check.strength, strength);
    QCOMPARE(check.lengthRule, lengthRule);
    QCOMPARE(check.mixRule, mixRule);
    QCOMPARE(passwordStrength(password), strength);
    QCOMPARE(passwordLengthRule(password), lengthRule);
    QCOMPARE(passwordMixRule(password), mixRule);
    QCOMPARE(strengthBarColor(check.strength), barColor);
}

// The changed box keeps its question; the box that now duplicates it moves on to the next question
// no box shows, with 1 following 7. For {2, 2, 3} with box 2 changed, box 1 passes 3, which is
// taken, and lands on 4.
void TestLoginRules::distinctQuestions_data()
{
    // Question numbers as the user sees them (1 to 7), box 1 first.
    QTest::addColumn<QList<int>>("shown"); // right after the changed box took its item
    QTest::addColumn<int>("changedBox");   // 1, 2 or 3
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("box 3 takes box 2's question") << QList<int>{1, 2, 2} << 3 << QList<int>{1, 3, 2};
    QTest::newRow("wraps after question 7") << QList<int>{7, 7, 2} << 1 << QList<int>{7, 1, 2};
    QTest::newRow("wraps and skips box 3's question") << QList<int>{7, 7, 1} << 1 << QList<int>{7, 2, 1};
    QTest::newRow("box 2 takes box 1's question") << QList<int>{2, 2, 3} << 2 << QList<int>{4, 2, 3};
    QTest::newRow("box 2 takes box 3's question, wrapping past box 1")
        << QList<int>{1, 7, 7} << 2 << QList<int>{1, 7, 2};
    QTest::newRow("box 1 takes box 3's question") << QList<int>{3, 2, 3} << 1 << QList<int>{3, 2, 4};
    QTest::newRow("a free question moves nothing") << QList<int>{5, 2, 3} << 1 << QList<int>{5, 2, 3};
}

void TestLoginRules::distinctQuestions()
{
    QFETCH(QList<int>, shown);
    QFETCH(int, changedBox);
    QFETCH(QList<int>, expected);

    // The function counts from 0: {7, 7, 1} with box 1 goes in as {6, 6, 0} with 0, and {6, 1, 0}
    // comes back as {7, 2, 1}. The leading :: is needed because the test slot of the same name
    // hides the free function.
    const QuestionIndexes result =
        ::distinctQuestions({shown[0] - 1, shown[1] - 1, shown[2] - 1}, changedBox - 1);
    // The parentheses keep the commas of the braced list from splitting the macro's arguments.
    QCOMPARE((QList<int>{result[0] + 1, result[1] + 1, result[2] + 1}), expected);
}

void TestLoginRules::questionTextsFollowTheLanguage()
{
    QCOMPARE(securityQuestionTexts().size(), kSecurityQuestionCount);
    QCOMPARE(securityQuestionText(1), QStringLiteral("What is your favorite book?"));
    QCOMPARE(securityQuestionText(7), QStringLiteral("What is your lucky number?"));
    QVERIFY(securityQuestionText(0).isEmpty());
    QVERIFY(securityQuestionText(8).isEmpty());

    MarkingTranslator translator("LoginDlg");
    QCoreApplication::installTranslator(&translator);
    const QStringList translated = securityQuestionTexts();
    // Removed before the last lookup, which must give the source text again; a cached translation
    // would fail there. Index 4 of the list is question 5.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translated.value(4), QStringLiteral("[de] Where is your favorite place to travel?"));
    QCOMPARE(securityQuestionText(5), QStringLiteral("Where is your favorite place to travel?"));
}

void TestLoginRules::tooManyAttemptsText_data()
{
    QTest::addColumn<QString>("language"); // a translation of the build, or empty for none
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("no translation, 30 s")
        << QString() << 30 << QStringLiteral("Too many attempts. Try again in 30 seconds.");
    QTest::newRow("no wait named") << QString() << 0 << QStringLiteral("Too many attempts. Try again later.");
    QTest::newRow("en, 1 s") << QStringLiteral("en") << 1
                             << QStringLiteral("Too many attempts. Try again in 1 second.");
    QTest::newRow("en, 300 s") << QStringLiteral("en") << 300
                               << QStringLiteral("Too many attempts. Try again in 300 seconds.");
    QTest::newRow("de, 1 s") << QStringLiteral("de") << 1
                             << QStringLiteral("Zu viele Versuche. Versuchen Sie es in 1 Sekunde erneut.");
    QTest::newRow("de, 45 s") << QStringLiteral("de") << 45
                              << QStringLiteral("Zu viele Versuche. Versuchen Sie es in 45 Sekunden erneut.");
    QTest::newRow("de, no wait named")
        << QStringLiteral("de") << 0 << QStringLiteral("Zu viele Versuche. Versuchen Sie es später erneut.");
    QTest::newRow("zh_CN, 45 s") << QStringLiteral("zh_CN") << 45
                                 << QStringLiteral("尝试次数过多，请在 45 秒后重试。");
    QTest::newRow("zh_CN, no wait named")
        << QStringLiteral("zh_CN") << 0 << QStringLiteral("尝试次数过多，请稍后重试。");
}

void TestLoginRules::tooManyAttemptsText()
{
    QFETCH(QString, language);
    QFETCH(int, seconds);
    QFETCH(QString, text);
    // Needs a name: a temporary would be gone before the text is asked for.
    const KvTest::ScopedTranslation translation(language);
    QVERIFY2(translation.isReady(), qPrintable(translation.folder()));
    QCOMPARE(AttemptLimit::tooManyAttemptsText(seconds), text);
}

KV_TEST_MAIN(TestLoginRules)
#include "tst_loginrules.moc"
