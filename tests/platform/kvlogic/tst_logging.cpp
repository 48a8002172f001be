/*
 * Checks the log from two sides: redactSecrets() is compared text by text through a data table,
 * and LogMgr is exercised by writing records and reading its file back. The file is the state the
 * tests share, so it is removed before each test and each exact line count depends on that.
 * Records go in through the logging calls, come back through logLines(), and are matched against
 * the shape of stamp, level and text.
 */
#include "KvTestMain.h"
#include "LogMgr.h"
#include "LogRedaction.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

// JSON written with single quotes, to keep the table readable.
static QString j(const char* text)
{
    // Each single quote becomes a double quote, so a table text cannot contain a real apostrophe.
    // A backslash stays in place: \' turns into \", an escaped quote inside a JSON string.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

class TestLogging : public QObject
{
    Q_OBJECT

private:
    // Gives the records now in the file, one per entry. Skipping empty parts drops the piece after
    // the last line break, so two records give two entries and not three. A file that cannot be
    // opened gives an empty list, which then fails the callers' size checks.
    static QStringList logLines()
    {
        QFile file(LogMgr::logFilePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // QTest runs this before each test function and each data row. Without it, records of an
    // earlier test would be counted by the next one.
    void init() { QFile::remove(LogMgr::logFilePath()); }

    void redaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json password") << j("{'userName':'admin','password':'Admin#2024'}")
                                       << j("{'userName':'admin','password':'***'}");
        QTest::newRow("json spaces") << j("{ 'token' : 'abc.def' , 'code': 0 }")
                                     << j("{ 'token' : '***' , 'code': 0 }");
        QTest::newRow("any case") << j("{'PassWord':'a','PSW':'b','Pwd':'c','USERTOKEN':'d'}")
                                  << j("{'PassWord':'***','PSW':'***','Pwd':'***','USERTOKEN':'***'}");
        // The value is a\"b,c here. Ending it at the first quote or comma would leave part of the
        // secret in the text.
        QTest::newRow("escaped quote in value")
            << j("{'password':'a\\'b,c','next':1}") << j("{'password':'***','next':1}");
        // The bare number is replaced by a quoted ***, which keeps the result valid JSON.
        QTest::newRow("number value") << j("{'pwd':123456,'x':2}") << j("{'pwd':'***','x':2}");
        QTest::newRow("answers in items") << j("{'items':[{'id':1,'answer':'blue'},{'id':2,'answer':'cat'}]}")
                                          << j("{'items':[{'id':1,'answer':'***'},{'id':2,'answer':'***'}]}");
        QTest::newRow("new password and ticket kept")
            << j("{'userName':'admin','resetTicket':'t1','newPassword':'N3w#pass'}")
            << j("{'userName':'admin','resetTicket':'t1','newPassword':'***'}");
        // The inner quotes are themselves escaped, as in \"password\". Their backslashes have to
        // survive the masking, or the outer string would end too early.
        QTest::newRow("json inside a json string") << j("{'msg':'{\\'password\\':\\'hunter2\\',\\'id\\':3}'}")
                                                   << j("{'msg':'{\\'password\\':\\'***\\',\\'id\\':3}'}");
        QTest::newRow("key=value") << QStringLiteral("login user=admin password=Admin#2024 done")
                                   << QStringLiteral("login user=admin password=*** done");
        // A quoted value runs to its closing quote, blank included, and the quotes go with it. The
        // unquoted pwd=x ends with the text.
        QTest::newRow("quoted key=value")
            << j("run --user=admin password='two words' pwd=x") << j("run --user=admin password=*** pwd=***");
        QTest::newRow("query string")
            << QStringLiteral("/sdk?token=abc123&x=1") << QStringLiteral("/sdk?token=***&x=1");
        QTest::newRow("cookie") << QStringLiteral("userToken=abc; language=en")
                                << QStringLiteral("userToken=***; language=en");
        QTest::newRow("bearer") << QStringLiteral("Authorization: Bearer abc.def")
                                << QStringLiteral("Authorization: Bearer ***");
        // Names match as a whole: neither a longer name that starts with a known one
        // (passwordRule, tokens) nor one that ends with it (mytoken) is masked.
        QTest::newRow("similar names kept") << j("{'passwordRule':'8-16','tokens':2,'mytoken':'x'}")
                                            << j("{'passwordRule':'8-16','tokens':2,'mytoken':'x'}");
        QTest::newRow("name only in a value") << j("{'hint':'password'}") << j("{'hint':'password'}");
        QTest::newRow("plain text") << QStringLiteral("recordDownload err, channelId is c1")
                                    << QStringLiteral("recordDownload err, channelId is c1");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    }

    void redaction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactSecrets(input), expected);
    }

    void recordsCarryTimeLevelAndText()
    {
        // One second of slack on both sides keeps rounding of the written stamp from failing the
        // range check below.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        LogMgr::logInfo(QStringLiteral("showWebPage(type=2), page has open"));
        kvLogMgr()->logErr(QStringLiteral("recordDownload err, channelId is c1"));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 2);
        const QRegularExpression shape(QStringLiteral("^(\\S+) (INFO|ERROR) (.*)$"));
        const auto first = shape.match(lines.at(0));
        const auto second = shape.match(lines.at(1));
        QVERIFY(first.hasMatch() && second.hasMatch());
        QCOMPARE(first.captured(2), QStringLiteral("INFO"));
        QCOMPARE(first.captured(3), QStringLiteral("showWebPage(type=2), page has open"));
        QCOMPARE(second.captured(2), QStringLiteral("ERROR"));
        // Text without a zone is read as local time, so the stamp has to name its zone or offset
        // unless it is written in local time.
        const QDateTime stamp = QDateTime::fromString(first.captured(1), Qt::ISODateWithMs);
        QVERIFY(stamp.isValid());
        QVERIFY(stamp >= before && stamp <= QDateTime::currentDateTimeUtc().addSecs(1));
        QVERIFY(LogMgr::logFilePath().endsWith(QStringLiteral("/logs/kvclient.log")));
    }

    void secretsAndLineBreaksNeverReachTheFile()
    {
        // The line break in the message would start a second, made-up record if it were written as
        // it is. The single line expected below shows that it was replaced, with the text after it
        // kept.
        LogMgr::logErr(
            QStringLiteral("login failed {\"userName\":\"admin\",\"password\":\"Admin#2024\"}\nFAKE INFO x"));
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().contains(QStringLiteral("Admin#2024")));
        QVERIFY(lines.first().contains(QStringLiteral("\"password\":\"***\"")));
        QVERIFY(lines.first().endsWith(QStringLiteral(" FAKE INFO x")));
    }

    void threadsWriteWholeLines()
    {
        // A const int with a constant initializer can be read in the lambda below without being
        // captured, which is why only t is.
        const int perThread = 200;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    LogMgr::logInfo(QStringLiteral("thread %1 record %2 end").arg(t).arg(i));
            });
            threads.last()->start();
        }
        // All writers have to finish before the file is read. The caller owns what
        // QThread::create() returns, and a thread may be deleted only once it has ended, hence
        // wait() first.
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        const QStringList lines = logLines();
        // 4 threads with 200 records each make 800 lines. A lost record or two run together change
        // the count; a mixed one fails the pattern below.
        QCOMPARE(lines.size(), 4 * perThread);
        const QRegularExpression whole(QStringLiteral("^\\S+ INFO thread \\d record \\d+ end$"));
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }
};

KV_TEST_MAIN(TestLogging)
#include "tst_logging.moc"
