/*
 * Drives the web bridge end to end: pages of a local test service run in real web views, page
 * scripts call the bridge object, and the tests check the returned values, the signals the host
 * hears and the files on disk. The helpers at the top pass scripts and answers between the test
 * and the page by polling, since page scripts run asynchronously. Most tests share one loaded
 * page, so they clear its record of received notifications first and put process-wide folders,
 * picks and handlers back afterwards. Tests of loading, downloads, foreign origins and lifetime
 * build containers of their own.
 */
#include "ClientData.h"
#include "FileDialogAnswerer.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvTestMain.h"
#include "ModalAnswerer.h"
#include "PageScript.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"
#include "dialogs/ClientPageDialogs.h"
#include "dialogs/PlayVideoDialog.h"
#include "webbridge/CWebComm.h"
#include "webbridge/CWebPage.h"
#include "webbridge/ClientFolders.h"
#include "webbridge/MyWebEngineView.h"
#include "webbridge/VmsWebWidgets.h"
#include "webbridge/WebFileOps.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebScript.h"
#include "webbridge/WebViewDataCenter.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <memory>

namespace {

// Both limits are upper bounds: a wait ends as soon as its condition holds, so generous values
// cost time just in failing runs. kScriptMs has to stay above the longest synchronous bridge call
// that the tables accept, 3700 ms, or callBridge would give up before the answer is back.
constexpr int kLoadMs = 20000;
constexpr int kScriptMs = 5000;

// A host widget with its container, torn down container first as a host's member would be.
struct Host
{
    // The container draws into a visible host widget that is slightly larger than the view, 820 x
    // 620 around 800 x 600. Visibility matters to the test that clicks into the page with the
    // mouse.
    Host() : widget(std::make_unique<QWidget>())
    {
        widget->resize(820, 620);
        widget->show();
        container = std::make_unique<VmsWebWidgets>(widget.get());
        // Sizing the view before the first load is needed: a view that was never sized collapses
        // to 0 x 0 when its load finishes, as the sizing test shows.
        container->setViewSize(800, 600);
    }
    // The container goes while its host widget still exists. The opposite order is covered
    // separately by containerLifetime.
    ~Host() { container.reset(); }
    CWebPage* page() const { return container->webPage(); }
    MyWebEngineView* view() const { return container->webView(); }

    std::unique_ptr<QWidget> widget;
    std::unique_ptr<VmsWebWidgets> container;
};

// The script's value, or "<no answer>" when none came within kScriptMs.
QVariant run(QWebEnginePage* page, const QString& script)
{
    return KvTest::evaluateOrNoAnswer(page, script, kScriptMs);
}

bool load(Host& host, const QUrl& url)
{
    // The spy has to exist before loadUrl, or a load that ends quickly could emit its signal
    // unheard and the wait would run into its limit.
    QSignalSpy finished(host.page(), &QWebEnginePage::loadFinished);
    host.container->loadUrl(url.toString());
    // A time-out makes wait return false, and the && then keeps first() from being called on an
    // empty list. A load that finished unsuccessfully also gives false, so callers can't tell the
    // two apart.
    return finished.wait(kLoadMs) && finished.first().first().toBool();
}

// Loads a page of the local service and waits until its bridge is connected.
bool loadServicePage(Host& host, const ServiceFixture& service,
                     const QString& path = QStringLiteral("/web/static/#/log"))
{
    // A finished load does not mean a connected bridge: the web channel does its handshake
    // asynchronously afterwards. Bridge calls made before the page has set kvBridgeReady could
    // find no window.CWebComm object, hence the second wait below.
    if (!load(host, service.url(path)))
        return false;
    return KvTest::waitUntil(
        [&] { return run(host.page(), QStringLiteral("window.kvBridgeReady === true")).toBool(); },
        kScriptMs);
}

// Calls a bridge method from the page; the parsed {"value", "ms"} of its result callback,
// {"error"} when the page has no bridge, or an empty object when nothing came back.
QJsonObject callBridge(QWebEnginePage* page, const QString& method, const QString& arguments)
{
    // Each call gets a page variable of its own, window.__call1, window.__call2 and so on. An
    // answer that arrives after its call has timed out therefore can't be taken for the answer of
    // a later call on the same page.
    static int serial = 0;
    const QString slot = QStringLiteral("window.__call%1").arg(++serial);
    // The script returns true at once and the bridge's answer lands in the slot later, through the
    // callback. An undefined result is turned into null because JSON.stringify would drop the key,
    // and callers use the presence of "value" to tell an empty answer from none. The
    // multi-argument arg() replaces its markers in one pass, so a percent sign followed by a digit
    // inside the arguments stays as it is. With no arguments the comma is left out too, so that
    // the callback is the first parameter.
    const QString script =
        QStringLiteral(
            "(function () { var t0 = performance.now();"
            " try { window.CWebComm.%1(%2%3function (r) {"
            "   %4 = JSON.stringify({value: r === undefined ? null : r, ms: performance.now() - t0}); });"
            " } catch (e) { %4 = JSON.stringify({error: String(e)}); } return true; })()")
            .arg(method, arguments, arguments.isEmpty() ? QString() : QStringLiteral(", "), slot);
    // The returned true is of no interest; the outcome is read from the slot. The time in "ms" is
    // measured inside the page, from just before the call to the callback, so the polling below
    // does not lengthen it.
    run(page, script);
    QString text;
    (void)KvTest::waitUntil(
        [&] {
            // An unset slot is undefined in the page, and || '' turns that into an empty text,
            // which keeps the polling going.
            text = run(page, QStringLiteral("%1 || ''").arg(slot)).toString();
            return !text.isEmpty();
        },
        kScriptMs);
    // Parsing an empty or non-JSON text yields an empty object, so a call that timed out shows as
    // a missing "value" instead of an error.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Makes a complete script literal, quotes included, for pasting into a call. Paths and JSON must
// go through here: a quote, backslash or line break in them would otherwise end or change the
// script.
QString literal(const QString& text)
{
    return QLatin1Char('\'') + WebScript::escapeSingleQuoted(text) + QLatin1Char('\'');
}

// The UTF-16 units of a page string, so that every unit is compared exactly.
QList<int> unitsInPage(QWebEnginePage* page, const QString& expression)
{
    // The wrapper turns the expression into a string and returns its char codes as numbers.
    // Numbers cross from the page to the test unchanged, while a returned string could be altered
    // on the way and hide the very difference being looked for.
    const QVariantList units =
        run(page, QStringLiteral("(function (s) { var r = []; for (var i = 0; i < s.length; ++i)"
                                 " r.push(s.charCodeAt(i)); return r; })(String(%1))")
                      .arg(expression))
            .toList();
    QList<int> out;
    for (const QVariant& unit : units)
        out << unit.toInt();
    return out;
}

// The expected side of unitsInPage. A character outside the basic plane gives two entries, as
// charCodeAt does in the page: the emoji of the non-ASCII row becomes 55357 and 56832.
QList<int> units(const QString& text)
{
    QList<int> out;
    for (QChar c : text)
        out << c.unicode();
    return out;
}

// The list is a member name of the page's kvReceived object, such as devStatus. A page without
// that object gives -1, which differs from an existing but empty list, 0.
int receivedCount(QWebEnginePage* page, const QString& list)
{
    return run(page, QStringLiteral("window.kvReceived ? kvReceived.%1.length : -1").arg(list)).toInt();
}

// What the pages send to the host, answered at once when an answer is set.
class TestHost : public QObject
{
public:
    TestHost()
    {
        // The receiver is this object, so the connection ends with it and a test hears just what
        // is sent while its TestHost lives. The message is recorded before it is answered, so a
        // test can check both.
        connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, this,
                [this](QString& msg, QString& sn) {
                    messages.append({msg, sn});
                    // The test is for null, not for empty: a default-constructed answer leaves the
                    // page waiting until its time-out, while an empty but non-null text would be
                    // sent. The answer is given from inside the signal handler, with the sn that
                    // came with the message, which is how the bridge can match it to the waiting
                    // call.
                    if (!answer.isNull())
                        WebViewDataCenter::instance()->HostResponse(answer, sn);
                });
        connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncInfoCenterNotify, this,
                [this](QString& message) {
                    // Commands are kept as parsed objects, so comparisons don't depend on spacing
                    // or key order. A message that is not a JSON object is still counted, as an
                    // empty object.
                    commands.append(QJsonDocument::fromJson(message.toUtf8()).object());
                });
    }
    QString answer;
    QList<QStringList> messages;
    QList<QJsonObject> commands;
};

// The marker text keeps a file that can't be opened apart from an empty one, so a comparison with
// expected content fails readably when the file was never written.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the missing parent folders and replaces existing content. The result must be checked,
// because a test that expects a file to survive proves nothing if the file was never there.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What the bridge writes to its log category while it lives.
class BridgeLog
{
public:
    // The target list is set before the handler is installed, so the first message already finds
    // it. A message handler is a plain function pointer without a context argument, hence the
    // static pointer, and for the same reason two of these objects must not live at once.
    BridgeLog() { s_lines = &lines, m_previous = qInstallMessageHandler(collect); }
    ~BridgeLog()
    {
        // The former handler goes back in before the pointer is cleared, in the reverse order of
        // the constructor.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;
    QString joined() const { return lines.join(QLatin1Char('\n')); }

private:
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category has to match exactly; the script results logged under "kv.webbridge.script"
        // are left out. Messages of other categories are dropped and not passed on while the
        // object lives, so Qt Test's own handling, ignoreMessage included, does not see them.
        if (s_lines && context.category && qstrcmp(context.category, "kv.webbridge") == 0)
            s_lines->append(message);
    }
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// The folders a page may work in, laid out fresh for a test, and the path placeholders of
// the tables: <d> the download folder, <s> the snapshot folder, <m> the service's media,
// <p> a folder the user picks, <f> a file the user picks (in <o>), <o> a folder outside
// them all. <d>/out and <s>/out are symlinks to <o>.
class BridgeFolders
{
public:
    explicit BridgeFolders(const QString& serviceDataDir)
        : downloads(m_base.path() + QStringLiteral("/downloads")),
          snapshots(m_base.path() + QStringLiteral("/snapshots")),
          media(serviceDataDir + QStringLiteral("/media")), picked(m_base.path() + QStringLiteral("/picked")),
          outside(m_base.path() + QStringLiteral("/home")), pickedFile(outside + QStringLiteral("/song.wav"))
    {
        // The folders must exist before the links below are made and before the client is told
        // about them. The media folder lies in the service's data folder, not in the temporary
        // one, so files put there outlast this object.
        for (const QString& folder : {downloads, snapshots, media, picked, outside})
            QDir().mkpath(folder);
        writeFile(pickedFile, "song");
        // These links look like entries of allowed folders but lead outside. They serve the rows
        // that check whether the bridge judges a path by where it really ends and not by its
        // spelling.
        QFile::link(outside, downloads + QStringLiteral("/out"));
        QFile::link(outside, snapshots + QStringLiteral("/out"));
        // These settings belong to the process, not to this object, so two instances at once would
        // overwrite each other's folders. The picked folder is deliberately not registered here: a
        // test must go through pick() to have it allowed.
        g_webDownloadPath = downloads;
        ClientFolders::setSnapshotFolder(snapshots);
        ClientFolders::setServiceDataFolder(serviceDataDir);
    }
    ~BridgeFolders()
    {
        // Forgetting the picks matters as much as clearing the folders: a folder picked in one row
        // would otherwise still be allowed in the next one.
        g_webDownloadPath.clear();
        ClientFolders::setSnapshotFolder(QString());
        ClientFolders::setServiceDataFolder(QString());
        ClientFolders::forgetPicks();
    }
    bool isValid() const { return m_base.isValid(); }
    // Puts the real folders into a table path and leaves the rest untouched, including dots and
    // backslashes. With <d> as BASE/downloads, "<d>/../home/notes.txt" becomes
    // "BASE/downloads/../home/notes.txt", which names a file in the outside folder, since that
    // folder is BASE/home.
    QString placed(QString path) const
    {
        return path.replace(QStringLiteral("<d>"), downloads)
            .replace(QStringLiteral("<s>"), snapshots)
            .replace(QStringLiteral("<m>"), media)
            .replace(QStringLiteral("<p>"), picked)
            .replace(QStringLiteral("<f>"), pickedFile)
            .replace(QStringLiteral("<o>"), outside);
    }
    QString base() const { return m_base.path(); }

private:
    // Must stay declared before the paths below. Members are initialised in the order of their
    // declaration, and the paths are built from this folder's name.
    QTemporaryDir m_base;

public:
    // The order counts within this line too: pickedFile is built from outside and has to follow
    // it.
    const QString downloads, snapshots, media, picked, outside, pickedFile;
};

} // namespace

// Containers with real pages of the local service in real web views.
class tst_WebBridge : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the pages held by the later members load from this
    // service.
    ServiceFixture m_service;
    std::unique_ptr<ServiceFixture> m_otherService; // the same pages on another port
    std::unique_ptr<Host> m_shared;                 // one service page for tests that reset it
    QTemporaryDir m_files;

    // The user picks path in the dialog that the page's call opens; true when the page got it.
    bool pick(const char* method, const QString& path)
    {
        // The answerer must exist before the call, because the page's request opens the dialog and
        // gets its answer only after the dialog has closed.
        FileDialogAnswerer answerer(path);
        // Picking through the page, and not by setting the folder directly, is what makes the
        // bridge remember the path as the user's choice. The count is read after the call has
        // returned; it also fails a call that showed no dialog or more than one.
        return callBridge(m_shared->page(), QLatin1String(method), literal(QString()))
                       .value(QStringLiteral("value"))
                       .toString() == path &&
               answerer.shown == 1;
    }

    // The copy command of the pages for one file.
    static QString copyCommand(const QString& source, const QString& target)
    {
        // The bridge takes a JSON list of source and target pairs as one text argument. The
        // indented JSON contains line feeds and quotes, so it has to pass through literal() before
        // it can stand in a script.
        const QJsonArray copies{
            QJsonObject{{QStringLiteral("sourceFile"), source}, {QStringLiteral("targetFile"), target}}};
        return literal(QString::fromUtf8(QJsonDocument(copies).toJson()));
    }

    void resetReceived()
    {
        // Waits for the page's reply, so the lists are already empty when the caller sends its
        // next notification. Tests that count entries on the shared page need this first, because
        // earlier tests leave theirs behind.
        run(m_shared->page(),
            QStringLiteral(
                "kvReceived.hostResponse = []; kvReceived.devStatus = []; kvReceived.dataCache = [];"
                " kvReceived.serverResponse = []; true"));
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void textsArriveExactly_data();
    void textsArriveExactly();
    void notificationsReachEveryOpenPage();
    void pagesKeepOnlyTheLatestStatusMaps();
    void scriptResultsAreLoggedOnlyWhenAskedFor_data();
    void scriptResultsAreLoggedOnlyWhenAskedFor();
    void syncHostNotification_data();
    void syncHostNotification();
    void syncServiceRequest_data();
    void syncServiceRequest();
    void sizing_data();
    void sizing();
    void download_data();
    void download();
    void fileWorkThroughThePage();
    void fileChooserOffersTheKindAsked_data();
    void fileChooserOffersTheKindAsked();
    void deleteOnlyInsideAllowedFolders_data();
    void deleteOnlyInsideAllowedFolders();
    void copyOnlyInsideAllowedFolders_data();
    void copyOnlyInsideAllowedFolders();
    void copyKeepsPermissions_data();
    void copyKeepsPermissions();
    void snapshotsArePicturesInTheSnapshotFolder_data();
    void snapshotsArePicturesInTheSnapshotFolder();
    void downloadFolderIsOneTheUserPicked_data();
    void downloadFolderIsOneTheUserPicked();
    void otherOriginsGetNoAnswers_data();
    void otherOriginsGetNoAnswers();
    void navigationAwayIsRefused_data();
    void navigationAwayIsRefused();
    void newWindowGoesToSystemBrowser();
    void featurePermissionsDenied_data();
    void featurePermissionsDenied();
    void containerLifetime();
};

void tst_WebBridge::initTestCase()
{
    // The bridge opens the client's windows for the pages, as in the client.
    ClientPageDialogs::install();
    // The service has to be up before the second fixture is started and before a page is loaded
    // from it.
    QVERIFY(m_service.isRunning());
    m_otherService = std::make_unique<ServiceFixture>();
    QVERIFY(m_otherService->isRunning());
    // Without this the client would take the second fixture's port for the local service, and the
    // shared page loaded below would count as a foreign origin.
    kvParamsMgr()->setG5rServerPort(m_service.port()); // the second fixture took the parameter
    QVERIFY(m_files.isValid());
    m_shared = std::make_unique<Host>();
    QVERIFY(loadServicePage(*m_shared, m_service));
}

void tst_WebBridge::cleanupTestCase()
{
    // An empty opener removes the recording function a navigation test may have set; such a
    // function refers to that test's local list.
    WebOrigin::setBrowserOpener({});
    g_webDownloadPath.clear();
    m_shared.reset();
}

void tst_WebBridge::textsArriveExactly_data()
{
    QTest::addColumn<QString>("text");
    // The text ends in a single backslash. Put unescaped into a quoted script text, it would
    // swallow the closing quote.
    QTest::newRow("backslashes") << QStringLiteral("C:\\video\\\\x\\");
    // The backslash right before the last quote is the hard case: escaping just the quote would
    // leave an escaped backslash followed by a bare quote, which ends the text early.
    QTest::newRow("single quotes") << QStringLiteral("it's '1' \\'");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc\r");
    // Script engines before ES2019 treat these two separators as line ends inside a quoted text,
    // which makes the whole script a syntax error.
    QTest::newRow("U+2028 U+2029") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("non-ASCII") << QStringLiteral("摄像机 Größe 😀");
    // If the quote were not escaped, this text would close the notification's call, run the
    // assignment and open a new bracket. The test looks for the variable it would set.
    QTest::newRow("script text") << QStringLiteral("'); window.kvInjected = 1; ('");
}

void tst_WebBridge::textsArriveExactly()
{
    QFETCH(QString, text);
    resetReceived();
    VmsWebWidgets* container = m_shared->container.get();
    // The container's slots are called directly, so just this page is addressed and nothing that
    // WebViewDataCenter does to a text plays a part. The suffixes #sn and #key differ from the
    // plain text, so swapped arguments would show.
    container->InfoNotifySlotEx(text, text + QStringLiteral("#sn"));
    container->DevStatusNotifySlot(text);
    container->DataCacheNotifySlot(text + QStringLiteral("#key"), text);
    container->ServerResponeSlot(text, -2, text);
    QWebEnginePage* page = m_shared->page();
    // The server response is sent last, and the scripts of one page run in the order they were
    // sent. Once it has arrived, the three lists before it are filled as well and need no waits of
    // their own.
    QTRY_COMPARE_WITH_TIMEOUT(receivedCount(page, QStringLiteral("serverResponse")), 1, kScriptMs);

    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.hostResponse[0].message")), units(text));
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.hostResponse[0].sn")),
             units(text + QStringLiteral("#sn")));
    // A device status text loses its line feeds on the way, nothing else.
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.devStatus[0].message")),
             units(QString(text).remove(QLatin1Char('\n'))));
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.dataCache[0].key")),
             units(text + QStringLiteral("#key")));
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.dataCache[0].value")), units(text));
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.serverResponse[0].sn")), units(text));
    QCOMPARE(run(page, QStringLiteral("kvReceived.serverResponse[0].ack")).toString(), QStringLiteral("-2"));
    QCOMPARE(unitsInPage(page, QStringLiteral("kvReceived.serverResponse[0].msg")), units(text));
    // Reading the variable with typeof gives "undefined" without raising an error when it does not
    // exist, which is the expected case.
    QCOMPARE(run(page, QStringLiteral("typeof window.kvInjected")).toString(), QStringLiteral("undefined"));
}

void tst_WebBridge::notificationsReachEveryOpenPage()
{
    resetReceived();
    // The second page must be open and connected before anything is sent, because notifications go
    // to the pages open at that moment.
    Host second;
    QVERIFY(loadServicePage(second, m_service, QStringLiteral("/web/static/#/eMap")));
    QList<QWebEnginePage*> pages{m_shared->page(), second.page()};
    TestHost host;

    // A page's own message with its own sn; the host answers later, asynchronously.
    const QJsonObject sent = callBridge(second.page(), QStringLiteral("NotifyToHost"),
                                        QStringLiteral("'{\"action\":\"openUrl\"}', 'page-sn-1'"));
    // The default of -9 keeps a missing answer apart from the bridge's own results, 0 and -1.
    QCOMPARE(sent.value(QStringLiteral("value")).toInt(-9), 0);
    QCOMPARE(host.messages,
             (QList<QStringList>{{QStringLiteral("{\"action\":\"openUrl\"}"), QStringLiteral("page-sn-1")}}));
    WebViewDataCenter* center = WebViewDataCenter::instance();
    // The line feed here and the tab in the next call are expected to be gone when the texts
    // arrive. Both go through WebViewDataCenter; the container's own slots, used in
    // textsArriveExactly, keep line breaks in these two kinds of text.
    center->HostResponse(QStringLiteral("{\"action\":\n\"notify_dlg_close\"}"), QStringLiteral("page-sn-1"));
    center->NotifyDataCache("vms.notify.alarm", "{\"id\":\t3}");
    // The map goes from device to channel to status: {1, 1} and {2, 0} become the entries
    // channelId 1 with status 1 and channelId 2 with status 0. It is sent last, so its arrival
    // shows that the other two are there.
    center->NotifyDevStatus({{"dev-1", {{1, 1}, {2, 0}}}});

    for (QWebEnginePage* page : pages) {
        QTRY_COMPARE_WITH_TIMEOUT(receivedCount(page, QStringLiteral("devStatus")), 1, kScriptMs);
        // The response shows up on both pages although just the second one sent the message. It
        // carries the sender's sn, which is what tells the pages whose answer it is.
        QCOMPARE(run(page, QStringLiteral("JSON.stringify(kvReceived.hostResponse)")).toString(),
                 QStringLiteral(
                     "[{\"message\":\"{\\\"action\\\":\\\"notify_dlg_close\\\"}\",\"sn\":\"page-sn-1\"}]"));
        QCOMPARE(run(page, QStringLiteral("JSON.stringify(kvReceived.dataCache)")).toString(),
                 QStringLiteral("[{\"key\":\"vms.notify.alarm\",\"value\":\"{\\\"id\\\":3}\"}]"));
        const QString status = run(page, QStringLiteral("kvReceived.devStatus[0].message")).toString();
        QVERIFY(!status.contains(QLatin1Char('\n')));
        // Parsing and writing the JSON again in compact form removes the spacing from the
        // comparison; the previous check has already made sure that no line feed is left.
        QCOMPARE(QJsonDocument::fromJson(status.toUtf8()).toJson(QJsonDocument::Compact),
                 QByteArray("[{\"guid\":\"dev-1\",\"info\":[{\"channelId\":1,\"status\":1},"
                            "{\"channelId\":2,\"status\":0}]}]"));
    }
}

// A page open all day gets a status map (up to a megabyte) at every change: it keeps the
// latest ones only.
void tst_WebBridge::pagesKeepOnlyTheLatestStatusMaps()
{
    resetReceived();
    WebViewDataCenter* center = WebViewDataCenter::instance();
    const int sent = 60;
    // The devices are numbered from 0, so the last map names dev-59. The script below searches for
    // that name literally and has to change together with the count.
    for (int i = 0; i < sent; ++i)
        center->NotifyDevStatus({{QStringLiteral("dev-%1").arg(i).toStdString(), {{1, 1}}}});
    QTRY_VERIFY_WITH_TIMEOUT(
        run(m_shared->page(),
            QStringLiteral(
                "kvReceived.devStatus.length > 0 &&"
                " kvReceived.devStatus[kvReceived.devStatus.length - 1].message.indexOf('dev-59') >= 0"))
            .toBool(),
        kScriptMs);
    const int kept = receivedCount(m_shared->page(), QStringLiteral("devStatus"));
    // Of the 60 maps, 16 to 19 may remain. The range leaves the page some freedom in when it drops
    // old entries, while a page that keeps them all would report 60.
    QVERIFY2(kept >= 16 && kept < 20, qPrintable(QString::number(kept)));
}

namespace {

// At file scope because the message handler below is a plain function and can't carry a pointer to
// the running test.
QStringList g_scriptResultLines;

void collectScriptResults(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "kv.webbridge.script") == 0)
        g_scriptResultLines << message;
}

} // namespace

void tst_WebBridge::scriptResultsAreLoggedOnlyWhenAskedFor_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("logged");
    QTest::newRow("by default") << QString() << false;
    QTest::newRow("asked for") << QStringLiteral("kv.webbridge.script.debug=true") << true;
}

// One line per notification and page is noise all day long: the page's result is only
// asked for, and logged, when that log is wanted.
void tst_WebBridge::scriptResultsAreLoggedOnlyWhenAskedFor()
{
    QFETCH(QString, rules);
    QFETCH(bool, logged);
    resetReceived();
    // The rules must be in force before the notification is sent, since they decide whether the
    // page is asked for its result at all. An empty text sets no rules and leaves the category at
    // its default.
    QLoggingCategory::setFilterRules(rules);
    g_scriptResultLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectScriptResults);
    WebViewDataCenter::instance()->NotifyDataCache("vms.notify.bench", "{}");
    // The outcome is stored and not checked on the spot: a failing QVERIFY returns from the
    // function at once and would leave the collecting handler and the log rules in place for the
    // tests that follow.
    const bool arrived = KvTest::waitUntil(
        [&] { return receivedCount(m_shared->page(), QStringLiteral("dataCache")) == 1; }, kScriptMs);
    // The result travels back after the page has run the script.
    if (logged)
        (void)KvTest::waitUntil([] { return !g_scriptResultLines.isEmpty(); }, kScriptMs);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(arrived);
    // The shared page is the one open page here, so one notification gives exactly one line. The
    // script's result is logged as the quoted text "true".
    QCOMPARE(g_scriptResultLines,
             logged ? QStringList{QStringLiteral("page script result: \"true\"")} : QStringList{});
}

void tst_WebBridge::syncHostNotification_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("answer"); // null: the host does not answer
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    // With no time-out argument the bridge uses its own default. The lower bound of 290 ms shows
    // that it really waited; the upper one leaves room for a slow machine.
    QTest::newRow("one argument, no answer")
        << QStringLiteral("'{\"action\":\"none\"}'") << QString() << QString() << 290 << 2000;
    // The ceiling of 280 ms lies below the 290 ms floor of the default row, so a bridge that
    // ignored the page's own time-out would fail here.
    QTest::newRow("timeout 40, no answer")
        << QStringLiteral("'{\"action\":\"none\"}', 40") << QString() << QString() << 35 << 280;
    // The ceiling of 250 ms is shorter than the default wait, so the call must have ended because
    // of the answer. The line feed in the answer is expected to be removed, the quote to survive.
    QTest::newRow("answered at once")
        << QStringLiteral("'{\"action\":\"getUserToken\"}'") << QStringLiteral("{\"token\":\n\"tok'1\"}")
        << QStringLiteral("{\"token\":\"tok'1\"}") << 0 << 250;
    // The page's own time-out is cut to the cap: the client is frozen meanwhile.
    QTest::newRow("timeout 4000, no answer")
        << QStringLiteral("'{\"action\":\"none\"}', 4000") << QString() << QString() << 2990 << 3700;
}

void tst_WebBridge::syncServiceRequest_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("timeout 150") << 150 << 140 << 1000;
    // The same bounds as for the host's synchronous call: at least 2990 ms, and clearly less than
    // the 4000 ms the page asked for.
    QTest::newRow("timeout 4000, cut to the cap") << 4000 << 2990 << 3700;
}

// A service that takes the link but never answers: the page's synchronous request gets its
// failure answer (the empty text) after its time-out, at most after the cap.
void tst_WebBridge::syncServiceRequest()
{
    QFETCH(int, timeout);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QTcpServer silent; // takes connections (the system's backlog) and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    IPfClientSdk* sdk = KvLogic::clientSdk();
    // The client connects to the silent server, so the link comes up at the TCP level and nothing
    // follows. A refused connection could fail immediately and would not exercise the time-out.
    sdk->start(silent.serverPort(), "token");
    // A guard, because a failing check leaves the function early. It is declared after the server
    // and so runs before the server is destroyed.
    const auto stop = qScopeGuard([sdk] { sdk->stop(); });
    const QJsonObject result = callBridge(m_shared->page(), QStringLiteral("RequestToVmsServerSync"),
                                          QStringLiteral("1, '{}', '', %1").arg(timeout));
    // Checked before the value itself: a missing value would also read as an empty text and pass
    // for the failure answer expected below.
    QVERIFY2(result.contains(QStringLiteral("value")), QJsonDocument(result).toJson().constData());
    QCOMPARE(result.value(QStringLiteral("value")).toString(), QString());
    const double ms = result.value(QStringLiteral("ms")).toDouble();
    QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
    QVERIFY(!sdk->isConnected());
}

void tst_WebBridge::syncHostNotification()
{
    QFETCH(QString, arguments);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    TestHost host;
    // Set before the page calls, since the answer is given while the message is being delivered.
    // In the rows without an answer this stays null and the call runs into its time-out.
    host.answer = answer;
    const QJsonObject result = callBridge(m_shared->page(), QStringLiteral("NotifyToHostSync"), arguments);
    QVERIFY2(result.contains(QStringLiteral("value")), QJsonDocument(result).toJson().constData());
    QCOMPARE(result.value(QStringLiteral("value")).toString(), expected);
    const double ms = result.value(QStringLiteral("ms")).toDouble();
    QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY(host.messages.first().at(0).startsWith(QStringLiteral("{\"action\"")));
    // A finished call must leave nothing behind in either count, whether it was answered or timed
    // out; leftovers would pile up over a long session.
    QCOMPARE(WebViewDataCenter::instance()->waitingCount(), std::size_t(0));
    QCOMPARE(WebViewDataCenter::instance()->answerCount(), std::size_t(0));
}

void tst_WebBridge::sizing_data()
{
    QTest::addColumn<bool>("loads");
    QTest::newRow("page loads") << true;
    QTest::newRow("load fails") << false;
}

void tst_WebBridge::sizing()
{
    QFETCH(bool, loads);
    QUrl url = m_service.url(QStringLiteral("/web/static/#/log"));
    if (!loads) {
        // Listening for a moment yields a port that was free just now. The server is destroyed at
        // the end of this block, so the connection is refused and the load fails without depending
        // on a remote machine.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/web/static/").arg(closed.serverPort()));
    }
    Host host;
    QCOMPARE(host.view()->size(), QSize(800, 600)); // not loading: at once
    QSignalSpy finished(host.page(), &QWebEnginePage::loadFinished);
    // The load is still running when the new size is set on the next line, because no events are
    // processed in between. That is why the view can be checked at its old size.
    host.container->loadUrl(url.toString());
    host.container->setViewSize(640, 480);
    QCOMPARE(host.view()->size(), QSize(800, 600)); // remembered while the first load runs
    QVERIFY(finished.wait(kLoadMs));
    QCOMPARE(finished.first().first().toBool(), loads);
    // The remembered 640 x 480 is applied when the load ends, in the failing row as well;
    // otherwise a page that can't be reached would keep a stale size.
    QCOMPARE(host.view()->size(), QSize(640, 480));
    QVERIFY(!host.container->isLoading());
    // With the load over, a size is applied at once again and not held back.
    host.container->setViewSize(500, 400);
    QCOMPARE(host.view()->size(), QSize(500, 400));

    // A host that never sized the view sees it collapse when the load finishes.
    QWidget bare;
    VmsWebWidgets unsized(&bare);
    QSignalSpy unsizedFinished(unsized.webPage(), &QWebEnginePage::loadFinished);
    unsized.loadUrl(url.toString());
    QVERIFY(unsizedFinished.wait(kLoadMs));
    QCOMPARE(unsized.webView()->size(), QSize(0, 0));
}

void tst_WebBridge::download_data()
{
    // The shared page's container is open as well: every row has one handler more.
    QTest::addColumn<bool>("downloadFolder"); // g_webDownloadPath set
    QTest::addColumn<int>("containers");
    QTest::addColumn<bool>("userSaves"); // answer of the save dialog, if one shows
    QTest::addColumn<int>("dialogs");
    // With a download folder set no dialog may appear, so the expected count is 0 and the user's
    // answer is irrelevant.
    QTest::newRow("download folder") << true << 1 << false << 0;
    QTest::newRow("download folder, two containers") << true << 2 << false << 0;
    QTest::newRow("user chooses the file") << false << 1 << true << 1;
    // Every open container could react to the same download, as they share one profile. The user
    // must still be asked once, not once per container.
    QTest::newRow("user chooses, two containers") << false << 2 << true << 1;
    QTest::newRow("user cancels") << false << 1 << false << 1;
}

void tst_WebBridge::download()
{
    QFETCH(bool, downloadFolder);
    QFETCH(int, containers);
    QFETCH(bool, userSaves);
    QFETCH(int, dialogs);
    QTemporaryDir target;
    // The name differs from the page's suggestion, report.txt, and contains a space. A download
    // that ignored the user's choice would end up in a different file.
    const QString chosen = target.path() + QStringLiteral("/chosen report.txt");
    g_webDownloadPath = downloadFolder ? target.path() : QString();
    const QString expectedFile = downloadFolder ? target.path() + QStringLiteral("/report.txt")
                                 : userSaves    ? chosen
                                                : QString();

    Host first;
    QVERIFY(loadServicePage(first, m_service));
    std::unique_ptr<Host> second;
    if (containers == 2) {
        second = std::make_unique<Host>();
        QVERIFY(loadServicePage(*second, m_service));
    }
    // A QPointer, since the request is not owned here and could be deleted while the test waits.
    QPointer<QWebEngineDownloadRequest> request;
    QObject context;
    // The test listens on the profile next to the containers to get hold of the request and follow
    // its state. The local context object ends the connection when the function returns.
    connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, &context,
            [&request](QWebEngineDownloadRequest* download) { request = download; });
    TestHost host;
    // An empty path makes the answerer cancel the dialog. It has to be in place before the click
    // that starts the download.
    FileDialogAnswerer answerer(userSaves ? chosen : QString());
    // The file is made in the page from a Blob, so no server is involved, and the download
    // attribute on the link suggests the name report.txt.
    run(first.page(),
        QStringLiteral(
            "(function () { var a = document.createElement('a');"
            " a.href = URL.createObjectURL(new Blob(['report text'], {type: 'text/plain'}));"
            " a.download = 'report.txt'; document.body.appendChild(a); a.click(); return true; })()"));
    // Waits for any final state, whether completed, cancelled or interrupted, so that a wrong
    // outcome is reported by the checks below with its reason and not as a plain time-out.
    QTRY_VERIFY_WITH_TIMEOUT(request && request->state() != QWebEngineDownloadRequest::DownloadRequested &&
                                 request->state() != QWebEngineDownloadRequest::DownloadInProgress,
                             kLoadMs);
    g_webDownloadPath.clear();
    QCOMPARE(answerer.shown, dialogs);
    if (expectedFile.isEmpty()) {
        // A cancelled dialog must cancel the request, send no tip to the host and leave no partial
        // file in the folder.
        QCOMPARE(request->state(), QWebEngineDownloadRequest::DownloadCancelled);
        QVERIFY(host.commands.isEmpty());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QVERIFY2(request->state() == QWebEngineDownloadRequest::DownloadCompleted,
             qPrintable(
                 QStringLiteral("state %1: %2, %3")
                     .arg(int(request->state()))
                     .arg(request->interruptReasonString(),
                          request->downloadDirectory() + QStringLiteral("|") + request->downloadFileName())));
    QCOMPARE(request->downloadDirectory() + QStringLiteral("/") + request->downloadFileName(), expectedFile);
    QCOMPARE(readFile(expectedFile), QByteArray("report text"));
    // One file and, below, one command even with several containers open: a second handler acting
    // on the same request would leave a second file or a second tip.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 1);
    // The tip shows the path with the platform's separators. Its suffix is the last three
    // characters, "txt" for both names used here.
    const QString shown = QDir::toNativeSeparators(expectedFile);
    QCOMPARE(host.commands,
             (QList<QJsonObject>{QJsonObject{
                 {QStringLiteral("cmd"), QStringLiteral("showTip")},
                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("text"), shown},
                                                      {QStringLiteral("type"), QStringLiteral("file")},
                                                      {QStringLiteral("suffix"), shown.right(3)}}}}}));
}

void tst_WebBridge::fileWorkThroughThePage()
{
    QWebEnginePage* page = m_shared->page();
    const QString root = m_files.path();
    // The user picks the folder the page copies and deletes in; snapshots have their own.
    QVERIFY(pick("BrowseFilePath", root));
    ClientFolders::setSnapshotFolder(root + QStringLiteral("/snap"));
    // Runs on an early return from a failed check too, so neither the snapshot folder nor the pick
    // leaks into later tests.
    auto restore = qScopeGuard([] {
        ClientFolders::setSnapshotFolder(QString());
        ClientFolders::forgetPicks();
    });
    TestHost host;
    {
        // The braces matter: the file is closed, and its buffer written out, before the page is
        // asked to copy it.
        QFile source(root + QStringLiteral("/clip.mp4"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("clip");
    }
    // A snapshot two folder levels below a folder that does not exist yet.
    const QString snapshot = root + QStringLiteral("/snap/day/1.png");
    const QJsonObject snap = callBridge(
        page, QStringLiteral("AfterSnapshot"),
        QStringLiteral("(function () { var c = document.createElement('canvas'); c.width = 4; c.height = 3;"
                       " return c.toDataURL('image/png'); })(), 'ch-1', 1700000000, %1")
            .arg(literal(snapshot)));
    QCOMPARE(snap.value(QStringLiteral("value")).toInt(-9), 0);
    // The first four bytes of the PNG signature show that the decoded picture was stored, and not
    // the text of the data URL.
    QVERIFY(readFile(snapshot).startsWith("\x89PNG"));
    // The page shows it in the picture viewer, which the call waits for.
    ModalAnswerer viewer;
    // Armed before the call, because ShowPicture does not return until the viewer is closed. The
    // close button is looked up by its object name and pressed once the window shows.
    viewer.pressWhenShown(QStringLiteral("imageCloseBtn"), 10000);
    callBridge(page, QStringLiteral("ShowPicture"), literal(snapshot));
    QVERIFY2(viewer.pressed(), qPrintable(viewer.failure()));
    QVERIFY2(viewer.shownTexts().contains(QStringLiteral("1.png")),
             qPrintable(viewer.shownTexts().join(QLatin1Char('|'))));
    // A video plays in a window of its own, which the call does not wait for; closing the
    // window deletes it.
    callBridge(page, QStringLiteral("PlayVideoFile"),
               literal(QCoreApplication::applicationDirPath() + QStringLiteral("/media/demo.avi")));
    // The player is not handed back by the call, so it is searched for among the top-level
    // windows. The QPointer becomes null when the closed window is deleted, which the wait below
    // relies on.
    QPointer<PlayVideoDialog> player;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<PlayVideoDialog*>(widget); shown && shown->isVisible())
            player = shown;
    }
    QVERIFY(player);
    player->close();
    QTRY_VERIFY_WITH_TIMEOUT(player.isNull(), 5000);
    // A refused snapshot gives -1 and writes nothing. A missing answer would read as 0 here and
    // fail the comparison too.
    QCOMPARE(callBridge(page, QStringLiteral("AfterSnapshot"),
                        QStringLiteral("'data:image/png;base64,AAAA', 'ch-1', 1, '2.png'"))
                 .value(QStringLiteral("value"))
                 .toInt(),
             -1);
    QVERIFY(!QFile::exists(QStringLiteral("2.png")));

    const QJsonArray copies{
        QJsonObject{{QStringLiteral("sourceFile"), root + QStringLiteral("/clip.mp4")},
                    {QStringLiteral("targetFile"), root + QStringLiteral("/copy/clip.mp4")}}};
    callBridge(page, QStringLiteral("CopyFileFunc"),
               literal(QString::fromUtf8(QJsonDocument(copies).toJson())));
    // The folder "copy" did not exist before, so the copy has to create it.
    QCOMPARE(readFile(root + QStringLiteral("/copy/clip.mp4")), QByteArray("clip"));
    callBridge(
        page, QStringLiteral("DelFileFunc"),
        literal(QString::fromUtf8(QJsonDocument(QJsonArray{root + QStringLiteral("/clip.mp4")}).toJson())));
    QVERIFY(!QFile::exists(root + QStringLiteral("/clip.mp4")));
    // Two commands in total, in the order of the calls: one for the stored snapshot and one for
    // the copy. The viewer, the player, the refused snapshot and the delete send none.
    QCOMPARE(host.commands.size(), 2);
    QCOMPARE(host.commands.at(0).value(QStringLiteral("cmd")).toString(), QStringLiteral("afterSnapshot"));
    QCOMPARE(
        host.commands.at(1).value(QStringLiteral("data")).toObject().value(QStringLiteral("text")).toString(),
        root + QStringLiteral("/copy/clip.mp4"));

    // The device status as the client knows it.
    kvClientData()->LoadFromJson(R"({"code":0,"groups":[{"guid":"g1","name":"G","devices":[{"guid":"d1",
        "name":"D","channels":[{"guid":"c1","channelNo":1,"name":"C1","status":1},
        {"guid":"c2","channelNo":2,"name":"C2","status":0}]}]}],"viewGroups":[]})");
    const QString status =
        callBridge(page, QStringLiteral("GetDevStatus"), QString()).value(QStringLiteral("value")).toString();
    // Cleared before the comparison, so a failure there does not leave this device tree to other
    // tests. The answer flattens the tree: the group disappears, and channelNo 1 and 2 become
    // channelId 1 and 2 under their device.
    kvClientData()->Clear();
    QCOMPARE(
        QJsonDocument::fromJson(status.toUtf8()).toJson(QJsonDocument::Compact),
        QByteArray(
            "[{\"guid\":\"d1\",\"info\":[{\"channelId\":1,\"status\":1},{\"channelId\":2,\"status\":0}]}]"));
}

void tst_WebBridge::deleteOnlyInsideAllowedFolders_data()
{
    QTest::addColumn<QString>("path"); // placeholders of BridgeFolders
    QTest::addColumn<bool>("deleted");
    QTest::newRow("in the download folder") << QStringLiteral("<d>/report.txt") << true;
    QTest::newRow("in the snapshot folder") << QStringLiteral("<s>/day/1.png") << true;
    QTest::newRow("in the service's media") << QStringLiteral("<m>/demo.avi") << true;
    QTest::newRow("in a picked folder") << QStringLiteral("<p>/sub/clip.mp4") << true;
    // Picking a file allows that one file. The row with notes.txt beside it shows that the folder
    // around it stays closed.
    QTest::newRow("the picked file") << QStringLiteral("<f>") << true;
    QTest::newRow("in the download folder, backslashes") << QStringLiteral("<d>\\sub\\report.txt") << true;
    QTest::newRow("beside the picked file") << QStringLiteral("<o>/notes.txt") << false;
    // The text of the path lies in the download folder, but the file behind the link is in the
    // outside folder. Checking the prefix alone would let it through.
    QTest::newRow("through a symlink inside pointing out") << QStringLiteral("<d>/out/notes.txt") << false;
    QTest::newRow("dot dot out of the download folder") << QStringLiteral("<d>/../home/notes.txt") << false;
    QTest::newRow("backslash dot dot") << QStringLiteral("<d>\\..\\home\\notes.txt") << false;
    // Refused although it leads back into the download folder: a path with a dot dot step is
    // turned down whatever it resolves to.
    QTest::newRow("dot dot staying inside") << QStringLiteral("<d>/../downloads/report.txt") << false;
    // The link points outside, so it is neither followed nor removed.
    QTest::newRow("the symlink itself") << QStringLiteral("<d>/out") << false;
}

void tst_WebBridge::fileChooserOffersTheKindAsked_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("notOffered");
    QTest::newRow("sounds") << QStringLiteral("BrowseFile") << QStringLiteral("*.wav")
                            << QStringLiteral("*.avi");
    QTest::newRow("videos") << QStringLiteral("BrowseVideoFile") << QStringLiteral("*.avi")
                            << QStringLiteral("*.mp3");
}

// The chooser of a page lists the files it asks for and is the client's own, in the
// skin's colours, on every platform.
void tst_WebBridge::fileChooserOffersTheKindAsked()
{
    QFETCH(QString, method);
    QFETCH(QString, offered);
    QFETCH(QString, notOffered);
    QStringList filters;
    bool ownDialog = false;
    QString sheet;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The bridge call blocks in the modal dialog, but the dialog's event loop still runs timers.
    // Polling from a timer is therefore the way to inspect the dialog and close it while
    // callBridge is waiting.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            // The properties are copied out while the dialog is open, since it may be gone by the
            // time the call returns. Rejecting it then lets the page's call finish.
            filters = dialog->nameFilters();
            ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            sheet = dialog->styleSheet();
            dialog->reject();
            poll.stop();
        } else if (clock.hasExpired(5000)) {
            poll.stop();
        }
    });
    poll.start(30);
    const QString start = m_service.dataDir();
    const QString answer =
        callBridge(m_shared->page(), method, literal(start)).value(QStringLiteral("value")).toString();
    QVERIFY2(!filters.isEmpty(), "no file chooser showed");
    // Cancelling is not reported as an empty text: the page gets back the start path it passed in.
    QCOMPARE(answer, start); // cancelled: the folder it started in
    QVERIFY2(filters.first().contains(offered), qPrintable(filters.join(QLatin1Char('|'))));
    QVERIFY2(!filters.join(QLatin1Char('|')).contains(notOffered),
             qPrintable(filters.join(QLatin1Char('|'))));
    QVERIFY(ownDialog);
    QVERIFY(sheet.contains(SkinMgr::dlgBackgroundColor()));
}

// The page's delete reaches only the client's folders and the user's picks; the rest stays,
// with a warning that names the call and not the path.
void tst_WebBridge::deleteOnlyInsideAllowedFolders()
{
    QFETCH(QString, path);
    QFETCH(bool, deleted);
    BridgeFolders folders(m_service.dataDir());
    QVERIFY(folders.isValid());
    // Both picks come after BridgeFolders is built, whose folders they use, and before BridgeLog,
    // so the log holds just what the delete writes.
    QVERIFY(pick("BrowseFilePath", folders.picked));
    QVERIFY(pick("BrowseFile", folders.pickedFile));
    const QString given = folders.placed(path);
    // The page gets the path as spelled in the table, backslashes included, while the test looks
    // at the file in the form the file system uses.
    const QString onDisk = WebFileOps::toNativePath(given);
    // For the link row there is nothing to write: the path names a link to a folder and can't be
    // opened as a file. In the other rows the file is created through the very path the page will
    // use, so a link or dot dot path leads to a real file outside.
    if (!QFileInfo(onDisk).isSymLink())
        QVERIFY(writeFile(onDisk, "keep me"));
    QVERIFY(QFileInfo(onDisk).isSymLink() || QFile::exists(onDisk));

    BridgeLog log;
    callBridge(m_shared->page(), QStringLiteral("DelFileFunc"),
               literal(QString::fromUtf8(QJsonDocument(QJsonArray{given}).toJson())));
    // A link counts as still there by itself, whatever it points to. In the other rows the file's
    // existence decides.
    QCOMPARE(!QFileInfo(onDisk).isSymLink() && !QFile::exists(onDisk), deleted);
    if (deleted)
        return;
    QVERIFY(QFileInfo(onDisk).isSymLink() || readFile(onDisk) == "keep me");
    QVERIFY2(log.joined().contains(QStringLiteral("DelFileFunc")), qPrintable(log.joined()));
    // The log must not give away where the folders are, so the common base of the temporary
    // folders may not appear in it.
    QVERIFY2(!log.joined().contains(folders.base()), qPrintable(log.joined()));
}

void tst_WebBridge::copyOnlyInsideAllowedFolders_data()
{
    QTest::addColumn<QString>("source"); // placeholders of BridgeFolders
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copied");
    QTest::newRow("media to a picked folder")
        << QStringLiteral("<m>/demo.avi") << QStringLiteral("<p>/demo.avi") << true;
    QTest::newRow("download folder to a picked folder")
        << QStringLiteral("<d>/a.txt") << QStringLiteral("<p>/new/a.txt") << true;
    QTest::newRow("snapshot to the download folder")
        << QStringLiteral("<s>/1.png") << QStringLiteral("<d>/1.png") << true;
    // Reading the picked file is allowed by the pick itself, even though it lies in the outside
    // folder.
    QTest::newRow("the picked file to the download folder")
        << QStringLiteral("<f>") << QStringLiteral("<d>/song.wav") << true;
    QTest::newRow("from outside") << QStringLiteral("<o>/secret.txt") << QStringLiteral("<d>/secret.txt")
                                  << false;
    // The target is allowed in this row and the next, so a refusal can only come from the source.
    QTest::newRow("from a symlink inside pointing out")
        << QStringLiteral("<d>/out/secret.txt") << QStringLiteral("<d>/secret.txt") << false;
    QTest::newRow("from dot dot out")
        << QStringLiteral("<d>/../home/secret.txt") << QStringLiteral("<d>/secret.txt") << false;
    // From here on it is the other way round: the source is allowed and the target leads outside.
    QTest::newRow("to outside") << QStringLiteral("<d>/a.txt") << QStringLiteral("<o>/a.txt") << false;
    QTest::newRow("to a symlink inside pointing out")
        << QStringLiteral("<d>/a.txt") << QStringLiteral("<d>/out/a.txt") << false;
    QTest::newRow("to dot dot out") << QStringLiteral("<d>/a.txt") << QStringLiteral("<p>/../home/a.txt")
                                    << false;
    QTest::newRow("to dot dot, backslashes")
        << QStringLiteral("<d>/a.txt") << QStringLiteral("<p>\\..\\home\\a.txt") << false;
}

// A copy needs both ends inside: reading a secret through a copy is refused as much as
// writing one outside.
void tst_WebBridge::copyOnlyInsideAllowedFolders()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, copied);
    BridgeFolders folders(m_service.dataDir());
    QVERIFY(folders.isValid());
    QVERIFY(pick("BrowseFilePath", folders.picked));
    QVERIFY(pick("BrowseFile", folders.pickedFile));
    const QString from = folders.placed(source);
    const QString to = folders.placed(target);
    const QString toOnDisk = WebFileOps::toNativePath(to);
    // The picked file already has its content from BridgeFolders. The others get a text that names
    // their table path, so a copy of the wrong file would show in the comparison.
    if (source != QStringLiteral("<f>"))
        QVERIFY(writeFile(WebFileOps::toNativePath(from), "content of " + source.toUtf8()));
    const QByteArray content = readFile(WebFileOps::toNativePath(from));
    // The target must be absent before the call, as its existence afterwards is the result being
    // tested. The media folder outlives a row, so leftovers are possible.
    QFile::remove(toOnDisk);

    TestHost host;
    BridgeLog log;
    callBridge(m_shared->page(), QStringLiteral("CopyFileFunc"), copyCommand(from, to));
    QCOMPARE(QFile::exists(toOnDisk), copied);
    // The host is told about a copy that took place and hears nothing of a refused one.
    QCOMPARE(host.commands.size(), copied ? 1 : 0);
    if (copied) {
        QCOMPARE(readFile(toOnDisk), content);
        return;
    }
    QVERIFY2(log.joined().contains(QStringLiteral("CopyFileFunc")), qPrintable(log.joined()));
    QVERIFY2(!log.joined().contains(folders.base()), qPrintable(log.joined()));
}

void tst_WebBridge::copyKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("targetThere"); // a readable file of that name is there already
    QTest::newRow("0600") << 0600 << false;
    // Overwriting is the delicate case: the existing file is readable by others, and writing new
    // content into it would normally keep its 0644. The result must still be 0600.
    QTest::newRow("0600 over a 0644 file") << 0600 << true;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0644") << 0644 << false;
}

void tst_WebBridge::copyKeepsPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("Windows files have no owner, group and other modes");
#endif
    QFETCH(int, mode);
    QFETCH(bool, targetThere);
    // Translates octal mode bits into Qt's flags. For example 0640 contains 0400, 0200 and 0040,
    // which gives ReadOwner, WriteOwner and ReadGroup.
    const auto permissions = [](int bits) {
        QFileDevice::Permissions out;
        const QList<QPair<int, QFileDevice::Permission>> table{
            {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
            {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
            {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
        for (const auto& [bit, permission] : table) {
            if (bits & bit)
                out |= permission;
        }
        return out;
    };
    // Qt also reports what the current user may do, in separate ReadUser, WriteUser and ExeUser
    // flags. The mask removes them, as the expected value has none and the comparison would fail.
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    BridgeFolders folders(m_service.dataDir());
    QVERIFY(folders.isValid());
    QVERIFY(pick("BrowseFilePath", folders.picked));
    const QString source = folders.downloads + QStringLiteral("/id_key");
    const QString target = folders.picked + QStringLiteral("/id_key");
    QVERIFY(writeFile(source, "private key"));
    // Set after writing, since the file gets its default mode when it is created.
    QVERIFY(QFile::setPermissions(source, permissions(mode)));
    if (targetThere) {
        QVERIFY(writeFile(target, "old"));
        QVERIFY(QFile::setPermissions(target, permissions(0644)));
    }
    callBridge(m_shared->page(), QStringLiteral("CopyFileFunc"), copyCommand(source, target));
    QCOMPARE(readFile(target), QByteArray("private key"));
    QCOMPARE(QFileInfo(target).permissions() & mask, permissions(mode));
}

void tst_WebBridge::snapshotsArePicturesInTheSnapshotFolder_data()
{
    QTest::addColumn<QString>("data"); // page script giving the data URL
    QTest::addColumn<QString>("path"); // placeholders of BridgeFolders
    QTest::addColumn<int>("result");
    const QString png = QStringLiteral("(function () { var c = document.createElement('canvas'); c.width = 4;"
                                       " c.height = 3; return c.toDataURL('image/png'); })()");
    const QString jpeg = QString(png).replace(QStringLiteral("image/png"), QStringLiteral("image/jpeg"));
    // The data URL claims to be a PNG but carries a shell script. The claim alone must not be
    // enough; the content has to be a picture.
    const QString script = QStringLiteral("'data:image/png;base64,' + btoa('#!/bin/sh\\nrm -rf ~\\n')");
    QTest::newRow("a PNG") << png << QStringLiteral("<s>/1.png") << 0;
    QTest::newRow("a JPEG two new folders down") << jpeg << QStringLiteral("<s>/cam/day/2.jpg") << 0;
    // PNG data under a .bmp name is accepted: the suffix has to be one of a picture, but it need
    // not match the content.
    QTest::newRow("backslashes") << png << QStringLiteral("<s>\\3.bmp") << 0;
    QTest::newRow("a shell script as a PNG") << script << QStringLiteral("<s>/x.png") << -1;
    QTest::newRow("a script's name") << png << QStringLiteral("<s>/run.sh") << -1;
    QTest::newRow("no suffix") << png << QStringLiteral("<s>/run") << -1;
    // Copies may be written to the download folder and to picked folders, snapshots may not. This
    // row and the next keep the two rules apart.
    QTest::newRow("in the download folder") << png << QStringLiteral("<d>/1.png") << -1;
    QTest::newRow("in a picked folder") << png << QStringLiteral("<p>/1.png") << -1;
    QTest::newRow("outside") << png << QStringLiteral("<o>/1.png") << -1;
    QTest::newRow("dot dot out") << png << QStringLiteral("<s>/../home/1.png") << -1;
    QTest::newRow("through a symlink inside pointing out") << png << QStringLiteral("<s>/out/1.png") << -1;
}

void tst_WebBridge::snapshotsArePicturesInTheSnapshotFolder()
{
    QFETCH(QString, data);
    QFETCH(QString, path);
    QFETCH(int, result);
    BridgeFolders folders(m_service.dataDir());
    QVERIFY(folders.isValid());
    QVERIFY(pick("BrowseFilePath", folders.picked));
    const QString given = folders.placed(path);
    const QString onDisk = WebFileOps::toNativePath(given);
    TestHost host;
    // The expected warning is announced beforehand. Qt Test fails the row if it does not appear,
    // so this also checks that a refusal is logged.
    if (result != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AfterSnapshot: refused ")));
    const QJsonObject answer =
        callBridge(m_shared->page(), QStringLiteral("AfterSnapshot"),
                   QStringLiteral("%1, 'ch-1', 1700000000, %2").arg(data, literal(given)));
    QCOMPARE(answer.value(QStringLiteral("value")).toInt(-9), result);
    QCOMPARE(QFile::exists(onDisk), result == 0);
    QCOMPARE(host.commands.size(), result == 0 ? 1 : 0);
    // A stored snapshot is read back and recognised as a picture. After a refusal the outside
    // folder must still hold nothing but the picked song, which catches a file written there
    // through a link or a dot dot path.
    if (result == 0)
        QVERIFY(WebFileOps::isPicture(readFile(onDisk)));
    else
        QCOMPARE(QDir(folders.outside).entryList(QDir::Files), QStringList{QStringLiteral("song.wav")});
}

void tst_WebBridge::downloadFolderIsOneTheUserPicked_data()
{
    QTest::addColumn<QString>("folder"); // placeholders of BridgeFolders
    QTest::addColumn<bool>("taken");
    QTest::newRow("the picked folder") << QStringLiteral("<p>") << true;
    QTest::newRow("inside the picked folder") << QStringLiteral("<p>/reports") << true;
    // An empty path is accepted without a pick: it merely clears the folder, so that the next
    // download asks the user.
    QTest::newRow("empty: ask again") << QStringLiteral("") << true;
    QTest::newRow("outside") << QStringLiteral("<o>") << false;
    QTest::newRow("a start-up folder") << QStringLiteral("<o>/.config/autostart") << false;
    QTest::newRow("dot dot out of the picked folder") << QStringLiteral("<p>/../home") << false;
    // The link lies in the current download folder, yet it leads outside and was not picked.
    QTest::newRow("through a symlink pointing out") << QStringLiteral("<d>/out") << false;
}

// Downloads write files of the page's naming into the download folder: a page cannot move
// it to a folder of its choosing.
void tst_WebBridge::downloadFolderIsOneTheUserPicked()
{
    QFETCH(QString, folder);
    QFETCH(bool, taken);
    BridgeFolders folders(m_service.dataDir());
    QVERIFY(folders.isValid());
    QVERIFY(pick("BrowseFilePath", folders.picked));
    const QString given = folders.placed(folder);
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, "SetDownloadPath: refused a folder the user did not pick");
    callBridge(m_shared->page(), QStringLiteral("SetDownloadPath"), literal(given));
    // After a refusal the folder set by BridgeFolders must still be in force, not an empty one.
    QCOMPARE(g_webDownloadPath, taken ? given : folders.downloads);
}

void tst_WebBridge::otherOriginsGetNoAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("answered");
    QTest::newRow("the local service") << QStringLiteral("service") << true;
    QTest::newRow("the shell's file") << QStringLiteral("/web/static/index.html#/log") << true;
    // This row and the three after it stay on the service's own host and port. They show that the
    // right origin is not enough and that the page's path counts too.
    QTest::newRow("another page of the service") << QStringLiteral("/web/static/none.html") << false;
    QTest::newRow("a script of the service") << QStringLiteral("/web/static/app.js") << false;
    QTest::newRow("the service's API") << QStringLiteral("/api/status") << false;
    QTest::newRow("dot dot encoded") << QStringLiteral("/web/static/%2e%2e/api/status") << false;
    QTest::newRow("another port") << QStringLiteral("port") << false;
    QTest::newRow("file") << QStringLiteral("file") << false;
    QTest::newRow("data") << QStringLiteral("data") << false;
}

void tst_WebBridge::otherOriginsGetNoAnswers()
{
    QFETCH(QString, kind);
    QFETCH(bool, answered);
    // Qt's own channel script comes from its resources. Pages that are not the service's shell
    // need it to reach the bridge at all.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QVERIFY(channelScript.open(QIODevice::ReadOnly));
    // A page of its own that connects the bridge as the service's pages do.
    const QByteArray channel = channelScript.readAll();
    // Does the minimum that the test helpers rely on: a dataCache list, the function that
    // notifications call, and the kvBridgeReady flag once the channel is connected.
    const QByteArray connect =
        "window.kvReceived = {dataCache: []};"
        "window.emitDataCacheNotify = function (k, v) { kvReceived.dataCache.push({key: k, value: v}); };"
        "new QWebChannel(qt.webChannelTransport, function (c) { window.CWebComm = c.objects.CWebComm;"
        " window.kvBridgeReady = true; });";
    const QByteArray ownPage = "<!DOCTYPE html><html><head><script>" + channel + "</script><script>" +
                               connect + "</script></head><body>own page</body></html>";
    QUrl url;
    if (kind == QStringLiteral("service"))
        url = m_service.url(QStringLiteral("/web/static/#/log"));
    else if (kind.startsWith(QLatin1Char('/')))
        url = m_service.url(kind);
    else if (kind == QStringLiteral("port"))
        url = m_otherService->url(QStringLiteral("/web/static/#/log"));
    else if (kind == QStringLiteral("file")) {
        QFile file(m_files.path() + QStringLiteral("/page.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ownPage);
        url = QUrl::fromLocalFile(file.fileName());
    } else {
        url = QUrl(QStringLiteral("data:text/html;base64,") + QString::fromLatin1(ownPage.toBase64()));
    }

    Host host;
    if (kind.startsWith(QLatin1Char('/'))) {
        // Whatever the service answers there, script in it connects the bridge.
        QSignalSpy finished(host.page(), &QWebEnginePage::loadFinished);
        host.container->loadUrl(url.toString());
        // Just the end of the load is awaited, not its success, because the service may answer
        // some of these paths with an error page.
        QVERIFY(finished.wait(kLoadMs));
        // Makes sure the page still has the service's origin. A refusal in these rows is then due
        // to the path and not to a foreign address.
        QVERIFY(WebOrigin::isServiceOrigin(host.page()->url()));
        // The shell connects itself; for anything else the test's script does.
        if (run(host.page(), QStringLiteral("typeof window.QWebChannel")).toString() ==
            QStringLiteral("undefined"))
            run(host.page(), QString::fromUtf8(channel + "\n" + connect + "\ntrue"));
    } else {
        QVERIFY(load(host, url));
    }
    // The bridge connects even on pages that will be refused. The refusal lies in the answers, so
    // without this wait a missing connection would look like a refusal.
    QTRY_VERIFY_WITH_TIMEOUT(run(host.page(), QStringLiteral("window.kvBridgeReady === true")).toBool(),
                             kScriptMs);
    ClientFolders::setSnapshotFolder(m_files.path() + QStringLiteral("/o"));
    // Removing the picture matters between rows: a file left by an answered row would make the
    // check for its absence fail in a refused one.
    auto restore = qScopeGuard([this] {
        ClientFolders::setSnapshotFolder(QString());
        QFile::remove(m_files.path() + QStringLiteral("/o/x.png"));
    });
    TestHost testHost;
    // An answer is offered in each row, so an empty token means that the bridge kept the page's
    // message from the host and not that the host was silent.
    testHost.answer = QStringLiteral("{\"token\":\"secret\"}");
    const QJsonObject status = callBridge(host.page(), QStringLiteral("GetDevStatus"), QString());
    const QJsonObject token = callBridge(host.page(), QStringLiteral("NotifyToHostSync"),
                                         QStringLiteral("'{\"action\":\"getUserToken\"}'"));
    const QJsonObject snapshot = callBridge(
        host.page(), QStringLiteral("AfterSnapshot"),
        QStringLiteral("(function () { var c = document.createElement('canvas'); c.width = 2; c.height = 2;"
                       " return c.toDataURL('image/png'); })(), '1', 1, %1")
            .arg(literal(m_files.path() + QStringLiteral("/o/x.png"))));
    // Both pages are sent one notification; the service page's arrival marks the time to look.
    resetReceived();
    WebViewDataCenter::instance()->NotifyDataCache("vms.notify.alarm", "{}");
    QTRY_COMPARE_WITH_TIMEOUT(receivedCount(m_shared->page(), QStringLiteral("dataCache")), 1, kScriptMs);
    // A bridge call's answer reaches the page over the same channel after the notification,
    // so once it is back the notification has arrived, or was never sent.
    callBridge(host.page(), QStringLiteral("GetDevStatus"), QString());

    if (answered) {
        QVERIFY(status.value(QStringLiteral("value")).toString().startsWith(QLatin1Char('[')));
        QCOMPARE(token.value(QStringLiteral("value")).toString(), testHost.answer);
        QCOMPARE(snapshot.value(QStringLiteral("value")).toInt(), 0);
        QCOMPARE(testHost.messages.size(), 1);
        QCOMPARE(receivedCount(host.page(), QStringLiteral("dataCache")), 1);
    } else {
        // The page gets regular but empty results, -1 for the snapshot, and the host hears
        // nothing. The page can't tell from them what it was refused.
        QCOMPARE(status.value(QStringLiteral("value")).toString(), QString());
        QCOMPARE(token.value(QStringLiteral("value")).toString(), QString());
        QCOMPARE(snapshot.value(QStringLiteral("value")).toInt(), -1);
        QVERIFY(testHost.messages.isEmpty());
        QVERIFY(!QFile::exists(m_files.path() + QStringLiteral("/o/x.png")));
        QCOMPARE(receivedCount(host.page(), QStringLiteral("dataCache")), 0);
    }
}

void tst_WebBridge::navigationAwayIsRefused_data()
{
    QTest::addColumn<QString>("target"); // %1: the other service's port
    QTest::addColumn<bool>("toBrowser");
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:%1/web/static/") << true;
    QTest::newRow("https") << QStringLiteral("https://example.invalid/x?%1") << true;
    // The port is filler in this row, in the https row and in the data row: it gives arg() a
    // marker to replace, so that one line of code serves the whole table.
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname#%1") << false;
    QTest::newRow("data") << QStringLiteral("data:text/html,<p>%1</p>") << false;
}

void tst_WebBridge::navigationAwayIsRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, toBrowser);
    const QString address = target.arg(m_otherService->port());
    QList<QUrl> opened;
    // Records the addresses and returns true as if a browser had opened them, so no real browser
    // starts during the test.
    WebOrigin::setBrowserOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QWebEnginePage* page = m_shared->page();
    const QUrl before = page->url();
    // A variable in the page's window is lost when another document is loaded. Finding it again at
    // the end proves that the page was not replaced or reloaded.
    run(page, QStringLiteral("window.kvStayed = 'yes'; true"));
    QSignalSpy urlChanged(page, &QWebEnginePage::urlChanged);
    run(page, QStringLiteral("location.href = %1; true").arg(literal(address)));
    // An address the page refuses by itself opens nothing: a later one that goes to the
    // system browser shows when the first has had its outcome.
    const QString later = QStringLiteral("https://example.invalid/later");
    if (!toBrowser)
        run(page, QStringLiteral("location.href = %1; true").arg(literal(later)));
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kScriptMs);
    WebOrigin::setBrowserOpener({});
    // For a refused file or data address the list must hold the later address alone; an entry for
    // the first one would mean it had been passed to the system browser.
    QCOMPARE(opened, QList<QUrl>{QUrl(toBrowser ? address : later)});
    QCOMPARE(page->url(), before);
    QCOMPARE(urlChanged.size(), 0);
    QCOMPARE(run(page, QStringLiteral("window.kvStayed")).toString(), QStringLiteral("yes"));
}

void tst_WebBridge::newWindowGoesToSystemBrowser()
{
    QList<QUrl> opened;
    WebOrigin::setBrowserOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QWebEnginePage* page = m_shared->page();
    const QUrl before = page->url();
    // A scripted window without the user's gesture does not open at all.
    run(page, QStringLiteral("window.kvOpened = String(window.open('http://127.0.0.1:%1/a')); true")
                  .arg(m_otherService->port()));
    // A blocked window.open returns null, which String() turns into the text "null". Nothing may
    // have been opened by then either, as the count after the click is expected to be 1.
    QCOMPARE(run(page, QStringLiteral("window.kvOpened")).toString(), QStringLiteral("null"));
    // A link that the user clicks to open in a new window goes to the system browser.
    const QString link = QStringLiteral("http://127.0.0.1:%1/web/static/#/eMap").arg(m_otherService->port());
    // The link covers the top left 200 x 200 pixels above everything else in the page, so a click
    // at (50, 50) is certain to hit it whatever the page shows.
    run(page,
        QStringLiteral("(function () { var a = document.createElement('a'); a.href = %1; a.target = '_blank';"
                       " a.textContent = 'open'; a.style = 'position:fixed;left:0;top:0;width:200px;"
                       "height:200px;display:block;z-index:99999;background:red';"
                       " document.body.appendChild(a); return true; })()")
            .arg(literal(link)));
    // The web view itself does not handle mouse events; Qt WebEngine gives that work to an inner
    // widget, which the view names as its focus proxy.
    QWidget* input = m_shared->view()->focusProxy();
    QVERIFY(input);
    // Adding the element does not mean that it has been laid out. The click waits until the page
    // itself reports the link at that point.
    QTRY_VERIFY_WITH_TIMEOUT(
        run(page, QStringLiteral("document.elementFromPoint(50, 50).tagName")).toString() ==
            QStringLiteral("A"),
        kScriptMs);
    // A real mouse event is needed: it counts as a user gesture in the page, unlike a script's
    // window.open.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kScriptMs);
    WebOrigin::setBrowserOpener({});
    QCOMPARE(opened.first(), QUrl(link));
    QCOMPARE(page->url(), before);
    // The page is shared, and the link would go on covering its corner in later tests.
    run(page,
        QStringLiteral(
            "document.querySelectorAll('a[target=_blank]').forEach(function (a) { a.remove(); }); true"));
}

void tst_WebBridge::featurePermissionsDenied_data()
{
    QTest::addColumn<QString>("request"); // script that stores its outcome in window.kvPermission
    QTest::addColumn<QString>("denied");
    QTest::newRow("notifications")
        << QStringLiteral("Notification.requestPermission().then(function (p) { window.kvPermission = p; })")
        << QStringLiteral("denied");
    // Success and failure both write an outcome, so a granted capture shows up as "granted" in the
    // comparison and not as a time-out.
    QTest::newRow("screen capture") << QStringLiteral(
                                           "navigator.mediaDevices.getDisplayMedia({video: "
                                           "true}).then(function () { window.kvPermission = 'granted'; },"
                                           " function (e) { window.kvPermission = e.name; })")
                                    << QStringLiteral("NotAllowedError");
}

void tst_WebBridge::featurePermissionsDenied()
{
    QFETCH(QString, request);
    QFETCH(QString, denied);
    QWebEnginePage* page = m_shared->page();
    // Cleared first, or the outcome of the previous row could satisfy the wait. The requests end
    // asynchronously, hence the polling below.
    run(page, QStringLiteral("window.kvPermission = ''; %1; true").arg(request));
    QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("window.kvPermission")).toString(), denied, kScriptMs);
}

void tst_WebBridge::containerLifetime()
{
    auto widget = std::make_unique<QWidget>();
    auto container = std::make_unique<VmsWebWidgets>(widget.get());
    // The weak pointers become null when their objects are destroyed, so the test can see what
    // ends with the container without owning any of it.
    QPointer<MyWebEngineView> view = container->webView();
    QPointer<CWebPage> page = container->webPage();
    QPointer<CWebComm> bridge = container->webComm();
    QPointer<QWebChannel> channel = container->webChannel();
    // Ownership is split: the view is a child of the host widget, the bridge a child of the
    // container. This is why both orders of destruction are tried below.
    QCOMPARE(view->parentWidget(), widget.get());
    QCOMPARE(bridge->parent(), container.get());
    QCOMPARE(page->webChannel(), channel.data());
    container->setViewSize(400, 300);
    widget->show();
    QSignalSpy finished(page.data(), &QWebEnginePage::loadFinished);
    container->loadUrl(m_service.url(QStringLiteral("/web/static/#/log")).toString());
    QVERIFY(finished.wait(kLoadMs));

    // A close request leaves the view open.
    QVERIFY(view->isVisible());
    // close() returns false when the widget turns down the close event. A page that asks to be
    // closed must not leave the host with an empty area.
    QVERIFY(!view->close());
    QVERIFY(view->isVisible());

    // With the host widget still alive, the container has to delete the view itself although the
    // widget is its parent; no child widget may remain.
    container.reset();
    QVERIFY(!view);
    QVERIFY(!page);
    QVERIFY(!bridge);
    QVERIFY(!channel);
    QVERIFY(widget->findChildren<QWidget*>().isEmpty());

    // A host widget that goes first takes the view with it; the container still ends cleanly.
    widget = std::make_unique<QWidget>();
    container = std::make_unique<VmsWebWidgets>(widget.get());
    view = container->webView();
    page = container->webPage();
    widget.reset();
    QVERIFY(!view);
    // The container notices that its view is gone and returns null, not a dangling pointer. The
    // calls that follow must cope with the missing view.
    QVERIFY(!container->webView());
    container->setViewSize(10, 10);
    container.reset();
    // Checked after the container has ended too: whichever of the two goes first, no page may be
    // left over.
    QVERIFY(!page);
}

// The moc file is included after this line because the class with Q_OBJECT is declared in a source
// file and not in a header; without it the meta-object code would be missing at link time.
KV_TEST_MAIN(tst_WebBridge)
#include "tst_webbridge.moc"
