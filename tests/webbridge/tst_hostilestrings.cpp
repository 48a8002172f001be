#include "KvTestMain.h"
#include "PageScript.h"
#include "ServiceFixture.h"
#include "dialogs/RealAlarmInfoDlg.h"
#include "dialogs/VideoFileDlg.h"
#include "homepage/KvWebPage.h"
#include "webbridge/CWebPage.h"
#include "webbridge/VmsWebWidgets.h"
#include "webbridge/WebViewDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <functional>
#include <memory>

// Texts that are hard to carry into a page (quotes, backslashes, line and paragraph
// separators, NUL, lone surrogates, a closing script tag, a megabyte) sent through every
// page function of every kind of container, into real pages of the local service.
namespace {

constexpr int kLoadMs = 20000;
constexpr int kScriptMs = 5000;
constexpr qsizetype kMegabyte = 1024 * 1024;

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

// Console messages of every page at error level, as the web engine hands them to
// QWebEnginePage::javaScriptConsoleMessage (which logs errors as critical messages of the
// "js" category), and warnings, which the test uses as markers.
class ConsoleWatch
{
public:
    static void start() { s_previous = qInstallMessageHandler(&ConsoleWatch::handler); }
    static void stop() { qInstallMessageHandler(s_previous); }
    static QStringList errors()
    {
        QMutexLocker lock(&s_mutex);
        return s_errors;
    }
    static void clearErrors()
    {
        QMutexLocker lock(&s_mutex);
        s_errors.clear();
    }
    static bool sawWarning(const QString& text)
    {
        QMutexLocker lock(&s_mutex);
        return s_warnings.contains(text);
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && qstrcmp(context.category, "js") == 0) {
            QMutexLocker lock(&s_mutex);
            if (type == QtCriticalMsg || type == QtFatalMsg)
                s_errors << QStringLiteral("%1:%2: %3")
                                .arg(QString::fromUtf8(context.file ? context.file : ""))
                                .arg(context.line)
                                .arg(message.left(300));
            else if (type == QtWarningMsg)
                s_warnings << message;
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_errors;
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

using KvTest::waitUntil;

// The script's value, or "<no answer>" when none came within kScriptMs.
QVariant run(QWebEnginePage* page, const QString& script)
{
    return KvTest::evaluateOrNoAnswer(page, script, kScriptMs);
}

// Waits until every console message the page logged so far has reached the watch: the
// page's messages arrive in order, so a marker warning logged now comes after them.
bool consoleFlushed(QWebEnginePage* page)
{
    static int serial = 0;
    const QString marker = QStringLiteral("kv-console-marker-%1").arg(++serial);
    run(page, QStringLiteral("console.warn('%1'); true").arg(marker));
    return waitUntil([&] { return ConsoleWatch::sawWarning(marker); }, kScriptMs);
}

// The UTF-16 units of a text as four hex digits each: ASCII only, so it can be written
// into a script as it is.
QString hexUnits(const QString& text)
{
    static const char digits[] = "0123456789abcdef";
    QString out(text.size() * 4, Qt::Uninitialized);
    QChar* at = out.data();
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            *at++ = QLatin1Char(digits[(unit >> shift) & 0xf]);
    }
    return out;
}

// Wraps the four page functions once, so that every call's arguments are kept exactly as
// the page function received them, before the shell touches them.
const char* const kRecorder = R"JS(
(function () {
    if (window.__kvCalls)
        return true;
    window.__kvCalls = [];
    ["emitHostResponse", "emitDevStatus", "emitDataCacheNotify", "emitServerRespone"].forEach(function (name) {
        var original = window[name];
        window[name] = function () {
            var args = Array.prototype.slice.call(arguments);
            var result = original.apply(this, args);
            window.__kvCalls.push({ name: name, args: args, result: result });
            return result;
        };
    });
    window.__kvDecode = function (hex) {
        var parts = [];
        for (var at = 0; at < hex.length; at += 4 * 8192) {
            var chunk = hex.substring(at, at + 4 * 8192);
            var codes = new Array(chunk.length / 4);
            for (var i = 0; i < codes.length; ++i)
                codes[i] = parseInt(chunk.substr(i * 4, 4), 16);
            parts.push(String.fromCharCode.apply(null, codes));
        }
        return parts.join("");
    };
    return true;
})()
)JS";

// Compares the recorded calls with the expected ones (window.__kvExpected: [{name, args:
// [{prefix, form} or {exact}]}] over the text window.__kvText[form]) unit by unit in the
// page, and checks that the shell stored what its function received. The report as JSON.
const char* const kVerifier = R"JS(
(function () {
    function hex(s, from, count) {
        var out = "";
        for (var i = from; i < Math.min(s.length, from + count); ++i)
            out += (0x10000 + s.charCodeAt(i)).toString(16).substring(1) + " ";
        return out;
    }
    function firstDifference(a, b) {
        var n = Math.min(a.length, b.length);
        for (var i = 0; i < n; ++i)
            if (a.charCodeAt(i) !== b.charCodeAt(i))
                return i;
        return a.length === b.length ? -1 : n;
    }
    var stored = { emitHostResponse: ["hostResponse", ["message", "sn"]],
                   emitDevStatus: ["devStatus", ["message"]],
                   emitDataCacheNotify: ["dataCache", ["key", "value"]],
                   emitServerRespone: ["serverResponse", ["sn", "ack", "msg"]] };
    var seen = {};
    var problems = [];
    var calls = window.__kvCalls;
    var expected = window.__kvExpected;
    if (calls.length !== expected.length)
        problems.push("calls: " + calls.length + ", expected " + expected.length);
    for (var c = 0; c < Math.min(calls.length, expected.length); ++c) {
        var call = calls[c], want = expected[c];
        var where = call.name + " #" + c;
        if (call.name !== want.name)
            problems.push(where + ": expected " + want.name);
        if (call.args.length !== want.args.length)
            problems.push(where + ": " + call.args.length + " arguments");
        if (call.result !== true)
            problems.push(where + ": returned " + String(call.result));
        var record = stored[call.name];
        seen[call.name] = (seen[call.name] || 0) + 1;
        var entry = window.kvReceived[record[0]][seen[call.name] - 1];
        for (var a = 0; a < Math.min(call.args.length, want.args.length); ++a) {
            var got = call.args[a], rule = want.args[a];
            var text = rule.exact !== undefined ? rule.exact
                     : rule.prefix + window.__kvText[rule.form];
            if (typeof got !== "string") {
                problems.push(where + " argument " + a + ": a " + typeof got);
                continue;
            }
            var at = firstDifference(got, text);
            if (at >= 0)
                problems.push(where + " argument " + a + ": length " + got.length + " (expected " + text.length +
                              "), first difference at " + at + ": got [" + hex(got, Math.max(0, at - 2), 6) +
                              "] expected [" + hex(text, Math.max(0, at - 2), 6) + "]");
            if (!entry || entry[record[1][a]] !== got)
                problems.push(where + " argument " + a + ": the shell stored another text");
        }
    }
    if (window.kvInjected !== undefined)
        problems.push("a text ran as script");
    return JSON.stringify(problems);
})()
)JS";

// One kind of container with its page.
struct Target
{
    QString name;
    VmsWebWidgets* container = nullptr;
};

// One argument of a page call: the prefix put before the text, or a text of its own.
struct Arg
{
    QString prefix;
    bool exact = false; // the prefix alone, without the text
    // The text as it should arrive: "text" as sent; "noLineFeeds" without line feeds (the
    // device status); "cleaned" without line feeds, carriage returns and tabs (the
    // relay's texts).
    const char* form = "text";
};

// The calls a row makes, each argument with its own prefix, so that a mix-up of
// arguments shows.
struct Call
{
    QString name;
    QList<Arg> args;
    std::function<void(VmsWebWidgets&, const QString& text)> send;
};

QList<Call> callsOfARow()
{
    const Arg exact7{QStringLiteral("-7"), true};
    return {
        {QStringLiteral("emitHostResponse"),
         {{QStringLiteral("m:")}, {QStringLiteral("s:")}},
         [](VmsWebWidgets& w, const QString& t) {
             w.InfoNotifySlotEx(QStringLiteral("m:") + t, QStringLiteral("s:") + t);
         }},
        // A device status text loses its line feeds on the way, nothing else.
        {QStringLiteral("emitDevStatus"),
         {{QStringLiteral("d:"), false, "noLineFeeds"}},
         [](VmsWebWidgets& w, const QString& t) { w.DevStatusNotifySlot(QStringLiteral("d:") + t); }},
        {QStringLiteral("emitDataCacheNotify"),
         {{QStringLiteral("k:")}, {QStringLiteral("v:")}},
         [](VmsWebWidgets& w, const QString& t) {
             w.DataCacheNotifySlot(QStringLiteral("k:") + t, QStringLiteral("v:") + t);
         }},
        // Keys the views act on, so that their own handlers get the text as well.
        {QStringLiteral("emitDataCacheNotify"),
         {{QStringLiteral("vms.notify.alarm"), true}, {QStringLiteral("")}},
         [](VmsWebWidgets& w, const QString& t) {
             w.DataCacheNotifySlot(QStringLiteral("vms.notify.alarm"), t);
         }},
        {QStringLiteral("emitDataCacheNotify"),
         {{QStringLiteral("vms.notify.channel.1"), true}, {QStringLiteral("")}},
         [](VmsWebWidgets& w, const QString& t) {
             w.DataCacheNotifySlot(QStringLiteral("vms.notify.channel.1"), t);
         }},
        {QStringLiteral("emitServerRespone"),
         {{QStringLiteral("s:")}, exact7, {QStringLiteral("g:")}},
         [](VmsWebWidgets& w, const QString& t) {
             w.ServerResponeSlot(QStringLiteral("s:") + t, -7, QStringLiteral("g:") + t);
         }},
    };
}

// The home page's answers go through the relay, which cleans them and hands them to every
// open container at once.
QList<Call> relayedCalls()
{
    return {{QStringLiteral("emitHostResponse"),
             {{QStringLiteral("m:"), false, "cleaned"}, {QStringLiteral("s:")}},
             {}}};
}

void relay(const QString& text)
{
    WebViewDataCenter::instance()->HostResponse(QStringLiteral("m:") + text, QStringLiteral("s:") + text);
}

// The page's description of what it should have received (ASCII only).
QString expectedCalls(const QList<Call>& calls)
{
    QJsonArray list;
    for (const Call& call : calls) {
        QJsonArray args;
        for (const Arg& arg : call.args) {
            if (arg.exact)
                args.append(QJsonObject{{QStringLiteral("exact"), arg.prefix}});
            else
                args.append(QJsonObject{{QStringLiteral("prefix"), arg.prefix},
                                        {QStringLiteral("form"), QLatin1String(arg.form)}});
        }
        list.append(QJsonObject{{QStringLiteral("name"), call.name}, {QStringLiteral("args"), args}});
    }
    return QString::fromLatin1(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QString units(std::initializer_list<char16_t> list)
{
    QString out;
    for (char16_t unit : list)
        out += QChar(unit);
    return out;
}

} // namespace

class tst_HostileStrings : public QObject
{
    Q_OBJECT

private:
    ServiceFixture m_service;
    QString m_token;
    QObject m_host; // answers the pages' token requests as the home page does
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<KvWebPage> m_tab;
    std::unique_ptr<VideoFileDlg> m_fileDialog;
    RealAlarmInfoDlg* m_alarmPanel = nullptr; // a child of m_owner
    QList<Target> m_targets;

    bool waitUntilReady(VmsWebWidgets& container, const QString& view);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptErrorsAreSeen();
    void textArrivesExactly_data();
    void textArrivesExactly();
};

bool tst_HostileStrings::waitUntilReady(VmsWebWidgets& container, const QString& view)
{
    QWebEnginePage* page = container.webPage();
    const bool ready = waitUntil(
        [&] {
            return run(page, QStringLiteral("window.kvBridgeReady === true && window.kvCurrentView === '%1'"
                                            " && !!document.getElementById('view-%2')")
                                 .arg(view, view.mid(1)))
                .toBool();
        },
        kLoadMs);
    return ready && run(page, QString::fromLatin1(kRecorder)).toBool();
}

void tst_HostileStrings::initTestCase()
{
    ConsoleWatch::start();
    QVERIFY(m_service.isRunning());
    QVERIFY(m_service.createSuperUser(kAdmin, kAdminPassword));
    m_token = m_service.login(kAdmin, kAdminPassword);
    QVERIFY(!m_token.isEmpty());
    // The pages ask for the session's token before they use the service.
    connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, &m_host,
            [this](QString& msg, QString& sn) {
                if (QJsonDocument::fromJson(msg.toUtf8()).object().value(QStringLiteral("action")) ==
                    QLatin1String("getUserToken"))
                    WebViewDataCenter::instance()->HostResponse(
                        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("token"), m_token}})
                                              .toJson(QJsonDocument::Compact)),
                        sn);
            });

    // The three kinds of container: a home page tab, the file window, the alarm panel.
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(900, 700);
    m_owner->show();
    m_tab =
        std::make_unique<KvWebPage>(m_owner.get(), KvWebPage::serviceUrl("/web/static/#/deviceGroupManage"));
    m_tab->resize(800, 600);
    m_tab->show();
    m_fileDialog =
        std::make_unique<VideoFileDlg>(KvWebPage::serviceUrl("/web/static/#/videoFileManage"), nullptr);
    m_fileDialog->show();
    m_alarmPanel =
        new RealAlarmInfoDlg(m_owner.get(), "http://127.0.0.1/web/static/#/realtimeAlarmInformation");
    m_alarmPanel->setGeometry(0, 500, 900, 200);
    m_alarmPanel->showDlg(true);

    // The first loads of the three pages, seen from their start.
    QList<std::shared_ptr<QSignalSpy>> loads;
    for (VmsWebWidgets* container :
         {&m_tab->webWidgets(), &m_fileDialog->webWidgets(), &m_alarmPanel->webWidgets()})
        loads << std::make_shared<QSignalSpy>(container->webPage(), &QWebEnginePage::loadFinished);
    for (const auto& load : loads) {
        QVERIFY(!load->isEmpty() || load->wait(kLoadMs));
        QVERIFY(load->first().first().toBool());
    }
    m_targets = {{QStringLiteral("home page tab"), &m_tab->webWidgets()},
                 {QStringLiteral("file window"), &m_fileDialog->webWidgets()},
                 {QStringLiteral("alarm panel"), &m_alarmPanel->webWidgets()}};
    QVERIFY(waitUntilReady(m_tab->webWidgets(), QStringLiteral("/deviceGroupManage")));
    QVERIFY(waitUntilReady(m_fileDialog->webWidgets(), QStringLiteral("/videoFileManage")));
    QVERIFY(waitUntilReady(m_alarmPanel->webWidgets(), QStringLiteral("/realtimeAlarmInformation")));
    for (const Target& target : m_targets)
        QVERIFY(consoleFlushed(target.container->webPage()));
    QVERIFY2(ConsoleWatch::errors().isEmpty(), qPrintable(ConsoleWatch::errors().join(QLatin1Char('\n'))));
}

void tst_HostileStrings::cleanupTestCase()
{
    m_targets.clear();
    m_fileDialog.reset();
    m_tab.reset();
    m_owner.reset();
    ConsoleWatch::stop();
}

// The watch sees a script error of a page: a call whose text was written into the script
// without escaping.
void tst_HostileStrings::scriptErrorsAreSeen()
{
    ConsoleWatch::clearErrors();
    CWebPage* page = m_tab->webWidgets().webPage();
    run(page, QStringLiteral("emitDataCacheNotify('k', 'it's'); true"));
    QVERIFY(consoleFlushed(page));
    QCOMPARE(ConsoleWatch::errors().size(), 1);
    QVERIFY2(ConsoleWatch::errors().first().contains(QStringLiteral("SyntaxError")),
             qPrintable(ConsoleWatch::errors().first()));
    ConsoleWatch::clearErrors();
}

void tst_HostileStrings::textArrivesExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("relayed"); // through the relay, else the containers' own calls
    const QList<QPair<const char*, QString>> rows{
        {"single quotes", QStringLiteral("it's '' '")},
        {"double quotes", QStringLiteral("say \"hi\" \"\"")},
        {"backslashes", QStringLiteral("C:\\video\\\\share\\x")},
        {"trailing backslash", QStringLiteral("ends with \\")},
        {"escape look-alikes", QStringLiteral("\\u0041 \\x41 \\n \\' \\\" \\0 \\u{1F600}")},
        {"U+2028", QStringLiteral("a\u2028b\u2028")},
        {"U+2029", QStringLiteral("\u2029a\u2029b")},
        {"NUL", QString(QStringLiteral("a%1b%1")).arg(QChar(0))},
        {"lone high surrogate", units({u'a', 0xd83d, u'b', 0xd83d})},
        {"lone low surrogate", units({0xde00, u'a', 0xde00, u'b'})},
        {"reversed pair", units({u'a', 0xde00, 0xd83d, u'b'})},
        {"CR LF tab", QStringLiteral("a\r\nb\nc\rd\te\n")},
        {"other control characters", units({0x01, 0x08, 0x0b, 0x0c, 0x1b, 0x1f, 0x7f, 0x85})},
        {"script end tag", QStringLiteral("</script><script>window.kvInjected = 1;</script><!--")},
        {"breaking out of the literal", QStringLiteral("'); window.kvInjected = 1; ('")},
        {"pairs and other scripts", QStringLiteral("😀 摄像机 Größe \ufeff\ufffe\uffff")},
    };
    QString mix;
    for (const auto& [name, text] : rows) {
        QTest::newRow(name) << text << false;
        QTest::addRow("%s, relayed", name) << text << true;
        mix += text;
    }
    QString megabyte;
    megabyte.reserve(kMegabyte);
    while (megabyte.size() < kMegabyte)
        megabyte += mix;
    megabyte.truncate(kMegabyte);
    QTest::newRow("1 MB of all of them") << megabyte << false;
    QTest::newRow("1 MB of all of them, relayed") << megabyte << true;
}

void tst_HostileStrings::textArrivesExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, relayed);
    ConsoleWatch::clearErrors();
    const QList<Call> calls = relayed ? relayedCalls() : callsOfARow();
    const QString expected = expectedCalls(calls);
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char('\t'));
    const QString prepare =
        QStringLiteral("window.__kvCalls.length = 0; window.__kvExpected = %1; window.__kvText = {"
                       " text: __kvDecode('%2'), noLineFeeds: __kvDecode('%3'), cleaned: __kvDecode('%4')};"
                       " for (var k in kvReceived) kvReceived[k] = []; true")
            .arg(expected, hexUnits(text), hexUnits(QString(text).remove(QLatin1Char('\n'))),
                 hexUnits(cleaned));
    for (const Target& target : m_targets)
        QVERIFY2(run(target.container->webPage(), prepare).toBool(), qPrintable(target.name));

    if (relayed) {
        relay(text);
    } else {
        for (const Target& target : m_targets) {
            for (const Call& call : calls)
                call.send(*target.container, text);
        }
    }
    for (const Target& target : m_targets) {
        QWebEnginePage* page = target.container->webPage();
        QVERIFY2(
            waitUntil(
                [&] {
                    return run(page, QStringLiteral("window.__kvCalls.length")).toInt() == int(calls.size());
                },
                kScriptMs),
            qPrintable(
                target.name + QStringLiteral(": ") +
                run(page, QStringLiteral("JSON.stringify(__kvCalls.map(function (c) { return c.name; }))"))
                    .toString()));
        const QString report = run(page, QString::fromLatin1(kVerifier)).toString();
        QVERIFY2(report == QLatin1String("[]"), qPrintable(target.name + QStringLiteral(": ") + report));
        QVERIFY(consoleFlushed(page));
    }
    QVERIFY2(ConsoleWatch::errors().isEmpty(), qPrintable(ConsoleWatch::errors().join(QLatin1Char('\n'))));
}

KV_TEST_MAIN(tst_HostileStrings)
#include "tst_hostilestrings.moc"
