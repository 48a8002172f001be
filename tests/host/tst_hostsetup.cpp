/*
 * Checks what the client does with its start options and its surroundings before a window exists:
 * which OpenGL renderer names count as software, how the command line is parsed and filtered, and
 * where files and settings go when a data folder is given. Most checks are table driven: a slot
 * ending in _data fills rows, and Qt Test runs the slot of the same name once for each row. The
 * later tests work on real temporary folders and on process-wide state such as the override path,
 * the default settings format and the installed language. What they change there has to be put
 * back, or the next test would start from it.
 */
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

// The codes the parser is told to accept. They are fixed here, so the parsing rows do not depend
// on which translations were built. The order matters too: the row "language by another name"
// expects "en, de, zh_CN" in the message.
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("zh_CN")};

// Puts a program name in front, because the functions under test take the whole argument list, as
// argv does. For example {"--port", "1"} becomes {"kvclient", "--port", "1"}.
QStringList commandLine(const QStringList& options)
{
    return QStringList{QStringLiteral("kvclient")} + options;
}

// One command line and the result expected from it. Rows fill it by position as an aggregate, so a
// new or moved field shifts the values in the rows. A field with a default belongs at the end,
// like relogin, where rows can leave it out.
struct OptionRow
{
    QStringList options;
    Action action;
    // 0 stands for no port given, and rows that end in an error expect 0 as well.
    int port;
    QString language;
    // Left empty, the message is not searched for any text.
    QString messageContains; // for help, version and errors
    // Compared without regard to letter case; left empty, the check is skipped.
    QString neverShown;      // a text that must not appear in the message
    bool relogin = false;
};

} // namespace
// Lets QTest::addColumn and QFETCH carry the struct inside a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(OptionRow)

class TestHostSetup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. A
    // failed QVERIFY or QCOMPARE returns from the test at once, so a reset written at the end of a
    // test would be skipped.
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
        // The name Windows reports for its built-in software OpenGL when no graphics driver
        // provides one.
        QTest::newRow("windows without a driver") << QByteArray("GDI Generic") << true;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
        // A hardware driver built with LLVM names it too, but it is not the rasteriser.
        QTest::newRow("amd with llvm")
            << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        // An empty name, as when no renderer could be read, does not count as software.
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
        // A recognisable text standing in for a password typed on the command line. The rows that
        // use it demand that the error message does not repeat it.
        const QString secret = QStringLiteral("S3cret!pw");
        QTest::newRow("nothing") << OptionRow{{}, Action::Run, 0, {}, {}, {}};
        QTest::newRow("port") << OptionRow{
            {QStringLiteral("--port"), QStringLiteral("28081")}, Action::Run, 28081, {}, {}, {}};
        QTest::newRow("lowest port") << OptionRow{{QStringLiteral("--port=1")}, Action::Run, 1, {}, {}, {}};
        QTest::newRow("highest port")
            << OptionRow{{QStringLiteral("--port"), QStringLiteral("65535")}, Action::Run, 65535, {}, {}, {}};
        // 0 is also what an absent port gives, so only the action tells a refused "--port 0" from
        // no option at all.
        QTest::newRow("port zero") << OptionRow{{QStringLiteral("--port"), QStringLiteral("0")},
                                                Action::Error,
                                                0,
                                                {},
                                                QStringLiteral("1 to 65535"),
                                                {}};
        // One above the largest 16-bit number. Cut down to 16 bits it would turn into 0, so the
        // range has to be checked on the wider value.
        QTest::newRow("port too high") << OptionRow{{QStringLiteral("--port"), QStringLiteral("65536")},
                                                    Action::Error,
                                                    0,
                                                    {},
                                                    QStringLiteral("1 to 65535"),
                                                    {}};
        QTest::newRow("port negative") << OptionRow{
            {QStringLiteral("--port=-80")}, Action::Error, 0, {}, QStringLiteral("1 to 65535"), {}};
        // The leading digits must not be enough: "80x" is refused as a whole and not read as 80.
        QTest::newRow("port not a number") << OptionRow{{QStringLiteral("--port"), QStringLiteral("80x")},
                                                        Action::Error,
                                                        0,
                                                        {},
                                                        QStringLiteral("1 to 65535"),
                                                        {}};
        QTest::newRow("port without value")
            << OptionRow{{QStringLiteral("--port")}, Action::Error, 0, {}, QStringLiteral("port"), {}};
        QTest::newRow("language") << OptionRow{{QStringLiteral("--lang"), QStringLiteral("zh_CN")},
                                               Action::Run,
                                               0,
                                               QStringLiteral("zh_CN"),
                                               {},
                                               {}};
        QTest::newRow("unknown language") << OptionRow{{QStringLiteral("--lang"), QStringLiteral("xx")},
                                                       Action::Error,
                                                       0,
                                                       {},
                                                       QStringLiteral("Unknown language \"xx\""),
                                                       {}};
        // The message has to list the codes that would have been accepted, so that a user who
        // typed a name finds the right one.
        QTest::newRow("language by another name")
            << OptionRow{{QStringLiteral("--lang"), QStringLiteral("german")},
                         Action::Error,
                         0,
                         {},
                         QStringLiteral("en, de, zh_CN"),
                         {}};
        QTest::newRow("relogin") << OptionRow{
            {QStringLiteral("--relogin")}, Action::Run, 0, {}, {}, {}, true};
        // The message names the option but must not repeat the value given to it.
        QTest::newRow("relogin takes no value")
            << OptionRow{{QStringLiteral("--relogin=yes")}, Action::Error,        0, {},
                         QStringLiteral("relogin"),         QStringLiteral("yes")};
        // The word "password" must not occur in the help text in any letter case, so the help
        // cannot suggest passing one this way.
        QTest::newRow("help") << OptionRow{
            {QStringLiteral("--help")},         Action::ShowHelp,          0, {},
            QStringLiteral("--data-dir <DIR>"), QStringLiteral("password")};
        QTest::newRow("short help") << OptionRow{
            {QStringLiteral("-h")}, Action::ShowHelp, 0, {}, QStringLiteral("--lang <CODE>"), {}};
        QTest::newRow("version") << OptionRow{{QStringLiteral("--version")},
                                              Action::ShowVersion,
                                              0,
                                              {},
                                              QStringLiteral("kvclient ") + ParamsMgr::version(),
                                              {}};
        // The message may name the option, but not the text that followed it. The next row asks
        // the same for the form joined with "=".
        QTest::newRow("password option") << OptionRow{
            {QStringLiteral("--password"), secret}, Action::Error, 0, {}, QStringLiteral("password"), secret};
        QTest::newRow("password option with =") << OptionRow{{QStringLiteral("--password=") + secret},
                                                             Action::Error,
                                                             0,
                                                             {},
                                                             QStringLiteral("password"),
                                                             secret};
        // Here the secret is a stray argument after a complete "--port 28081". The message has to
        // say that no arguments are taken without quoting the one it found.
        QTest::newRow("password as an argument")
            << OptionRow{{QStringLiteral("--port"), QStringLiteral("28081"), secret},
                         Action::Error,
                         0,
                         {},
                         QStringLiteral("no arguments"),
                         secret};
        QTest::newRow("unknown option") << OptionRow{{QStringLiteral("--prot"), QStringLiteral("1")},
                                                     Action::Error,
                                                     0,
                                                     {},
                                                     QStringLiteral("prot"),
                                                     {}};
    }

    // The action is compared first, so a row that goes wrong there stops before the less telling
    // field checks. Failed message checks print the whole message.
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
        // A command line that lets the client run must leave no text behind, neither help nor
        // error.
        if (row.action == Action::Run)
            QVERIFY(options.message.isEmpty());
    }

    // Each row holds the options as typed and the ones that must be left for the client's own
    // parser.
    void theToolkitsOwnOptionsAreLeftOut_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("platform with its value")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--port"),
                           QStringLiteral("9000")}
            << QStringList{QStringLiteral("--port"), QStringLiteral("9000")};
        QTest::newRow("two dashes") << QStringList{QStringLiteral("--platform"), QStringLiteral("xcb"),
                                                   QStringLiteral("--relogin")}
                                    << QStringList{QStringLiteral("--relogin")};
        // The value of -style is joined on and -reverse takes none, so neither may swallow the
        // argument after it. If -reverse did, "--lang" would vanish and "de" would be left as a
        // stray argument.
        QTest::newRow("joined and bare")
            << QStringList{QStringLiteral("-style=fusion"), QStringLiteral("-reverse"),
                           QStringLiteral("--lang"), QStringLiteral("de")}
            << QStringList{QStringLiteral("--lang"), QStringLiteral("de")};
        // An unknown option such as --bogus has to pass through, so that the parser can still
        // report it.
        QTest::newRow("the client's own options stay")
            << QStringList{QStringLiteral("--port=1"), QStringLiteral("--data-dir"), QStringLiteral("/x"),
                           QStringLiteral("-h"), QStringLiteral("--bogus")}
            << QStringList{QStringLiteral("--port=1"), QStringLiteral("--data-dir"), QStringLiteral("/x"),
                           QStringLiteral("-h"), QStringLiteral("--bogus")};
        // After "--" nothing is an option any more, so "-platform" and "x" stay, and so does the
        // "--" itself.
        QTest::newRow("after the end of options")
            << QStringList{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("x")}
            << QStringList{QStringLiteral("--"), QStringLiteral("-platform"), QStringLiteral("x")};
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
        // Runs on an early return too. Being declared after tmp, it is destroyed first, so the
        // process has left the temporary folder before that folder is removed.
        const auto back = qScopeGuard([cwd] { QDir::setCurrent(cwd); });
        QDir::setCurrent(tmp.path());
        // No folder named "run" exists, so ".." has to be resolved in the text of the path:
        // "run/../one" becomes "one" below the current folder.
        const HostOptions options = parseHostOptions(
            commandLine({QStringLiteral("--data-dir"), QStringLiteral("run/../one")}), kLanguages);
        QCOMPARE(options.action, Action::Run);
        QCOMPARE(options.dataDir, QDir(tmp.path()).filePath(QStringLiteral("one")));

        // A path that exists but is a plain file has to be refused at parsing, with a message that
        // says why.
        QFile file(QDir(tmp.path()).filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const HostOptions onFile = parseHostOptions(
            commandLine({QStringLiteral("--data-dir"), QStringLiteral("a-file")}), kLanguages);
        QCOMPARE(onFile.action, Action::Error);
        QVERIFY(onFile.message.contains(QStringLiteral("is not a folder")));
        // An empty value is an error and does not stand for the current folder.
        QCOMPARE(parseHostOptions(commandLine({QStringLiteral("--data-dir=")}), kLanguages).action,
                 Action::Error);
    }

    // Covers the lookup that reads the folder straight from the argument list. An empty result
    // means none was given.
    void theDataFolderIsFoundBeforeTheApplication_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("dataDir");
        QTest::newRow("none") << QStringList{QStringLiteral("--port"), QStringLiteral("1")} << QString();
        QTest::newRow("separate value") << QStringList{QStringLiteral("--port"), QStringLiteral("1"),
                                                       QStringLiteral("--data-dir"), QStringLiteral("/x/y")}
                                        << QStringLiteral("/x/y");
        QTest::newRow("with =") << QStringList{QStringLiteral("--data-dir=/x/z")} << QStringLiteral("/x/z");
        // With the option given twice, in either form, the later one wins: "/a" and then "/b"
        // gives "/b".
        QTest::newRow("last one counts") << QStringList{QStringLiteral("--data-dir=/a"),
                                                        QStringLiteral("--data-dir"), QStringLiteral("/b")}
                                         << QStringLiteral("/b");
        // The option is the last argument here, so the lookup must give an empty result and not
        // read past the end of the list.
        QTest::newRow("without value") << QStringList{QStringLiteral("--data-dir")} << QString();
        // Behind "--" the same text is a plain argument and must not be taken as the folder.
        QTest::newRow("after the end of options")
            << QStringList{QStringLiteral("--"), QStringLiteral("--data-dir"), QStringLiteral("/c")}
            << QString();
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
        const QString dir = QDir(tmp.path()).filePath(QStringLiteral("isolated"));
        QString error;
        QVERIFY2(HostDataDir::apply(dir, &error), qPrintable(error));
        // The default format of QSettings holds for the whole process, so it is put back to native
        // however this test ends.
        const auto restoreSettings =
            qScopeGuard([] { QSettings::setDefaultFormat(QSettings::NativeFormat); });

        QVERIFY(QFileInfo(dir).isDir());
        // Neither the group nor other users may read the folder.
        QCOMPARE(QFileInfo(dir).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        QCOMPARE(AppdataPath::GetPath(), dir);
        QCOMPARE(QFileInfo(ParamsMgr::iniFilePath()).absolutePath(), dir);
        QVERIFY(LogMgr::logFilePath().startsWith(dir + QLatin1Char('/')));
        // Built without a file name, so it shows where any code using a plain QSettings would
        // write.
        const QSettings defaults;
        QVERIFY2(defaults.fileName().startsWith(HostDataDir::settingsPath(dir) + QLatin1Char('/')),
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
        // Reads the ini file by its path and not through ParamsMgr, which shows that the value
        // reached this file.
        QVERIFY(QSettings(QDir(dir).filePath(QStringLiteral("kvclient.ini")), QSettings::IniFormat)
                    .value("login/autoLogin")
                    .toBool());
        // With the override gone, ParamsMgr looks in its usual place again. Auto login must be off
        // there, or the write above would have gone to both.
        AppdataPath::setOverridePath(QString());
        QVERIFY(!ParamsMgr::isAutoLogin());
    }

    // "file" is a plain file, so no folder can be created below it, whatever rights the user has.
    // A failed apply has to fill in the error text and leave the override path unset.
    void aDataFolderThatCannotBeMadeIsReported()
    {
        QTemporaryDir tmp;
        QFile file(QDir(tmp.path()).filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!HostDataDir::apply(QDir(tmp.path()).filePath(QStringLiteral("file/below")), &error));
        QVERIFY(error.contains(QStringLiteral("cannot be created")));
        QVERIFY(AppdataPath::overridePath().isEmpty());
    }

    void theLanguageOfARunIsNotStored()
    {
        QVERIFY2(HostApplication::languageCodes().contains(QStringLiteral("de")),
                 "the build did not compile the German translation into its bin folder");
        QTemporaryDir tmp;
        // Set before the first write, so that the language stored below goes to the temporary
        // folder and not to the settings of whoever runs the tests.
        AppdataPath::setOverridePath(tmp.path());
        ParamsMgr::setCurrentLanCode(QStringLiteral("zh_CN"));
        QVERIFY(HostApplication::installLanguage(qApp, QStringLiteral("de")));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("de"));
        // The language of the run hides the stored one: the getter gives "de" while the ini file
        // still holds "zh_CN".
        QCOMPARE(ParamsMgr::currentLanCode(), QStringLiteral("de"));
        // Stored stays the user's own choice.
        QCOMPARE(QSettings(ParamsMgr::iniFilePath(), QSettings::IniFormat).value("language/code").toString(),
                 QStringLiteral("zh_CN"));
        // An empty code means no language was asked for on this run, so the stored "zh_CN" is used
        // again.
        QVERIFY(HostApplication::installLanguage(qApp, QString()));
        QCOMPARE(LanguageMgr::curCode(), QStringLiteral("zh_CN"));
        // cleanup() resets only the path and the port. The language installed on the application
        // outlives this function, so it is set back to English here.
        ParamsMgr::setCurrentLanCode(QString());
        HostApplication::installLanguage(qApp, QStringLiteral("en"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included at the end, where the class
// is already complete.
KV_TEST_MAIN(TestHostSetup)
#include "tst_hostsetup.moc"
