/*
 * Runs the built kvclient program as a process of its own and checks what a caller can observe:
 * exit code, both output streams, its log and the files it leaves. runClient() starts the program,
 * waits for its end and returns a Run, which the tests compare with their expectations. The
 * listener test drives a QProcess itself, because that client is expected to stay open. A method
 * ending in _data fills a table, and Qt Test calls the method of the same name once per row. Tests
 * that need a changed environment start from the system's and edit a copy.
 */
#include "ForeignListener.h"
#include "KvTestMain.h"
#include "ParamsMgr.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// What one run left behind. The defaults describe a run that did not start or did not end in time,
// so callers look at finished before they trust the other fields.
struct Run
{
    bool finished = false;
    // Stays -1 after a failed start, a timeout or a crash, and so differs from the codes 0 and 2
    // that the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program is looked for beside the test's own executable, so the working directory does not
// matter. applicationDirPath() needs the application object, so this cannot be used to initialise
// a global.
QString clientPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kvclient");
}

// Blocks for at most 10 s until the start, 20 s until the end and 5 s more after a kill.
Run runClient(const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    // Without an environment given, the child inherits the test's own. A given one replaces it
    // whole, which is why callers pass an edited copy of the system environment.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(clientPath(), arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(20000);
    if (!run.finished) {
        // The killed child is waited for, so that the QProcess is not destroyed while its process
        // still runs.
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // exitCode() means something only after a normal exit. A crash is turned into -1 so that it
    // cannot pass for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class TestKvClient : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and skips them if it fails, so a missing program
    // gives one clear message instead of a failed start in test after test.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(clientPath()).isExecutable(), "kvclient is built into the bin folder");
    }

    void theProgramAnswersItsCommandLine_data()
    {
        // The out and err columns hold fragments, not whole outputs. A row that expects nothing
        // particular on a stream leaves its fragment empty, which contains() accepts.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("neverPrinted");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--port <N>")
                              << QString() << QStringLiteral("password");
        // The version is taken from ParamsMgr, so the row needs no edit when the number changes.
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("kvclient ") + ParamsMgr::version() << QString()
                                 << QString();
        // 70000 is above the largest port and does not fit 16 bits either: cut down to 16 bits it
        // would become 4464, a valid port. The range therefore has to be checked on the full
        // number.
        QTest::newRow("bad port") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")} << 2
                                  << QString() << QStringLiteral("1 to 65535") << QString();
        QTest::newRow("unknown language") << QStringList{QStringLiteral("--lang"), QStringLiteral("xx")} << 2
                                          << QString() << QStringLiteral("Unknown language") << QString();
        // The message may name the unknown option, but the value given with it must not come back
        // on either stream.
        QTest::newRow("password option")
            << QStringList{QStringLiteral("--password=Pa55word!")} << 2 << QString()
            << QStringLiteral("Unknown option") << QStringLiteral("Pa55word!");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("Pa55word!")} << 2 << QString()
                                        << QStringLiteral("--help") << QStringLiteral("Pa55word!");
    }

    void theProgramAnswersItsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, neverPrinted);
        const Run run = runClient(arguments);
        QVERIFY2(run.finished, "kvclient ended in time");
        QCOMPARE(run.exitCode, exitCode);
        // The whole output is the failure message, so a mismatch shows what the program really
        // said.
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        // A refused command line leaves standard output empty, so a script reading it does not
        // mistake an error for a result.
        if (exitCode != 0)
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        if (!neverPrinted.isEmpty())
            QVERIFY(!(run.out + run.err).contains(neverPrinted, Qt::CaseInsensitive));
    }

    void helpAndVersionNeedNoDisplay()
    {
        // QT_QPA_PLATFORM goes too: the test run may have it set to a platform without a screen,
        // and a child inheriting it would hide a need for a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                    QStringLiteral("WAYLAND_DISPLAY")})
            environment.remove(name);
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            const Run run = runClient({option}, environment);
            QVERIFY2(run.finished, "kvclient ended in time");
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.contains(QStringLiteral("kvclient")), qPrintable(run.out + run.err));
        }
    }

    // Without any display, as from a script on a server: a wrong command line is told as
    // with one, never an abort of the toolkit.
    void aWrongCommandLineNeedsNoDisplay_data()
    {
        // There is no column for the exit code, because the rows share one expectation: code 2 and
        // an empty standard output.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << QStringLiteral("Unknown option 'bogus'");
        QTest::newRow("bad port") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")}
                                  << QStringLiteral("1 to 65535");
        QTest::newRow("unknown language") << QStringList{QStringLiteral("--lang"), QStringLiteral("xx")}
                                          << QStringLiteral("Unknown language");
        QTest::newRow("stray argument")
            << QStringList{QStringLiteral("Pa55word!")} << QStringLiteral("besides its options");
        // The platform named here needs an X display, and there is none. The bad port must still
        // be told, so it has to be found before the toolkit tries to connect. Port 0 lies just
        // below the range.
        QTest::newRow("with a toolkit option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--port"),
                           QStringLiteral("0")}
            << QStringLiteral("1 to 65535");
        // No folder can be created under /proc, not even by root, so the row fails alike for
        // whoever runs the test.
        QTest::newRow("a data folder that cannot be made")
            << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/proc/self/no-such-folder")}
            << QStringLiteral("cannot be created");
    }

    void aWrongCommandLineNeedsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                    QStringLiteral("WAYLAND_DISPLAY")})
            environment.remove(name);
        const Run run = runClient(arguments, environment);
        QVERIFY2(run.finished, "kvclient ended in time");
        // Looked at before the exit code, so that a toolkit complaint about the display is
        // reported with its own text and not just as a wrong number.
        QVERIFY2(!run.err.contains(QStringLiteral("display")), qPrintable(run.err));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

    void aListenerOfAnotherUserOnThePortGetsNothing()
    {
        if (::geteuid() != 0)
            QSKIP("a listener of another user can only be made by root; this run is not root");
        ForeignListener listener;
        QVERIFY2(listener.isListening(), qPrintable(listener.failure()));
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The client does not end by itself here, so the log in its data folder is what tells the
        // test how far it got.
        const QString log = QDir(tmp.path()).filePath(QStringLiteral("logs/kvclient.log"));
        QProcess client;
        client.start(clientPath(), {QStringLiteral("--port"), QString::number(listener.port()),
                                    QStringLiteral("--data-dir"), tmp.path()});
        QVERIFY(client.waitForStarted(10000));
        // The file is opened anew on each call, since the client creates it some time after its
        // start and goes on writing. While it is missing the text is empty and the polling
        // continues.
        const auto logText = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // The client waits in its message box (the in-process flow presses it: tst_clienthost).
        const QString refusal =
            QStringLiteral("port %1 is held by a program of another user").arg(listener.port());
        QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(refusal), qPrintable(logText()), 20000);
        QCOMPARE(client.state(), QProcess::Running);
        // Checked after the refusal is in the log. Earlier, an empty result would only show that
        // the client had not got that far.
        QCOMPARE(listener.received(), QByteArray());
        QVERIFY2(listener.failure().isEmpty(), qPrintable(listener.failure()));
        QVERIFY(!QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("service"))));
        // The message box would keep the client open for good, so it is killed and waited for
        // before the temporary folder is removed.
        client.kill();
        QVERIFY(client.waitForFinished(10000));
    }

    void aRunsLanguageAndDataStayInItsDataFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The data folder lies one level down, so that the home folder can stand beside it and be
        // checked apart.
        const QString dir = QDir(tmp.path()).filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dir));
        const QString ini = QDir(dir).filePath(QStringLiteral("kvclient.ini"));
        {
            // The block ends the life of the QSettings object, which writes the file at the latest
            // in its destructor. The client therefore finds a complete file.
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("language/code"), QStringLiteral("zh_CN"));
        }
        // A home of its own, to see that nothing of the run lands outside the data folder.
        const QString home = QDir(tmp.path()).filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // These variables take precedence over HOME. Left in place, they could lead the client to
        // other folders and the empty home would prove nothing.
        for (const QString& name : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                    QStringLiteral("XDG_CACHE_HOME")})
            environment.remove(name);
        const Run run = runClient({QStringLiteral("--data-dir"), dir, QStringLiteral("--lang"),
                                   QStringLiteral("de"), QStringLiteral("--version")},
                                  environment);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // The language option holds for its own run: the stored code is still zh_CN, not de.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("language/code").toString(),
                 QStringLiteral("zh_CN"));
        // Hidden entries are listed as well, because settings folders usually begin with a dot and
        // would otherwise go unnoticed.
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // A data folder that cannot be made is an error of the command line.
        const Run bad =
            runClient({QStringLiteral("--data-dir"), QDir(ini).filePath(QStringLiteral("below"))});
        // The path leads through kvclient.ini, a regular file, so no folder can be made below it.
        QVERIFY(bad.finished);
        QCOMPARE(bad.exitCode, 2);
        QVERIFY2(bad.err.contains(QStringLiteral("folder")), qPrintable(bad.err));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
KV_TEST_MAIN(TestKvClient)
#include "tst_kvclient.moc"
