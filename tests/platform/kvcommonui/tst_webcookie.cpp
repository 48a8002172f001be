#include "KvTestMain.h"
#include "MyWebWidgets.h"
#include "PageScript.h"
#include "ServiceFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Runs script in the page and returns its value; invalid on a time-out.
QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 5000)
{
    // Kept apart from the value, because a script may finish with an invalid value of its own;
    // only the flag tells that from a time-out.
    bool answered = false;
    const QVariant value = KvTest::evaluate(page, script, timeoutMs, &answered);
    if (!answered)
        qWarning("the page did not run the script within %d ms", timeoutMs);
    return value;
}

// What the page's own request to an authenticated route answers.
QJsonObject fetchUserInfo(QWebEnginePage* page)
{
    // The engine hands back a script's value without waiting for its promises, so the reply is
    // parked in window.__answer and fetched by polling. Resetting it to null first keeps an
    // earlier reply from being taken for this one.
    evaluate(page, QStringLiteral("window.__answer = null;"
                                  "fetch('/api/user/info', {credentials: 'same-origin'})"
                                  ".then(r => r.text()).then(t => window.__answer = t)"
                                  ".catch(e => window.__answer = 'error ' + e);"));
    QString answer;
    const bool answered = QTest::qWaitFor(
        [&] {
            // While the reply is outstanding the variable is null, which becomes an empty string
            // and keeps the wait going, for 10 seconds at most. A failed request stores a text
            // starting with "error", which is not JSON and so gives an empty object.
            answer = evaluate(page, QStringLiteral("window.__answer")).toString();
            return !answer.isEmpty();
        },
        10000);
    if (!answered)
        qWarning("the page's request got no answer within 10 s");
    return QJsonDocument::fromJson(answer.toUtf8()).object();
}

bool loadAndWait(QWebEngineView& view, const QUrl& url)
{
    // Created before the load starts, so the signal cannot slip past. A signal alone is not
    // enough: its argument says whether the load succeeded.
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(url);
    return loaded.wait(15000) && loaded.first().first().toBool();
}

} // namespace

class TestWebCookie : public QObject
{
    Q_OBJECT
private slots:
    void sessionCookieReachesServiceAndStaysHttpOnly();
    void cookieAttributes();
    void settingAgainIsNoLossButADeletionIs();
    void refusesBadNamesAndValues_data();
    void refusesBadNamesAndValues();
    void openUrlOnlyForTheLocalService_data();
    void openUrlOnlyForTheLocalService();
};

void TestWebCookie::sessionCookieReachesServiceAndStaysHttpOnly()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());

    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    // The page has to come from the service itself, since the request inside it is same-origin and
    // uses a relative path.
    QVERIFY(loadAndWait(view, service.url(QStringLiteral("/api/status"))));
    // Without the cookie the route refuses the page.
    QCOMPARE(fetchUserInfo(view.page()).value(QStringLiteral("code")).toInt(), 3);

    // Declared before the object that receives its pointer, so it is destroyed after it.
    QWidget host;
    MyWebWidgets cookies(&host);
    QSignalSpy stored(&cookies, &MyWebWidgets::cookieStored);
    QVERIFY(cookies.SetCookie("userToken", token.toUtf8()));
    QVERIFY(cookies.SetCookie("language", "en"));
    // Storing is asynchronous. Both confirmations must be in before the next view loads, or its
    // request could go out without the cookie.
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 2, 5000);

    // A view opened after the cookie was set, on the service's port.
    QWebEngineView later;
    later.resize(400, 300);
    later.show();
    QVERIFY(loadAndWait(later, service.url(QStringLiteral("/api/status"))));
    const QJsonObject info = fetchUserInfo(later.page());
    QCOMPARE(info.value(QStringLiteral("code")).toInt(), 0);
    // A missing code would read as 0 as well, so the user name is what shows that a real answer
    // came back.
    QCOMPARE(info.value(QStringLiteral("userName")).toString(), QStringLiteral("admin"));
    // Page scripts cannot read the session.
    const QString visible = evaluate(later.page(), QStringLiteral("document.cookie")).toString();
    QVERIFY2(!visible.contains(QStringLiteral("userToken")), qPrintable(visible));
    // The value is searched for too, in case it were visible under another name.
    QVERIFY(!visible.contains(token));
}

void TestWebCookie::settingAgainIsNoLossButADeletionIs()
{
    // The store takes cookies once the profile's network side runs, which a first page
    // starts: in the client a page is loaded after its cookies are set.
    QWebEngineView first;
    QVERIFY(loadAndWait(first, QUrl(QStringLiteral("about:blank"))));
    QWidget host;
    MyWebWidgets cookies(&host);
    QSignalSpy stored(&cookies, &MyWebWidgets::cookieStored);
    // Set twice in a row, before the store confirmed the first: the store replaces the
    // cookie, which is not reported as a loss.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("was removed from the store")));
    QVERIFY(cookies.SetCookie("replaced", "one"));
    QVERIFY(cookies.SetCookie("replaced", "one"));
    QVERIFY(cookies.SetCookie("replaced", "two"));
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 3, 5000);

    // Deleting it is a loss, and is reported. The store reports its changes in order, so
    // once the deletion is reported a loss of the replaced cookies would have been too.
    QWebEngineCookieStore* store = QWebEngineProfile::defaultProfile()->cookieStore();
    QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\"replaced\" was removed from the store")));
    store->deleteCookie(MyWebWidgets::serviceCookie("replaced", "two"), MyWebWidgets::cookieOrigin());
    QVERIFY(removed.wait(5000));
}

void TestWebCookie::cookieAttributes()
{
    const QNetworkCookie cookie = MyWebWidgets::serviceCookie("userToken", "abc");
    QVERIFY(cookie.domain().isEmpty()); // host-only
    QCOMPARE(cookie.path(), QStringLiteral("/"));
    QVERIFY(cookie.isHttpOnly());
    // A session cookie has no expiry date, so the login is not meant to outlast the browser
    // session.
    QVERIFY(cookie.isSessionCookie());
    QCOMPARE(cookie.sameSitePolicy(), QNetworkCookie::SameSite::Strict);
    QCOMPARE(MyWebWidgets::cookieOrigin().host(), QStringLiteral("127.0.0.1"));
}

// Each row would change the meaning of a cookie line: "=" ends the name early, ";" starts an
// attribute such as Domain, and a line break starts a new header.
void TestWebCookie::refusesBadNamesAndValues_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("empty name") << QByteArray() << QByteArray("v");
    QTest::newRow("name with =") << QByteArray("a=b") << QByteArray("v");
    QTest::newRow("value with ;") << QByteArray("userToken") << QByteArray("v; Domain=example.invalid");
    QTest::newRow("value with newline") << QByteArray("userToken") << QByteArray("v\r\nX: y");
}

void TestWebCookie::refusesBadNamesAndValues()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    MyWebWidgets cookies;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^cookie .* refused: name or value not allowed in a cookie$")));
    QVERIFY(!cookies.SetCookie(name, value));
}

void TestWebCookie::openUrlOnlyForTheLocalService_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare loopback gets the service port")
        << QStringLiteral("http://127.0.0.1") << QStringLiteral("http://127.0.0.1:28090/");
    QTest::newRow("explicit port kept") << QStringLiteral("http://127.0.0.1:1234/web/static/")
                                        << QStringLiteral("http://127.0.0.1:1234/web/static/");
    QTest::newRow("other host") << QStringLiteral("http://192.0.2.7:28090/") << QStringLiteral("");
    QTest::newRow("look-alike host") << QStringLiteral("http://127.0.0.1.example.invalid/")
                                     << QStringLiteral("");
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1/") << QStringLiteral("");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QStringLiteral("");
}

void TestWebCookie::openUrlOnlyForTheLocalService()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // The port passed in is a default: it fills the bare address to give 28090, while the row with
    // 1234 keeps its own.
    QCOMPARE(MyWebWidgets::serviceAddress(url, 28090).toString(), expected);
}

KV_TEST_MAIN(TestWebCookie)
#include "tst_webcookie.moc"
