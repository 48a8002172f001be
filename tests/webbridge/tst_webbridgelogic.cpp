#include "ClientData.h"
#include "FileDialogAnswerer.h"
#include "KvTestMain.h"
#include "ModalAnswerer.h"
#include "ServiceFixture.h"
#include "dialogs/CMessageBox.h"
#include "dialogs/ClientPageDialogs.h"
#include "mainframe/LockDlg.h"
#include "webbridge/AllowedPaths.h"
#include "webbridge/CWebComm.h"
#include "webbridge/ClientFolders.h"
#include "webbridge/HostCommand.h"
#include "webbridge/RelayText.h"
#include "webbridge/WebFileOps.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebScript.h"
#include "webbridge/WebViewDataCenter.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace {

QJsonObject parseObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Host commands the bridge posts, as parsed objects, while it lives.
class HostCommandRecorder
{
public:
    HostCommandRecorder()
    {
        m_connection =
            QObject::connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncInfoCenterNotify,
                             [this](QString& message) { commands.append(parseObject(message)); });
    }
    ~HostCommandRecorder() { QObject::disconnect(m_connection); }
    QList<QJsonObject> commands;

private:
    QMetaObject::Connection m_connection;
};

// A folder the user picked, for as long as the test needs it.
struct PickedFolder
{
    explicit PickedFolder(const QString& folder) { ClientFolders::rememberPickedFolder(folder); }
    ~PickedFolder() { ClientFolders::forgetPicks(); }
};

// The snapshot folder, for as long as the test needs it.
struct SnapshotFolder
{
    explicit SnapshotFolder(const QString& folder) { ClientFolders::setSnapshotFolder(folder); }
    ~SnapshotFolder() { ClientFolders::setSnapshotFolder(QString()); }
};

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUrlOf(const QByteArray& bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The bridge's rules without widgets: scripts for the pages, the relay's texts and its
// synchronous exchanges across threads, origins, host commands and the file work that
// pages ask for.
class tst_WebBridgeLogic : public QObject
{
    Q_OBJECT

private slots:
    // The bridge opens the client's windows for the pages, as in the client.
    void initTestCase() { ClientPageDialogs::install(); }
    void pageCallEscapesArguments_data();
    void pageCallEscapesArguments();
    void pageCallForms();
    void relayCleaning();
    void devStatusJson();
    void serviceOrigin_data();
    void serviceOrigin();
    void servicePage_data();
    void servicePage();
    void allowedPaths_data();
    void allowedPaths();
    void pictureChecks_data();
    void pictureChecks();
    void browserAddressesOnly();
    void hostCommands();
    void hostCommandParse_data();
    void hostCommandParse();
    void fileCommandsParse_data();
    void fileCommandsParse();

    void syncExchange_data();
    void syncExchange();
    void syncWaitIsCapped_data();
    void syncWaitIsCapped();
    void answerFromAnotherThread();
    void lateAnswerGoesToPages();
    void notificationsFromAnotherThreadReachGuiThread();
    void serverResponseIsCleaned();

    void copyFileFunc();
    void copyFileFuncIgnoresWrongShapes_data();
    void copyFileFuncIgnoresWrongShapes();
    void delFileFunc();
    void afterSnapshot_data();
    void afterSnapshot();
    void getDevStatusReadsClientData();
    void oneArgumentSyncWaits300ms();
    void browseFilePath_data();
    void browseFilePath();
    void showDevAlarmTips_data();
    void showDevAlarmTips();
    void alarmPromptWaitsForTheLock();
    void alarmPromptHoldsOneAnswerPerPage();
};

void tst_WebBridgeLogic::pageCallEscapesArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("'abc'");
    QTest::newRow("backslashes") << QStringLiteral("C:\\a\\\\b\\")
                                 << QStringLiteral("'C:\\\\a\\\\\\\\b\\\\'");
    QTest::newRow("single quotes") << QStringLiteral("it's '1'") << QStringLiteral("'it\\'s \\'1\\''");
    QTest::newRow("escaped quote") << QStringLiteral("\\'") << QStringLiteral("'\\\\\\''");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc") << QStringLiteral("'a\\r\\nb\\nc'");
    QTest::newRow("U+2028 U+2029") << QStringLiteral("a\u2028b\u2029c")
                                   << QStringLiteral("'a\\u2028b\\u2029c'");
    QTest::newRow("tab and nul") << QString::fromUtf16(u"a\tb\0c", 5)
                                 << QStringLiteral("'a\\u0009b\\u0000c'");
    QTest::newRow("non-ASCII") << QStringLiteral("摄像机 Größe 😀") << QStringLiteral("'摄像机 Größe 😀'");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringLiteral("'\\ud800'");
    QTest::newRow("script end") << QStringLiteral("</script>\"") << QStringLiteral("'</script>\"'");
    QTest::newRow("empty") << QString() << QStringLiteral("''");
}

void tst_WebBridgeLogic::pageCallEscapesArguments()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    const QString script = WebScript::pageCall(QStringLiteral("f"), {text, QStringLiteral("x")});
    QCOMPARE(script, QStringLiteral("f(") + literal + QStringLiteral(", 'x')"));

    // A JavaScript engine reads back exactly the text given.
    QJSEngine engine;
    engine.evaluate(QStringLiteral("function f(a, b) { return a + '|' + b; }"));
    const QJSValue result = engine.evaluate(script);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(), text + QStringLiteral("|x"));
}

void tst_WebBridgeLogic::pageCallForms()
{
    QCOMPARE(WebScript::pageCall(QStringLiteral("emitServerRespone"),
                                 {QStringLiteral("sn1"), QString::number(-3), QStringLiteral("ok")}),
             QStringLiteral("emitServerRespone('sn1', '-3', 'ok')"));
    QCOMPARE(WebScript::pageCall(QStringLiteral("emitDevStatus"),
                                 {WebScript::removeLineFeeds(QStringLiteral("[\n 1,\r\n 2\n]"))}),
             QStringLiteral("emitDevStatus('[ 1,\\r 2]')"));
}

void tst_WebBridgeLogic::relayCleaning()
{
    QCOMPARE(RelayText::cleaned(QStringLiteral("\t{\"a\":\r\n\"b c\"}\n")),
             QStringLiteral("{\"a\":\"b c\"}"));
    QCOMPARE(RelayText::cleaned(QStringLiteral("a\u2028b")), QStringLiteral("a\u2028b"));
}

void tst_WebBridgeLogic::devStatusJson()
{
    const std::map<std::string, std::map<int, int>> status{
        {"dev-b", {{2, 1}, {1, 0}}},
        {"dev-a", {{10, 1}}},
        {"dev-c", {}},
    };
    const QString text = RelayText::devStatusJson(status);
    // Compact: the pages parse a third of what the indented text would be.
    QCOMPARE(
        text.toUtf8(),
        QByteArray(
            "[{\"guid\":\"dev-a\",\"info\":[{\"channelId\":10,\"status\":1}]},"
            "{\"guid\":\"dev-b\",\"info\":[{\"channelId\":1,\"status\":0},{\"channelId\":2,\"status\":1}]},"
            "{\"guid\":\"dev-c\",\"info\":[]}]"));
    QCOMPARE(RelayText::devStatusJson({}), QStringLiteral("[]"));
}

void tst_WebBridgeLogic::serviceOrigin_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("service");
    QTest::newRow("service page") << QStringLiteral("http://127.0.0.1:8123/web/static/#/log") << true;
    QTest::newRow("service root") << QStringLiteral("http://127.0.0.1:8123") << true;
    QTest::newRow("user info") << QStringLiteral("http://x@127.0.0.1:8123/") << true;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:8124/web/static/") << false;
    QTest::newRow("no port") << QStringLiteral("http://127.0.0.1/web/static/") << false;
    QTest::newRow("port text prefix") << QStringLiteral("http://127.0.0.1:8123.evil/web/static/") << false;
    QTest::newRow("host text prefix") << QStringLiteral("http://127.0.0.1.evil:8123/") << false;
    QTest::newRow("user info host") << QStringLiteral("http://127.0.0.1:8123@evil.example/") << false;
    QTest::newRow("localhost") << QStringLiteral("http://localhost:8123/") << false;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:8123/") << false;
    QTest::newRow("file") << QStringLiteral("file:///pages/page.html") << false;
    QTest::newRow("data") << QStringLiteral("data:text/html,<p>http://127.0.0.1:8123</p>") << false;
    QTest::newRow("blob") << QStringLiteral("blob:http://127.0.0.1:8123/1a2b") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_WebBridgeLogic::serviceOrigin()
{
    QFETCH(QString, url);
    QFETCH(bool, service);
    QCOMPARE(WebOrigin::isServiceOrigin(QUrl(url), 8123), service);
    QCOMPARE(WebOrigin::isServiceOrigin(QUrl(url), 0), false);
}

void tst_WebBridgeLogic::servicePage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("page");
    const QString base = QStringLiteral("http://127.0.0.1:8123");
    QTest::newRow("the shell") << base + QStringLiteral("/web/static/") << true;
    QTest::newRow("the shell's file") << base + QStringLiteral("/web/static/index.html") << true;
    QTest::newRow("a route") << base + QStringLiteral("/web/static/#/log") << true;
    QTest::newRow("the file with a route") << base + QStringLiteral("/web/static/index.html#/eMap") << true;
    QTest::newRow("a query") << base + QStringLiteral("/web/static/?lang=en#/log") << true;
    QTest::newRow("letters encoded: the same file")
        << base + QStringLiteral("/web/static/%69ndex.html") << true;
    QTest::newRow("another file") << base + QStringLiteral("/web/static/img/x.html") << false;
    QTest::newRow("another page beside it") << base + QStringLiteral("/web/static/none.html") << false;
    QTest::newRow("a script") << base + QStringLiteral("/web/static/app.js") << false;
    QTest::newRow("the API") << base + QStringLiteral("/api/status") << false;
    QTest::newRow("the root") << base + QStringLiteral("/") << false;
    QTest::newRow("no path") << base << false;
    QTest::newRow("dot dot") << base + QStringLiteral("/web/static/../") << false;
    QTest::newRow("dot dot encoded") << base + QStringLiteral("/web/static/%2e%2e/api/status") << false;
    QTest::newRow("dot dot back in") << base + QStringLiteral("/web/static/img/../index.html") << false;
    QTest::newRow("slash encoded") << base + QStringLiteral("/web/static%2Findex.html") << false;
    QTest::newRow("no trailing slash") << base + QStringLiteral("/web/static") << false;
    QTest::newRow("below the file") << base + QStringLiteral("/web/static/index.html/x") << false;
    QTest::newRow("double slash") << base + QStringLiteral("/web/static//") << false;
    QTest::newRow("other case") << base + QStringLiteral("/WEB/static/") << false;
    QTest::newRow("user info") << QStringLiteral("http://x@127.0.0.1:8123/web/static/") << false;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:8124/web/static/") << false;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:8123/web/static/") << false;
    QTest::newRow("file") << QStringLiteral("file:///web/static/index.html") << false;
}

void tst_WebBridgeLogic::servicePage()
{
    QFETCH(QString, url);
    QFETCH(bool, page);
    QCOMPARE(WebOrigin::isServicePage(QUrl(url), 8123), page);
    QCOMPARE(WebOrigin::isServicePage(QUrl(url), 0), false);
}

void tst_WebBridgeLogic::allowedPaths_data()
{
    // "<b>" stands for a fresh folder holding: allowed/in.txt, allowed/sub/, allowedX/file.txt,
    // outside/secret.txt and, inside allowed/, the symlinks out -> outside,
    // secret-link -> outside/secret.txt, inner-link -> in.txt and dangling -> nowhere;
    // link-to-allowed -> allowed beside them.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("allowed");
    const QStringList allowed{QStringLiteral("<b>/allowed")};
    const QStringList none;
    QTest::newRow("a file inside") << QStringLiteral("<b>/allowed/in.txt") << allowed << none << true;
    QTest::newRow("the folder itself") << QStringLiteral("<b>/allowed") << allowed << none << true;
    QTest::newRow("not there yet, two levels")
        << QStringLiteral("<b>/allowed/new/deeper/x.png") << allowed << none << true;
    QTest::newRow("backslash form") << QStringLiteral("<b>\\allowed\\sub\\x.png") << allowed << none << true;
    QTest::newRow("folder with a trailing separator")
        << QStringLiteral("<b>/allowed/in.txt") << QStringList{QStringLiteral("<b>/allowed/")} << none
        << true;
    QTest::newRow("percent text is a name")
        << QStringLiteral("<b>/allowed/%2e%2e/x") << allowed << none << true;
    QTest::newRow("a folder of the same prefix")
        << QStringLiteral("<b>/allowedX/file.txt") << allowed << none << false;
    QTest::newRow("outside") << QStringLiteral("<b>/outside/secret.txt") << allowed << none << false;
    QTest::newRow("dot dot out") << QStringLiteral("<b>/allowed/../outside/secret.txt") << allowed << none
                                 << false;
    QTest::newRow("dot dot staying inside")
        << QStringLiteral("<b>/allowed/sub/../in.txt") << allowed << none << false;
    QTest::newRow("backslash dot dot")
        << QStringLiteral("<b>\\allowed\\..\\outside\\secret.txt") << allowed << none << false;
    QTest::newRow("dot part") << QStringLiteral("<b>/allowed/./in.txt") << allowed << none << false;
    QTest::newRow("symlinked folder pointing out")
        << QStringLiteral("<b>/allowed/out/secret.txt") << allowed << none << false;
    QTest::newRow("new file below a symlink out")
        << QStringLiteral("<b>/allowed/out/new.txt") << allowed << none << false;
    QTest::newRow("symlinked file pointing out")
        << QStringLiteral("<b>/allowed/secret-link") << allowed << none << false;
    QTest::newRow("symlink pointing inside")
        << QStringLiteral("<b>/allowed/inner-link") << allowed << none << true;
    QTest::newRow("dangling symlink") << QStringLiteral("<b>/allowed/dangling") << allowed << none << false;
    QTest::newRow("allowed folder named through a symlink")
        << QStringLiteral("<b>/allowed/in.txt") << QStringList{QStringLiteral("<b>/link-to-allowed")} << none
        << true;
    QTest::newRow("path through a symlink to the folder")
        << QStringLiteral("<b>/link-to-allowed/in.txt") << allowed << none << true;
    QTest::newRow("allowed folder not there yet")
        << QStringLiteral("<b>/later/a.png") << QStringList{QStringLiteral("<b>/later")} << none << true;
    QTest::newRow("below a file") << QStringLiteral("<b>/allowed/in.txt/x") << allowed << none << false;
    QTest::newRow("relative") << QStringLiteral("allowed/in.txt") << allowed << none << false;
    QTest::newRow("empty") << QStringLiteral("") << allowed << none << false;
    QTest::newRow("NUL") << QStringLiteral("<b>/allowed/in.txt") + QChar(0) + QStringLiteral("x") << allowed
                         << none << false;
    QTest::newRow("nothing allowed") << QStringLiteral("<b>/allowed/in.txt") << none << none << false;
    QTest::newRow("a picked file") << QStringLiteral("<b>/outside/secret.txt") << none
                                   << QStringList{QStringLiteral("<b>/outside/secret.txt")} << true;
    QTest::newRow("beside a picked file") << QStringLiteral("<b>/outside/other.txt") << none
                                          << QStringList{QStringLiteral("<b>/outside/secret.txt")} << false;
    QTest::newRow("a picked file through a symlink")
        << QStringLiteral("<b>/allowed/inner-link") << none
        << QStringList{QStringLiteral("<b>/allowed/in.txt")} << true;
    QTest::newRow("below a picked file") << QStringLiteral("<b>/allowed/in.txt/x") << none
                                         << QStringList{QStringLiteral("<b>/allowed/in.txt")} << false;
}

void tst_WebBridgeLogic::allowedPaths()
{
    QFETCH(QString, path);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    const QString b = dir.path();
    QDir root(b);
    QVERIFY(root.mkpath(QStringLiteral("allowed/sub")) && root.mkpath(QStringLiteral("allowedX")) &&
            root.mkpath(QStringLiteral("outside")));
    QVERIFY(writeFile(b + QStringLiteral("/allowed/in.txt"), "in") &&
            writeFile(b + QStringLiteral("/allowedX/file.txt"), "x") &&
            writeFile(b + QStringLiteral("/outside/secret.txt"), "secret"));
    QVERIFY(QFile::link(b + QStringLiteral("/outside"), b + QStringLiteral("/allowed/out")));
    QVERIFY(
        QFile::link(b + QStringLiteral("/outside/secret.txt"), b + QStringLiteral("/allowed/secret-link")));
    QVERIFY(QFile::link(b + QStringLiteral("/allowed/in.txt"), b + QStringLiteral("/allowed/inner-link")));
    QVERIFY(QFile::link(b + QStringLiteral("/nowhere"), b + QStringLiteral("/allowed/dangling")));
    QVERIFY(QFile::link(b + QStringLiteral("/allowed"), b + QStringLiteral("/link-to-allowed")));
    auto placed = [&b](QStringList list) {
        for (QString& entry : list)
            entry.replace(QStringLiteral("<b>"), b);
        return list;
    };
    const QString given = QString(path).replace(QStringLiteral("<b>"), b);
    const bool inside = AllowedPaths::isInsideAllowed(given, placed(folders));
    const bool picked = AllowedPaths::isAllowedFile(given, placed(files));
    QCOMPARE(inside || picked, allowed);
    QVERIFY(!(inside && folders.isEmpty()));
}

void tst_WebBridgeLogic::pictureChecks_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("picture");
    QTest::newRow("PNG") << pngBytes() << true;
    QTest::newRow("shell script") << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
    QTest::newRow("PNG signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    QTest::newRow("three zero bytes") << QByteArray(3, '\0') << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_WebBridgeLogic::pictureChecks()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, picture);
    QCOMPARE(WebFileOps::isPicture(data), picture);
    QVERIFY(WebFileOps::hasPictureSuffix(QStringLiteral("C:\\snap\\a.JPG")));
    QVERIFY(WebFileOps::hasPictureSuffix(QStringLiteral("/snap/a.jpeg")) &&
            WebFileOps::hasPictureSuffix(QStringLiteral("/snap/a.bmp")));
    QVERIFY(!WebFileOps::hasPictureSuffix(QStringLiteral("/snap/a.png.sh")) &&
            !WebFileOps::hasPictureSuffix(QStringLiteral("/snap/.png")));
    QVERIFY(!WebFileOps::hasPictureSuffix(QStringLiteral("/snap.png/run")) &&
            !WebFileOps::hasPictureSuffix(QStringLiteral("/snap\\x")));
}

void tst_WebBridgeLogic::browserAddressesOnly()
{
    QList<QUrl> opened;
    WebOrigin::setBrowserOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QVERIFY(WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("https://example.org/a?b=1"))));
    QVERIFY(WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
    QVERIFY(!WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("javascript:alert(1)"))));
    QVERIFY(!WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("data:text/html,x"))));
    QVERIFY(!WebOrigin::openInSystemBrowser(QUrl(QStringLiteral("http:relative"))));
    WebOrigin::setBrowserOpener({});
    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1")),
                                  QUrl(QStringLiteral("http://127.0.0.1:9/"))}));
}

void tst_WebBridgeLogic::hostCommands()
{
    const QJsonObject tip =
        QJsonDocument::fromJson(HostCommand::showTip(QStringLiteral("/t/a b.mp4"))).object();
    QCOMPARE(tip, (QJsonObject{{QStringLiteral("cmd"), QStringLiteral("showTip")},
                               {QStringLiteral("data"),
                                QJsonObject{{QStringLiteral("text"), QStringLiteral("/t/a b.mp4")},
                                            {QStringLiteral("type"), QStringLiteral("file")},
                                            {QStringLiteral("suffix"), QStringLiteral("mp4")}}}}));
    const QJsonObject snap =
        QJsonDocument::fromJson(
            HostCommand::afterSnapshot(QStringLiteral("C:\\s\\1.jpg"), QStringLiteral("7"), 42))
            .object();
    QCOMPARE(snap, (QJsonObject{{QStringLiteral("cmd"), QStringLiteral("afterSnapshot")},
                                {QStringLiteral("data"),
                                 QJsonObject{{QStringLiteral("filePath"), QStringLiteral("C:\\s\\1.jpg")},
                                             {QStringLiteral("channelId"), QStringLiteral("7")},
                                             {QStringLiteral("time"), 42}}}}));
    QCOMPARE(QJsonDocument::fromJson(HostCommand::getUserToken()).object(),
             (QJsonObject{{QStringLiteral("cmd"), QStringLiteral("getUserToken")},
                          {QStringLiteral("data"), QJsonObject()}}));
    QVERIFY(HostCommand::getUserToken().contains('\n')); // indented
}

void tst_WebBridgeLogic::syncExchange_data()
{
    QTest::addColumn<bool>("answerAtOnce");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("answered during the emission")
        << true << 5000 << QStringLiteral("{\"token\":\"t 1\"}") << 0 << 250;
    QTest::newRow("no answer") << false << 300 << QString() << 290 << 1500;
    QTest::newRow("no answer, timeout 0") << false << 0 << QString() << 0 << 100;
    QTest::newRow("answered, timeout 0") << true << 0 << QStringLiteral("{\"token\":\"t 1\"}") << 0 << 100;
    QTest::newRow("no answer, negative timeout") << false << -1 << QString() << 0 << 100;
    // Longer waits than the cap are cut to it.
    QTest::newRow("no answer, timeout 4000") << false << 4000 << QString() << 2990 << 3500;
}

void tst_WebBridgeLogic::syncWaitIsCapped_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("granted");
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("default") << 300 << 300;
    QTest::newRow("just below the cap") << 2999 << 2999;
    QTest::newRow("the cap") << 3000 << 3000;
    QTest::newRow("just above the cap") << 3001 << 3000;
    QTest::newRow("4000") << 4000 << 3000;
    QTest::newRow("largest") << std::numeric_limits<int>::max() << 3000;
}

void tst_WebBridgeLogic::syncWaitIsCapped()
{
    QFETCH(int, requested);
    QFETCH(int, granted);
    QCOMPARE(WebViewDataCenter::kSyncWaitCapMs, 3000);
    QCOMPARE(WebViewDataCenter::syncWaitMs(requested), granted);
}

void tst_WebBridgeLogic::syncExchange()
{
    QFETCH(bool, answerAtOnce);
    QFETCH(int, timeout);
    QFETCH(QString, expected);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject host;
    QString seenMessage;
    QString seenSn;
    connect(center, &WebViewDataCenter::emitFuncWebNotify, &host, [&](QString& msg, QString& sn) {
        seenMessage = msg;
        seenSn = sn;
        if (answerAtOnce)
            center->HostResponse(QStringLiteral("{\"token\":\r\n\t\"t 1\"}\n"), sn);
        sn = QStringLiteral("changed by a receiver");
    });
    int toPages = 0;
    connect(center, &WebViewDataCenter::emitInfoNotifyEx, &host, [&] { ++toPages; });

    QElapsedTimer clock;
    clock.start();
    const QString answer = center->NotifyToHostEx(QStringLiteral("{\"action\":\"getUserToken\"}"), timeout);
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(answer, expected);
    QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(seenMessage, QStringLiteral("{\"action\":\"getUserToken\"}"));
    QVERIFY(seenSn.startsWith(QLatin1Char('{')) && seenSn.endsWith(QLatin1Char('}')));
    QVERIFY(!QUuid::fromString(seenSn).isNull());
    QCOMPARE(toPages, 0);
    QCOMPARE(center->waitingCount(), std::size_t(0));
    QCOMPARE(center->answerCount(), std::size_t(0));
}

void tst_WebBridgeLogic::answerFromAnotherThread()
{
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject host;
    std::thread producer;
    connect(center, &WebViewDataCenter::emitFuncWebNotify, &host, [&](QString&, QString& sn) {
        const QString serial = sn;
        producer = std::thread([center, serial] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            center->HostResponse(QStringLiteral("answer\tfrom\nworker"), serial);
        });
    });
    QElapsedTimer clock;
    clock.start();
    const QString answer = center->NotifyToHostEx(QStringLiteral("{}"), 3000);
    const qint64 elapsed = clock.elapsed();
    producer.join();
    QCOMPARE(answer, QStringLiteral("answerfromworker"));
    QVERIFY2(elapsed >= 50 && elapsed < 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(center->waitingCount(), std::size_t(0));
    QCOMPARE(center->answerCount(), std::size_t(0));
}

void tst_WebBridgeLogic::lateAnswerGoesToPages()
{
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject host;
    QString serial;
    connect(center, &WebViewDataCenter::emitFuncWebNotify, &host,
            [&](QString&, QString& sn) { serial = sn; });
    QList<QStringList> toPages;
    connect(center, &WebViewDataCenter::emitInfoNotifyEx, &host,
            [&](const QString& message, const QString& sn) {
                toPages.append({message, sn});
            });
    QCOMPARE(center->NotifyToHostEx(QStringLiteral("{}"), 20), QString());
    center->HostResponse(QStringLiteral("late\r\n"), serial);
    QCOMPARE(toPages, (QList<QStringList>{{QStringLiteral("late"), serial}}));
    QCOMPARE(center->waitingCount(), std::size_t(0));
}

void tst_WebBridgeLogic::notificationsFromAnotherThreadReachGuiThread()
{
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject receiver; // lives on the GUI thread
    QStringList received;
    std::atomic<bool> wrongThread{false};
    auto record = [&](const QString& text) {
        if (QThread::currentThread() != receiver.thread())
            wrongThread = true;
        received << text;
    };
    connect(center, &WebViewDataCenter::emitDevStatus, &receiver, record);
    connect(center, &WebViewDataCenter::emitDataCacheNotify, &receiver,
            [&](const QString& key, const QString& value) { record(key + QLatin1Char('=') + value); });
    connect(center, &WebViewDataCenter::emitInfoNotifyEx, &receiver,
            [&](const QString& message, const QString& sn) { record(sn + QLatin1Char(':') + message); });

    std::thread sdk([center] {
        center->NotifyDataCache("vms.notify.alarm", "{\n\t\"a\": 1\r\n}");
        center->NotifyDevStatus({{"dev", {{1, 1}}}});
        center->HostResponse(QStringLiteral("r"), QStringLiteral("page-sn"));
    });
    sdk.join();
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 5000);
    QVERIFY(!wrongThread);
    QCOMPARE(received.at(0), QStringLiteral("vms.notify.alarm={\"a\": 1}"));
    QCOMPARE(QJsonDocument::fromJson(received.at(1).toUtf8()).array().size(), 1);
    QCOMPARE(received.at(2), QStringLiteral("page-sn:r"));
}

void tst_WebBridgeLogic::serverResponseIsCleaned()
{
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject receiver;
    QStringList received;
    connect(center, &WebViewDataCenter::emitServerRespone, &receiver,
            [&](const QString& sn, int ack, const QString& msg) {
                received << sn << QString::number(ack) << msg;
            });
    __tagPfCommand response;
    response.sn = "sn-7";
    response.ack = 3;
    response.msg = "{\n\t\"x\":\r\n\"ü\"}";
    center->NotifyServerResponse(&response);
    KvTest::expectBrokenInvariant(QStringLiteral("response"));
    center->NotifyServerResponse(nullptr);
    QCOMPARE(received,
             (QStringList{QStringLiteral("sn-7"), QStringLiteral("3"), QStringLiteral("{\"x\":\"ü\"}")}));
}

void tst_WebBridgeLogic::copyFileFunc()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(writeFile(root + QStringLiteral("/a.mp4"), "video bytes"));
    QVERIFY(writeFile(root + QStringLiteral("/same.jpg"), "keep me"));
    QVERIFY(writeFile(root + QStringLiteral("/old.txt"), "old content that is longer"));
    // The target of the first copy is written in the client's backslash form, two folders
    // deep that do not exist yet.
    QString backslashTarget = root + QStringLiteral("/out/deeper/b.mp4");
    backslashTarget.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QJsonArray copies{
        QJsonObject{{QStringLiteral("sourceFile"), root + QStringLiteral("/a.mp4")},
                    {QStringLiteral("targetFile"), backslashTarget}},
        QJsonObject{{QStringLiteral("sourceFile"), root + QStringLiteral("/missing.mp4")},
                    {QStringLiteral("targetFile"), root + QStringLiteral("/never.mp4")}},
        QJsonObject{{QStringLiteral("sourceFile"), root + QStringLiteral("/same.jpg")},
                    {QStringLiteral("targetFile"), root + QStringLiteral("/same.jpg")}},
        QJsonObject{{QStringLiteral("sourceFile"), root + QStringLiteral("/a.mp4")},
                    {QStringLiteral("targetFile"), root + QStringLiteral("/old.txt")}},
        QJsonValue(42),
    };
    PickedFolder picked(root);
    HostCommandRecorder recorder;
    CWebComm bridge;
    bridge.CopyFileFunc(QString::fromUtf8(QJsonDocument(copies).toJson()));

    const QString nativeTarget = WebFileOps::toNativePath(backslashTarget);
    QCOMPARE(readFile(root + QStringLiteral("/out/deeper/b.mp4")), QByteArray("video bytes"));
    QVERIFY(!QFile::exists(root + QStringLiteral("/never.mp4")));
    QCOMPARE(readFile(root + QStringLiteral("/same.jpg")), QByteArray("keep me"));
    QCOMPARE(readFile(root + QStringLiteral("/old.txt")), QByteArray("video bytes"));
    auto tip = [](const QString& path) {
        return QJsonObject{
            {QStringLiteral("cmd"), QStringLiteral("showTip")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("text"), path},
                                                 {QStringLiteral("type"), QStringLiteral("file")},
                                                 {QStringLiteral("suffix"), path.right(3)}}}};
    };
    QCOMPARE(recorder.commands,
             (QList<QJsonObject>{tip(nativeTarget), tip(root + QStringLiteral("/same.jpg")),
                                 tip(root + QStringLiteral("/old.txt"))}));
}

void tst_WebBridgeLogic::hostCommandParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QJsonValue>("data");

    const QJsonObject data{{QStringLiteral("text"), QStringLiteral("/t/a'b.mp4")},
                           {QStringLiteral("n"), 1.5},
                           {QStringLiteral("list"), QJsonArray{1, QStringLiteral("x")}}};
    QTest::newRow("made command") << QString::fromUtf8(HostCommand::make(QStringLiteral("showTip"), data))
                                  << QStringLiteral("showTip") << QJsonValue(data);
    QTest::newRow("data not an object")
        << QStringLiteral(R"({"cmd":"x","data":[1]})") << QStringLiteral("x") << QJsonValue(QJsonArray{1});
    QTest::newRow("cmd not a text") << QStringLiteral(R"({"cmd":7,"data":{}})") << QStringLiteral("")
                                    << QJsonValue(QJsonObject());
    QTest::newRow("no data") << QStringLiteral(R"({"cmd":"x"})") << QStringLiteral("x")
                             << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("array") << QStringLiteral(R"([{"cmd":"x","data":{}}])") << QStringLiteral("")
                           << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("not JSON") << QStringLiteral(R"({"cmd":"x",)") << QStringLiteral("")
                              << QJsonValue(QJsonValue::Undefined);
}

void tst_WebBridgeLogic::hostCommandParse()
{
    QFETCH(QString, text);
    QFETCH(QString, cmd);
    QFETCH(QJsonValue, data);
    const HostCommand::Command command = HostCommand::parse(text);
    QCOMPARE(command.cmd, cmd);
    QCOMPARE(command.data, data);
}

void tst_WebBridgeLogic::fileCommandsParse_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("isJson");
    QTest::addColumn<QStringList>("copies"); // source and target, in turn
    QTest::addColumn<QStringList>("deletions");

    QTest::newRow("copies and paths")
        << QStringLiteral(R"([{"sourceFile":"C:\\a\\b.avi","targetFile":"/c/d.avi"},"/e.jpg",)"
                          R"({"targetFile":"x"},{"sourceFile":3},7,null,"f\\g.jpg"])")
        << true
        << QStringList{WebFileOps::toNativePath(QStringLiteral("C:\\a\\b.avi")),
                       QStringLiteral("/c/d.avi"),
                       QStringLiteral(""),
                       QStringLiteral("x"),
                       QStringLiteral(""),
                       QStringLiteral("")}
        << QStringList{QStringLiteral("/e.jpg"), QStringLiteral("f\\g.jpg")};
    QTest::newRow("object instead of array")
        << QStringLiteral(R"({"sourceFile":"a","targetFile":"b"})") << true << QStringList() << QStringList();
    QTest::newRow("empty array") << QStringLiteral("[]") << true << QStringList() << QStringList();
    QTest::newRow("not JSON") << QStringLiteral(R"([{"sourceFile":"a",)") << false << QStringList()
                              << QStringList();
    QTest::newRow("empty text") << QStringLiteral("") << false << QStringList() << QStringList();
}

void tst_WebBridgeLogic::fileCommandsParse()
{
    QFETCH(QString, command);
    QFETCH(bool, isJson);
    QFETCH(QStringList, copies);
    QFETCH(QStringList, deletions);
    const std::optional<QList<WebFileOps::FileCopy>> parsedCopies = WebFileOps::fileCopiesOf(command);
    const std::optional<QStringList> parsedDeletions = WebFileOps::deletePathsOf(command);
    QCOMPARE(parsedCopies.has_value(), isJson);
    QCOMPARE(parsedDeletions.has_value(), isJson);
    if (!isJson)
        return;
    QStringList copyPaths;
    for (const WebFileOps::FileCopy& copy : *parsedCopies)
        copyPaths << copy.source << copy.target;
    QCOMPARE(copyPaths, copies);
    QCOMPARE(*parsedDeletions, deletions);
}

void tst_WebBridgeLogic::copyFileFuncIgnoresWrongShapes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("reported"); // as not JSON
    QTest::newRow("object instead of array")
        << QStringLiteral("{\"sourceFile\":\"%1/a\",\"targetFile\":\"%1/b\"}") << false;
    QTest::newRow("not JSON") << QStringLiteral("[{\"sourceFile\":\"%1/a\",") << true;
    QTest::newRow("string elements") << QStringLiteral("[\"%1/a\", \"%1/b\"]") << false;
}

void tst_WebBridgeLogic::copyFileFuncIgnoresWrongShapes()
{
    QFETCH(QString, command);
    QFETCH(bool, reported);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + QStringLiteral("/a"), "x"));
    PickedFolder picked(dir.path());
    HostCommandRecorder recorder;
    CWebComm bridge;
    if (reported)
        QTest::ignoreMessage(QtWarningMsg, "Invalid JSON string");
    bridge.CopyFileFunc(command.arg(dir.path()));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/b")));
    QVERIFY(recorder.commands.isEmpty());
}

void tst_WebBridgeLogic::delFileFunc()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(writeFile(root + QStringLiteral("/gone.jpg"), "x"));
    QVERIFY(writeFile(root + QStringLiteral("/kept.jpg"), "x"));
    QVERIFY(QDir(root).mkdir(QStringLiteral("folder")));
    PickedFolder picked(root);
    CWebComm bridge;
    const QJsonArray paths{root + QStringLiteral("/gone.jpg"), root + QStringLiteral("/folder"),
                           root + QStringLiteral("/missing.jpg"),
                           QJsonObject{{QStringLiteral("path"), root + QStringLiteral("/kept.jpg")}}};
    bridge.DelFileFunc(QString::fromUtf8(QJsonDocument(paths).toJson()));
    QVERIFY(!QFile::exists(root + QStringLiteral("/gone.jpg")));
    QVERIFY(QFileInfo(root + QStringLiteral("/folder")).isDir());
    QVERIFY(QFile::exists(root + QStringLiteral("/kept.jpg")));
    QTest::ignoreMessage(QtWarningMsg, "Invalid JSON string");
    bridge.DelFileFunc(QStringLiteral("not json ") + root + QStringLiteral("/kept.jpg"));
    QVERIFY(QFile::exists(root + QStringLiteral("/kept.jpg")));
}

void tst_WebBridgeLogic::afterSnapshot_data()
{
    QTest::addColumn<QString>("relativePath"); // below the temporary folder; "" for none
    QTest::addColumn<QString>("dataUrl");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("warning"); // what the bridge reports, if anything
    const QByteArray picture = pngBytes();
    const QString dataUrl = dataUrlOf(picture);
    const QString notAPicture =
        QStringLiteral("AfterSnapshot: refused data or a name that is not a picture's");
    QTest::newRow("two missing folder levels")
        << QStringLiteral("/snap/a/b.png") << dataUrl << 0 << QString();
    QTest::newRow("backslash form") << QStringLiteral("\\snap2\\c.png") << dataUrl << 0 << QString();
    QTest::newRow("no folder") << QString() << dataUrl << -1 << QString();
    QTest::newRow("no data URL") << QStringLiteral("/snap/x.png") << QString::fromLatin1(picture.toBase64())
                                 << -1 << QString();
    QTest::newRow("not Base64") << QStringLiteral("/snap/y.png") << QStringLiteral("data:image/png;base64,**")
                                << -1 << QString();
    QTest::newRow("a shell script") << QStringLiteral("/snap/s.png") << dataUrlOf("#!/bin/sh\nrm -rf ~\n")
                                    << -1 << notAPicture;
    QTest::newRow("a script's name") << QStringLiteral("/snap/s.sh") << dataUrl << -1 << notAPicture;
    QTest::newRow("no suffix") << QStringLiteral("/snap/s") << dataUrl << -1 << notAPicture;
    QTest::newRow("out of the snapshot folder")
        << QStringLiteral("/snap/../../out.png") << dataUrl << -1
        << QStringLiteral("AfterSnapshot: refused a path outside the snapshot folder");
}

void tst_WebBridgeLogic::afterSnapshot()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, dataUrl);
    QFETCH(int, result);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString filePath = relativePath.isEmpty() ? QStringLiteral("b.png") : dir.path() + relativePath;
    SnapshotFolder snapshots(dir.path());
    HostCommandRecorder recorder;
    CWebComm bridge;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(bridge.AfterSnapshot(dataUrl, QStringLiteral("ch-9"), 1700000000, filePath), result);
    const QString written = WebFileOps::toNativePath(filePath);
    if (result == 0) {
        QCOMPARE(readFile(written), pngBytes());
        QCOMPARE(
            recorder.commands,
            (QList<QJsonObject>{QJsonObject{
                {QStringLiteral("cmd"), QStringLiteral("afterSnapshot")},
                {QStringLiteral("data"), QJsonObject{{QStringLiteral("filePath"), filePath},
                                                     {QStringLiteral("channelId"), QStringLiteral("ch-9")},
                                                     {QStringLiteral("time"), 1700000000}}}}}));
    } else {
        QVERIFY(!QFile::exists(written));
        QVERIFY(recorder.commands.isEmpty());
    }
}

void tst_WebBridgeLogic::getDevStatusReadsClientData()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());
    const QJsonObject devices = service.get(QStringLiteral("/api/devices"), token);
    QVERIFY(kvClientData()->LoadFromJson(QJsonDocument(devices).toJson()));
    const auto groups = kvClientData()->groups();
    QVERIFY(!groups.empty() && !groups.front().devices.empty());
    const ClientData::Device device = groups.front().devices.front();
    QVERIFY(device.channels.size() >= 1);
    const int channelNo = device.channels.front().channelNo;
    QVERIFY(kvClientData()->SetDeviceState(device.guid, channelNo, 7));

    CWebComm bridge;
    const QJsonArray status = QJsonDocument::fromJson(bridge.GetDevStatus().toUtf8()).array();
    QJsonObject entry;
    for (const QJsonValue& value : status)
        if (value.toObject().value(QStringLiteral("guid")).toString() == QString::fromStdString(device.guid))
            entry = value.toObject();
    const QJsonArray info = entry.value(QStringLiteral("info")).toArray();
    QCOMPARE(info.size(), int(device.channels.size()));
    QCOMPARE(info.first().toObject(),
             (QJsonObject{{QStringLiteral("channelId"), channelNo}, {QStringLiteral("status"), 7}}));
    kvClientData()->Clear();
}

void tst_WebBridgeLogic::oneArgumentSyncWaits300ms()
{
    WebViewDataCenter* center = WebViewDataCenter::instance();
    QObject host;
    int messages = 0;
    connect(center, &WebViewDataCenter::emitFuncWebNotify, &host, [&] { ++messages; });
    CWebComm bridge;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(bridge.NotifyToHostSync(QStringLiteral("{\"action\":\"unknown\"}")), QString());
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 290 && elapsed < 1500, qPrintable(QString::number(elapsed)));
    QCOMPARE(messages, 1);
    QCOMPARE(center->waitingCount(), std::size_t(0));
    QCOMPARE(center->answerCount(), std::size_t(0));
}

void tst_WebBridgeLogic::browseFilePath_data()
{
    QTest::addColumn<QString>("originalPath");
    QTest::addColumn<bool>("choose");
    QTest::newRow("empty, cancelled") << QString() << false;
    QTest::newRow("given, cancelled") << QStringLiteral("D:\\records") << false;
    QTest::newRow("chosen") << QString() << true;
}

void tst_WebBridgeLogic::browseFilePath()
{
    QFETCH(QString, originalPath);
    QFETCH(bool, choose);
    QTemporaryDir dir;
    FileDialogAnswerer answerer(choose ? dir.path() : QString());
    CWebComm bridge;
    const QString result = bridge.BrowseFilePath(originalPath);
    QCOMPARE(answerer.shown, 1);
    QCOMPARE(result, choose ? dir.path() : originalPath);
}

void tst_WebBridgeLogic::showDevAlarmTips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("later");
    QTest::newRow("prompt later") << QString::fromLatin1(CMessageBox::kLaterButtonName) << true;
    QTest::newRow("close prompt") << QString::fromLatin1(CMessageBox::kClosePromptButtonName) << false;
    QTest::newRow("closed") << QString::fromLatin1(CMessageBox::kCloseButtonName) << false;
}

void tst_WebBridgeLogic::showDevAlarmTips()
{
    QFETCH(QString, button);
    QFETCH(bool, later);
    // A short quiet period, so that the next row's prompt is not held for long.
    CMessageBox::setQuietPeriod(200);
    CWebComm bridge;
    QFuture<bool> answer = bridge.ShowDevAlarmTips(QStringLiteral("Camera 1: motion"));
    QTRY_VERIFY_WITH_TIMEOUT(CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->isVisible(), 8000);
    CMessageBox* box = CMessageBox::shownPrompt();
    QCOMPARE(box->message(), QStringLiteral("Camera 1: motion"));
    QVERIFY(!answer.isFinished());
    auto* pressed = box->findChild<QPushButton*>(button);
    QVERIFY2(pressed, qPrintable(button));
    pressed->click();
    QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 5000);
    QCOMPARE(answer.result(), later);
    QVERIFY(!CMessageBox::shownPrompt());
}

void tst_WebBridgeLogic::alarmPromptWaitsForTheLock()
{
    // Prompts raised while the screen is locked neither show above the lock nor can be
    // answered there; after the unlock one prompt shows the newest with the count.
    auto* lock = new LockDlg(nullptr);
    lock->show();
    QVERIFY(QTest::qWaitForWindowExposed(lock));
    CWebComm first;
    CWebComm second;
    const QList<QFuture<bool>> answers{
        first.ShowDevAlarmTips(QStringLiteral("Entrance: Motion detection")),
        second.ShowDevAlarmTips(QStringLiteral("Lobby: Video loss")),
        first.ShowDevAlarmTips(QStringLiteral("Loading bay: Motion detection"))};
    QCoreApplication::processEvents();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY2(std::none_of(windows.cbegin(), windows.cend(),
                          [](QWidget* w) { return w->isVisible() && qobject_cast<CMessageBox*>(w); }),
             "a prompt shows above the lock");
    lock->accept();
    delete lock;
    QTRY_VERIFY_WITH_TIMEOUT(CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->isVisible(), 5000);
    CMessageBox* box = CMessageBox::shownPrompt();
    QCOMPARE(box->message(), QStringLiteral("Loading bay: Motion detection"));
    QCOMPARE(box->moreText(), QStringLiteral("and 2 more alarms"));
    // The first page's older alarm was answered "keep prompting" when its newer one came;
    // the waiting ones get the prompt's answer.
    QVERIFY(answers.at(0).isFinished());
    QCOMPARE(answers.at(0).result(), true);
    QVERIFY(!answers.at(1).isFinished() && !answers.at(2).isFinished());
    box->findChild<QPushButton*>(QString::fromLatin1(CMessageBox::kClosePromptButtonName))->click();
    for (const QFuture<bool>& answer : answers.mid(1)) {
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 5000);
        QCOMPARE(answer.result(), false);
    }
}

void tst_WebBridgeLogic::alarmPromptHoldsOneAnswerPerPage()
{
    // A prompt left open through a shift: a page's alarms keep it up to date, but only
    // each page's newest waits for its answer, however many come.
    CWebComm page;
    CWebComm other;
    QList<QFuture<bool>> answers;
    for (int i = 1; i <= 500; ++i)
        answers.append(page.ShowDevAlarmTips(QStringLiteral("Gate: alarm %1").arg(i)));
    const QFuture<bool> others = other.ShowDevAlarmTips(QStringLiteral("Lobby: Video loss"));
    QTRY_VERIFY_WITH_TIMEOUT(CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->isVisible(), 5000);
    CMessageBox* box = CMessageBox::shownPrompt();
    QCOMPARE(box->message(), QStringLiteral("Lobby: Video loss"));
    QCOMPARE(box->moreText(), QStringLiteral("and 500 more alarms"));
    const auto waiting = std::count_if(answers.cbegin(), answers.cend(),
                                       [](const QFuture<bool>& answer) { return !answer.isFinished(); });
    QCOMPARE(waiting, 1);
    QVERIFY(!answers.last().isFinished() && !others.isFinished());
    QVERIFY(std::all_of(answers.cbegin(), answers.cend() - 1,
                        [](const QFuture<bool>& answer) { return answer.result(); }));
    box->findChild<QPushButton*>(QString::fromLatin1(CMessageBox::kClosePromptButtonName))->click();
    QTRY_VERIFY_WITH_TIMEOUT(answers.last().isFinished() && others.isFinished(), 5000);
    QCOMPARE(answers.last().result(), false);
    QCOMPARE(others.result(), false);
}

KV_TEST_MAIN(tst_WebBridgeLogic)
#include "tst_webbridgelogic.moc"
