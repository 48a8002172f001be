/*
 * Checks where ParamsMgr takes its settings from and that they pass between processes through the
 * ini file. The tests write values through ParamsMgr or straight through QSettings, then read them
 * back here or in the kvparams_probe helper started by runProbe(). The port has several sources,
 * so init() resets the ini file, the override and the environment variable before each test.
 */
#include "KvTestMain.h"
#include "ParamsMgr.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>

class TestParams : public QObject
{
    Q_OBJECT

private:
    static QString probe()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/kvparams_probe");
    }

    // Runs the helper with one command and turns its key=value output into a map. A timeout of 10
    // seconds or a non-zero exit code gives a map with just the key "error", holding the helper's
    // stderr.
    static QMap<QString, QString> runProbe(const QString& command)
    {
        QProcess process;
        process.start(probe(), {command});
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return {{QStringLiteral("error"), QString::fromUtf8(process.readAllStandardError())}};
        QMap<QString, QString> values;
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // Splits at the first = only, so a value may contain more of them. Lines without one,
            // or with nothing before it, are skipped.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1));
        }
        return values;
    }

    static void clearIni()
    {
        QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
        settings.clear();
        // Writes the emptied settings to disk now, so a failure to clear cannot hide until the
        // object is destroyed.
        settings.sync();
    }

private slots:
    void init()
    {
        clearIni();
        // 0 stands for no override, as overrideCanBeRemoved() shows.
        ParamsMgr::setG5rServerPort(0);
        qunsetenv("KV_SERVICE_PORT");
    }

    void defaultsOnAFreshSystem()
    {
        QCOMPARE(ParamsMgr::appName(), QStringLiteral("KvClient"));
        QCOMPARE(ParamsMgr::serviceName(), QStringLiteral("kvservice"));
        QCOMPARE(ParamsMgr::p2pDisplay(), QStringLiteral("Cloud"));
        QVERIFY(!ParamsMgr::version().isEmpty());
        QVERIFY(ParamsMgr::isAboutBtnVisible());
        QVERIFY(ParamsMgr::isShowP2PBtn());
        QVERIFY(!ParamsMgr::isRememberPsw());
        QVERIFY(!ParamsMgr::isAutoLogin());
        QCOMPARE(ParamsMgr::g5rServerPort(), 28080);
        QVERIFY(ParamsMgr::iniFilePath().endsWith(QStringLiteral("/kvclient.ini")));
    }

    void namesComeFromTheIni()
    {
        {
            // The inner block matters: QSettings may hold changes back until it is destroyed, and
            // the reads below need them in the file.
            QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("names/appName"), QStringLiteral("Site Viewer"));
            settings.setValue(QStringLiteral("names/p2pDisplay"), QStringLiteral("Remote"));
            settings.setValue(QStringLiteral("ui/isShowP2PBtn"), false);
        }
        QCOMPARE(kvParamsMgr()->appName(), QStringLiteral("Site Viewer"));
        QCOMPARE(kvParamsMgr()->p2pDisplay(), QStringLiteral("Remote"));
        QVERIFY(!kvParamsMgr()->isShowP2PBtn());
        // Not set in the ini above, so it must keep its default although its neighbour was
        // changed.
        QVERIFY(kvParamsMgr()->isAboutBtnVisible());
    }

    void valuesWrittenHereReachANewProcess()
    {
        ParamsMgr::setRememberPsw(true);
        ParamsMgr::setAutoLogin(true);
        ParamsMgr::setCurrentLanCode(QStringLiteral("zh_CN"));
        ParamsMgr::setIniServerPort(30001);
        // A new process shares no memory with this one, so the values can only have come through
        // the file.
        const auto values = runProbe(QStringLiteral("read"));
        QCOMPARE(values.value(QStringLiteral("error")), QString());
        QCOMPARE(values.value(QStringLiteral("remember")), QStringLiteral("1"));
        QCOMPARE(values.value(QStringLiteral("autoLogin")), QStringLiteral("1"));
        QCOMPARE(values.value(QStringLiteral("language")), QStringLiteral("zh_CN"));
        QCOMPARE(values.value(QStringLiteral("port")), QStringLiteral("30001"));
    }

    void valuesWrittenByAnotherProcessAreReadHere()
    {
        const auto values = runProbe(QStringLiteral("write"));
        QCOMPARE(values.value(QStringLiteral("error")), QString());
        QVERIFY(ParamsMgr::isRememberPsw());
        QVERIFY(ParamsMgr::isAutoLogin());
        QCOMPARE(ParamsMgr::currentLanCode(), QStringLiteral("de"));
        QCOMPARE(ParamsMgr::g5rServerPort(), 31234);
    }

    void clearedFlagsStayCleared()
    {
        // The helper's write turns both flags on, so the zeros read later prove that false was
        // stored over true.
        runProbe(QStringLiteral("write"));
        ParamsMgr::setRememberPsw(false);
        ParamsMgr::setAutoLogin(false);
        const auto values = runProbe(QStringLiteral("read"));
        QCOMPARE(values.value(QStringLiteral("remember")), QStringLiteral("0"));
        QCOMPARE(values.value(QStringLiteral("autoLogin")), QStringLiteral("0"));
    }

    void portOrder_data()
    {
        QTest::addColumn<int>("overridePort");
        QTest::addColumn<QString>("env");
        QTest::addColumn<int>("iniPort");
        QTest::addColumn<int>("expected");
        // The order is override, environment, ini, then 28080. A source with an unusable value is
        // passed over and the next one asked: 99999 as override gives way to 30200 from the
        // environment, and 70000 there with no ini port ends at 28080.
        QTest::newRow("nothing set") << 0 << QString() << 0 << 28080;
        QTest::newRow("ini only") << 0 << QString() << 30100 << 30100;
        QTest::newRow("env over ini") << 0 << QStringLiteral("30200") << 30100 << 30200;
        QTest::newRow("override over env and ini") << 30300 << QStringLiteral("30200") << 30100 << 30300;
        QTest::newRow("override alone") << 30300 << QString() << 0 << 30300;
        QTest::newRow("env not a number") << 0 << QStringLiteral("port") << 30100 << 30100;
        QTest::newRow("env out of range") << 0 << QStringLiteral("70000") << 0 << 28080;
        QTest::newRow("env zero") << 0 << QStringLiteral("0") << 30100 << 30100;
        QTest::newRow("override out of range") << 99999 << QStringLiteral("30200") << 0 << 30200;
    }

    void portOrder()
    {
        QFETCH(int, overridePort);
        QFETCH(QString, env);
        QFETCH(int, iniPort);
        QFETCH(int, expected);
        // 0 and the empty string leave a source untouched, which after init() means unset. The
        // "env zero" row is different: its "0" is not empty, so it is exported and has to be
        // turned down by ParamsMgr.
        if (iniPort)
            ParamsMgr::setIniServerPort(iniPort);
        if (!env.isEmpty())
            qputenv("KV_SERVICE_PORT", env.toUtf8());
        ParamsMgr::setG5rServerPort(overridePort);
        QCOMPARE(kvParamsMgr()->g5rServerPort(), expected);
    }

    void overrideCanBeRemoved()
    {
        ParamsMgr::setIniServerPort(30100);
        ParamsMgr::setG5rServerPort(30300);
        QCOMPARE(ParamsMgr::g5rServerPort(), 30300);
        ParamsMgr::setG5rServerPort(0);
        // Taking the override away uncovers the ini port again, not the default.
        QCOMPARE(ParamsMgr::g5rServerPort(), 30100);
    }

    void everyChangeOfTheFileIsSeen()
    {
        // Rewrites of the same size come quicker than the clock ticks of file times.
        for (int port = 30100; port < 30140; ++port) {
            {
                QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
                settings.setValue(QStringLiteral("service/port"), port);
            }
            QCOMPARE(ParamsMgr::g5rServerPort(), port);
        }
        // Emptying the file counts as a change too: the last port, 30139, must not linger.
        clearIni();
        QCOMPARE(ParamsMgr::g5rServerPort(), 28080);
    }

    void aBadIniPortFallsBackToTheDefault()
    {
        {
            QSettings settings(ParamsMgr::iniFilePath(), QSettings::IniFormat);
            // Text that is not a number has to end at the default, not at port 0.
            settings.setValue(QStringLiteral("service/port"), QStringLiteral("none"));
        }
        QCOMPARE(ParamsMgr::g5rServerPort(), 28080);
    }
};

KV_TEST_MAIN(TestParams)
#include "tst_params.moc"
