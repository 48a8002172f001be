#include "AppdataPath.h"
#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "LogMgr.h"
#include "ParamsMgr.h"
#include "host/HostApplication.h"
#include "host/HostDataDir.h"
#include "host/HostGraphics.h"
#include "host/HostOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <sys/types.h>

using Action = HostOptions::Action;
Q_DECLARE_METATYPE(HostOptions::Action)

namespace {

const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("zh_CN")};

QStringList commandLine(const QStringList& options)
{
    return QStringList{QStringLiteral("kvclient")} + options;
}

struct OptionRow
{
    QStringList options;
    Action action;
    int port;
    QString language;
    QString messageContains; // for help, version and errors
    QString neverShown;      // a text that must not appear in the message
    bool relogin = false;
};

} // namespace
Q_DECLARE_METATYPE(OptionRow)

class TestHostSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppdataPath::setOverridePath(QString());
        ParamsMgr::setG5rServerPort(0);
    }

    void softwareRasterisersAreRecognised_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("mesa softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("swiftshader") << QByteArray("SwiftShader Device (Subzero)") << true;
        QTest::newRow("windows without a driver") << QByteArray("GDI Generic") << true;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
        // A hardware driver built with LLVM names it too, but it is not the rasteriser.
        QTest::newRow("amd with llvm")
            << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("none") << QByteArray() << false;
    }

    void softwareRasterisersAreRecognised()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(HostGraphics::isSoftwareRenderer(renderer), software);
    }

    void theCommandLineIsRead_data()
    {
        QTest::addColumn<OptionRow>("row");
        const QString secret = QStringLiteral("S3cret!pw");
        QTest::newRow("nothing") << OptionRow{{}, Action::Run, 0, {}, {}, {}};
        QTest::newRow("port") << OptionRow{{"--port", "28081"}, Action::Run, 28081, {}, {}, {}};
        QTest::newRow("lowest port") << OptionRow{{"--port=1"}, Action::Run, 1, {}, {}, {}};
        QTest::newRow("highest port") << OptionRow{{"--port", "65535"}, Action::Run, 65535, {}, {}, {}};
        QTest::newRow("port zero") << OptionRow{{"--port", "0"}, Action::Error, 0, {}, "1 to 65535", {}};
        QTest::newRow("port too high")
            << OptionRow{{"--port", "65536"}, Action::Error, 0, {}, "1 to 65535", {}};
        QTest::newRow("port negative") << OptionRow{{"--port=-80"}, Action::Error, 0, {}, "1 to 65535", {}};
        QTest::newRow("port not a number")
            << OptionRow{{"--port", "80x"}, Action::Error, 0, {}, "1 to 65535", {}};
        QTest::newRow("port without value") << OptionRow{{"--port"}, Action::Error, 0, {}, "port", {}};
        QTest::newRow("language") << OptionRow{{"--lang", "zh_CN"}, Action::Run, 0, "zh_CN", {}, {}};
        QTest::newRow("unknown language")
            << OptionRow{{"--lang", "xx"}, Action::Error, 0, {}, "Unknown language \"xx\"", {}};
        QTest::newRow("language by another name")
            << OptionRow{{"--lang", "german"}, Action::Error, 0, {}, "en, de, zh_CN", {}};
        QTest::newRow("relogin") << OptionRow{{"--relogin"}, Action::Run, 0, {}, {}, {}, true};
        QTest::newRow("relogin takes no value")
            << OptionRow{{"--relogin=yes"}, Action::Error, 0, {}, "relogin", "yes"};
        QTest::newRow("help") << OptionRow{{"--help"}, Action::ShowHelp,   0,
                                           {},         "--data-dir <DIR>", "password"};
        QTest::newRow("short help") << OptionRow{{"-h"}, Action::ShowHelp, 0, {}, "--lang <CODE>", {}};
        QTest::newRow("version") << OptionRow{
            {"--version"}, Action::ShowVersion, 0, {}, "kvclient " + ParamsMgr::version(), {}};
        QTest::newRow("password option")
            << OptionRow{{"--password", secret}, Action::Error, 0, {}, "password", secret};
        QTest::newRow("password option with =")
            << OptionRow{{"--password=" + secret}, Action::Error, 0, {}, "password", secret};
        QTest::newRow("password as an argument")
            << OptionRow{{"--port", "28081", secret}, Action::Error, 0, {}, "no arguments", secret};
        QTest::newRow("unknown option") << OptionRow{{"--prot", "1"}, Action::Error, 0, {}, "prot", {}};
    }

    void theCommandLineIsRead()
    {
        QFETCH(OptionRow, row);
        const HostOptions options = parseHostOptions(commandLine(row.options), kLanguages);
        QCOMPARE(options.action, row.action);
        QCOMPARE(options.port, row.port);
        QCOMPARE(options.language, row.language);
        QCOMPARE(options.relogin, row.relogin);
        if (!row.messageContains.isEmpty())
            QVERIFY2(options.message.contains(row.messageContains), qPrintable(options.message));
        if (!row.neverShown.isEmpty())
            QVERIFY2(!options.message.contains(row.neverShown, Qt::CaseInsensitive),
                     qPrintable(options.message));
        if (row.action == Action::Run)
            QVERIFY(options.message.isEmpty());
    }

    void theToolkitsOwnOptionsAreLeftOut_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("platform with its value")
            << QStringList{"-platform", "offscreen", "--port", "9000"} << QStringList{"--port", "9000"};
        QTest::newRow("two dashes") << QStringList{"--platform", "xcb", "--relogin"}
                                    << QStringList{"--relogin"};
        QTest::newRow("joined and bare")
            << QStringList{"-style=fusion", "-reverse", "--lang", "de"} << QStringList{"--lang", "de"};
        QTest::newRow("the client's own options stay")
            << QStringList{"--port=1", "--data-dir", "/x", "-h", "--bogus"}
            << QStringList{"--port=1", "--data-dir", "/x", "-h", "--bogus"};
        QTest::newRow("after the end of options")
            << QStringList{"--", "-platform", "x"} << QStringList{"--", "-platform", "x"};
    }

    void theToolkitsOwnOptionsAreLeftOut()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, kept);
        QCOMPARE(withoutToolkitOptions(commandLine(options)), commandLine(kept));
    }

    void theDataFolderIsMadeAbsolute()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString cwd = QDir::currentPath();
        const auto back = qScopeGuard([cwd] { QDir::setCurrent(cwd); });
        QDir::setCurrent(tmp.path());
        const HostOptions options = parseHostOptions(commandLine({"--data-dir", "run/../one"}), kLanguages);
        QCOMPARE(options.action, Action::Run);
        QCOMPARE(options.dataDir, QDir(tmp.path()).filePath("one"));

        QFile file(QDir(tmp.path()).filePath("a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const HostOptions onFile = parseHostOptions(commandLine({"--data-dir", "a-file"}), kLanguages);
        QCOMPARE(onFile.action, Action::Error);
        QVERIFY(onFile.message.contains("is not a folder"));
        QCOMPARE(parseHostOptions(commandLine({"--data-dir="}), kLanguages).action, Action::Error);
    }

    void theDataFolderIsFoundBeforeTheApplication_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("dataDir");
        QTest::newRow("none") << QStringList{"--port", "1"} << QString();
        QTest::newRow("separate value") << QStringList{"--port", "1", "--data-dir", "/x/y"} << "/x/y";
        QTest::newRow("with =") << QStringList{"--data-dir=/x/z"} << "/x/z";
        QTest::newRow("last one counts") << QStringList{"--data-dir=/a", "--data-dir", "/b"} << "/b";
        QTest::newRow("without value") << QStringList{"--data-dir"} << QString();
        QTest::newRow("after the end of options") << QStringList{"--", "--data-dir", "/c"} << QString();
    }

    void theDataFolderIsFoundBeforeTheApplication()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, dataDir);
        QCOMPARE(dataDirArgument(commandLine(options)), dataDir);
    }

    void everythingKeptGoesToTheDataFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString dir = QDir(tmp.path()).filePath("isolated");
        QString error;
        QVERIFY2(HostDataDir::apply(dir, &error), qPrintable(error));
        const auto restoreSettings =
            qScopeGuard([] { QSettings::setDefaultFormat(QSettings::NativeFormat); });

        QVERIFY(QFileInfo(dir).isDir());
        QCOMPARE(QFileInfo(dir).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        QCOMPARE(AppdataPath::GetPath(), dir);
        QCOMPARE(QFileInfo(ParamsMgr::iniFilePath()).absolutePath(), dir);
        QVERIFY(LogMgr::logFilePath().startsWith(dir + '/'));
        const QSettings defaults;
        QVERIFY2(defaults.fileName().startsWith(HostDataDir::settingsPath(dir) + '/'),
                 qPrintable(defaults.fileName()));

        HostDataDir::applyToWebEngine(dir);
        QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
        // Cookies and cache of the default profile stay in memory; what it stores on disk goes
        // to the data folder.
        QVERIFY(profile->isOffTheRecord());
        QCOMPARE(profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
        QVERIFY(profile->persistentStoragePath().startsWith(HostDataDir::webEnginePath(dir)));

        // A parameter written now lands in the isolated folder only.
        ParamsMgr::setAutoLogin(true);
        QVERIFY(QSettings(QDir(dir).filePath("kvclient.ini"), QSettings::IniFormat)
                    .value("login/autoLogin")
                    .toBool());
        AppdataPath::setOverridePath(QString());
        QVERIFY(!ParamsMgr::isAutoLogin());
    }

    void aDataFolderThatCannotBeMadeIsReported()
    {
        QTemporaryDir tmp;
        QFile file(QDir(tmp.path()).filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!HostDataDir::apply(QDir(tmp.path()).filePath("file/below"), &error));
        QVERIFY(error.contains("cannot be created"));
        QVERIFY(AppdataPath::overridePath().isEmpty());
    }

    void theLanguageOfARunIsNotStored()
    {
        if (!HostApplication::languageCodes().contains("de"))
            QSKIP("no German translation in this build");
        QTemporaryDir tmp;
        AppdataPath::setOverridePath(tmp.path());
        ParamsMgr::setCurrentLanCode("zh_CN");
        QVERIFY(HostApplication::installLanguage(qApp, "de"));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("de"));
        QCOMPARE(ParamsMgr::currentLanCode(), QStringLiteral("de"));
        // Stored stays the user's own choice.
        QCOMPARE(QSettings(ParamsMgr::iniFilePath(), QSettings::IniFormat).value("language/code").toString(),
                 QStringLiteral("zh_CN"));
        QVERIFY(HostApplication::installLanguage(qApp, QString()));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("zh_CN"));
        ParamsMgr::setCurrentLanCode(QString());
        HostApplication::installLanguage(qApp, "en");
    }
};

KV_TEST_MAIN(TestHostSetup)
#include "tst_hostsetup.moc"
