#include "KvTestMain.h"
#include "dialogs/AlarmPromptRules.h"

#include <QStringList>

// The rules of the client's one alarm prompt, driven by scripts of inputs at given times.
//
// A script is a list of steps "<input>@<ms>" with the step the prompt must take after it:
//   "A@0>show"       the alarm "A" comes at 0 ms; the prompt shows
//   "lock@10>hide"   the screen lock opens; "unlock@..." it ends
//   "later@20" / "close@20"  the user answers the shown prompt
//   "quiet@30>show"  the quiet period's timer runs out
// Steps: show, update, hide, nothing (the default when none is given).
class TestAlarmPromptRules : public QObject
{
    Q_OBJECT
private slots:
    void script_data();
    void script();
    void quietLeftCountsDown();
};

namespace {

QString stepName(AlarmPromptRules::Step step)
{
    // Without a default branch, compilers can warn when a new step is not handled here.
    switch (step) {
    case AlarmPromptRules::Step::Show:
        return QStringLiteral("show");
    case AlarmPromptRules::Step::Update:
        return QStringLiteral("update");
    case AlarmPromptRules::Step::Hide:
        return QStringLiteral("hide");
    case AlarmPromptRules::Step::Nothing:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

void TestAlarmPromptRules::script_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<int>("more");

    QTest::newRow("first alarm shows at once")
        << QStringList{QStringLiteral("A@0>show")} << true << QStringLiteral("A") << 0;
    QTest::newRow("alarms while shown update the one prompt")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("B@100>update"),
                       QStringLiteral("C@200>update")}
        << true << QStringLiteral("C") << 2;
    QTest::newRow("answered prompt ends the round")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("B@100>update"),
                       QStringLiteral("close@300")}
        << false << QStringLiteral("") << 0;
    QTest::newRow("after close prompt the next alarm shows at once")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("close@300"), QStringLiteral("B@400>show")}
        << true << QStringLiteral("B") << 0;
    QTest::newRow("locked: alarms wait, unlock shows newest with the count")
        << QStringList{QStringLiteral("lock@0"), QStringLiteral("A@100"), QStringLiteral("B@200"),
                       QStringLiteral("C@300"), QStringLiteral("unlock@400>show")}
        << true << QStringLiteral("C") << 2;
    QTest::newRow("lock hides the shown prompt, unlock brings it back up to date")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("lock@100>hide"), QStringLiteral("B@200"),
                       QStringLiteral("unlock@300>show")}
        << true << QStringLiteral("B") << 1;
    QTest::newRow("unlock with nothing gathered shows nothing")
        << QStringList{QStringLiteral("lock@0"), QStringLiteral("unlock@100")} << false << QStringLiteral("")
        << 0;
    QTest::newRow("prompt later: a second later nothing shows")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("later@1000"), QStringLiteral("B@2000"),
                       QStringLiteral("C@3000")}
        << false << QStringLiteral("C") << 1;
    QTest::newRow("prompt later: after the quiet period one prompt with the count")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("later@1000"), QStringLiteral("B@2000"),
                       QStringLiteral("C@3000"), QStringLiteral("quiet@31000>show")}
        << true << QStringLiteral("C") << 1;
    QTest::newRow("prompt later: an early timer does not end the quiet period")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("later@1000"), QStringLiteral("B@2000"),
                       QStringLiteral("quiet@30999")}
        << false << QStringLiteral("B") << 0;
    QTest::newRow("prompt later: nothing came in the quiet period")
        << QStringList{QStringLiteral("A@0>show"), QStringLiteral("later@1000"),
                       QStringLiteral("quiet@31000"), QStringLiteral("B@32000>show")}
        << true << QStringLiteral("B") << 0;
    QTest::newRow("quiet period ends while locked: shown after the unlock")
        << QStringList{QStringLiteral("A@0>show"),         QStringLiteral("later@0"),
                       QStringLiteral("B@1000"),           QStringLiteral("lock@2000"),
                       QStringLiteral("quiet@30000"),      QStringLiteral("C@30500"),
                       QStringLiteral("unlock@40000>show")}
        << true << QStringLiteral("C") << 1;
}

void TestAlarmPromptRules::script()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, shown);
    QFETCH(QString, newest);
    QFETCH(int, more);

    AlarmPromptRules rules;
    for (const QString& line : steps) {
        // "lock@10>hide" splits into the input "lock", the time 10 and the expected step "hide".
        const QString input = line.section(QLatin1Char('@'), 0, 0);
        const QString rest = line.section(QLatin1Char('@'), 1);
        const qint64 at = rest.section(QLatin1Char('>'), 0, 0).toLongLong();
        const QString expected =
            rest.contains(QLatin1Char('>')) ? rest.section(QLatin1Char('>'), 1) : QStringLiteral("nothing");
        // Stays Nothing for "later" and "close", as answer gives no step to compare; such lines
        // carry no ">".
        AlarmPromptRules::Step step = AlarmPromptRules::Step::Nothing;
        // Words not matched by these branches are taken as alarm names, so an alarm in a script
        // cannot be called "lock" or "quiet".
        if (input == QLatin1String("lock") || input == QLatin1String("unlock"))
            step = rules.setLocked(input == QLatin1String("lock"), at);
        else if (input == QLatin1String("later") || input == QLatin1String("close"))
            rules.answer(input == QLatin1String("later"), at);
        else if (input == QLatin1String("quiet"))
            step = rules.quietEnded(at);
        else
            step = rules.arrive(input, at);
        // On failure the message shows the script line and the step that came instead, as in
        // "B@100>update: show".
        QVERIFY2(stepName(step) == expected, qPrintable(line + QStringLiteral(": ") + stepName(step)));
    }
    QCOMPARE(rules.shown(), shown);
    QCOMPARE(rules.newest(), newest);
    QCOMPARE(rules.more(), more);
}

void TestAlarmPromptRules::quietLeftCountsDown()
{
    AlarmPromptRules rules;
    // The alarm comes first so that there is a shown prompt to answer.
    rules.arrive(QStringLiteral("A"), 0);
    rules.answer(true, 5000);
    QCOMPARE(rules.quietLeft(5000), AlarmPromptRules::kQuietMs);
    // From the answer at 5000 to 20000, 15000 ms have passed.
    QCOMPARE(rules.quietLeft(20000), AlarmPromptRules::kQuietMs - 15000);
    // QCOMPARE needs both sides to have the same type, hence the qint64 zero.
    QCOMPARE(rules.quietLeft(5000 + AlarmPromptRules::kQuietMs), qint64(0));
}

KV_TEST_MAIN(TestAlarmPromptRules)
#include "tst_alarmpromptrules.moc"
