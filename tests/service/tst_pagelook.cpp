/*
 * Loads the service's pages in a shown web view and checks how they look and react: table columns
 * must keep their widths when a cell's text grows, and labels and buttons must refuse text
 * selection while data cells allow it. The sign-in happens once, before the tests, and its token
 * is reused for every row. Each row then gets a new profile and view, primed with cookies, and
 * waits for a script condition before it measures anything. After the row both are dropped, so no
 * page state passes to the next one.
 */
#include "KvTestMain.h"
#include "PageScript.h"
#include "ServiceFixture.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

// How the service's pages behave under the pointer and as their data changes.
class tst_PageLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tableColumnsKeepTheirWidths_data();
    void tableColumnsKeepTheirWidths();
    void labelsAndButtonsAreNotSelectable_data();
    void labelsAndButtonsAreNotSelectable();

private:
    QWebEnginePage* open(const QString& hash, const QString& readyScript);
    QVariant run(const QString& script) { return KvTest::evaluateOrNoAnswer(m_view->page(), script); }

    ServiceFixture m_service;
    QString m_token;
    // Declared before m_view, so that destruction in reverse order removes the view and its page
    // before the profile they use.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
};

void tst_PageLook::initTestCase()
{
    QVERIFY(m_service.isRunning());
    QVERIFY(m_service.createSuperUser());
    m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!m_token.isEmpty());
    // A few entries for the system log page.
    for (int description : {1, 2, 3})
        QCOMPARE(m_service
                     .post(QStringLiteral("/api/systemlog"),
                           {{QStringLiteral("type"), 1},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("node"), QString()}},
                           m_token)
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
}

void tst_PageLook::cleanup()
{
    // The page belongs to the view and uses the profile, so the view has to go first; Qt requires
    // a profile to outlive its pages.
    m_view.reset();
    m_profile.reset();
}

// Gives null, after a warning, when the page fails to load or readyScript does not become true in
// time; callers check it with QVERIFY.
QWebEnginePage* tst_PageLook::open(const QString& hash, const QString& readyScript)
{
    // Relies on cleanup() having dropped the previous view, as this assignment would otherwise
    // delete a profile still used by a page.
    m_profile = std::make_unique<QWebEngineProfile>();
    QSignalSpy added(m_profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
    const QUrl origin = m_service.url(QStringLiteral("/"));
    m_profile->cookieStore()->setCookie(QNetworkCookie("userToken", m_token.toLatin1()), origin);
    m_profile->cookieStore()->setCookie(QNetworkCookie("language", "en"), origin);
    // The store reports cookies set from outside only once the engine runs; the page's
    // own requests below carry them either way.
    (void)QTest::qWaitFor([&] { return added.size() >= 2; }, 1000);
    m_view = std::make_unique<QWebEngineView>();
    m_view->setPage(new QWebEnginePage(m_profile.get(), m_view.get()));
    // The size of a page in the main window on a 1366 x 768 screen.
    m_view->resize(1120, 520);
    m_view->show();
    QSignalSpy finished(m_view->page(), &QWebEnginePage::loadFinished);
    m_view->load(m_service.url(QStringLiteral("/web/static/#/") + hash));
    if (!finished.wait(20000) || !finished.first().first().toBool()) {
        qWarning("the page did not load");
        return nullptr;
    }
    // The load signal does not wait for content that the page's script adds later, so the caller's
    // own condition is polled.
    if (!KvTest::waitUntil([&] { return run(readyScript).toBool(); }, 8000)) {
        qWarning() << "not shown:" << readyScript
                   << run(QStringLiteral("document.body.innerText.slice(0, 200)"));
        return nullptr;
    }
    return m_view->page();
}

void tst_PageLook::tableColumnsKeepTheirWidths_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("cell");

    QTest::newRow("device list, a long device name")
        << QStringLiteral("deviceGroupManage") << QStringLiteral("table.grid.devices")
        << QStringLiteral("tbody tr.device .name");
    QTest::newRow("system log, a long description")
        << QStringLiteral("log") << QStringLiteral("table.grid.logs")
        << QStringLiteral("tbody tr td:nth-child(3)");
}

void tst_PageLook::tableColumnsKeepTheirWidths()
{
    QFETCH(QString, hash);
    QFETCH(QString, table);
    QFETCH(QString, cell);
    QVERIFY(open(hash, QStringLiteral("!!document.querySelector('%1 %2')").arg(table, cell)));

    // Gives the rounded widths as one text such as "120,300,80", so a single comparison covers
    // every column and sub-pixel differences do not count.
    const QString widths =
        QStringLiteral("Array.from(document.querySelectorAll('%1 thead th'))"
                       ".map(function (th) { return Math.round(th.getBoundingClientRect().width); })"
                       ".join(',')")
            .arg(table);
    const QString before = run(widths).toString();
    // A selector without a match joins to an empty text, which would compare equal before and
    // after and prove nothing.
    QVERIFY2(!before.isEmpty() && before != QStringLiteral("<no answer>"), qPrintable(before));

    // The data changes: one entry gets a text many times longer than the others.
    QCOMPARE(run(QStringLiteral(
                     "(function () { var c = document.querySelector('%1 %2');"
                     " c.textContent = new Array(30).join('Entrance hall north camera '); return true; })()")
                     .arg(table, cell))
                 .toBool(),
             true);
    // Joining 30 empty slots gives 29 copies of the 27-character phrase, 783 characters in all.
    // Reading the rectangles forces a layout, so no wait is needed.
    const QString after = run(widths).toString();
    QCOMPARE(after, before);
    // The long text is cut at its column's edge, not laid over the next one.
    QCOMPARE(run(QStringLiteral("(function () { var c = document.querySelector('%1 %2');"
                                " var td = c.closest('td'); return td.scrollWidth > td.clientWidth; })()")
                     .arg(table, cell))
                 .toBool(),
             true);
}

void tst_PageLook::labelsAndButtonsAreNotSelectable_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("userSelect");
    QTest::newRow("button") << QStringLiteral("button.btn") << QStringLiteral("none");
    QTest::newRow("table header") << QStringLiteral("table.grid th") << QStringLiteral("none");
    QTest::newRow("page title") << QStringLiteral("h2") << QStringLiteral("none");
    QTest::newRow("tree entry") << QStringLiteral(".tree li") << QStringLiteral("none");
    // The counterpart of the rows above: without it, a style that switches selection off for the
    // whole page would pass.
    QTest::newRow("data cell stays selectable")
        << QStringLiteral("table.grid td:nth-child(2)") << QStringLiteral("auto");
}

void tst_PageLook::labelsAndButtonsAreNotSelectable()
{
    QFETCH(QString, selector);
    QFETCH(QString, userSelect);
    QVERIFY(
        open(QStringLiteral("deviceGroupManage"), QStringLiteral("!!document.querySelector('tr.device')")));
    // A selector that matches nothing gives 'missing', which fails the comparison with a readable
    // value instead of a script error.
    QCOMPARE(run(QStringLiteral("(function (e) { return e ? getComputedStyle(e).userSelect : 'missing'; })("
                                "document.querySelector('%1'))")
                     .arg(selector))
                 .toString(),
             userSelect);
}

KV_TEST_MAIN(tst_PageLook)
#include "tst_pagelook.moc"
