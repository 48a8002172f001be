// The /proc readings of the process benchmarks: what they make of the kernel's texts, and
// a real child process found and measured.
#include "KvTestMain.h"
#include "ProcStats.h"

#include <QProcess>

#include <QStandardPaths>
#include <csignal>

#include <unistd.h>

// The parser tests feed fixed texts and expect -1 for what cannot be read; the last test needs a
// live /proc and real child processes.
class TestProcStats : public QObject
{
    Q_OBJECT

private slots:
    void statLine_data();
    void statLine();
    void pss_data();
    void pss();
    void cpuBetweenSamples();
    void childProcessIsFoundAndMeasured();
};

void TestProcStats::statLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<qint64>("ppid");
    QTest::addColumn<qint64>("ticks");

    // These are the fields after the parent's id. In the kernel's layout 25 and 17 are the user
    // and system ticks, and their sum is the 42 the rows expect.
    const QByteArray tail = " 42 42 0 -1 4194560 100 0 0 0 25 17 0 0 20 0 1 0 100 1000 10\n";
    QTest::newRow("plain name") << QByteArray("42 (kvclient) S 7") + tail << qint64(42) << qint64(7)
                                << qint64(42);
    // A web engine thread name may hold spaces and parentheses.
    QTest::newRow("name with ) and spaces")
        << QByteArray("43 (Chrome_(IO) x) R 42") + tail << qint64(43) << qint64(42) << qint64(42);
    // The pid and the parent are readable here, yet the missing time fields must turn the whole
    // result into -1.
    QTest::newRow("cut short") << QByteArray("44 (short) S 1 2 3") << qint64(-1) << qint64(-1) << qint64(-1);
    QTest::newRow("no name") << QByteArray("45 S 1") + tail << qint64(-1) << qint64(-1) << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1) << qint64(-1) << qint64(-1);
}

void TestProcStats::statLine()
{
    QFETCH(QByteArray, line);
    const ProcStats::StatLine stat = ProcStats::parseStatLine(line);
    QFETCH(qint64, pid);
    QFETCH(qint64, ppid);
    QFETCH(qint64, ticks);
    QCOMPARE(stat.pid, pid);
    QCOMPARE(stat.ppid, ppid);
    QCOMPARE(stat.cpuTicks, ticks);
}

void TestProcStats::pss_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("kb");

    // Rss and Pss_Anon stand beside the wanted line, and neither 20480 nor 9000 may be taken for
    // it or added to it.
    QTest::newRow("rollup") << QByteArray("55d0-7ffd ---p 00000000 00:00 0 [rollup]\nRss:  20480 kB\n"
                                          "Pss:  12345 kB\nPss_Anon: 9000 kB\n")
                            << qint64(12345);
    QTest::newRow("no Pss line") << QByteArray("Rss: 1 kB\n") << qint64(-1);
    // A figure that is no number gives -1 rather than 0, which could pass for a measurement.
    QTest::newRow("unreadable figure") << QByteArray("Pss: many kB\n") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestProcStats::pss()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, kb);
    QCOMPARE(ProcStats::pssKbOf(text), kb);
}

void TestProcStats::cpuBetweenSamples()
{
    // The samples are built from the system's own tick rate, so the expected seconds hold whatever
    // that rate is, as long as it is even.
    const long perSecond = sysconf(_SC_CLK_TCK);
    // 1 and 2 ran on; 3 appeared in between and counts from 0; 4 ended and is not counted.
    const QMap<qint64, qint64> before{{1, 100}, {2, 50}, {4, 70}};
    const QMap<qint64, qint64> after{{1, 100 + perSecond}, {2, 50}, {3, perSecond / 2}};
    // At 100 ticks a second, process 1 adds 100, process 2 nothing and process 3 its 50, which
    // makes 1.5 s. Subtracting the 70 of the ended process would give 0.8 s.
    QCOMPARE(ProcStats::cpuSecondsBetween(before, after), 1.5);
    QCOMPARE(ProcStats::cpuSecondsBetween(after, after), 0.0);
}

void TestProcStats::childProcessIsFoundAndMeasured()
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (sleep.isEmpty())
        QSKIP("no sleep program");
    const qint64 self = QCoreApplication::applicationPid();
    QProcess child;
    // The sleep outlasts the checks. If one of them fails and returns early, the destructor of
    // QProcess kills the child.
    child.start(sleep, {QStringLiteral("30")});
    QVERIFY(child.waitForStarted(5000));
    const qint64 pid = child.processId();

    QVERIFY(ProcStats::descendantsOf(self).contains(pid));
    QVERIFY(!ProcStats::descendantsOf(self, {pid}).contains(pid));
    const qint64 own = ProcStats::pssKb(self);
    QVERIFY(own > 0);
    QVERIFY(ProcStats::pssKb(pid) > 0);
    // A tree whose root does not change while it is read: a shell waiting for its sleep.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (!shell.isEmpty()) {
        QProcess root;
        // Running sleep in the background and waiting keeps the shell alive as its parent. Given
        // sleep alone, a shell may replace itself with it, and there would be no grandchild to
        // find.
        root.start(shell, {QStringLiteral("-c"), QStringLiteral("%1 30 & wait").arg(sleep)});
        QVERIFY(root.waitForStarted(5000));
        QList<qint64> grandchildren;
        // waitForStarted tells only that the shell runs, not that it has forked yet, hence the
        // polling. The lambda keeps the list it found for the checks below.
        QVERIFY(QTest::qWaitFor(
            [&] { return !(grandchildren = ProcStats::descendantsOf(root.processId())).isEmpty(); }, 5000));
        QVERIFY(ProcStats::treePssKb(root.processId()) >
                ProcStats::treePssKb(root.processId(), {grandchildren.first()}));
        // Killing only the shell would leave its sleep running for the rest of the 30 s.
        for (qint64 grandchild : grandchildren)
            ::kill(pid_t(grandchild), SIGKILL);
        root.kill();
        QVERIFY(root.waitForFinished(5000));
    }
    QVERIFY(ProcStats::treeCpuTicks(self).contains(pid));

    child.kill();
    QVERIFY(child.waitForFinished(5000));
    // waitForFinished has reaped the child by now. Before that, a killed process stays in /proc as
    // a zombie and could still be listed as a descendant.
    QCOMPARE(ProcStats::pssKb(pid), qint64(-1));
    QVERIFY(!ProcStats::descendantsOf(self).contains(pid));
}

KV_TEST_MAIN(TestProcStats)
#include "tst_procstats.moc"
