/*
 * Checks that a data folder admits one client at a time. Several HostSingleInstance objects in
 * this one process play the clients: claim() tells whether an object got the folder, and a refused
 * claim reaches the holder as activationRequested once the event loop runs. The holder gives the
 * folder up when it is destroyed, so the scopes in the tests decide who holds it.
 */
#include "KvTestMain.h"
#include "host/HostSingleInstance.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // Filter rules apply to the whole process, so these warnings stay off in the later tests too.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("kv.host.warning=false")); }

    void theNameBelongsToTheFolder_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same path") << QString() << true;
        QTest::newRow("a detour") << QStringLiteral("sub/..") << true;
        QTest::newRow("a trailing slash") << QStringLiteral("/") << true;
        QTest::newRow("a folder inside") << QStringLiteral("sub") << false;
    }

    void theNameBelongsToTheFolder()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir tmp;
        // The folder has to exist, or the row "sub/.." would lead through nothing.
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
        const QString name = HostSingleInstance::serverNameFor(tmp.path());
        // The slash is appended by hand, because filePath() would take "/" for an absolute path
        // and return the root folder.
        const QString otherName = HostSingleInstance::serverNameFor(
            other.startsWith(QLatin1Char('/')) ? tmp.path() + other : QDir(tmp.path()).filePath(other));
        QCOMPARE(otherName == name, same);
        QVERIFY(name.startsWith(QStringLiteral("kvclient-")));
        // Nothing of the folder's path shows in a name every user can list.
        QVERIFY(!name.contains(QDir(tmp.path()).dirName()));
    }

    void aSecondClientOnTheFolderIsRefusedAndRaisesTheFirst()
    {
        QTemporaryDir tmp;
        HostSingleInstance first(tmp.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &HostSingleInstance::activationRequested);
        {
            // The second client is gone before the signal is awaited, so its request must outlive
            // it.
            HostSingleInstance second(tmp.path());
            QVERIFY(!second.claim());
        }
        QVERIFY(raised.wait(5000));
        QCOMPARE(raised.count(), 1);
    }

    void anotherFolderRunsItsOwnClient()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        HostSingleInstance first(one.path());
        HostSingleInstance second(two.path());
        QVERIFY(first.claim());
        QVERIFY(second.claim());
    }

    void theFolderIsFreeAgainOnceTheClientEnds()
    {
        QTemporaryDir tmp;
        {
            HostSingleInstance first(tmp.path());
            QVERIFY(first.claim());
        }
        HostSingleInstance next(tmp.path());
        QVERIFY(next.claim());
        // And it answers a later client.
        QSignalSpy raised(&next, &HostSingleInstance::activationRequested);
        HostSingleInstance later(tmp.path());
        QVERIFY(!later.claim());
        QVERIFY(raised.wait(5000));
    }

    void aLockLeftByAnEndedClientIsTakenOver()
    {
        QTemporaryDir tmp;
        // What a client that was killed leaves: a lock naming a process that does not run.
        QFile stale(QDir(tmp.path()).filePath(QStringLiteral("kvclient.lock")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The lines are process id, program name and host name, as in a QLockFile. The host must
        // be this one, since a process can be looked up only on its own machine; the id is beyond
        // what Linux hands out.
        stale.write("999999999\nkvclient\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        HostSingleInstance client(tmp.path());
        QVERIFY(client.claim());
    }
};

KV_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
