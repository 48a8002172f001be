// The plain rules behind the service's route guard: which page paths are served, which
// file entries are taken, how long texts may be, how the login throttle counts.
#include "service/FilePlaces.h"
#include "service/LoginThrottle.h"
#include "service/RouteGuard.h"
#include "service/RouteTable.h"
#include "service/StaticPath.h"
#include "service/TextBounds.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the file, or empties an existing one, and writes the content; one byte is enough where
// just the file's existence matters. Returns false when the file cannot be opened, as with a
// missing parent folder, or when fewer bytes than given were taken. The local QFile closes on
// return.
bool writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Qt Test runs the private slots as tests and pairs a test with the _data slot of the same name,
// running it once for each row. One object serves the whole run, so the folder tree built by
// initTestCase() is shared by the tests that read it.
class tst_RouteRules : public QObject
{
    Q_OBJECT

private:
    // Owns the folders on disk: its destructor removes the tree, so the three paths below hold
    // good just as long as this object lives.
    QTemporaryDir m_dir;
    QString m_root;    // the pages folder
    QString m_outside; // a folder beside it
    QString m_secret;  // a file outside the pages

private slots:
    // Builds one tree in which many of the refused paths name files that do exist. Without them a
    // refusal could come simply from a missing file and would prove nothing about the path check.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("static"));
        // The name begins with the root's own name, static, so a check that compares plain string
        // prefixes would take this folder for one inside the root.
        m_outside = m_dir.filePath(QStringLiteral("static-private"));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/pages")));
        QVERIFY(QDir().mkpath(m_outside));
        QVERIFY(writeFile(m_root + QStringLiteral("/index.html")));
        QVERIFY(writeFile(m_root + QStringLiteral("/pages/log.js")));
        QVERIFY(writeFile(m_root + QStringLiteral("/a b.css")));
        // The name on disk is the three characters %2F, which a request reaches as %252F when the
        // path is decoded one time. A second decoding would turn it into a slash.
        QVERIFY(writeFile(m_root + QStringLiteral("/%2F")));
        m_secret = m_outside + QStringLiteral("/state.json");
        QVERIFY(writeFile(m_secret));
        // The links lead to a file outside, a folder outside and a file inside, so the check has
        // to look at where a link leads and not at where it lies.
        QVERIFY(QFile::link(m_secret, m_root + QStringLiteral("/out.json")));
        QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/outdir")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/pages/log.js"), m_root + QStringLiteral("/in.js")));
    }

    void staticPath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("served"); // below the root; empty: refused
        QTest::newRow("file") << QByteArray("index.html") << QStringLiteral("index.html");
        QTest::newRow("in a folder") << QByteArray("pages/log.js") << QStringLiteral("pages/log.js");
        QTest::newRow("encoded blank") << QByteArray("a%20b.css") << QStringLiteral("a b.css");
        QTest::newRow("double-encoded slash is a name") << QByteArray("%252F") << QStringLiteral("%2F");
        // The expected path is the link's target, so resolve() is held to return the canonical
        // file and not the name that was asked for.
        QTest::newRow("link inside to inside") << QByteArray("in.js") << QStringLiteral("pages/log.js");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << QString();
        QTest::newRow("encoded absolute") << QByteArray("%2Fetc%2Fpasswd") << QString();
        // Decoded, this is ../static-private/state.json, a file that exists. Splitting the path
        // before decoding would see a single part, so the parts have to be judged in their decoded
        // form.
        QTest::newRow("encoded slash to outside")
            << QByteArray("..%2Fstatic-private%2Fstate.json") << QString();
        QTest::newRow("parent") << QByteArray("../static-private/state.json") << QString();
        QTest::newRow("encoded parent") << QByteArray("%2e%2e/static-private/state.json") << QString();
        QTest::newRow("dot part") << QByteArray("./index.html") << QString();
        // The file system would accept both this and the dot part above and open an existing file;
        // the rule refuses them by their form alone.
        QTest::newRow("empty part") << QByteArray("pages//log.js") << QString();
        QTest::newRow("backslash") << QByteArray("pages\\log.js") << QString();
        QTest::newRow("encoded backslash") << QByteArray("pages%5Clog.js") << QString();
        // A C string ends at the NUL, so a name passed on unchecked could be opened as index.html,
        // which exists, although the request ends in .js.
        QTest::newRow("NUL") << QByteArray("index.html%00.js") << QString();
        QTest::newRow("drive letter") << QByteArray("C:/Windows/win.ini") << QString();
        QTest::newRow("link to a file outside") << QByteArray("out.json") << QString();
        // The link is the first part and not the last, so looking at the final name alone would
        // miss it.
        QTest::newRow("link to a folder outside") << QByteArray("outdir/state.json") << QString();
        QTest::newRow("folder") << QByteArray("pages") << QString();
        QTest::newRow("missing") << QByteArray("none.html") << QString();
        QTest::newRow("no UTF-8") << QByteArray("%FF.html") << QString();
    }
    void staticPath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, served);
        // The temporary folder may itself be reached through a link, and resolve() answers with
        // canonical paths, so the expected value starts from the canonical root. An empty served
        // column stands for refusal and expects an empty string.
        const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        QCOMPARE(StaticPath::resolve(m_root, path),
                 served.isEmpty() ? QString() : canonicalRoot + QLatin1Char('/') + served);
    }

    void inside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("below") << QStringLiteral("/a/b/c") << QStringLiteral("/a/b") << true;
        QTest::newRow("folder with a slash") << QStringLiteral("/a/b/c") << QStringLiteral("/a/b/") << true;
        QTest::newRow("the folder itself") << QStringLiteral("/a/b") << QStringLiteral("/a/b") << false;
        // /a/bc/d starts with the characters of /a/b, so a match has to end at a slash.
        QTest::newRow("name prefix only") << QStringLiteral("/a/bc/d") << QStringLiteral("/a/b") << false;
        QTest::newRow("elsewhere") << QStringLiteral("/etc/passwd") << QStringLiteral("/a/b") << false;
        // An empty folder holds nothing. Treated as a prefix it would match any path.
        QTest::newRow("no folder") << QStringLiteral("/a/b") << QStringLiteral("") << false;
    }
    void inside()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(StaticPath::isInside(path, folder), inside);
    }

    void fileEntryPlaces_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the download folder
        QTest::addColumn<bool>("taken");
        QTest::newRow("file in the folder") << QStringLiteral("@/clip.avi") << true;
        // The test does not write later.jpg: the entry is judged by its folder, which has to
        // exist, as the missing folder row below shows.
        QTest::newRow("file not made yet") << QStringLiteral("@/later.jpg") << true;
        QTest::newRow("in a sub-folder") << QStringLiteral("@/day/snap.jpg") << true;
        QTest::newRow("the folder itself") << QStringLiteral("@") << false;
        QTest::newRow("relative") << QStringLiteral("clip.avi") << false;
        QTest::newRow("parent part") << QStringLiteral("@/../static-private/state.json") << false;
        QTest::newRow("dot part") << QStringLiteral("@/./clip.avi") << false;
        QTest::newRow("empty part") << QStringLiteral("@//clip.avi") << false;
        QTest::newRow("outside") << QStringLiteral("/etc/passwd") << false;
        // This becomes downloads-other/clip.avi, a file the test does create beside the folder, so
        // the refusal comes from the folder name and not from a missing file.
        QTest::newRow("folder name prefix") << QStringLiteral("@-other/clip.avi") << false;
        QTest::newRow("link to outside") << QStringLiteral("@/link.json") << false;
        QTest::newRow("missing folder") << QStringLiteral("@/none/clip.avi") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
    }
    void fileEntryPlaces()
    {
        QFETCH(QString, path);
        QFETCH(bool, taken);
        // The set-up runs again for each row: mkpath() accepts folders that are already there and
        // writeFile() rewrites its file.
        const QString downloads = m_dir.filePath(QStringLiteral("downloads"));
        QVERIFY(QDir().mkpath(downloads + QStringLiteral("/day")));
        QVERIFY(QDir().mkpath(downloads + QStringLiteral("-other")));
        QVERIFY(writeFile(downloads + QStringLiteral("/clip.avi")));
        QVERIFY(writeFile(downloads + QStringLiteral("-other/clip.avi")));
        // From the second row on the link exists and QFile::link() returns false, so its result
        // cannot be checked here as it is in initTestCase().
        QFile::link(m_secret, downloads + QStringLiteral("/link.json"));
        // replace() changes the string it is called on, hence the copy. The list also holds an
        // empty folder, which must match nothing, and the pages folder; one fitting entry among
        // several is enough.
        QCOMPARE(FilePlaces::isInsideAny(QString(path).replace(QLatin1Char('@'), downloads),
                                         {QString(), m_root, downloads}),
                 taken);
    }

    void inlinePicture_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("picture");
        QTest::newRow("jpg") << QStringLiteral("data:image/jpg;base64,/9j/4AAQ") << true;
        QTest::newRow("png") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << true;
        // The Base64 part is well formed here; the text/html type alone leads to the refusal.
        QTest::newRow("script") << QStringLiteral("data:text/html;base64,PHNjcmlwdD4=") << false;
        QTest::newRow("not Base64") << QStringLiteral("data:image/png;base64,<svg>") << false;
        QTest::newRow("a path") << QStringLiteral("/etc/passwd") << false;
    }
    void inlinePicture()
    {
        QFETCH(QString, value);
        QFETCH(bool, picture);
        QCOMPARE(FilePlaces::isInlinePicture(value), picture);
    }

    void textBounds_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member");
        // The two texts are exactly as long as their bounds, so they still fit and one more
        // character is too much.
        const QString name(TextBounds::kName, QLatin1Char('n'));
        const QString path(TextBounds::kPath, QLatin1Char('p'));
        // The member other has no bound of its own in the call below, yet is held to kPath: a text
        // of that length passes here, and one character more fails in the unbounded member row.
        QTest::newRow("all fit") << QJsonObject{{QStringLiteral("userName"), name},
                                                {QStringLiteral("other"), path}}
                                 << QString();
        QTest::newRow("name too long")
            << QJsonObject{{QStringLiteral("userName"), name + QStringLiteral("n")}}
            << QStringLiteral("userName");
        QTest::newRow("unbounded member")
            << QJsonObject{{QStringLiteral("other"), path + QStringLiteral("p")}} << QStringLiteral("other");
        // The search goes down through lists and objects and reports the innermost member's own
        // name, not the way to it.
        QTest::newRow("nested") << QJsonObject{{QStringLiteral("items"),
                                                QJsonArray{QJsonObject{{QStringLiteral("userName"),
                                                                        name + QStringLiteral("n")}}}}}
                                << QStringLiteral("userName");
        // Texts in a list have no name of their own, so the bound and the reported name come from
        // the member that holds the list.
        QTest::newRow("texts of a list")
            << QJsonObject{{QStringLiteral("userName"), QJsonArray{name, name + QStringLiteral("n")}}}
            << QStringLiteral("userName");
        QTest::newRow("numbers do not count")
            << QJsonObject{{QStringLiteral("userName"), 1e300}} << QString();
        // A member name is bounded by kName too. This one is a character over and is reported cut
        // to its first kName characters, which is why the trailing k is missing from the expected
        // text.
        QTest::newRow("long member name") << QJsonObject{{name + QStringLiteral("k"), 1}} << name;
    }
    void textBounds()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        QCOMPARE(TextBounds::firstTooLong(body, {{"userName", TextBounds::kName}}), member);
    }

    void jsonContentType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("json");
        QTest::newRow("plain") << QByteArray("application/json") << true;
        QTest::newRow("charset") << QByteArray("application/json; charset=utf-8") << true;
        QTest::newRow("case") << QByteArray("Application/JSON") << true;
        QTest::newRow("text") << QByteArray("text/plain") << false;
        QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << false;
        // The text begins with application/json but names another type, so the comparison has to
        // cover the whole type up to a semicolon or the end.
        QTest::newRow("prefix only") << QByteArray("application/jsonx") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void jsonContentType()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, json);
        QCOMPARE(RouteGuard::isJsonType(type), json);
    }

    void tableLookup_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("pattern"); // empty: no route
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("args");
        using M = QHttpServerRequest::Method;
        QTest::newRow("literal") << QByteArray("/api/settings") << int(M::Get)
                                 << QStringLiteral("/api/settings") << true << QStringLiteral("");
        QTest::newRow("second row") << QByteArray("/api/settings") << int(M::Post)
                                    << QStringLiteral("/api/settings") << true << QStringLiteral("");
        // The path is known although the method has no route, which lets a caller tell this case
        // from an unknown path.
        QTest::newRow("wrong method") << QByteArray("/api/settings") << int(M::Delete) << QStringLiteral("")
                                      << true << QStringLiteral("");
        // One decoding turns a%252Fb into a%2Fb. The result holds no slash, so it stays one
        // argument; a second decoding would produce a/b.
        QTest::newRow("arg decoded once")
            << QByteArray("/api/export/a%252Fb") << int(M::Get) << QStringLiteral("/api/export/<arg>") << true
            << QStringLiteral("a%2Fb");
        QTest::newRow("arg missing") << QByteArray("/api/export/") << int(M::Get) << QStringLiteral("")
                                     << false << QStringLiteral("");
        // The tail placeholder takes several parts with their slashes, and what it matched is not
        // reported among the args.
        QTest::newRow("tail") << QByteArray("/web/static/pages/log.js") << int(M::Get)
                              << QStringLiteral("/web/static/<tail>") << true << QStringLiteral("");
        QTest::newRow("unknown") << QByteArray("/api/settingsx") << int(M::Get) << QStringLiteral("") << false
                                 << QStringLiteral("");
        QTest::newRow("trailing slash") << QByteArray("/api/settings/") << int(M::Get) << QStringLiteral("")
                                        << false << QStringLiteral("");
    }
    void tableLookup()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, method);
        QFETCH(QString, pattern);
        QFETCH(bool, known);
        QFETCH(QString, args);
        using M = QHttpServerRequest::Method;
        RouteTable table;
        const auto none = [](const RouteCall&) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
        };
        table.add({M::Get, QStringLiteral("/api/settings"), Access::Public, {}, BodyRule::None, {}, none});
        table.add({M::Post,
                   QStringLiteral("/api/settings"),
                   Access::Login,
                   {Right::Settings},
                   BodyRule::JsonObject,
                   {},
                   none});
        table.add({M::Get, QStringLiteral("/api/export/<arg>"), Access::Login, {}, BodyRule::None, {}, none});
        table.add(
            {M::Get, QStringLiteral("/web/static/<tail>"), Access::Public, {}, BodyRule::None, {}, none});
        const RouteTable::Lookup found = table.lookup(path, M(method));
        // route is null when nothing matches, so the pattern is read through it after a check.
        QCOMPARE(found.route ? found.route->pattern : QString(), pattern);
        QCOMPARE(found.pathKnown, known);
        QCOMPARE(found.args.join(QLatin1Char('|')), args);
        // Holds for the wrong method row: DELETE on /api/settings finds no route, and the methods
        // gathered from the two rows for that path are GET and POST.
        if (known && !found.route)
            QCOMPARE(RouteTable::methodNames(found.allowed), QByteArray("GET, POST"));
    }

    void throttleLocksAfterFiveFailures()
    {
        qint64 now = 1000000;
        // The throttle reads the time, in milliseconds, through this function. Capturing now by
        // reference lets the test move the clock without sleeping.
        LoginThrottle throttle([&now] { return now; });
        // Stops one failure short of the limit, so the name is still free. The next failure starts
        // the first wait of 30 seconds.
        for (int i = 0; i < LoginThrottle::kFreeFailures - 1; ++i)
            throttle.failed(QStringLiteral("admin"));
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 0);
        throttle.failed(QStringLiteral("admin"));
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 30);
        QCOMPARE(throttle.retryAfter(QStringLiteral("other")), 0); // per name
        // Of 30000 ms, 29001 have passed; the 999 ms left are told as 1 second, so a client that
        // waits the given time does not come back too early.
        now += 29001;
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 1); // rounded up
        now += 999;
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 0);
        // Each further failure doubles the wait, up to the cap.
        const QList<int> waits{60, 120, 240, 480, 900, 900};
        // The clock moves on by exactly the wait, so the next failure comes when the lock has just
        // ended; the count of failures outlives the lock. Doubling 480 gives 960, which the cap
        // cuts to 900.
        for (int wait : waits) {
            throttle.failed(QStringLiteral("admin"));
            QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), wait);
            now += qint64(wait) * 1000;
        }
        // A success forgets the name.
        throttle.failed(QStringLiteral("admin"));
        throttle.succeeded(QStringLiteral("admin"));
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 0);
        // One more failure shows that the count is gone and not just the lock: had it been kept,
        // this failure would bring the 900 second wait again.
        throttle.failed(QStringLiteral("admin"));
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 0);
    }

    void throttleStaysBounded()
    {
        qint64 now = 0;
        LoginThrottle throttle([&now] { return now; });
        // Locks admin for 30 seconds from time 0, so that 29 are left once the clock stands at
        // 1000 ms.
        for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
            throttle.failed(QStringLiteral("admin"));
        now += 1000;
        // A flood of other names, each tried once: the table keeps its size, and the names
        // with a running lock outlast those without one.
        for (int i = 0; i < 3 * LoginThrottle::kMaxNames; ++i)
            throttle.failed(QStringLiteral("guess%1").arg(i));
        QCOMPARE(throttle.size(), LoginThrottle::kMaxNames);
        QCOMPARE(throttle.retryAfter(QStringLiteral("admin")), 29);
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The class with Q_OBJECT is declared in
// this source file, so the generated moc file has to be included after it.
QTEST_GUILESS_MAIN(tst_RouteRules)
#include "tst_routerules.moc"
