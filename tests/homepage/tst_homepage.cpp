/*
 * Drives the home page against a running service: entries open pages in the stack, tabs follow
 * them, web pages load from the service and talk back through WebViewDataCenter, and service
 * notifications arrive over the SDK link on another thread. The client's login, models, settings
 * and log are shared by the whole run, so initTestCase logs in the super administrator and cleanup
 * puts the login and the global hooks back after each row. A test builds its own home page, acts
 * as a user, a web page or the service would, and reads the result from the stack, the tab strip,
 * the corner notices, the log file or a page's document. Passwords and tokens used on the way are
 * gathered in m_secrets; the last test looks for them in the captured messages, so it has to stay
 * last to cover the others.
 */
#include "CWebPageHelper.h"
#include "CarouseModel.h"
#include "ClientData.h"
#include "CornerNotices.h"
#include "ExportModel.h"
#include "HomePageMenuBtn.h"
#include "IClientUiElement.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvNvrPlayPage.h"
#include "KvTestMain.h"
#include "LanguageMgr.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "LogMgr.h"
#include "ModalAnswerer.h"
#include "PageScript.h"
#include "ParamsMgr.h"
#include "PlayBackVideoModel.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"
#include "TabBtnWidget.h"
#include "TestFeedTile.h"
#include "VideoModel.h"
#include "dialogs/VideoFileDlg.h"
#include "homepage/ClientRestart.h"
#include "homepage/HomePageEntries.h"
#include "homepage/HomePageLanguage.h"
#include "homepage/HomePageRules.h"
#include "homepage/HomePageUI.h"
#include "homepage/HomeStatusStrip.h"
#include "homepage/KvWebPage.h"
#include "mainframe/BottomBarUI.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/TitleBar.h"
#include "mainframe/TitleBarUI.h"
#include "webbridge/CWebComm.h"
#include "webbridge/CWebPage.h"
#include "webbridge/MyWebEngineView.h"
#include "webbridge/WebOrigin.h"
#include "webbridge/WebViewDataCenter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Accounts that the run creates in its own service. Both passwords are put into m_secrets at the
// start, since the check of the debug output searches for them.
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperatorPassword = QStringLiteral("Oper@1234");

// A page of the stack that records what reaches it. The record list outlives the page.
class RecordingPage : public KvPage
{
public:
    explicit RecordingPage(KV::PageType type) : received(std::make_shared<QList<int>>())
    {
        setPageType(type);
    }
    // Lets a test act in the middle of a teardown: deleting the home page deletes the pages in its
    // stack, and this hook then calls back into the half-destroyed home page.
    ~RecordingPage() override
    {
        if (onDestroy)
            onDestroy();
    }
    // Keeps the type of each record, and the text behind data for a device status alone. data is
    // an untyped pointer whose target depends on the type (a QString for a device status, an int
    // for a mode change), so the cast must stay behind the test of the type. A null data is
    // recorded by its type only.
    void setNotify(const KV::_NOTIFY_PARAM* record) override
    {
        received->append(record->type);
        if (record->type == KV::NOTIFY_DEVICE_STATUS && record->data)
            devices.append(*static_cast<const QString*>(record->data));
    }

    // Shared, so that a test can hold on to the list before it deletes the page and count the
    // records afterwards.
    std::shared_ptr<QList<int>> received;
    QStringList devices;
    std::function<void()> onDestroy;
};

// deleteLater() only posts an event, which is not delivered while a test function runs straight
// through. Sending the DeferredDelete events by hand carries the deletions out now; a null
// receiver means every object of this thread. Tests call it to tell a page that was only taken out
// of the stack from one that has been freed.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The corner notices the home page shows, as "title: text".
QStringList notices(const HomePageUI& home)
{
    // The search covers all descendants of the home page. A box without one of its labels still
    // gives an entry with an empty part, so the number of notices stays right.
    QStringList shown;
    for (auto* box : home.findChildren<KvLowerRightCornerMessageBox*>()) {
        const auto* title = box->findChild<QLabel*>(QStringLiteral("noticeTitle"));
        const auto* text = box->findChild<QLabel*>(QStringLiteral("noticeText"));
        shown << (title ? title->text() : QString()) + QStringLiteral(": ") +
                     (text ? text->text() : QString());
    }
    return shown;
}

// Puts a language in force as the login dialog does: stored, then its translators.
bool useLanguage(const QString& code)
{
    // init is given no language of its own, so the code has to be stored before it is called.
    // curCode is compared afterwards, because a language other than the one asked for may be in
    // force although init succeeded.
    ParamsMgr::setCurrentLanCode(code);
    return LanguageMgr::init(qApp) && LanguageMgr::curCode() == code;
}

// Runs script in the page and returns its value; invalid on a time-out. Waits in an
// event loop of its own: the web engine needs the loop turning, not polled.
QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    // A time-out and a script without a result both give an invalid value; answered tells them
    // apart. The warning goes to the default category, which does not fail a test by itself, so
    // callers that poll through QTRY macros can simply ask again.
    bool answered = false;
    const QVariant value = KvTest::evaluate(page, script, 5000, &answered);
    if (!answered)
        qWarning("the page did not run the script within 5 s");
    return value;
}

// The spy is in place before load(), so that a quick finish is not missed. The first argument of
// loadFinished is its success flag, and the && keeps it from being read from an empty spy after a
// time-out.
bool loadAndWait(QWebEngineView& view, const QUrl& url, int timeoutMs = 15000)
{
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(url);
    return loaded.wait(timeoutMs) && loaded.first().first().toBool();
}

// The web page of a function, once its first load has finished; null when none.
KvWebPage* loadedWebPage(HomePageUI& home, int pageType)
{
    // Null also when the page of that type is not a web page, or when its load takes longer than
    // 20 s. A page that is not loading is returned at once: its signal has already gone out, and a
    // new spy would wait in vain. The load's success flag is not read here, so callers go on to
    // check what the page holds.
    auto* page = qobject_cast<KvWebPage*>(home.findPage(pageType));
    if (!page)
        return nullptr;
    if (page->webWidgets().isLoading()) {
        QSignalSpy loaded(page->webWidgets().webView(), &QWebEngineView::loadFinished);
        if (!loaded.wait(20000))
            return nullptr;
    }
    return page;
}

QWebEnginePage* enginePage(KvWebPage* page)
{
    return page->webWidgets().webView()->page();
}

// How often the client's log file holds a text.
int logLines(const QString& text)
{
    // Counts occurrences, so a text that stands twice in one line counts twice; a file that cannot
    // be opened gives 0. Earlier tests may have logged the same text, so callers take the count
    // before and after and compare the two.
    QFile file(LogMgr::logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count(text.toUtf8()));
}

// QJsonObject keeps its keys sorted, so equal objects give the same text whatever order their keys
// were written in. That is what allows tests to compare this text with answers and log lines.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A peer on the loopback address that keeps the head of the last request for its page.
class RequestCapture : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which callers read from serverPort(). The peer
    // lives in the test's own thread, so it answers only while the test runs an event loop, as
    // loadAndWait does.
    RequestCapture()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A head may arrive in several pieces. They are collected for each socket
                    // until the blank line that ends it; take() then removes the entry, so that
                    // the hash keeps no bytes for a socket that is about to be deleted.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray head = m_pending.take(socket);
                    // The space after the slash limits this to the root path. A browser may also
                    // ask for other things, such as an icon, and such a head must not replace the
                    // page's.
                    if (head.startsWith("GET / "))
                        pageHead = head;
                    // The length of 13 is the 11 characters of the paragraph and the line end
                    // after it. Change the two together, or the browser waits for bytes that never
                    // come or cuts the body short.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
                                  "Connection: close\r\n\r\n<p>seen</p>\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    // Empty until the page has been asked for, so a search for a cookie in it simply fails.
    QByteArray pageHead;

private:
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// The names of the cookies in a request head (never their values, which hold the session).
QString cookieNames(const QByteArray& head)
{
    // The seven characters skipped are "Cookie:". A line such as "Cookie: userToken=abc;
    // language=de" gives "userToken, language"; trimming removes the space after each semicolon
    // and the line's carriage return.
    QStringList names;
    for (const QByteArray& line : head.split('\n')) {
        if (!line.startsWith("Cookie:"))
            continue;
        for (const QByteArray& pair : line.mid(7).split(';'))
            names << QString::fromLatin1(pair.trimmed().split('=').first());
    }
    return names.join(QStringLiteral(", "));
}

// Messages of every thread containing a text, while the watch lives.
class MessageWatch
{
public:
    // Takes the place of the process-wide message handler and passes each message on to the
    // previous one, so logging goes on as before. A message handler is a plain function and
    // carries no object, hence the static members, and hence one watch at a time. The text is set
    // before the handler is installed, because other threads may call it straight away.
    explicit MessageWatch(const QString& text)
    {
        s_text = text;
        s_seen = false;
        m_previous = qInstallMessageHandler(&MessageWatch::handler);
        s_previous = m_previous;
    }
    // Puts back the handler found at construction, not the one in force now. Handlers installed
    // later must therefore have been removed before.
    ~MessageWatch() { qInstallMessageHandler(m_previous); }
    bool seen() const { return s_seen.load(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(s_text))
            s_seen = true;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QString s_text;
    // Atomic, because the handler runs on whichever thread writes the message while the test's
    // thread reads the flag.
    static inline std::atomic<bool> s_seen{false};
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Every message of every thread, from initTestCase on, to show that none carries a secret.
class DebugCapture
{
public:
    // Nothing here takes this handler down again, so it records until the end of the run. A
    // MessageWatch installed later hands its messages on to it.
    static void start() { s_previous = qInstallMessageHandler(&DebugCapture::handler); }
    // Returns a copy made under the lock, as other threads may append while the caller walks
    // through the list.
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Only the append is done under the lock. With the previous handler inside it as well, each
    // thread that logs, and lines() too, would have to wait for the other's output.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// What the home page's SDK handlers did, in order, and on which thread.
class HandlerTrace : public QObject
{
public:
    // Entries are added inside the emit itself, so their order is the order in which the handler
    // acted. The tests declare the trace after the home page; it is therefore destroyed first and
    // its connections go with it.
    explicit HandlerTrace(HomePageUI& home)
    {
        // Direct connections: the entry is made on the thread that emits.
        connect(
            &home, &HomePageUI::sig_updateAllDeviceStatus, this, [this] { add(QStringLiteral("reload")); },
            Qt::DirectConnection);
        connect(
            &home, &HomePageUI::sig_updateDeviceStatus, this,
            [this](const QString& devId) { add(QStringLiteral("device:") + devId); }, Qt::DirectConnection);
        connect(
            WebViewDataCenter::instance(), &WebViewDataCenter::emitDataCacheNotify, this,
            [this](const QString& key, const QString&) { add(QStringLiteral("pages:") + key); },
            Qt::DirectConnection);
    }
    // A copy under the lock, since the SDK link's thread may still be adding entries.
    QStringList entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // Also true while nothing has been recorded, so callers wait for an entry first. A single
    // entry made on the GUI thread turns it false for the rest of the trace's life.
    bool allOffGuiThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_offGuiThread;
    }
    // Waits until the pages have received key (the handler's last step).
    bool waitForKey(const QString& key, int timeoutMs = 5000) const
    {
        // The wait polls and lets the GUI thread handle its events in between. Once it succeeds,
        // what the same handler did before is in the list as well, so a test may compare the whole
        // list without another wait.
        return QTest::qWaitFor([&] { return entries().contains(QStringLiteral("pages:") + key); }, timeoutMs);
    }

private:
    void add(const QString& entry)
    {
        // The thread is compared under the same lock as the append, so an entry and its effect on
        // the flag are seen together.
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
        m_offGuiThread = m_offGuiThread && QThread::currentThread() != qApp->thread();
    }
    mutable QMutex m_mutex;
    QStringList m_entries;
    bool m_offGuiThread = true;
};

// The link comes up in the background. Tests that make the service send a notification wait for it
// first, since a notification sent before that has no link to travel on.
bool sdkConnected()
{
    return QTest::qWaitFor([] { return KvLogic::clientSdk()->isConnected(); }, 10000);
}

// A token of the same form that is not this one.
QString otherToken(const QString& token)
{
    // Changes only the last character: a token ending in 7 or 1 then ends in 0, one ending in 0
    // ends in 1. Length and beginning stay the same, so nothing short of a full comparison tells
    // the two tokens apart. An empty token stays empty.
    QString other = token;
    if (!other.isEmpty())
        other.back() = other.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return other;
}

// tzset() makes the C library read TZ again; setting the variable alone may leave the old zone in
// use. The change holds for the whole process, so tests make it just before the call that needs it
// and go back to UTC right after, ahead of checks that might return early.
void setTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// QTest runs the private slots in the order of their declaration and takes the rows of a function
// from the slot of the same name ending in _data. Service and login are shared by the tests, while
// each builds its own home page, so that pages and tabs do not carry over.
class TestHomePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void everyPageTypeHasOneFunction();
    void liveEntryTwiceGivesOnePageAndOneTab();
    void tabShowsTheSamePageAndClosingDeletesIt_data();
    void tabShowsTheSamePageAndClosingDeletesIt();
    void entryRights_data();
    void entryRights();
    void alarmTabsMapToTheirOwnPages();
    void everyPageTabDragsOut_data();
    void everyPageTabDragsOut();
    void detachPageKeepsThePage();
    void detachedWebPageKeepsItsView();
    void dispatchNotifyRoutesByKind_data();
    void dispatchNotifyRoutesByKind();
    void recordsAreIgnoredDuringDestruction();
    void deviceStatusGoesThroughTheHub_data();
    void deviceStatusGoesThroughTheHub();
    void destructionLogsOutOfTheCloudSession_data();
    void destructionLogsOutOfTheCloudSession();
    void loadWebViewPrimesTheSessionCookies();
    void webEntryOpensItsServicePage_data();
    void webEntryOpensItsServicePage();
    void webTabComesBackAndClosingFreesIt_data();
    void webTabComesBackAndClosingFreesIt();
    void newTabSendsTheSessionCookies();
    void languageChoiceReachesOpenPagesAndTabs();
    void detachedWebPageFillsItsWindow();
    void webViewFillsThePage();
    void serviceStatusChangeReachesTheDevicePage();
    void pageGetsTheUserTokenSynchronously();
    void fileDialogOnceAtATime();
    void pageOpensTheSettingsTab_data();
    void pageOpensTheSettingsTab();
    void deviceConfigurationOpensItsWindow_data();
    void deviceConfigurationOpensItsWindow();
    void deviceBurstGivesOneReload();
    void deviceRemovedSignalsInOrder();
    void nodeNotificationsReachTheClientData_data();
    void nodeNotificationsReachTheClientData();
    void deviceChangeRefreshesOnlyAnOperatorsRights_data();
    void deviceChangeRefreshesOnlyAnOperatorsRights();
    void diskFullShowsTheNotice();
    void sessionEndSendsBackToTheLoginOnlyForTheOwnToken_data();
    void sessionEndSendsBackToTheLoginOnlyForTheOwnToken();
    void pageActions_data();
    void pageActions();
    void devConfigOpensLaterAndLogsNoPassword();
    void recordTimes_data();
    void recordTimes();
    void recordTimesFollowTheSystemZone_data();
    void recordTimesFollowTheSystemZone();
    void recordDownloadCreatesTheTask_data();
    void recordDownloadCreatesTheTask();
    void recordDownloadNeverReplacesAFile();
    void refusedDownloadAnswersThePage_data();
    void refusedDownloadAnswersThePage();
    void failedTaskShowsANotice();
    void downloadPutOffTellsThePage_data();
    void downloadPutOffTellsThePage();
    void savedFileCommandShowsItsNotice_data();
    void savedFileCommandShowsItsNotice();
    void snapshotStoresAThumbnail_data();
    void snapshotStoresAThumbnail();
    void p2pDownloadAsksOnlyForAWatchedChannel_data();
    void p2pDownloadAsksOnlyForAWatchedChannel();
    void p2pDownloadAsksWhereTheChannelPlays_data();
    void p2pDownloadAsksWhereTheChannelPlays();
    void playPageAsksTheHubForFullScreen_data();
    void playPageAsksTheHubForFullScreen();
    void homePageFitsTheWindow_data();
    void homePageFitsTheWindow();
    void statusStripFollowsTheService();
    void forbiddenEntriesLookForbidden_data();
    void forbiddenEntriesLookForbidden();
    void forbiddenMenuItemLooksForbidden_data();
    void forbiddenMenuItemLooksForbidden();
    void cornerNoticeInsideTheMainWindow();
    void debugOutputHoldsNoSecret();

private:
    bool loginAs(int userType, const QList<int>& rights);

    // Started once, so its users, settings, files and events carry over from test to test. Tests
    // that change its language, image type or download folder set them back for the ones that
    // follow.
    std::unique_ptr<ServiceFixture> m_service;
    // Numbers the operators, so that each one created gets a name not yet taken in the service.
    int m_users = 0;
    // Every token of this run and every password handed to the client, for the log check.
    QStringList m_secrets;
};

// The capture starts before the service and the first login, so that their messages are covered by
// the final search. The two pointer types are registered because QSignalSpy keeps the arguments of
// sig_independentFrame as QVariants and everyPageTabDragsOut reads them back.
void TestHomePage::initTestCase()
{
    DebugCapture::start();
    m_secrets << kAdminPassword << kOperatorPassword;
    qRegisterMetaType<KvPage*>();
    qRegisterMetaType<HomePageMenuBtn*>();
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
    QVERIFY(loginAs(1, {}));
}

// Runs after each row, also after one that returned early. Hub callback, browser opener and exit
// handler go first: tests let them refer to local variables, which no longer exist here, and a
// late event must not reach them. Notices are closed before the flush, so that deletions they post
// are carried out with the rest.
void TestHomePage::cleanup()
{
    IClientUiElement::setNotifyCallBack({}, nullptr);
    kvVideoModel()->setP2PLoginState(false);
    WebOrigin::setBrowserOpener({});
    ClientRestart::setExitHandler({});
    CornerNotices::closeAll();
    flushDeferredDeletes();
    // The next test may count on the super administrator. Logging in only when the user type
    // differs spares the other rows a round trip to the service.
    if (kvLibWebCommMgr()->getUserType() != 1)
        QVERIFY(loginAs(1, {}));
}

// The super administrator for type 1, otherwise a new operator with exactly these rights.
bool TestHomePage::loginAs(int userType, const QList<int>& rights)
{
    // For an operator the account is created first, and a refusal by the service ends the call
    // with the old login still in place. Otherwise the old session is closed before the new one
    // begins. The new token is noted even when the login failed: an empty one is passed over by
    // the search for secrets.
    QString user = kAdmin;
    QString password = kAdminPassword;
    if (userType != 1) {
        user = QStringLiteral("operator%1").arg(++m_users);
        password = kOperatorPassword;
        if (!m_service->createUser(user, password, userType, rights))
            return false;
    }
    kvLibWebCommMgr()->logout();
    QString message;
    const bool in = kvLibWebCommMgr()->userLogin(user, password, message) == LibWebCommMgr::LOGIN_SUCCESS;
    m_secrets << kvLibWebCommMgr()->getUserToken();
    return in;
}

void TestHomePage::everyPageTypeHasOneFunction()
{
    // Steps through the page types by number, so the enumeration must stay without gaps between
    // the two ends. The inner loop counts the table's rows for the type: a lookup alone would
    // return the first of two and hide the duplicate. Types from PAGE_DEVICE_MANAGE on must be web
    // pages with a path on the service, and the ones before it must have none of that form.
    QVERIFY(!homePageEntryForPageType(KV::PAGE_HOME));
    for (int type = KV::PAGE_LIVE_VIEW; type <= KV::PAGE_ALARM_INFORMATION; ++type) {
        const HomePageEntry* entry = homePageEntryForPageType(type);
        QVERIFY2(entry, qPrintable(QString::number(type)));
        QCOMPARE(int(entry->pageType), type);
        int rows = 0;
        for (const HomePageEntry& other : homePageEntries())
            rows += other.pageType == type ? 1 : 0;
        QCOMPARE(rows, 1);
        const bool web = type >= KV::PAGE_DEVICE_MANAGE;
        QCOMPARE(entry->opener == HomePageOpener::WebPage, web);
        QCOMPARE(entry->servicePath != nullptr && QByteArray(entry->servicePath).startsWith("/web/static/#/"),
                 web);
    }
}

// The stack holds the home page at index 0, so one opened page makes a count of 2, while tabCount
// leaves out the fixed home tab. The second click must bring the same page forward instead of
// making another, yet it is announced like the first, hence two signals.
void TestHomePage::liveEntryTwiceGivesOnePageAndOneTab()
{
    HomePageUI home(nullptr);
    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    QCOMPARE(home.pageStack()->count(), 1);
    QCOMPARE(home.tabBar()->tabCount(), 0);
    QCOMPARE(home.tabBar()->currentTabBtn()->objectName(), QStringLiteral("homeBtn"));

    QPushButton* entry = home.entryButton(QStringLiteral("livePlayBtn"));
    entry->click();
    KvPage* page = home.findPage(KV::PAGE_LIVE_VIEW);
    QVERIFY(qobject_cast<LivePage*>(page));
    QCOMPARE(page->currentTabType(), 1);
    QVERIFY(kvVideoModel()->livePageShown());

    entry->click();
    QCOMPARE(home.findPage(KV::PAGE_LIVE_VIEW), page);
    QCOMPARE(home.pageStack()->count(), 2);
    QCOMPARE(home.pageStack()->currentWidget(), page);
    QCOMPARE(home.tabBar()->tabCount(), 1);
    QCOMPARE(home.tabBar()->currentTabBtn(), home.tabButton(QStringLiteral("liveMenuBtn")));
    QCOMPARE(jumped.count(), 2);
}

// The two play pages. The last column is what the live model must report while the page is in
// front: true for live view, false for playback.
void TestHomePage::tabShowsTheSamePageAndClosingDeletesIt_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("livePageShown");
    QTest::newRow("live view") << QStringLiteral("livePlayBtn") << QStringLiteral("liveMenuBtn")
                               << int(KV::PAGE_LIVE_VIEW) << true;
    QTest::newRow("remote playback") << QStringLiteral("playbackBtn") << QStringLiteral("playbackMenuBtn")
                                     << int(KV::PAGE_REMOTE_PLAYBACK) << false;
}

// Follows one tab through its life: opened by the entry, left for the home page, brought back by
// the tab, closed with its button and opened again.
void TestHomePage::tabShowsTheSamePageAndClosingDeletesIt()
{
    QFETCH(QString, entryName);
    QFETCH(QString, tabName);
    QFETCH(int, pageType);
    QFETCH(bool, livePageShown);
    HomePageUI home(nullptr);
    HomePageMenuBtn* tab = home.tabButton(tabName);
    QVERIFY(tab);

    home.entryButton(entryName)->click();
    QPointer<KvPage> page = home.findPage(pageType);
    QVERIFY(page);
    QCOMPARE(kvVideoModel()->livePageShown(), livePageShown);
    home.findChild<QPushButton*>(QStringLiteral("homeBtn"))->click();
    QCOMPARE(home.pageStack()->currentIndex(), 0);
    tab->click();
    QCOMPARE(home.pageStack()->currentWidget(), page.data());
    QCOMPARE(home.tabBar()->currentTabBtn(), tab);

    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    tab->closeButton()->click();
    QCOMPARE(home.pageStack()->currentIndex(), 0);
    QCOMPARE(home.tabBar()->currentTabBtn()->objectName(), QStringLiteral("homeBtn"));
    QCOMPARE(home.tabBar()->findTabBtn(tab), -1);
    QVERIFY(!home.findPage(pageType));
    // Closing ends the page's work at once but deletes it later: the weak pointer is still set
    // here and becomes null only after the flush. Both halves matter, since a page that is merely
    // waiting for its deletion must not go on playing.
    QVERIFY(page && !page->isInitialised());
    QVERIFY(jumped.count() >= 1);
    flushDeferredDeletes();
    QVERIFY(!page);

    home.entryButton(entryName)->click();
    QVERIFY(home.findPage(pageType));
    // The home page keeps the tab button while it is out of the strip. The page is new after
    // reopening, but the button is the one looked up at the start, back at the first place.
    QCOMPARE(home.tabBar()->findTabBtn(tab), 0);
}

// By these rows live view needs right 10, playback 11, device management 5 and the settings 4.
// User management stays closed to an operator who holds all eleven and opens for user type 1. Face
// recognition and the TV wall are refused even to that type, so their rows have no page type.
// Granting everything but one right, or one right alone, shows which number an entry depends on.
void TestHomePage::entryRights_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<int>("userType");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<int>("pageType"); // page opened when allowed
    QTest::addColumn<bool>("allowed");
    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QList<int> allButDevices = all;
    allButDevices.removeOne(5);
    QTest::newRow("live view without right 10")
        << QStringLiteral("livePlayBtn") << 2 << QList<int>{1, 11} << 2 << false;
    QTest::newRow("live view with right 10")
        << QStringLiteral("livePlayBtn") << 2 << QList<int>{10} << 2 << true;
    QTest::newRow("playback without right 11")
        << QStringLiteral("playbackBtn") << 2 << QList<int>{10} << 3 << false;
    QTest::newRow("playback with right 11")
        << QStringLiteral("playbackBtn") << 2 << QList<int>{11} << 3 << true;
    QTest::newRow("device management without right 5")
        << QStringLiteral("deviceManageBtn") << 2 << allButDevices << 4 << false;
    QTest::newRow("settings with right 4") << QStringLiteral("settingBtn") << 2 << QList<int>{4} << 8 << true;
    QTest::newRow("alarm configuration with right 8 only")
        << QStringLiteral("AlarmBtn") << 2 << QList<int>{8} << 5 << false;
    QTest::newRow("user management, operator with every right")
        << QStringLiteral("userManageBtn") << 2 << all << 11 << false;
    QTest::newRow("user management, super administrator")
        << QStringLiteral("userManageBtn") << 1 << QList<int>{} << 11 << true;
    QTest::newRow("face recognition, super administrator")
        << QStringLiteral("AIFaceBtn") << 1 << QList<int>{} << 0 << false;
    QTest::newRow("TV wall, super administrator")
        << QStringLiteral("tvWallBtn") << 1 << QList<int>{} << 0 << false;
}

// Asks checkUserRights first and then clicks, so that the rule and its effect are tested apart. A
// refusal must show exactly one notice and change nothing else: no signal, no page in the stack,
// no tab.
void TestHomePage::entryRights()
{
    QFETCH(QString, entryName);
    QFETCH(int, userType);
    QFETCH(QList<int>, rights);
    QFETCH(int, pageType);
    QFETCH(bool, allowed);
    QVERIFY(loginAs(userType, rights));
    HomePageUI home(nullptr);
    QPushButton* entry = home.entryButton(entryName);
    QVERIFY(entry);
    QCOMPARE(home.checkUserRights(entry), allowed);

    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    entry->click();
    if (allowed) {
        QVERIFY(notices(home).isEmpty());
        QCOMPARE(jumped.count(), 1);
        // A page type of 0 means that the row names no page to look for.
        if (pageType != 0) {
            QVERIFY(home.findPage(pageType));
            QCOMPARE(home.pageStack()->currentWidget(), home.findPage(pageType));
        }
    } else {
        QCOMPARE(notices(home), QStringList{QStringLiteral("Note: No permission")});
        QCOMPARE(jumped.count(), 0);
        QCOMPARE(home.pageStack()->count(), 1);
        QCOMPARE(home.pageStack()->currentIndex(), 0);
        QCOMPARE(home.tabBar()->tabCount(), 0);
    }
}

// The two alarm functions share one tab object name, so a lookup by name alone cannot tell them
// apart; the page type passed to tabButton does. Opens both, closes one, and makes sure that the
// other's page and tab are untouched.
void TestHomePage::alarmTabsMapToTheirOwnPages()
{
    HomePageUI home(nullptr);
    HomePageMenuBtn* configTab = home.tabButton(QStringLiteral("AlarmMenuBtn"), KV::PAGE_ALARM_CONFIGURATION);
    HomePageMenuBtn* infoTab = home.tabButton(QStringLiteral("AlarmMenuBtn"), KV::PAGE_ALARM_INFORMATION);
    QVERIFY(configTab && infoTab && configTab != infoTab);
    QCOMPARE(configTab->objectName(), infoTab->objectName());

    home.entryButton(QStringLiteral("AlarmBtn"))->click();
    home.entryButton(QStringLiteral("alarmInfoBtn"))->click();
    QPointer<KvPage> configPage = home.findPage(KV::PAGE_ALARM_CONFIGURATION);
    QPointer<KvPage> infoPage = home.findPage(KV::PAGE_ALARM_INFORMATION);
    QVERIFY(configPage && infoPage && configPage != infoPage);
    QCOMPARE(home.tabBar()->tabCount(), 2);
    QVERIFY(home.isAlarmInfoTabCurrent());
    configTab->click();
    QCOMPARE(home.pageStack()->currentWidget(), configPage.data());
    QVERIFY(!home.isAlarmInfoTabCurrent());

    infoTab->closeButton()->click();
    flushDeferredDeletes();
    QVERIFY(!infoPage);
    QCOMPARE(home.findPage(KV::PAGE_ALARM_CONFIGURATION), configPage.data());
    // With the information tab gone the configuration tab stands at index 0, the first place after
    // the home tab.
    QCOMPARE(home.tabBar()->findTabBtn(configTab), 0);

    // The real-time alarm window opens the alarm information entry.
    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    home.onClickedALarmInfoPage();
    QCOMPARE(jumped.count(), 1);
    QVERIFY(notices(home).isEmpty());
    QVERIFY(home.findPage(KV::PAGE_ALARM_INFORMATION));
    QVERIFY(home.isAlarmInfoTabCurrent());
    QCOMPARE(home.findPage(KV::PAGE_ALARM_CONFIGURATION), configPage.data());
}

// In the rows without a page the tab stands in the strip while the stack has nothing of its type.
// Dragging it out must then request no window, as there is nothing to put into one.
void TestHomePage::everyPageTabDragsOut_data()
{
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<bool>("detached");
    QTest::newRow("live view") << QStringLiteral("liveMenuBtn") << 2 << true << true;
    QTest::newRow("live view without its page") << QStringLiteral("liveMenuBtn") << 2 << false << false;
    QTest::newRow("remote playback") << QStringLiteral("playbackMenuBtn") << 3 << true << true;
    QTest::newRow("remote playback without its page")
        << QStringLiteral("playbackMenuBtn") << 3 << false << false;
    QTest::newRow("settings") << QStringLiteral("settingMenuBtn") << 8 << true << true;
    QTest::newRow("device manage") << QStringLiteral("deviceManageMenuBtn") << 4 << true << true;
    QTest::newRow("alarm configuration") << QStringLiteral("AlarmMenuBtn") << 5 << true << true;
    QTest::newRow("alarm information") << QStringLiteral("AlarmMenuBtn") << 12 << true << true;
    QTest::newRow("system log") << QStringLiteral("systemLogMenuBtn") << 9 << true << true;
}

// RecordingPage takes the place of the real pages: finding the page for a tab goes by its type, so
// no web page has to be loaded. The signal is emitted directly instead of simulating a mouse drag.
// In the rows without a page, page stays null, and the last comparison then says that findPage
// still finds nothing.
void TestHomePage::everyPageTabDragsOut()
{
    QFETCH(QString, tabName);
    QFETCH(int, pageType);
    QFETCH(bool, withPage);
    QFETCH(bool, detached);
    HomePageUI home(nullptr);
    HomePageMenuBtn* tab = home.tabButton(tabName, pageType);
    QVERIFY(tab);
    KvPage* page = nullptr;
    if (withPage) {
        page = new RecordingPage(KV::PageType(pageType));
        home.pageStack()->addWidget(page);
    }
    home.tabBar()->insertTabBtn(tab);

    QSignalSpy requested(&home, &HomePageUI::sig_independentFrame);
    emit tab->dragOuted();
    QCOMPARE(requested.count(), detached ? 1 : 0);
    if (detached) {
        QCOMPARE(requested.first().at(0).value<KvPage*>(), page);
        QCOMPARE(requested.first().at(1).value<HomePageMenuBtn*>(), tab);
    }
    // Asking is all the home page does; the page and its tab stay until detached.
    QCOMPARE(home.findPage(pageType), page);
    QCOMPARE(home.tabBar()->findTabBtn(tab), 0);
}

// After detachPage the caller is responsible for the page: the home page drops it from the stack
// and the strip but neither deletes nor un-initialises it. The flush would carry out a deletion
// posted by mistake. As no window takes the page over in this test, it is deleted by hand at the
// end.
void TestHomePage::detachPageKeepsThePage()
{
    HomePageUI home(nullptr);
    home.entryButton(QStringLiteral("livePlayBtn"))->click();
    home.entryButton(QStringLiteral("playbackBtn"))->click();
    HomePageMenuBtn* liveTab = home.tabButton(QStringLiteral("liveMenuBtn"));
    liveTab->click();
    QPointer<KvPage> live = home.findPage(KV::PAGE_LIVE_VIEW);
    QCOMPARE(home.pageStack()->currentWidget(), live.data());

    home.detachPage(live, liveTab);
    QCOMPARE(home.pageStack()->indexOf(live), -1);
    QVERIFY(!home.findPage(KV::PAGE_LIVE_VIEW));
    QCOMPARE(home.tabBar()->findTabBtn(liveTab), -1);
    // Strip and stack agree: the home page is shown with the home tab.
    QCOMPARE(home.pageStack()->currentIndex(), 0);
    QCOMPARE(home.tabBar()->currentTabBtn()->objectName(), QStringLiteral("homeBtn"));
    QVERIFY(home.findPage(KV::PAGE_REMOTE_PLAYBACK));
    flushDeferredDeletes();
    QVERIFY(live);
    QVERIFY(live->isInitialised());

    // Opening live view again makes a new page.
    home.entryButton(QStringLiteral("livePlayBtn"))->click();
    KvPage* again = home.findPage(KV::PAGE_LIVE_VIEW);
    QVERIFY(again && again != live);
    delete live.data();
}

// Reads window.kvCurrentView, the route kept by the page's own script, before and after the move.
// The second read is made without a retry: a view that had to load again would not have the route
// yet, and the comparison would fail.
void TestHomePage::detachedWebPageKeepsItsView()
{
    HomePageUI home(nullptr);
    home.resize(1600, 860);
    home.show();
    home.entryButton(QStringLiteral("settingBtn"))->click();
    KvWebPage* page = loadedWebPage(home, KV::PAGE_SETTING);
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(enginePage(page), QStringLiteral("window.kvCurrentView")).toString(),
                              QStringLiteral("/systemSet"), 10000);
    // As the main window detaches a dragged tab.
    HomePageMenuBtn* tab = home.tabButton(QStringLiteral("settingMenuBtn"));
    home.detachPage(page, tab);
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(page, tab, nullptr);
    // Deletes the window on every way out of the test, also after a failed check. The guard is
    // declared after the home page, so it runs before the home page is destroyed.
    const auto cleanUp = qScopeGuard([&] { delete window.data(); });
    QVERIFY(QTest::qWaitForWindowExposed(window.data(), 5000));
    QVERIFY(!home.findPage(KV::PAGE_SETTING));
    QCOMPARE(page->window(), static_cast<QWidget*>(window.data()));
    QVERIFY(page->webWidgets().webView()->isVisible());
    // The same page goes on running in its new window, not loaded again.
    QCOMPARE(evaluate(enginePage(page), QStringLiteral("window.kvCurrentView")).toString(),
             QStringLiteral("/systemSet"));
    QCOMPARE(evaluate(enginePage(page), QStringLiteral("1 + 1")).toInt(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(page->webWidgets().webView()->width() > 0, 5000);
}

// By these rows kinds 46 to 48 reach no page; 13, 25, 58, 59 and 64 go to both play pages wherever
// they stand in the stack; 39 goes to live view alone; 40, 45 and 65 go to playback alone; 42 and
// 53 go to the page in front. The rows put the web page in front unless that matters, so a record
// sent to the current page by mistake shows up in toWeb.
void TestHomePage::dispatchNotifyRoutesByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withPlayback");
    QTest::addColumn<QString>("current"); // "home", "live" or "web"
    QTest::addColumn<int>("toLive");
    QTest::addColumn<int>("toPlayback");
    QTest::addColumn<int>("toWeb");
    struct Row
    {
        const char* name;
        int type;
        bool withPlayback;
        const char* current;
        int toLive, toPlayback, toWeb;
    };
    const Row rows[] = {
        {"46 loading stage", 46, true, "web", 0, 0, 0},
        {"47 login state", 47, true, "web", 0, 0, 0},
        {"48 logout state", 48, true, "web", 0, 0, 0},
        {"13 play state", 13, true, "web", 1, 1, 0},
        {"25 record state", 25, true, "web", 1, 1, 0},
        {"58 device tree", 58, true, "web", 1, 1, 0},
        {"59 channel names", 59, true, "web", 1, 1, 0},
        {"59 without playback page", 59, false, "web", 1, 0, 0},
        {"64 device status", 64, true, "web", 1, 1, 0},
        {"39 live stop", 39, true, "web", 1, 0, 0},
        {"40 playback stop", 40, true, "web", 0, 1, 0},
        {"45 playback time", 45, true, "web", 0, 1, 0},
        {"65 playback download", 65, true, "web", 0, 1, 0},
        {"53 to the current web page", 53, true, "web", 0, 0, 1},
        {"53 to the current live page", 53, true, "live", 1, 0, 0},
        {"53 while the home page is shown", 53, true, "home", 0, 0, 0},
        {"42 mode to the current page", 42, true, "web", 0, 0, 1},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.type << row.withPlayback << QString::fromLatin1(row.current)
                                << row.toLive << row.toPlayback << row.toWeb;
}

// Builds a stack of the home page and up to three recording pages, brings one to the front, sends
// one record and counts what each page received.
void TestHomePage::dispatchNotifyRoutesByKind()
{
    QFETCH(int, type);
    QFETCH(bool, withPlayback);
    QFETCH(QString, current);
    QFETCH(int, toLive);
    QFETCH(int, toPlayback);
    QFETCH(int, toWeb);
    HomePageUI home(nullptr);
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    auto* playback = new RecordingPage(KV::PAGE_REMOTE_PLAYBACK);
    auto* web = new RecordingPage(KV::PAGE_SETTING);
    home.pageStack()->addWidget(live);
    if (withPlayback)
        home.pageStack()->addWidget(playback);
    home.pageStack()->addWidget(web);
    if (current == QLatin1String("live"))
        home.pageStack()->setCurrentWidget(live);
    else if (current == QLatin1String("web"))
        home.pageStack()->setCurrentWidget(web);
    else
        home.pageStack()->setCurrentIndex(0);

    int mode = 0;
    QString guid = QStringLiteral("guid-1");
    KV::_NOTIFY_PARAM record;
    record.type = type;
    // The record carries a pointer whose target has to match its type: an int for a mode change, a
    // text for the others used here. Both are locals of this function, so they are valid for the
    // length of the call only, which is enough because the record is routed within it.
    record.data = type == KV::NOTIFY_MODE_CHANGE ? static_cast<void*>(&mode) : static_cast<void*>(&guid);
    home.dispatchNotify(&record);

    QCOMPARE(live->received->count(), toLive);
    QCOMPARE(playback->received->count(), toPlayback);
    QCOMPARE(web->received->count(), toWeb);
    // Not in the stack, so no parent deletes it.
    if (!withPlayback)
        delete playback;
}

// The first record shows that the route to the live page works, so that the unchanged count at the
// end means something. The page being destroyed then sends a second one through the home page
// while that is itself being deleted, and it must go nowhere.
void TestHomePage::recordsAreIgnoredDuringDestruction()
{
    auto* home = new HomePageUI(nullptr);
    // A page whose teardown raises a record meant for the live view page, which is
    // still alive at that moment.
    auto* leaving = new RecordingPage(KV::PAGE_SETTING);
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    home->pageStack()->addWidget(leaving);
    home->pageStack()->addWidget(live);
    // Taken now, because the live page is deleted together with the home page, before the last
    // comparison.
    const std::shared_ptr<QList<int>> liveReceived = live->received;
    bool raised = false;
    leaving->onDestroy = [home, &raised] {
        QString guid = QStringLiteral("guid-1");
        KV::_NOTIFY_PARAM record{KV::NOTIFY_PLAY_STATE, &guid};
        home->dispatchNotify(&record);
        raised = true;
    };

    KV::_NOTIFY_PARAM before{KV::NOTIFY_PLAY_STATE, nullptr};
    home->dispatchNotify(&before);
    QCOMPARE(liveReceived->count(), 1);
    delete home;
    // Shows that the hook really ran; without this the test would also pass if no record had been
    // raised at all.
    QVERIFY(raised);
    QCOMPARE(liveReceived->count(), 1);
}

void TestHomePage::deviceStatusGoesThroughTheHub_data()
{
    QTest::addColumn<bool>("fromVideoModel");
    QTest::newRow("home page signal") << false;
    QTest::newRow("live model signal") << true;
}

// A status change may come from the home page's own signal or from the live model's. Either way it
// must pass the hub once and come back through dispatchNotify; a page that was fed directly as
// well would list the device twice.
void TestHomePage::deviceStatusGoesThroughTheHub()
{
    QFETCH(bool, fromVideoModel);
    HomePageUI home(nullptr);
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    home.pageStack()->addWidget(live);
    // The main window's hub: every record goes on to the home page's routing.
    QList<int> hubTypes;
    IClientUiElement::setNotifyCallBack(
        [&home, &hubTypes](const KV::_NOTIFY_PARAM* record, void*) {
            hubTypes.append(record->type);
            home.dispatchNotify(record);
            return 0;
        },
        &home);

    if (fromVideoModel)
        emit kvVideoModel()->sig_updateDeviceStatus(QStringLiteral("device-7"));
    else
        emit home.sig_updateDeviceStatus(QStringLiteral("device-7"));

    QCOMPARE(hubTypes, QList<int>{KV::NOTIFY_DEVICE_STATUS});
    QCOMPARE(live->devices, QStringList{QStringLiteral("device-7")});
}

void TestHomePage::destructionLogsOutOfTheCloudSession_data()
{
    QTest::addColumn<bool>("cloudLoggedIn");
    QTest::newRow("cloud session open") << true;
    QTest::newRow("no cloud session") << false;
}

// The cloud state is set by hand on the video model, so no cloud login is needed. The logout is
// recognised by its message in the log.
void TestHomePage::destructionLogsOutOfTheCloudSession()
{
    QFETCH(bool, cloudLoggedIn);
    IPfClientSdk* sdk = KvLogic::clientSdk();
    QTRY_VERIFY_WITH_TIMEOUT(sdk->isConnected(), 10000);
    auto* home = new HomePageUI(nullptr);
    kvVideoModel()->setP2PLoginState(cloudLoggedIn);

    // Installed after the home page has been built and directly before its deletion, so that
    // messages from earlier do not count.
    MessageWatch watch(QStringLiteral("p2p logout"));
    delete home;
    // The service handles the link's messages in order: once the ping is answered, a
    // logout sent before it has been seen.
    std::string answer;
    // The answer matters most to the row without a cloud session: there a logout that was not seen
    // must mean that none was sent, not that it is still on its way.
    QCOMPARE(sdk->requestInterface()->requestSync(3, "{}", "", 5000, answer), 0);
    QCOMPARE(watch.seen(), cloudLoggedIn);
}

// The cookies lie in the web engine's profile, not in one page. The views made here name no
// profile and so use the default one. The first look is at a peer that shows the raw request, the
// second at the service, which shows that the session is accepted.
void TestHomePage::loadWebViewPrimesTheSessionCookies()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    QVERIFY(!token.isEmpty());
    // The language cookie carries the client's language.
    auto restore = qScopeGuard([] { useLanguage(QStringLiteral("en")); });
    // A language other than the usual English, so that its code in the request can only come from
    // the client's choice. The guard above puts English back on every way out.
    QVERIFY(useLanguage(QStringLiteral("de")));

    auto cookieWindows = [] {
        QList<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == QStringLiteral("空白页面"))
                found << window;
        }
        return found;
    };
    auto home = std::make_unique<HomePageUI>(nullptr);
    home->loadWebView();
    home->loadWebView();
    // The window that sets the cookies is found by its title among the application's top-level
    // widgets. Calling loadWebView twice must still leave a single one, and it is never shown to
    // the user.
    QCOMPARE(cookieWindows().size(), 1);
    QVERIFY(!cookieWindows().first()->isVisible());

    // A new page's request carries both cookies (they do not depend on the port).
    RequestCapture capture;
    QVERIFY(capture.isListening());
    const QUrl captureUrl(QStringLiteral("http://127.0.0.1:%1/").arg(capture.serverPort()));
    const QByteArray tokenCookie = "userToken=" + token.toUtf8();
    QElapsedTimer clock;
    clock.start();
    bool carried = false;
    // Cookies are set asynchronously, so an early request may leave without them. Each round loads
    // the page in a new view and tries again, for up to 10 s; && stops at the load when that
    // fails, so an old head is not taken for a new one.
    while (!carried && clock.elapsed() < 10000) {
        QWebEngineView view;
        carried = loadAndWait(view, captureUrl, 5000) && capture.pageHead.contains(tokenCookie) &&
                  capture.pageHead.contains("language=de");
        if (!carried)
            QTest::qWait(100);
    }
    QVERIFY2(carried, qPrintable(QStringLiteral("cookies sent: ") + cookieNames(capture.pageHead)));

    // The service takes the session from a new page's request.
    QWebEngineView view;
    QVERIFY(loadAndWait(view, m_service->url(QStringLiteral("/api/status"))));
    // fetch() answers later than evaluate returns. The script therefore leaves the answer in a
    // variable of the page, null until then, and the loop below asks for it until it is no longer
    // empty.
    evaluate(view.page(), QStringLiteral("window.__info = null; fetch('/api/user/info')"
                                         ".then(r => r.text()).then(t => window.__info = t);"));
    QString info;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(info = evaluate(view.page(), QStringLiteral("window.__info")).toString()).isEmpty(), 10000);
    const QJsonObject answer = QJsonDocument::fromJson(info.toUtf8()).object();
    // toInt(-1) makes an answer without a code fail. A plain toInt() would read the missing value
    // as 0, which stands for success. The same form is used wherever this file checks a code.
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(answer.value(QStringLiteral("userName")).toString(), kAdmin);

    // The window goes with the home page, long before the application object.
    home.reset();
    QVERIFY(cookieWindows().isEmpty());
}

// Each row names the entry, its tab, the page type and the address on the service that belong
// together. Both alarm rows use the same tab name and differ in their type.
void TestHomePage::webEntryOpensItsServicePage_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<QString>("path");
    struct Row
    {
        const char* entry;
        const char* tab;
        int type;
        const char* path;
    };
    const Row rows[] = {
        {"deviceManageBtn", "deviceManageMenuBtn", 4, "/web/static/#/deviceGroupManage"},
        {"AlarmBtn", "AlarmMenuBtn", 5, "/web/static/#/alarmConfiguration"},
        {"eMapBtn", "eMapMenuBtn", 6, "/web/static/#/eMap"},
        {"eventRetrievalBtn", "eventRetrievalMenuBtn", 7, "/web/static/#/eventRetrieval"},
        {"settingBtn", "settingMenuBtn", 8, "/web/static/#/systemSet"},
        {"systemLogBtn", "systemLogMenuBtn", 9, "/web/static/#/log"},
        {"storageBtn", "storageMenuBtn", 10, "/web/static/#/recordPlan"},
        {"userManageBtn", "userMenuBtn", 11, "/web/static/#/userManage"},
        {"alarmInfoBtn", "AlarmMenuBtn", 12, "/web/static/#/alarmInformation"},
    };
    // The row's name is the path without the 14 characters of "/web/static/#/", so the map's row
    // is called eMap.
    for (const Row& row : rows)
        QTest::newRow(row.path + 14) << QString::fromLatin1(row.entry) << QString::fromLatin1(row.tab)
                                     << row.type << QString::fromLatin1(row.path);
}

// One click must open the page, bring it and its tab to the front and announce it once. The
// address is compared as a whole text, so that a doubled slash or an encoded "#" would be found
// too.
void TestHomePage::webEntryOpensItsServicePage()
{
    QFETCH(QString, entryName);
    QFETCH(QString, tabName);
    QFETCH(int, pageType);
    QFETCH(QString, path);
    HomePageUI home(nullptr);
    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    home.entryButton(entryName)->click();

    auto* page = qobject_cast<KvWebPage*>(home.findPage(pageType));
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("webPageFrame"));
    QCOMPARE(home.pageStack()->currentWidget(), page);
    QCOMPARE(home.tabBar()->currentTabBtn(), home.tabButton(tabName, pageType));
    QCOMPARE(jumped.count(), 1);
    // The loopback base, a colon, the port and the path: nothing added or removed.
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port()) + path;
    QTRY_COMPARE_WITH_TIMEOUT(page->webWidgets().webView()->url().toString(), address, 5000);
    QVERIFY(loadedWebPage(home, pageType));
    // mid(13) cuts off "/web/static/#" and leaves the route with its slash, "/eMap" for the map.
    // The page's script sets the variable only once it shows that view, hence the retries.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(enginePage(page), QStringLiteral("window.kvCurrentView")).toString(),
                              path.mid(13), 10000);
}

void TestHomePage::webTabComesBackAndClosingFreesIt_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<int>("pageType");
    QTest::newRow("electronic map") << QStringLiteral("eMapBtn") << 6;
    QTest::newRow("alarm configuration") << QStringLiteral("AlarmBtn") << 5;
    QTest::newRow("alarm information") << QStringLiteral("alarmInfoBtn") << 12;
}

// Holds weak pointers to the page, its view, the engine's page, the bridge object and the channel.
// Closing the tab has to free all five: one of them left behind would mean that web content goes
// on using memory each time a tab is opened and closed.
void TestHomePage::webTabComesBackAndClosingFreesIt()
{
    QFETCH(QString, entryName);
    QFETCH(int, pageType);
    HomePageUI home(nullptr);
    QPushButton* entry = home.entryButton(entryName);
    // The tab's name is taken from the entry table, and the page type is passed along because the
    // two alarm functions share one name.
    HomePageMenuBtn* tab =
        home.tabButton(QLatin1String(homePageEntryForPageType(pageType)->tabObjectName), pageType);
    entry->click();
    QPointer<KvWebPage> page = qobject_cast<KvWebPage*>(home.findPage(pageType));
    QVERIFY(page);
    QPointer<MyWebEngineView> view = page->webWidgets().webView();
    QPointer<QWebEnginePage> engine = view->page();
    QPointer<CWebComm> bridge = page->webWidgets().webComm();
    QPointer<QWebChannel> channel = page->webWidgets().webChannel();
    QVERIFY(view && engine && bridge && channel);

    // Entry twice, then home and the tab: one page and one tab, brought forward each time.
    entry->click();
    home.findChild<QPushButton*>(QStringLiteral("homeBtn"))->click();
    QCOMPARE(home.pageStack()->currentIndex(), 0);
    tab->click();
    QCOMPARE(home.pageStack()->currentWidget(), page.data());
    QCOMPARE(home.pageStack()->count(), 2);
    QCOMPARE(home.tabBar()->tabCount(), 1);
    QCOMPARE(home.tabBar()->currentTabBtn(), tab);

    tab->closeButton()->click();
    QCOMPARE(home.pageStack()->currentIndex(), 0);
    QCOMPARE(home.tabBar()->findTabBtn(tab), -1);
    QVERIFY(!home.findPage(pageType));
    flushDeferredDeletes();
    QVERIFY(!page);
    QVERIFY(!view);
    QVERIFY(!engine);
    QVERIFY(!bridge);
    QVERIFY(!channel);

    entry->click();
    // The old page is gone by now, so this is a new one, while the tab is the same button put back
    // into the strip.
    QVERIFY(qobject_cast<KvWebPage*>(home.findPage(pageType)));
    QCOMPARE(home.tabBar()->findTabBtn(tab), 0);
}

// Sets the service to German and the client to Chinese. A page that comes up in Chinese therefore
// took its language from the client's cookie and not from the stored setting.
void TestHomePage::newTabSendsTheSessionCookies()
{
    // The pages speak the client's language, whatever the service has stored.
    const QString token = kvLibWebCommMgr()->getUserToken();
    auto storeLanguage = [this, &token](const QString& language) {
        return m_service
                   ->post(QStringLiteral("/api/settings"), {{QStringLiteral("language"), language}}, token)
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
    };
    QVERIFY(storeLanguage(QStringLiteral("de")));
    QVERIFY(useLanguage(QStringLiteral("zh_CN")));
    HomePageUI home(nullptr);
    home.loadWebView();
    home.entryButton(QStringLiteral("systemLogBtn"))->click();
    KvWebPage* page = loadedWebPage(home, KV::PAGE_SYSTEM_LOG);
    // Both languages go back before the first check on the page, since a failed check returns at
    // once and later tests expect English texts.
    const bool restored = useLanguage(QStringLiteral("en")) && storeLanguage(QStringLiteral("en"));
    QVERIFY(page);
    QVERIFY(restored);

    // The service writes the page language from the "language" cookie of the page's
    // first request.
    QCOMPARE(evaluate(enginePage(page), QStringLiteral("document.documentElement.lang")).toString(),
             QStringLiteral("zh_CN"));
    // An authenticated route answers a request that carries nothing but the cookies.
    evaluate(enginePage(page),
             QStringLiteral("window.__info = null; fetch('/api/user/info', {credentials: "
                            "'same-origin'}).then(r => r.text()).then(t => window.__info = t);"));
    QString info;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(info = evaluate(enginePage(page), QStringLiteral("window.__info")).toString()).isEmpty(), 10000);
    const QJsonObject answer = QJsonDocument::fromJson(info.toUtf8()).object();
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(answer.value(QStringLiteral("userName")).toString(), kAdmin);
}

// A web page dragged out of a main window fills its new, larger window right under the
// title bar, and follows the window when it grows.
void TestHomePage::detachedWebPageFillsItsWindow()
{
    // The home page gets a small size first, so that the view has to grow when its page moves into
    // the detached window.
    HomePageUI home(nullptr);
    home.resize(1366, 640);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    home.loadWebView();
    home.entryButton(QStringLiteral("systemLogBtn"))->click();
    KvWebPage* log = loadedWebPage(home, KV::PAGE_SYSTEM_LOG);
    QVERIFY(log);
    HomePageMenuBtn* logTab = home.tabButton(QStringLiteral("systemLogMenuBtn"));
    QVERIFY(logTab);
    home.detachPage(log, logTab);
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(log, logTab, nullptr);
    const auto closeWindow = qScopeGuard([&] { delete window.data(); });
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    auto* bar = window->findChild<TitleBar*>();
    auto* view = log->findChild<MyWebEngineView*>();
    QVERIFY(bar && view);
    // Two rounds, the second with a window 200 pixels taller. QRect::bottom() is the last row of
    // the title bar, so the first free row is bottom() + 1, and one more pixel stays empty above
    // the view. At the lower end one pixel stays empty too, which puts the row after the view at
    // height() - 1.
    for (const QSize& size : {window->size(), window->size() + QSize(0, 200)}) {
        window->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(view->mapTo(window.data(), QPoint(0, 0)).y(), bar->geometry().bottom() + 2,
                                  3000);
        QTRY_COMPARE_WITH_TIMEOUT(view->mapTo(window.data(), QPoint(0, view->height())).y(),
                                  window->height() - 1, 3000);
    }
}

// The language chosen in the settings page reaches the client at once: the home page's
// tabs and entries, a detached window's tab, and every open page, which reloads in it.
void TestHomePage::languageChoiceReachesOpenPagesAndTabs()
{
    // Goes from English to German through the settings page and back to English through
    // HomePageLanguage. The log page is in a detached window meanwhile, so that a page outside the
    // stack is covered too.
    QVERIFY(useLanguage(QStringLiteral("en")));
    HomePageUI home(nullptr);
    home.loadWebView();
    home.entryButton(QStringLiteral("systemLogBtn"))->click();
    KvWebPage* log = loadedWebPage(home, KV::PAGE_SYSTEM_LOG);
    home.entryButton(QStringLiteral("settingBtn"))->click();
    KvWebPage* settings = loadedWebPage(home, KV::PAGE_SETTING);
    QVERIFY(log && settings);
    HomePageMenuBtn* logTab = home.tabButton(QStringLiteral("systemLogMenuBtn"));
    QVERIFY(logTab);
    QCOMPARE(logTab->text(), QStringLiteral("SystemLog"));
    // The log page goes on in a detached window, as a dragged tab does.
    home.detachPage(log, logTab);
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(log, logTab, nullptr);
    const auto closeWindow = qScopeGuard([&] { delete window.data(); });
    auto* windowBar = window->findChild<TitleBar*>();
    QVERIFY(windowBar && windowBar->tabCopy());
    // The copy in a detached window adds a number to the function's name. A change of language has
    // to translate the name and keep the number, as the later comparisons with "(1)" check.
    QCOMPARE(windowBar->tabCopy()->text(), QStringLiteral("SystemLog(1)"));

    // Gives the selected language and the page's heading as one text, such as "en Setting", so
    // that both are read at the same moment. It is empty while the page has no language list yet,
    // and the retries then go on.
    const QString choice = QStringLiteral(
        "(function (s) { return s ? s.value + ' ' + document.querySelector('#view h2').textContent : ''; })("
        "document.querySelector('select.language'))");
    QWebEnginePage* settingsPage = enginePage(settings);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(settingsPage, choice).toString(), QStringLiteral("en Setting"), 10000);
    // The user chooses German and saves.
    evaluate(settingsPage, QStringLiteral("document.querySelector('select.language').value = 'de';"
                                          " document.querySelector('.saveBtn').click(); true"));

    // Only this check waits. The ones after it are made without a retry, so the other tab, the
    // window's copy, the entry and the heading have to be translated in the same pass as this tab.
    QTRY_COMPARE_WITH_TIMEOUT(logTab->text(), QStringLiteral("Systemprotokoll"), 10000);
    QCOMPARE(home.tabButton(QStringLiteral("settingMenuBtn"))->text(), QStringLiteral("Einstellungen"));
    QCOMPARE(windowBar->tabCopy()->text(), QStringLiteral("Systemprotokoll(1)"));
    QCOMPARE(home.entryButton(QStringLiteral("settingBtn"))->text(), QStringLiteral("Einstellungen"));
    QCOMPARE(home.findChild<QLabel*>(QStringLiteral("functionLab"))->text(),
             QStringLiteral("Häufige Funktionen"));
    QCOMPARE(LanguageMgr::curCode(), QStringLiteral("de"));
    QCOMPARE(ParamsMgr::currentLanCode(), QStringLiteral("de"));
    // The service's own event texts come in the language as well; a user's text stays.
    QCOMPARE(HomePageLanguage::serviceText(QStringLiteral("Motion detected")),
             QStringLiteral("Bewegung erkannt"));
    // A text without a translation comes back as it is, so what a user typed is not lost.
    QCOMPARE(HomePageLanguage::serviceText(QStringLiteral("Door forced")), QStringLiteral("Door forced"));
    // Both open pages reload in German; the settings page shows the choice in force.
    const QString shell = QStringLiteral(
        "document.documentElement.lang + ' ' + (document.querySelector('#view h2') || {}).textContent");
    // While the page reloads it may have no heading; the empty object in the script then gives the
    // word "undefined" instead of an error, and the comparison is tried again.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(enginePage(log), shell).toString(),
                              QStringLiteral("de Systemprotokoll"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(settingsPage, choice).toString(), QStringLiteral("de Einstellungen"),
                              15000);

    // Back to English the same way the client does it.
    QVERIFY(HomePageLanguage::apply(&home, QStringLiteral("en")));
    QCOMPARE(logTab->text(), QStringLiteral("SystemLog"));
    QCOMPARE(windowBar->tabCopy()->text(), QStringLiteral("SystemLog(1)"));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(enginePage(log), shell).toString(), QStringLiteral("en System Log"),
                              15000);
    // A code the client has no translation of changes nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not one of the client's")));
    // Refused before anything changes, as the next line confirms. The warning declared above has
    // to appear, or QTest fails the function.
    QVERIFY(!HomePageLanguage::apply(&home, QStringLiteral("fr")));
    QCOMPARE(LanguageMgr::curCode(), QStringLiteral("en"));
    // Saving in the settings page stored German in the service as well, and going back on the
    // client alone does not undo that.
    m_service->post(QStringLiteral("/api/settings"), {{QStringLiteral("language"), QStringLiteral("en")}},
                    kvLibWebCommMgr()->getUserToken());
}

void TestHomePage::webViewFillsThePage()
{
    QWidget window;
    // A child of a plain widget without a layout, so its size is what the test sets and nothing
    // else.
    auto* home = new HomePageUI(&window);
    window.resize(1300, 900);
    home->setGeometry(0, 0, 1300, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    home->entryButton(QStringLiteral("eMapBtn"))->click();
    KvWebPage* page = loadedWebPage(*home, KV::PAGE_EMAP);
    QVERIFY(page);
    QWidget* view = page->webWidgets().webView();
    // Goes smaller and then larger than at first: a view that keeps its first size, or one that
    // only grows, fails in one of the rounds.
    for (const QSize& size : {QSize(1300, 900), QSize(1000, 700), QSize(1500, 950)}) {
        home->setGeometry(QRect(QPoint(0, 0), size));
        QTRY_COMPARE_WITH_TIMEOUT(home->size(), size, 2000);
        // The view fills the page between its two one-pixel margins.
        QTRY_COMPARE_WITH_TIMEOUT(view->geometry(), QRect(0, 1, page->width(), page->height() - 2), 2000);
        QCOMPARE(page->width(), home->pageStack()->width());
    }
}

void TestHomePage::serviceStatusChangeReachesTheDevicePage()
{
    // The whole road: the service changes a channel, the SDK link carries the status map,
    // the home page's handler relays it, the container calls the device page.
    HomePageUI home(nullptr);
    home.entryButton(QStringLiteral("deviceManageBtn"))->click();
    KvWebPage* page = loadedWebPage(home, KV::PAGE_DEVICE_MANAGE);
    QVERIFY(page);
    const QJsonObject device =
        m_service->get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken())
            .value(QStringLiteral("groups"))[0][QStringLiteral("devices")][0]
            .toObject();
    const QJsonObject channel = device.value(QStringLiteral("channels"))[0].toObject();
    // Reads the online cell of the row that carries this device's guid. The text is empty while
    // the list has not been built, and the first loop below waits for that to end.
    const QString online = QStringLiteral("document.querySelector('tr.device[data-guid=\"%1\"] .online')"
                                          " ? document.querySelector('tr.device[data-guid=\"%1\"] .online')"
                                          ".textContent : ''")
                               .arg(device.value(QStringLiteral("guid")).toString());
    QString before;
    QTRY_VERIFY_WITH_TIMEOUT(!(before = evaluate(enginePage(page), online).toString()).isEmpty(), 10000);

    // Flips the channel from whatever state it is in, so the test does not depend on what earlier
    // ones left. Repeating the current state would change nothing on the page.
    const int newStatus = channel.value(QStringLiteral("status")).toInt() == 1 ? 0 : 1;
    QElapsedTimer clock;
    clock.start();
    const QJsonObject answer =
        m_service->control(QStringLiteral("/control/devstatus"),
                           {{QStringLiteral("deviceGuid"), device.value(QStringLiteral("guid"))},
                            {QStringLiteral("channelNo"), channel.value(QStringLiteral("channelNo"))},
                            {QStringLiteral("status"), newStatus}});
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    QString after;
    QTRY_VERIFY_WITH_TIMEOUT((after = evaluate(enginePage(page), online).toString()) != before, 5000);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // About 0.6 s on a quiet machine, of which 250 ms is the hidden page's wait for a frame
    // that never comes; the bound leaves room for a loaded machine, not for a lost record.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
#endif
    // "N of M online" in the page's language: the count of online channels moved by one.
    const auto onlineCount = [](const QString& text) {
        // Takes the first number in the text, so "3 of 4 online" gives 3 whatever language the
        // words are in.
        return QRegularExpression(QStringLiteral("\\d+")).match(text).captured().toInt();
    };
    QCOMPARE(onlineCount(after), onlineCount(before) + (newStatus == 1 ? 1 : -1));
}

// Asks for the token in both ways open to a caller: directly at the relay, and from a page's
// script through its bridge, where the answer comes back to a function the script passes along.
void TestHomePage::pageGetsTheUserTokenSynchronously()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    HomePageUI home(nullptr);
    // The answer is given during the call: even no time to wait is enough.
    const QString answer = WebViewDataCenter::instance()->NotifyToHostEx(
        compact({{QStringLiteral("action"), QStringLiteral("getUserToken")}}), 0);
    QCOMPARE(QJsonDocument::fromJson(answer.toUtf8()).object().value(QStringLiteral("token")).toString(),
             token);

    home.entryButton(QStringLiteral("eMapBtn"))->click();
    KvWebPage* page = loadedWebPage(home, KV::PAGE_EMAP);
    QVERIFY(page);
    // The page may offer its bridge under either of two names. The expression yields the one that
    // exists, and "!!" turns the result into a plain bool for the wait below, which also covers
    // the time before the channel is connected.
    const QString bridge = QStringLiteral("(window.CWebComm || (window.kv && kv.bridge && kv.bridge()))");
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(enginePage(page), QStringLiteral("!!") + bridge).toBool(), 10000);
    evaluate(enginePage(page),
             QStringLiteral("window.__tok = null; %1.NotifyToHostSync(JSON.stringify("
                            "{action: 'getUserToken'}), 1000, function (a) { window.__tok = a; });")
                 .arg(bridge));
    QString fromPage;
    // The page's null, which means no answer yet, is turned into an empty text, so the loop can
    // tell it from an answer. What arrives must be the whole JSON text, unchanged by the way
    // through the channel.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(fromPage =
              evaluate(enginePage(page), QStringLiteral("window.__tok === null ? '' : String(window.__tok)"))
                  .toString())
             .isEmpty(),
        5000);
    QCOMPARE(fromPage, compact({{QStringLiteral("token"), token}}));
}

// Sends the same request three times: the first opens the dialog, the second is refused while it
// is open, the third opens a new one after it has been closed. The refusal is visible only in the
// log, so its lines are counted before and after.
void TestHomePage::fileDialogOnceAtATime()
{
    HomePageUI home(nullptr);
    const QString refused = QStringLiteral("showWebPage(type=2), page has open");
    const int refusedBefore = logLines(refused);
    const QJsonObject request{
        {QStringLiteral("action"), QStringLiteral("openUrl")},
        {QStringLiteral("type"), 2},
        {QStringLiteral("url"), m_service->url(QStringLiteral("/web/static/#/videoFileManage")).toString()},
        {QStringLiteral("width"), 800},
        {QStringLiteral("height"), 600}};
    WebViewDataCenter* relay = WebViewDataCenter::instance();
    relay->NotifyToHost(compact(request), QStringLiteral("sn-first"));
    QPointer<VideoFileDlg> dialog = home.videoFileDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), &home);
    QCOMPARE(dialog->webWidgets().webView()->url(),
             m_service->url(QStringLiteral("/web/static/#/videoFileManage")));

    relay->NotifyToHost(compact(request), QStringLiteral("sn-second"));
    QCOMPARE(home.videoFileDialog(), dialog.data());
    QCOMPARE(home.findChildren<VideoFileDlg*>().size(), 1);
    // Read with retries, since the line may reach the file later than the call returns. Exactly
    // one more is expected.
    QTRY_COMPARE_WITH_TIMEOUT(logLines(refused), refusedBefore + 1, 2000);

    QSignalSpy answered(relay, &WebViewDataCenter::emitInfoNotifyEx);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(VideoFileDlg::kCloseButtonName)),
                      Qt::LeftButton);
    // The home page forgets the dialog at once, although the object itself lives until the flush
    // below. That way a request arriving in between is not refused because of a dialog that is
    // already closed.
    QVERIFY(!home.videoFileDialog());
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toString(), QStringLiteral("{\"action\":\"notify_dlg_close\"}"));
    // The page that asked is told of the closing under the sn of the request that opened the
    // dialog. The refused second request must not have replaced it.
    QCOMPARE(answered.first().at(1).toString(), QStringLiteral("sn-first"));
    flushDeferredDeletes();
    QVERIFY(!dialog);

    // Once closed, the next request opens a new dialog.
    relay->NotifyToHost(compact(request), QStringLiteral("sn-third"));
    QVERIFY(home.videoFileDialog());
    QCOMPARE(logLines(refused), refusedBefore + 1);
}

// By these rows only type 3 with the title systemSet leads to the settings tab. Right 4 then
// decides between opening it and a notice; any other request here is ignored without one.
void TestHomePage::pageOpensTheSettingsTab_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("refused");
    QTest::newRow("systemSet with right 4")
        << 3 << QStringLiteral("systemSet") << QList<int>{4} << true << false;
    QTest::newRow("systemSet without right 4")
        << 3 << QStringLiteral("systemSet") << QList<int>{1, 2, 5, 9} << false << true;
    QTest::newRow("type 3, another title")
        << 3 << QStringLiteral("log") << QList<int>{4, 9} << false << false;
    QTest::newRow("type 1") << 1 << QStringLiteral("systemSet") << QList<int>{4} << false << false;
}

// The request comes from a web page and carries an address of its own, which the client must not
// follow.
void TestHomePage::pageOpensTheSettingsTab()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QList<int>, rights);
    QFETCH(bool, opens);
    QFETCH(bool, refused);
    QVERIFY(loginAs(2, rights));
    HomePageUI home(nullptr);
    QSignalSpy jumped(&home, &HomePageUI::sig_jumpPage);
    const QJsonObject request{{QStringLiteral("action"), QStringLiteral("openUrl")},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1/elsewhere")}};
    WebViewDataCenter::instance()->NotifyToHost(compact(request), QStringLiteral("sn-1"));

    // A tab opened at a page's request does not emit the signal that goes with an entry's click.
    QCOMPARE(jumped.count(), 0);
    QCOMPARE(notices(home), refused ? QStringList{QStringLiteral("Note: No permission")} : QStringList{});
    KvPage* setting = home.findPage(KV::PAGE_SETTING);
    QCOMPARE(setting != nullptr, opens);
    if (!opens) {
        QCOMPARE(home.pageStack()->count(), 1);
        return;
    }
    auto* page = qobject_cast<KvWebPage*>(setting);
    QVERIFY(page);
    QCOMPARE(home.pageStack()->currentWidget(), page);
    QCOMPARE(home.tabBar()->currentTabBtn(), home.tabButton(QStringLiteral("settingMenuBtn")));
    // The page's address is the settings page's own, not the one the request carried.
    QTRY_COMPARE_WITH_TIMEOUT(page->webWidgets().webView()->url(),
                              m_service->url(QStringLiteral("/web/static/#/systemSet")), 5000);

    // Asked again, the open page comes forward.
    home.jumpMainPage();
    WebViewDataCenter::instance()->NotifyToHost(compact(request), QStringLiteral("sn-2"));
    QCOMPARE(home.findPage(KV::PAGE_SETTING), page);
    QCOMPARE(home.pageStack()->currentWidget(), page);
    QCOMPARE(home.pageStack()->count(), 2);
}

void TestHomePage::deviceConfigurationOpensItsWindow_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("opens");
    QTest::newRow("device address") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("not an address") << QStringLiteral("no host!") << false;
}

// Emits the signal with the service's own address and port, so that the window has something to
// load, and once with a text that is no address, which must leave no helper behind.
void TestHomePage::deviceConfigurationOpensItsWindow()
{
    QFETCH(QString, ip);
    QFETCH(bool, opens);
    HomePageUI home(nullptr);
    if (!opens)
        QTest::ignoreMessage(QtWarningMsg, "device configuration page not opened: not a device address");
    emit home.sig_showWebConfigPage(ip, m_service->port(), QStringLiteral("admin"), QStringLiteral("secret"),
                                    1, QStringLiteral("en"), QStringLiteral("Device 01"),
                                    QStringLiteral("US"));
    // Flushed first, so that a helper given up with deleteLater() does not count as an open one.
    flushDeferredDeletes();
    const QList<CWebPageHelper*> helpers = home.findChildren<CWebPageHelper*>();
    QCOMPARE(helpers.size(), opens ? 1 : 0);
    if (!opens)
        return;
    CWebPageHelper* helper = helpers.first();
    QCOMPARE(helper->pageUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_service->port())));
    QVERIFY(helper->window());
    QVERIFY(helper->window()->isVisible());
    QVERIFY(helper->window()->windowTitle().contains(QStringLiteral("Device 01")));
    // The helper owns its window and goes with it.
    helper->window()->close();
    QTRY_VERIFY_WITH_TIMEOUT(home.findChildren<CWebPageHelper*>().isEmpty(), 2000);
}

// Ten notifications in quick succession must each run the handler but lead to one reload of the
// tree, made when things have been quiet for a while. Reloading for each of them would fetch the
// whole tree ten times.
void TestHomePage::deviceBurstGivesOneReload()
{
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    HandlerTrace trace(home);
    QSignalSpy reloaded(kvCarouseModel(), &DeviceTreeModelBase::sig_treeChanged);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 10; ++i) {
        // The pause lies between two notifications, so ten of them have nine pauses, 9 x 45 = 405
        // ms in all, which is well below the quiet period.
        if (i > 0)
            QTest::qWait(45);
        const QJsonObject answer =
            m_service->control(QStringLiteral("/control/notify"),
                               {{QStringLiteral("key"), QStringLiteral("vms.notify.device.0")},
                                {QStringLiteral("value"), QStringLiteral("{\"guid\":\"d1\"}")}});
        QCOMPARE(answer.value(QStringLiteral("links")).toInt(), 1);
        // Restarted in each round, so after the loop it counts from the last notification.
        sinceLast.start();
    }
    QVERIFY(trace.waitForKey(QStringLiteral("vms.notify.device.0")));
    QTRY_COMPARE_WITH_TIMEOUT(trace.entries().count(QStringLiteral("pages:vms.notify.device.0")), 10, 3000);
    QVERIFY(trace.allOffGuiThread());
    QCOMPARE(trace.entries().count(QStringLiteral("reload")), 10);
    QVERIFY(reloaded.wait(3000));
    const qint64 after = sinceLast.elapsed();
    // The lower bound shows that the quiet period begins anew with each notification: counted from
    // the first one, the reload would come some 400 ms sooner. The upper bound keeps it from
    // dragging on.
    QVERIFY2(after >= 900 && after < 2500, qPrintable(QStringLiteral("%1 ms").arg(after)));
    QCOMPARE(reloaded.count(), 1);
    // The next reload is the one of a later notification, a whole quiet period after it:
    // the burst gave no second one.
    const QJsonObject later = m_service->control(
        QStringLiteral("/control/notify"), {{QStringLiteral("key"), QStringLiteral("vms.notify.device.0")},
                                            {QStringLiteral("value"), QStringLiteral("{\"guid\":\"d1\"}")}});
    QCOMPARE(later.value(QStringLiteral("links")).toInt(), 1);
    sinceLast.start();
    QVERIFY(reloaded.wait(3000));
    QVERIFY2(sinceLast.elapsed() >= 900, qPrintable(QStringLiteral("%1 ms").arg(sinceLast.elapsed())));
    QCOMPARE(reloaded.count(), 2);
}

// The order is part of the contract: the tree is reloaded, then the removed device is named, and
// the web pages hear of it last. The trace is compared as a whole, so an extra step would be found
// too.
void TestHomePage::deviceRemovedSignalsInOrder()
{
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    HandlerTrace trace(home);
    m_service->control(QStringLiteral("/control/notify"),
                       {{QStringLiteral("key"), QStringLiteral("vms.notify.device.2")},
                        {QStringLiteral("value"), QStringLiteral("{\"guid\":\"X\"}")}});
    QVERIFY(trace.waitForKey(QStringLiteral("vms.notify.device.2")));
    QCOMPARE(trace.entries(), (QStringList{QStringLiteral("reload"), QStringLiteral("device:X"),
                                           QStringLiteral("pages:vms.notify.device.2")}));
    QVERIFY(trace.allOffGuiThread());
    // A key that is not in the table only reaches the pages.
    m_service->control(QStringLiteral("/control/notify"),
                       {{QStringLiteral("key"), QStringLiteral("vms.notify.other")},
                        {QStringLiteral("value"), QStringLiteral("{}")}});
    QVERIFY(trace.waitForKey(QStringLiteral("vms.notify.other")));
    // Three entries of the removal and one more for the second key, whose only effect is to be
    // passed to the pages.
    QCOMPARE(trace.entries().size(), 4);
}

void TestHomePage::nodeNotificationsReachTheClientData_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("node"); // "group", "device" or "channel"
    QTest::newRow("channel renamed") << QStringLiteral("vms.notify.channel.1") << QStringLiteral("channel");
    QTest::newRow("group renamed") << QStringLiteral("vms.notify.group.1") << QStringLiteral("group");
    QTest::newRow("device changed") << QStringLiteral("vms.notify.device.1") << QStringLiteral("device");
}

// Fills the client's data from the service, then sends a change for one node and checks that the
// data follows without a new fetch. The service's own tree is not changed, so the new name can
// only come from the notification.
void TestHomePage::nodeNotificationsReachTheClientData()
{
    QFETCH(QString, key);
    QFETCH(QString, node);
    QVERIFY(kvClientData()->Init());
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    HandlerTrace trace(home);
    // A copy, because the handler changes the client's data on another thread. device refers into
    // this copy and must not outlive it.
    const ClientData::Group group = kvClientData()->groups().front();
    const ClientData::Device& device = group.devices.front();
    const std::string guid = node == QLatin1String("group")    ? group.guid
                             : node == QLatin1String("device") ? device.guid
                                                               : device.channels.front().guid;
    const QString devicePassword = QStringLiteral("Dev#Pass77");
    m_secrets << devicePassword;
    const QJsonObject value{{QStringLiteral("guid"), QString::fromStdString(guid)},
                            {QStringLiteral("displayName"), QStringLiteral("Renamed ") + node},
                            {QStringLiteral("httpPort"), 8081},
                            {QStringLiteral("userName"), QStringLiteral("keeper")},
                            {QStringLiteral("password"), devicePassword}};
    m_service->control(QStringLiteral("/control/notify"),
                       {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    // The handler passes the key on to the pages as its last step, so the data is up to date when
    // this returns.
    QVERIFY(trace.waitForKey(key));

    const ClientData::Group now = kvClientData()->groups().front();
    const ClientData::Device& changed = now.devices.front();
    if (node == QLatin1String("group")) {
        QCOMPARE(now.name, QStringLiteral("Renamed group"));
    } else if (node == QLatin1String("channel")) {
        QCOMPARE(changed.channels.front().name, QStringLiteral("Renamed channel"));
    } else {
        // For a device the port, user name and password are taken over along with the name. The
        // password is also in m_secrets, since it passed through the link and the handler.
        QCOMPARE(changed.name, QStringLiteral("Renamed device"));
        QCOMPARE(changed.httpPort, 8081);
        QCOMPARE(changed.userName, QStringLiteral("keeper"));
        QCOMPARE(changed.password, devicePassword);
    }
    // Fetches the data again, which brings back the names that the service holds and that later
    // tests see.
    QVERIFY(kvClientData()->Init());
}

void TestHomePage::deviceChangeRefreshesOnlyAnOperatorsRights_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("operator") << 2 << true;
    QTest::newRow("super administrator") << 1 << false;
}

// Both users are changed in the service without word to the client, and a device notification
// follows. The operator goes from rights 10 and 11 to 10 alone and must show it. The administrator
// is turned into type 2 in the service, yet the client must still say type 1 with the old rights,
// because nothing was asked for.
void TestHomePage::deviceChangeRefreshesOnlyAnOperatorsRights()
{
    QFETCH(int, userType);
    QFETCH(bool, refreshed);
    QVERIFY(loginAs(userType, {10, 11}));
    const QString user = kvLibWebCommMgr()->currentUserName();
    const QSet<int> before = kvLibWebCommMgr()->userRights();
    // The service changes the user behind the client's back; only a refresh shows it.
    if (userType == 1)
        QCOMPARE(m_service
                     ->control(QStringLiteral("/control/user"), {{QStringLiteral("userName"), user},
                                                                 {QStringLiteral("password"), kAdminPassword},
                                                                 {QStringLiteral("userType"), 2},
                                                                 {QStringLiteral("rights"), QJsonArray{10}}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
    else
        QCOMPARE(
            m_service
                ->control(QStringLiteral("/control/rights"),
                          {{QStringLiteral("userName"), user}, {QStringLiteral("rights"), QJsonArray{10}}})
                .value(QStringLiteral("code"))
                .toInt(-1),
            0);
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    HandlerTrace trace(home);
    m_service->control(QStringLiteral("/control/notify"),
                       {{QStringLiteral("key"), QStringLiteral("vms.notify.device.0")},
                        {QStringLiteral("value"), QStringLiteral("{\"guid\":\"d1\"}")}});
    QVERIFY(trace.waitForKey(QStringLiteral("vms.notify.device.0")));
    // Read before the account is put back, so that the values belong to the notification.
    const QSet<int> after = kvLibWebCommMgr()->userRights();
    const int typeAfter = kvLibWebCommMgr()->getUserType();
    // The administrator's account is restored ahead of the checks, since a failed one returns at
    // once and would leave the following tests without an account of type 1.
    if (userType == 1)
        m_service->control(QStringLiteral("/control/user"), {{QStringLiteral("userName"), user},
                                                             {QStringLiteral("password"), kAdminPassword},
                                                             {QStringLiteral("userType"), 1}});
    QCOMPARE(after, refreshed ? QSet<int>{10} : before);
    QCOMPARE(typeAfter, refreshed ? 2 : 1);
}

// Tells the service that 1 is free where 1000 is needed, which makes it report a full disk. The
// second call takes both values back before anything is checked, so that later tests do not record
// under the same condition.
void TestHomePage::diskFullShowsTheNotice()
{
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    const QJsonObject answer =
        m_service->control(QStringLiteral("/control/disk"), {{QStringLiteral("recordDiskFree"), 1},
                                                             {QStringLiteral("recordDiskNeeded"), 1000}});
    m_service->control(QStringLiteral("/control/disk"),
                       {{QStringLiteral("recordDiskFree"), 0}, {QStringLiteral("recordDiskNeeded"), 0}});
    QVERIFY(answer.value(QStringLiteral("full")).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(
        notices(home), QStringList{QStringLiteral("Note: The local playback video disk is full")}, 5000);
}

void TestHomePage::sessionEndSendsBackToTheLoginOnlyForTheOwnToken_data()
{
    QTest::addColumn<bool>("ownToken");
    QTest::newRow("another session's token") << false;
    QTest::newRow("the user's own session") << true;
}

// Remembered password and automatic login are switched on first, so that the test can see them
// being cleared. Without that clearing the client would log in by itself right after being sent
// back to the login. A token that is not the user's own must change nothing.
void TestHomePage::sessionEndSendsBackToTheLoginOnlyForTheOwnToken()
{
    QFETCH(bool, ownToken);
    QVERIFY(loginAs(1, {}));
    ParamsMgr::setRememberPsw(true);
    ParamsMgr::setAutoLogin(true);
    QList<int> exits;
    // Records the code and lets the test go on. The list is a local of this function, which is why
    // cleanup takes the handler out again.
    ClientRestart::setExitHandler([&exits](int code) { exits.append(code); });
    HomePageUI home(nullptr);
    QVERIFY(sdkConnected());
    HandlerTrace trace(home);
    if (ownToken) {
        // The service ends every session of the user, telling each its own token.
        QCOMPARE(
            m_service->control(QStringLiteral("/control/logout-user"), {{QStringLiteral("userName"), kAdmin}})
                .value(QStringLiteral("sessions"))
                .toInt(),
            1);
    } else {
        m_service->control(QStringLiteral("/control/notify"),
                           {{QStringLiteral("key"), QStringLiteral("vms.notify.userstatus")},
                            {QStringLiteral("value"), otherToken(kvLibWebCommMgr()->getUserToken())}});
    }
    QVERIFY(trace.waitForKey(QStringLiteral("vms.notify.userstatus")));
    QVERIFY(KvTest::drainPostedEvents()); // the exit is queued to this thread
    // Both switches are read into locals and then reset, and a new login is made, before the first
    // comparison. In the row with the own token the session has ended, and the next test needs a
    // valid one.
    const bool remember = ParamsMgr::isRememberPsw();
    const bool autoLogin = ParamsMgr::isAutoLogin();
    ParamsMgr::setRememberPsw(false);
    ParamsMgr::setAutoLogin(false);
    QVERIFY(loginAs(1, {}));
    // The own token must lead to exactly one exit with code 773, another token to none. The next
    // two lines expect the switches to be cleared in the first case and kept in the second.
    QCOMPARE(exits, ownToken ? QList<int>{773} : QList<int>{});
    QCOMPARE(remember, !ownToken);
    QCOMPARE(autoLogin, !ownToken);
}

// Each row is a message as a page sends it and the list of things that must come of it, in order,
// written as tagged texts. An empty list means that the message is ignored: an unknown action, a
// value of the wrong type, a scheme other than http and https, or a text that is not JSON.
void TestHomePage::pageActions_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected"); // TOKEN stands for the user token
    struct Row
    {
        const char* name;
        const char* message;
        QStringList expected;
    };
    const QString kNoFolderAnswer =
        QStringLiteral(R"(answer:{"action":"recordDownload","channelId":"%1","code":3,)"
                       R"("message":"The save folder must be a full path"}|sn-7)");
    // One row uses raw string marks with a j in them, because its text contains a closing bracket
    // followed by a quote, which would end a raw string with plain marks.
    const Row rows[] = {
        {"openUrl goes to the page host",
         R"({"action":"openUrl","type":9,"url":"x"})",
         {QStringLiteral("page:sn-7")}},
        {"alarm", R"({"action":"alarm"})", {QStringLiteral("alarm")}},
        {"playback opens its entry", R"({"action":"playback"})", {QStringLiteral("jump")}},
        // Each download is answered under the message's sn (here refused: no save folder).
        {"one download",
         R"({"action":"recordDownload","data":{"channelId":"c1"}})",
         {kNoFolderAnswer.arg(QStringLiteral("c1")), QStringLiteral("download:c1")}},
        {"downloads, the number skipped",
         R"({"action":"recordDownload","data":[{"channelId":"c1"},5,{"channelId":"c2"}]})",
         {kNoFolderAnswer.arg(QStringLiteral("c1")), QStringLiteral("download:c1"),
          kNoFolderAnswer.arg(QStringLiteral("c2")), QStringLiteral("download:c2")}},
        {"download without an object", R"({"action":"recordDownload","data":"c1"})", {}},
        {"user token", R"({"action":"getUserToken"})", {QStringLiteral("answer:{\"token\":\"TOKEN\"}|sn-7")}},
        {"tip", R"({"action":"showTip","text":"a","title":"b"})", {QStringLiteral("tip:a|b|false")}},
        {"tip with its link",
         R"({"action":"showTip","text":"a","title":"b","openPath":1})",
         {QStringLiteral("tip:a|b|true")}},
        {"tip of the wrong types",
         R"({"action":"showTip","text":1,"title":[],"openPath":"1"})",
         {QStringLiteral("tip:||false")}},
        {"browser, http",
         R"({"action":"openSystemBrowser","url":"http://example.com/a?b=1"})",
         {QStringLiteral("browser:http://example.com/a?b=1")}},
        {"browser, https",
         R"({"action":"openSystemBrowser","url":"https://example.com/"})",
         {QStringLiteral("browser:https://example.com/")}},
        {"browser, file refused", R"({"action":"openSystemBrowser","url":"file:///etc/passwd"})", {}},
        {"browser, script refused", R"j({"action":"openSystemBrowser","url":"javascript:alert(1)"})j", {}},
        {"browser, custom scheme refused",
         R"({"action":"openSystemBrowser","url":"kvclient://open?x=1"})",
         {}},
        {"browser without a text", R"({"action":"openSystemBrowser","url":5})", {}},
        {"unknown action", R"({"action":"format"})", {}},
        {"not JSON", R"(action=alarm)", {}},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.message) << row.expected;
}

// Listens to the signals, the answers and the browser opener that a message can lead to, and
// writes each down as it happens. One list for all of them makes the order part of the comparison.
void TestHomePage::pageActions()
{
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    HomePageUI home(nullptr);
    QStringList happened;
    connect(&home, &HomePageUI::sig_showWebPage, &home,
            [&](const QString& sn, const QJsonObject&) { happened << QStringLiteral("page:") + sn; });
    connect(&home, &HomePageUI::sig_alarmInfo, &home, [&] { happened << QStringLiteral("alarm"); });
    connect(&home, &HomePageUI::sig_jumpPage, &home, [&] { happened << QStringLiteral("jump"); });
    // Slots run in the order of their connection, and this one comes after those the home page
    // made for itself. The answer to a refused download therefore stands before its "download:"
    // entry in the expected lists.
    connect(&home, &HomePageUI::sig_RecordDownload, &home, [&](const QJsonObject& data) {
        happened << QStringLiteral("download:") + data.value(QStringLiteral("channelId")).toString();
    });
    connect(&home, &HomePageUI::sig_showTip, &home,
            [&](const QString& text, const QString& title, bool open) {
                happened << QStringLiteral("tip:%1|%2|%3")
                                .arg(text, title, open ? QStringLiteral("true") : QStringLiteral("false"));
            });
    connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitInfoNotifyEx, &home,
            [&](const QString& answer, const QString& sn) {
                happened << QStringLiteral("answer:") + answer + QLatin1Char('|') + sn;
            });
    // Takes the address instead of starting a browser, and reports success.
    WebOrigin::setBrowserOpener([&](const QUrl& url) {
        happened << QStringLiteral("browser:") + url.toString();
        return true;
    });
    WebViewDataCenter::instance()->NotifyToHost(message, QStringLiteral("sn-7"));
    // Joined into one text, so that a failure shows the whole sequence. The token differs from
    // login to login and is replaced by the word that the rows use for it.
    QCOMPARE(
        happened.join(QLatin1Char('\n')).replace(kvLibWebCommMgr()->getUserToken(), QStringLiteral("TOKEN")),
        expected.join(QLatin1Char('\n')));
}

// A page's request for the device window is carried out after a delay, not during the call. The
// address is none on purpose: the signal with all its values is what counts here, and no window
// has to open.
void TestHomePage::devConfigOpensLaterAndLogsNoPassword()
{
    HomePageUI home(nullptr);
    const QString password = QStringLiteral("Dev#Secret9");
    m_secrets << password;
    QSignalSpy opened(&home, &HomePageUI::sig_showWebConfigPage);
    const QJsonObject message{{QStringLiteral("action"), QStringLiteral("openDevConfig")},
                              {QStringLiteral("ip"), QStringLiteral("no host!")},
                              {QStringLiteral("port"), 8080},
                              {QStringLiteral("devType"), 3},
                              {QStringLiteral("language"), QStringLiteral("en")},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("userName"), QStringLiteral("admin")},
                              {QStringLiteral("deviceName"), QStringLiteral("Device 01")},
                              {QStringLiteral("country"), QStringLiteral("US")}};
    // The capture holds the lines of the whole run; this marks where the ones of this test begin.
    const int linesBefore = DebugCapture::lines().size();
    QElapsedTimer clock;
    clock.start();
    // The address is no device's: the window is asked for and refused.
    QTest::ignoreMessage(QtWarningMsg, "device configuration page not opened: not a device address");
    WebViewDataCenter::instance()->NotifyToHost(compact(message), QStringLiteral("sn-3"));
    QCOMPARE(opened.count(), 0);
    QVERIFY(opened.wait(2000));
    // The count of 0 above shows that nothing was emitted during the call, and this bound that the
    // delay is a real one. It is measured from before the call.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    const QList<QVariant> args = opened.first();
    QCOMPARE(args.at(0).toString(), QStringLiteral("no host!"));
    QCOMPARE(args.at(1).toInt(), 8080);
    QCOMPARE(args.at(2).toString(), QStringLiteral("admin"));
    QCOMPARE(args.at(3).toString(), password);
    QCOMPARE(args.at(4).toInt(), 3);
    QCOMPARE(args.at(5).toString(), QStringLiteral("en"));
    QCOMPARE(args.at(6).toString(), QStringLiteral("Device 01"));
    QCOMPARE(args.at(7).toString(), QStringLiteral("US"));
    const QStringList lines = DebugCapture::lines().mid(linesBefore);
    QStringList logged;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("msg")))
            logged << line;
    }
    // The request is logged in exactly one line of this kind. It must name the device, which shows
    // that it is the right line, and must not contain the password.
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(QLatin1String("Device 01")), qPrintable(logged.first()));
    QVERIFY(!logged.first().contains(password));
}

// A page sends local wall-clock time as seconds in a text, and the client turns it into UTC. Each
// row gives the value, the zone and the result; 77 is the fallback that the test passes in.
void TestHomePage::recordTimes_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<uint>("expected");
    // Shanghai is eight hours ahead of UTC, so 8 x 3600 = 28800 s come off. New York is five hours
    // behind in January, so 18000 s are added.
    QTest::newRow("seconds, UTC+8") << QJsonValue(QStringLiteral("1706475599")) << QByteArray("Asia/Shanghai")
                                    << uint(1706475599 - 28800);
    QTest::newRow("seconds, UTC-5 in January") << QJsonValue(QStringLiteral("1706475599"))
                                               << QByteArray("America/New_York") << uint(1706475599 + 18000);
    QTest::newRow("white space, sign, trailing text")
        << QJsonValue(QStringLiteral("  +1000xyz")) << QByteArray("UTC") << 1000u;
    // A text without digits reads as 0. Berlin was one hour ahead at that moment, so the result is
    // 0 - 3600, which wraps round in an unsigned number. In the next row -5 becomes 4294967296 - 5
    // = 4294967291 in the same way.
    QTest::newRow("no digits") << QJsonValue(QStringLiteral("abc")) << QByteArray("Europe/Berlin")
                               << uint(-3600);
    QTest::newRow("negative wraps") << QJsonValue(QStringLiteral("-5")) << QByteArray("UTC") << 4294967291u;
    // A missing value and one that is a number instead of a text both give the fallback, and it is
    // taken as it is: Shanghai's eight hours are not subtracted from it.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QByteArray("Asia/Shanghai") << 77u;
    QTest::newRow("a number, not a text") << QJsonValue(1706475599) << QByteArray("Asia/Shanghai") << 77u;
}

void TestHomePage::recordTimes()
{
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, zone);
    QFETCH(uint, expected);
    QJsonObject request;
    // An undefined value stands for a request without the key, so the key is left out altogether.
    if (!value.isUndefined())
        request.insert(QStringLiteral("startTime"), value);
    QCOMPARE(HomePageRules::recordTime(request, QStringLiteral("startTime"), 77, QTimeZone(zone)),
             uint32_t(expected));
}

void TestHomePage::recordTimesFollowTheSystemZone_data()
{
    // TZ as the user's system sets it; the local time the page sends; the UTC time meant.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("utc");
    QTest::newRow("Berlin, January") << QByteArray("Europe/Berlin") << QStringLiteral("2026-01-15T10:00:00")
                                     << QStringLiteral("2026-01-15T09:00:00");
    QTest::newRow("Berlin, July") << QByteArray("Europe/Berlin") << QStringLiteral("2026-07-01T10:00:00")
                                  << QStringLiteral("2026-07-01T08:00:00");
    QTest::newRow("New York, July") << QByteArray("America/New_York") << QStringLiteral("2026-07-01T10:00:00")
                                    << QStringLiteral("2026-07-01T14:00:00");
    QTest::newRow("Shanghai, July") << QByteArray("Asia/Shanghai") << QStringLiteral("2026-07-01T10:00:00")
                                    << QStringLiteral("2026-07-01T02:00:00");
    // A rule written out in TZ instead of a zone's name: five hours behind UTC, and daylight
    // saving from the second Sunday in March to the first Sunday in November. In July the
    // difference is four hours, so 10:00 is 14:00 UTC.
    QTest::newRow("a rule of its own with daylight saving, July")
        << QByteArray("EST5EDT,M3.2.0,M11.1.0") << QStringLiteral("2026-07-01T10:00:00")
        << QStringLiteral("2026-07-01T14:00:00");
    // In such a rule the number counts hours west of Greenwich, so -8 lies eight hours ahead and
    // 10:00 becomes 02:00 UTC.
    QTest::newRow("a rule of its own, UTC+8") << QByteArray("CST-8") << QStringLiteral("2026-07-01T10:00:00")
                                              << QStringLiteral("2026-07-01T02:00:00");
}

// The zone now comes from the system instead of an argument. It must be looked up for the date in
// question, since Berlin is one hour ahead in January and two in July.
void TestHomePage::recordTimesFollowTheSystemZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, local);
    QFETCH(QString, utc);
    // The wall-clock time as the page sends it: the local fields read as if they were UTC.
    const qint64 sent = QDateTime(QDate::fromString(local.left(10), Qt::ISODate),
                                  QTime::fromString(local.mid(11), Qt::ISODate), Qt::UTC)
                            .toSecsSinceEpoch();
    const QJsonObject request{{QStringLiteral("startTime"), QString::number(sent)}};
    // Set just before the call and put back to UTC right after it, ahead of the comparison that
    // may end the function.
    setTimeZone(zone.constData());
    const uint32_t measured =
        HomePageRules::recordTime(request, QStringLiteral("startTime"), 0, QTimeZone::systemTimeZone());
    setTimeZone("UTC");
    QCOMPARE(QDateTime::fromSecsSinceEpoch(measured, Qt::UTC).toString(Qt::ISODate), utc + QLatin1Char('Z'));
}

void TestHomePage::recordDownloadCreatesTheTask_data()
{
    // The save folder as the page sends it: "slash" an existing folder with a separator at
    // its end, "new" one that is not there yet without one, "none" an empty text.
    QTest::addColumn<QString>("folderKind");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("local"); // the chosen start, local; empty: no times sent
    QTest::addColumn<QString>("utc");   // the task's start
    QTest::addColumn<bool>("created");
    QTest::newRow("Shanghai, January")
        << QStringLiteral("slash") << QByteArray("Asia/Shanghai") << QStringLiteral("2026-01-15T10:00:00")
        << QStringLiteral("2026-01-15T02:00:00") << true;
    QTest::newRow("Berlin, July") << QStringLiteral("slash") << QByteArray("Europe/Berlin")
                                  << QStringLiteral("2026-07-01T10:00:00")
                                  << QStringLiteral("2026-07-01T08:00:00") << true;
    QTest::newRow("New York, January, a new folder")
        << QStringLiteral("new") << QByteArray("America/New_York") << QStringLiteral("2026-01-15T10:00:00")
        << QStringLiteral("2026-01-15T15:00:00") << true;
    QTest::newRow("without times") << QStringLiteral("slash") << QByteArray("Europe/Berlin")
                                   << QStringLiteral("") << QStringLiteral("") << true;
    QTest::newRow("empty save path") << QStringLiteral("none") << QByteArray("Asia/Shanghai")
                                     << QStringLiteral("2026-01-15T10:00:00") << QStringLiteral("") << false;
}

// Sends a download request as a page does and follows it to the finished file: the answer to the
// page, the task in the export model, the folder and the state at the end.
void TestHomePage::recordDownloadCreatesTheTask()
{
    QFETCH(QString, folderKind);
    QFETCH(QByteArray, zone);
    QFETCH(QString, local);
    QFETCH(QString, utc);
    QFETCH(bool, created);
    QVERIFY(kvClientData()->Init());
    const std::string channel = kvClientData()->groups().front().devices.front().channels.front().guid;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString savePath;
    QString expectedFolder = folder.path();
    if (folderKind == QLatin1String("slash")) {
        savePath = folder.path() + QStringLiteral("/");
    } else if (folderKind == QLatin1String("new")) {
        savePath = folder.path() + QStringLiteral("/dl/summer");
        expectedFolder = savePath;
    }
    // Distinct periods from row to row, so that no two tasks name the same file.
    const qint64 shift = kvExportModel()->rowCount() * 1000;
    // The shift is added to a given time only; without times the value stays 0 and is not sent.
    // Tasks stay in the model from test to test, so each call finds a different number of rows and
    // with it a different period.
    const qint64 sent = local.isEmpty() ? 0
                                        : QDateTime(QDate::fromString(local.left(10), Qt::ISODate),
                                                    QTime::fromString(local.mid(11), Qt::ISODate), Qt::UTC)
                                                  .toSecsSinceEpoch() +
                                              shift;
    QJsonObject request{{QStringLiteral("channelId"), QString::fromStdString(channel)},
                        {QStringLiteral("savePath"), savePath}};
    if (!local.isEmpty()) {
        request.insert(QStringLiteral("startTime"), QString::number(sent));
        request.insert(QStringLiteral("endTime"), QString::number(sent + 600));
    }
    // The log line that a refused request leaves. It contains the request as compact JSON, which
    // matches because the keys are sorted on both sides.
    const QString failure = QStringLiteral("recordDownload err, channelId is") +
                            QString::fromStdString(channel) + QStringLiteral(", message is") +
                            compact(request);
    const int failuresBefore = logLines(failure);
    HomePageUI home(nullptr);
    QStringList answers;
    connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitInfoNotifyEx, &home,
            [&](const QString& answer, const QString& sn) {
                if (sn == QLatin1String("sn-9"))
                    answers << answer;
            });
    const int rows = kvExportModel()->rowCount();
    // The zone is needed while the message is handled, and that is over when the call returns, so
    // UTC comes back before anything is checked.
    setTimeZone(zone.constData());
    WebViewDataCenter::instance()->NotifyToHost(
        compact({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                 {QStringLiteral("data"), request}}),
        QStringLiteral("sn-9"));
    setTimeZone("UTC");
    QCOMPARE(kvExportModel()->rowCount(), rows + (created ? 1 : 0));
    // The page must hear exactly once, whether the task was created or refused.
    QCOMPARE(answers.size(), 1);
    const QJsonObject answer = QJsonDocument::fromJson(answers.first().toUtf8()).object();
    QCOMPARE(answer.value(QStringLiteral("action")).toString(), QStringLiteral("recordDownload"));
    if (!created) {
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), int(ExportModel::CREATE_BAD_PATH));
        QTRY_COMPARE_WITH_TIMEOUT(logLines(failure), failuresBefore + 1, 2000);
        return;
    }
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    const ExportModel::Task task = kvExportModel()->task(rows);
    QCOMPARE(answer.value(QStringLiteral("filePath")).toString(), task.filePath);
    QCOMPARE(task.channelGuid, QByteArray::fromStdString(channel));
    // The page's times are local; the task's are UTC. The fallback period is taken as it is.
    if (local.isEmpty()) {
        // The period used when the page sends no times, ten minutes long: 1706476199 - 1706475599
        // = 600. Berlin's hour is not taken off.
        QCOMPARE(task.start, 1706475599u);
        QCOMPARE(task.end, 1706476199u);
    } else {
        // The expected UTC time from the row, moved by the same shift as the time sent. In the
        // Berlin row 10:00 in July becomes 08:00 plus the shift.
        const QDateTime start = QDateTime::fromString(utc + QLatin1Char('Z'), Qt::ISODate).addSecs(shift);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(task.start, Qt::UTC), start);
        QCOMPARE(qint64(task.end) - qint64(task.start), qint64(600));
    }
    // The page's field is a folder: made when missing, the recording written inside it.
    QCOMPARE(QFileInfo(task.filePath).absolutePath(), QDir(expectedFolder).absolutePath());
    QVERIFY(QFileInfo(expectedFolder).isDir());
    QCOMPARE(QFileInfo(task.filePath).suffix(), QStringLiteral("avi"));
    // Nobody watches the channel: the download starts without a question.
    QVERIFY(task.state != ExportModel::Waiting && task.state != ExportModel::Paused);
    // Waits for the export to end before the temporary folder is removed by its destructor, and
    // then requires that it ended well.
    QTRY_VERIFY_WITH_TIMEOUT(kvExportModel()->task(rows).state != ExportModel::Running, 10000);
    QCOMPARE(int(kvExportModel()->task(rows).state), int(ExportModel::Done));
}

// Sends one and the same request twice. The second goes out only after the first file has been
// finished, so the name it would take is already in use on the disk.
void TestHomePage::recordDownloadNeverReplacesAFile()
{
    QVERIFY(kvClientData()->Init());
    const std::string channel = kvClientData()->groups().front().devices.front().channels.front().guid;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    HomePageUI home(nullptr);
    const qint64 start = 1780000000 + kvExportModel()->rowCount() * 1000;
    const QJsonObject request{{QStringLiteral("channelId"), QString::fromStdString(channel)},
                              {QStringLiteral("savePath"), folder.path() + QStringLiteral("/dl/summer")},
                              {QStringLiteral("startTime"), QString::number(start)},
                              {QStringLiteral("endTime"), QString::number(start + 60)}};
    const QString message = compact(
        {{QStringLiteral("action"), QStringLiteral("recordDownload")}, {QStringLiteral("data"), request}});
    QStringList written;
    for (int i = 0; i < 2; ++i) {
        const int row = kvExportModel()->rowCount();
        WebViewDataCenter::instance()->NotifyToHost(message, QStringLiteral("sn-twice"));
        QCOMPARE(kvExportModel()->rowCount(), row + 1);
        QTRY_COMPARE_WITH_TIMEOUT(int(kvExportModel()->task(row).state), int(ExportModel::Done), 10000);
        // Brought to forward slashes, so that the comparisons with paths built in this test hold
        // on each platform.
        written << QDir::fromNativeSeparators(kvExportModel()->task(row).filePath);
    }
    // The same request twice: two files side by side in the folder, the first one kept.
    QVERIFY(QFileInfo(folder.path() + QStringLiteral("/dl/summer")).isDir());
    QCOMPARE(written.size(), 2);
    QVERIFY2(written.at(0) != written.at(1), qPrintable(written.join(QLatin1Char(' '))));
    const QFileInfo first(written.at(0));
    const QFileInfo second(written.at(1));
    QCOMPARE(first.absolutePath(), folder.path() + QStringLiteral("/dl/summer"));
    QCOMPARE(second.absolutePath(), first.absolutePath());
    // completeBaseName leaves out only the last suffix, so the number stands before it: "name.avi"
    // is followed by "name (1).avi".
    QCOMPARE(second.completeBaseName(), first.completeBaseName() + QStringLiteral(" (1)"));
    QVERIFY(first.size() > 0);
    QVERIFY(second.size() > 0);
}

// Each row breaks one thing and gives the code, the reason in words and the name by which the
// notice calls the channel: its own name (NAME) when it is known, the id as sent when it is not in
// the tree, and "Unknown channel" when the id is empty.
void TestHomePage::refusedDownloadAnswersThePage_data()
{
    // What the page asks: the channel ("known" for a channel of the tree), the save folder
    // ("FILE" stands for a folder below a file, which cannot be made) and the period.
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<int>("endAfter");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("named");
    QTest::newRow("relative folder") << QStringLiteral("known") << QStringLiteral("dl/summer") << 60
                                     << int(ExportModel::CREATE_BAD_PATH)
                                     << QStringLiteral("The save folder must be a full path")
                                     << QStringLiteral("NAME");
    QTest::newRow("folder that cannot be made")
        << QStringLiteral("known") << QStringLiteral("FILE/sub") << 60 << int(ExportModel::CREATE_BAD_FOLDER)
        << QStringLiteral("The save folder cannot be created or written") << QStringLiteral("NAME");
    QTest::newRow("end before start")
        << QStringLiteral("known") << QStringLiteral("DIR") << -60 << int(ExportModel::CREATE_BAD_PERIOD)
        << QStringLiteral("The end time must be after the start time") << QStringLiteral("NAME");
    QTest::newRow("unknown channel") << QStringLiteral("no-such-channel") << QStringLiteral("DIR") << 60
                                     << int(ExportModel::CREATE_NO_CHANNEL)
                                     << QStringLiteral("The channel does not exist")
                                     << QStringLiteral("no-such-channel");
    QTest::newRow("no channel") << QStringLiteral("") << QStringLiteral("DIR") << 60
                                << int(ExportModel::CREATE_NO_CHANNEL)
                                << QStringLiteral("The channel does not exist")
                                << QStringLiteral("Unknown channel");
    QTest::newRow("no folder") << QStringLiteral("known") << QStringLiteral("") << 60
                               << int(ExportModel::CREATE_BAD_PATH)
                               << QStringLiteral("The save folder must be a full path")
                               << QStringLiteral("NAME");
}

// A refused request must create no task, answer the page once with code and reason but no file
// path, and show the user one notice. The fetched columns are copies, so the placeholders in them
// can be replaced in place.
void TestHomePage::refusedDownloadAnswersThePage()
{
    QFETCH(QString, channel);
    QFETCH(QString, savePath);
    QFETCH(int, endAfter);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QString, named);
    QVERIFY(kvClientData()->Init());
    const ClientData::Channel known = kvClientData()->groups().front().devices.front().channels.front();
    if (channel == QLatin1String("known"))
        channel = QString::fromStdString(known.guid);
    if (named == QLatin1String("NAME"))
        named = known.name;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile blocker(folder.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // FILE becomes the path of an existing plain file. A folder below a file cannot be made by any
    // user, whereas one protected by its permissions could still be written by an administrator.
    savePath.replace(QLatin1String("FILE"), blocker.fileName()).replace(QLatin1String("DIR"), folder.path());
    HomePageUI home(nullptr);
    QStringList answers;
    connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitInfoNotifyEx, &home,
            [&](const QString& answer, const QString& sn) { answers << sn + QLatin1Char('|') + answer; });
    const int rows = kvExportModel()->rowCount();
    const QJsonObject request{{QStringLiteral("channelId"), channel},
                              {QStringLiteral("savePath"), savePath},
                              {QStringLiteral("startTime"), QStringLiteral("1706400000")},
                              {QStringLiteral("endTime"), QString::number(1706400000 + endAfter)}};
    WebViewDataCenter::instance()->NotifyToHost(
        compact({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                 {QStringLiteral("data"), request}}),
        QStringLiteral("sn-refused"));
    QCOMPARE(kvExportModel()->rowCount(), rows);
    // The page hears why, under its request's sn.
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers.first().startsWith(QLatin1String("sn-refused|")));
    // Cuts off the sn and the bar that the slot above put in front, which leaves the answer's
    // JSON.
    const QJsonObject answer =
        QJsonDocument::fromJson(answers.first().mid(int(qstrlen("sn-refused|"))).toUtf8()).object();
    QCOMPARE(answer.value(QStringLiteral("action")).toString(), QStringLiteral("recordDownload"));
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), code);
    QCOMPARE(answer.value(QStringLiteral("message")).toString(), reason);
    QVERIFY(!answer.contains(QStringLiteral("filePath")));
    // The user sees a corner notice naming the channel and the reason.
    QTRY_COMPARE_WITH_TIMEOUT(
        notices(home), QStringList{QStringLiteral("Download failed: %1: %2").arg(named, reason)}, 2000);
    // The refused relative folder must not have been created here either.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("dl"))));
}

// Checks only how the home page reacts: the model's signal is emitted by hand with a reason of the
// test's own, and the notice must name the channel and repeat that reason.
void TestHomePage::failedTaskShowsANotice()
{
    QVERIFY(kvClientData()->Init());
    const ClientData::Channel known = kvClientData()->groups().front().devices.front().channels.front();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A task the user has put off, so that it is not running when it is reported failed.
    ExportModel* model = kvExportModel();
    const int row = model->rowCount();
    QString savePath = folder.path() + QStringLiteral("/");
    QCOMPARE(model->createExportTasks(known.guid, 1706400000, 1706400060, savePath), 0);
    model->pauseDownload(row);
    HomePageUI home(nullptr);
    emit model->sig_taskFailed(row, QStringLiteral("The export failed"));
    QTRY_COMPARE_WITH_TIMEOUT(
        notices(home), QStringList{QStringLiteral("Download failed: %1: The export failed").arg(known.name)},
        2000);
    // The model outlives this test while the folder does not, so the paused task is taken out
    // again.
    QVERIFY(model->removeTask(row));
}

void TestHomePage::downloadPutOffTellsThePage_data()
{
    QTest::addColumn<QString>("answer"); // the button pressed on the question
    QTest::addColumn<bool>("paused");
    QTest::newRow("no: the task waits paused") << QStringLiteral("noBtn") << true;
    QTest::newRow("yes: the task starts") << QStringLiteral("yesBtn") << false;
}

// A download for a channel that live view is showing asks the user first. The answer to the page
// must say whether the task was started or waits paused, since the page cannot see the question.
void TestHomePage::downloadPutOffTellsThePage()
{
    QFETCH(QString, answer);
    QFETCH(bool, paused);
    QVERIFY(kvClientData()->Init());
    const std::string channel = kvClientData()->groups().front().devices.front().channels.back().guid;
    HomePageUI home(nullptr);
    home.pageStack()->addWidget(new RecordingPage(KV::PAGE_LIVE_VIEW));
    // The mark on the model and a live view page in the stack together make the question appear.
    // The guard takes the mark off again on every way out.
    kvVideoModel()->setPlaying(channel, true);
    const auto notPlaying = qScopeGuard([&] { kvVideoModel()->setPlaying(channel, false); });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList answers;
    connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitInfoNotifyEx, &home,
            [&](const QString& text, const QString& sn) {
                if (sn == QLatin1String("sn-asked"))
                    answers << text;
            });
    // Armed before the request is sent: the question is modal, so the call below does not return
    // until its button has been pressed.
    ModalAnswerer answerer;
    answerer.pressWhenShown(answer);
    const int row = kvExportModel()->rowCount();
    const qint64 start = 1706200000 + row * 1000;
    const QJsonObject request{{QStringLiteral("channelId"), QString::fromStdString(channel)},
                              {QStringLiteral("savePath"), folder.path()},
                              {QStringLiteral("startTime"), QString::number(start)},
                              {QStringLiteral("endTime"), QString::number(start + 60)}};
    WebViewDataCenter::instance()->NotifyToHost(
        compact({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                 {QStringLiteral("data"), request}}),
        QStringLiteral("sn-asked"));
    QVERIFY(answerer.pressed());
    QCOMPARE(answers.size(), 1);
    const QJsonObject told = QJsonDocument::fromJson(answers.first().toUtf8()).object();
    QCOMPARE(told.value(QStringLiteral("code")).toInt(-1), 0);
    // The default is the opposite of what the row expects, so an answer without the field fails in
    // both rows.
    QCOMPARE(told.value(QStringLiteral("paused")).toBool(!paused), paused);
    QCOMPARE(kvExportModel()->task(row).state == ExportModel::Paused, paused);
    // A started export still writes into the temporary folder, which is removed when the function
    // ends.
    if (!paused)
        QTRY_VERIFY_WITH_TIMEOUT(kvExportModel()->task(row).state != ExportModel::Running, 10000);
}

// The title follows the suffix: pictures and recordings have their own, other files a general one,
// and a title in the command goes before all of them. A command that is not about a file, or whose
// data is not an object, shows nothing.
void TestHomePage::savedFileCommandShowsItsNotice_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("snapshot, bmp") << QStringLiteral(R"({"text":"/d/a.bmp","type":"file","suffix":"bmp"})")
                                   << QStringList{QStringLiteral("tip:/d/a.bmp|Snapshot succeed|true")};
    QTest::newRow("recording") << QStringLiteral(R"({"text":"/d/a.avi","type":"file","suffix":"avi"})")
                               << QStringList{QStringLiteral("tip:/d/a.avi|Record save successfully|true")};
    QTest::newRow("other file") << QStringLiteral(R"({"text":"/d/a.txt","type":"file","suffix":"txt"})")
                                << QStringList{QStringLiteral("tip:/d/a.txt|File save successfully|true")};
    QTest::newRow("own title") << QStringLiteral(
                                      R"({"text":"/d/a.jpg","type":"file","suffix":"jpg","title":"Saved"})")
                               << QStringList{QStringLiteral("tip:/d/a.jpg|Saved|true")};
    QTest::newRow("not a file") << QStringLiteral(R"({"text":"/d/a.jpg","type":"folder","suffix":"jpg"})")
                                << QStringList{};
    QTest::newRow("no data object") << QStringLiteral(R"("file")") << QStringList{};
}

// Sends the command as the information centre receives it and checks both the signal and the
// number of notices, so that a tip announced but not shown would be found.
void TestHomePage::savedFileCommandShowsItsNotice()
{
    QFETCH(QString, data);
    QFETCH(QStringList, shown);
    HomePageUI home(nullptr);
    QStringList happened;
    connect(&home, &HomePageUI::sig_showTip, &home,
            [&](const QString& text, const QString& title, bool open) {
                happened << QStringLiteral("tip:%1|%2|%3")
                                .arg(text, title, open ? QStringLiteral("true") : QStringLiteral("false"));
            });
    // The row's data is put in as raw JSON, quotes included, which allows one row to send a plain
    // text where an object belongs.
    WebViewDataCenter::instance()->NotifyInfoCenter(
        QStringLiteral("{\"cmd\":\"showTip\",\"data\":%1}").arg(data).toUtf8());
#ifdef Q_OS_WIN
    // On Windows the notice shows the path with that system's separators.
    shown.replaceInStrings(QStringLiteral("/"), QStringLiteral("\\"));
#endif
    QCOMPARE(happened, shown);
    QCOMPARE(notices(home).size(), shown.size());
}

void TestHomePage::snapshotStoresAThumbnail_data()
{
    QTest::addColumn<QString>("imageType");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("format");
    // The prefix says jpg, as the setting does, while Qt's image reader calls the same format
    // jpeg; hence the separate columns.
    QTest::newRow("jpg") << QStringLiteral("jpg") << QByteArray("data:image/jpg;base64,")
                         << QByteArray("jpeg");
    QTest::newRow("bmp") << QStringLiteral("bmp") << QByteArray("data:image/bmp;base64,")
                         << QByteArray("bmp");
}

// Sends the command that follows a snapshot and looks at the entry the service keeps afterwards.
// The picture on disk is a PNG in both rows, so the thumbnail's format has to come from the
// setting and not from the file.
void TestHomePage::snapshotStoresAThumbnail()
{
    QFETCH(QString, imageType);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, format);
    const QString token = kvLibWebCommMgr()->getUserToken();
    // Stores the type in the service, then has the client read its settings again and confirms
    // what it got. Without the second step the client would go on with the type it read at login.
    auto setImageType = [&](const QString& type) {
        return m_service->post(QStringLiteral("/api/settings"), {{QStringLiteral("imageType"), type}}, token)
                       .value(QStringLiteral("code"))
                       .toInt(-1) == 0 &&
               kvLibWebCommMgr()->initSystemSetting() && kvLibWebCommMgr()->imageType() == type;
    };
    QVERIFY(setImageType(imageType));
    QTemporaryDir folder;
    // The service keeps entries only for files in the client's folders: here the download folder.
    auto setDownloadFolder = [&](const QString& path) {
        return m_service
                   ->post(QStringLiteral("/api/settings"), {{QStringLiteral("downloadPath"), path}}, token)
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
    };
    QVERIFY(setDownloadFolder(folder.path()));
    // Takes the folder out of the service's settings on every way out, since the temporary folder
    // is deleted with this function.
    const auto restoreFolder = qScopeGuard([&] { setDownloadFolder(QString()); });
    const QString picture = folder.filePath(QStringLiteral("snap-%1.png").arg(imageType));
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    QVERIFY(frame.save(picture));
    HomePageUI home(nullptr);
    auto command = [](const QString& path) {
        return compact({{QStringLiteral("cmd"), QStringLiteral("afterSnapshot")},
                        {QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("filePath"), path},
                                     {QStringLiteral("channelId"), QStringLiteral("ch-9")},
                                     {QStringLiteral("time"), 1706475599}}}})
            .toUtf8();
    };
    // A picture that cannot be read leaves no entry and no notice.
    WebViewDataCenter::instance()->NotifyInfoCenter(command(folder.filePath(QStringLiteral("none.png"))));
    QVERIFY(notices(home).isEmpty());
    WebViewDataCenter::instance()->NotifyInfoCenter(command(picture));
    // Back to jpg before the checks, which may return early.
    const bool restored = setImageType(QStringLiteral("jpg"));
    QCOMPARE(notices(home), QStringList{QStringLiteral("Snapshot succeed: ") + picture});
    QVERIFY(restored);

    QJsonObject entry;
    // Looks for the picture's entry and, on the way, makes sure that the unreadable picture has
    // left none.
    for (const QJsonValue& file :
         m_service->get(QStringLiteral("/api/files"), token)[QStringLiteral("files")].toArray()) {
        if (file[QStringLiteral("filePath")].toString() == picture)
            entry = file.toObject();
        QVERIFY(!file[QStringLiteral("filePath")].toString().endsWith(QLatin1String("none.png")));
    }
    QCOMPARE(entry.value(QStringLiteral("type")).toInt(), 1);
    QCOMPARE(entry.value(QStringLiteral("time")).toInt(), 1706475599);
    QCOMPARE(entry.value(QStringLiteral("channelId")).toString(), QStringLiteral("ch-9"));
    const QByteArray thumbnail = entry.value(QStringLiteral("thumbnail")).toString().toLatin1();
    QVERIFY2(thumbnail.startsWith(prefix), thumbnail.left(40).constData());
    const QByteArray bytes = QByteArray::fromBase64(thumbnail.mid(prefix.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    // Read from the bytes themselves. A thumbnail that only carries the right prefix but is stored
    // in another format would fail here.
    QCOMPARE(QImageReader(&buffer).format(), format);
    // The picture is scaled to a height of 100 with its proportions kept: 1920 x 100 / 1080 =
    // 177.8, cut to 177.
    QCOMPARE(QImage::fromData(bytes).size(), QSize(177, 100));
}

void TestHomePage::p2pDownloadAsksOnlyForAWatchedChannel_data()
{
    QTest::addColumn<bool>("livePageInStack");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("answer"); // button pressed; empty: no question expected
    QTest::addColumn<int>("state");      // the task's state right after
    QTest::addColumn<QList<int>>("toLivePage");
    QTest::newRow("not watched") << true << false << QStringLiteral("") << int(ExportModel::Running)
                                 << QList<int>{};
    // After a yes the live page is told to give the channel up and the download runs. After a no,
    // in the next row, the page hears nothing and the task is kept, but paused.
    QTest::newRow("watched, yes") << true << true << QStringLiteral("yesBtn") << int(ExportModel::Running)
                                  << QList<int>{KV::NOTIFY_LIVE_STOP_CHANNEL};
    QTest::newRow("watched, no") << true << true << QStringLiteral("noBtn") << int(ExportModel::Paused)
                                 << QList<int>{};
    // Marked as playing, but no live view page is open anywhere to give it up.
    QTest::newRow("marked, no page open")
        << false << true << QStringLiteral("") << int(ExportModel::Running) << QList<int>{};
}

// Calls the export model directly, without a page's request. The question depends on two things:
// the channel is marked as playing and a live view page is open to give it up.
void TestHomePage::p2pDownloadAsksOnlyForAWatchedChannel()
{
    QFETCH(bool, livePageInStack);
    QFETCH(bool, playing);
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(QList<int>, toLivePage);
    QVERIFY(kvClientData()->Init());
    const std::string channel = kvClientData()->groups().front().devices.front().channels.back().guid;
    HomePageUI home(nullptr);
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    if (livePageInStack)
        home.pageStack()->addWidget(live);
    kvVideoModel()->setPlaying(channel, playing);
    QTemporaryDir folder;
    ModalAnswerer answerer;
    // Armed only where a question is expected. In the other rows nothing would press a button, and
    // pressed() staying false confirms that none was shown.
    if (!answer.isEmpty())
        answerer.pressWhenShown(answer);
    QElapsedTimer clock;
    clock.start();
    QString savePath = folder.path() + QStringLiteral("/");
    const int rows = kvExportModel()->rowCount();
    const uint start = 1706300000 + uint(rows) * 1000;
    const int created = kvExportModel()->createExportTasks(channel, start, start + 60, savePath);
    const qint64 elapsed = clock.elapsed();
    // The mark is taken off directly after the call, before any check can end the function and
    // leave it to the next test.
    kvVideoModel()->setPlaying(channel, false);
    // Keeps the list alive beyond the page, which is deleted here in the row where it has no
    // parent.
    const std::shared_ptr<QList<int>> received = live->received;
    if (!livePageInStack)
        delete live;
    QCOMPARE(created, 0);
    QCOMPARE(answerer.pressed(), !answer.isEmpty());
    QCOMPARE(int(kvExportModel()->task(rows).state), state);
    QCOMPARE(*received, toLivePage);
    // After a yes the call does not return for at least half a second, counted from before the
    // question.
    if (answer == QLatin1String("yesBtn"))
        QVERIFY2(elapsed >= 500, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    if (state == ExportModel::Running)
        QTRY_VERIFY_WITH_TIMEOUT(kvExportModel()->task(rows).state != ExportModel::Running, 10000);
}

// Crosses the kind of page with the place where it shows the channel. With a page in the stack the
// question belongs to the main window, even if a detached one shows the channel too; with a
// detached page alone it belongs to that page's window.
void TestHomePage::p2pDownloadAsksWhereTheChannelPlays_data()
{
    QTest::addColumn<bool>("live");       // live view pages, else remote playback pages
    QTest::addColumn<bool>("inStack");    // a page of the kind in the stack shows the channel
    QTest::addColumn<bool>("detached");   // a page of the kind in a detached window shows it
    QTest::addColumn<QString>("answer");  // button pressed
    QTest::addColumn<int>("state");       // the task's state right after
    QTest::addColumn<bool>("overWindow"); // the question shows over the detached window
    QTest::newRow("live, detached, yes")
        << true << false << true << QStringLiteral("yesBtn") << int(ExportModel::Running) << true;
    QTest::newRow("live, detached, no")
        << true << false << true << QStringLiteral("noBtn") << int(ExportModel::Paused) << true;
    QTest::newRow("playback, detached, yes")
        << false << false << true << QStringLiteral("yesBtn") << int(ExportModel::Running) << true;
    QTest::newRow("playback, detached, no")
        << false << false << true << QStringLiteral("noBtn") << int(ExportModel::Paused) << true;
    QTest::newRow("live, both, yes") << true << true << true << QStringLiteral("yesBtn")
                                     << int(ExportModel::Running) << false;
    QTest::newRow("live, stack only, yes")
        << true << true << false << QStringLiteral("yesBtn") << int(ExportModel::Running) << false;
}

// Uses real play pages, because the test follows the channel into their tiles: the question must
// name the right kind, appear over the right window, and a yes must free the channel on each page
// of the kind.
void TestHomePage::p2pDownloadAsksWhereTheChannelPlays()
{
    QFETCH(bool, live);
    QFETCH(bool, inStack);
    QFETCH(bool, detached);
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(bool, overWindow);
    QVERIFY(kvClientData()->Init());
    const std::string channel = kvClientData()->groups().front().devices.front().channels.back().guid;
    // The casts give both arms of the choice one pointer type. The page must be initialised before
    // it can open a channel.
    const auto makePage = [live]() -> PlayPageBase* {
        PlayPageBase* page = live ? static_cast<PlayPageBase*>(new LivePage) : new KvNvrPlayPage;
        page->init(live ? 1 : 3, 0, nullptr);
        page->setPageType(live ? KV::PAGE_LIVE_VIEW : KV::PAGE_REMOTE_PLAYBACK);
        return page;
    };
    HomePageUI home(nullptr);
    // A detached window of the other kind takes no part.
    auto* bystander = new RecordingPage(live ? KV::PAGE_REMOTE_PLAYBACK : KV::PAGE_LIVE_VIEW);
    QPointer<IndependentPageFrame> otherWindow = new IndependentPageFrame(bystander, nullptr, nullptr);
    QPointer<PlayPageBase> stackPage;
    if (inStack) {
        stackPage = makePage();
        home.pageStack()->addWidget(stackPage);
        QVERIFY(stackPage->openChannel(channel));
    }
    QPointer<PlayPageBase> windowPage;
    QPointer<IndependentPageFrame> window;
    if (detached) {
        windowPage = makePage();
        window = new IndependentPageFrame(windowPage, nullptr, nullptr);
        QVERIFY(windowPage->openChannel(channel));
    }
    // Declared after the home page and the weak pointers, so the windows go first, also after a
    // failed check. Each takes the page inside it along.
    const auto cleanUp = qScopeGuard([&] {
        delete window.data();
        delete otherWindow.data();
    });
    DeviceTreeModelBase* model =
        live ? static_cast<DeviceTreeModelBase*>(kvVideoModel()) : kvPlayBackVideoModel();
    QVERIFY(model->isPlaying(channel));

    // Where the question shows: the window of the box's parent.
    QPointer<QWidget> questionWindow;
    // createExportTasks comes back only after the question has been answered, when the box is
    // gone. A timer goes on firing in the question's own event loop, so it can note the window
    // while the box is open; the first one found is kept.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box && !questionWindow && box->parentWidget())
            questionWindow = box->parentWidget()->window();
    });
    watch.start();
    QTemporaryDir folder;
    ModalAnswerer answerer;
    answerer.pressWhenShown(answer);
    QString savePath = folder.path() + QStringLiteral("/");
    const int rows = kvExportModel()->rowCount();
    const uint start = 1706400000 + uint(rows) * 1000;
    const int created = kvExportModel()->createExportTasks(channel, start, start + 60, savePath);
    watch.stop();
    QCOMPARE(created, 0);
    // The answerer tells why it did not press, which says more than a bare failure when the wrong
    // box came up.
    QVERIFY2(answerer.pressed(), qPrintable(answerer.failure()));
    const QString question =
        live ? QStringLiteral("Enabling the download feature will disable the preview.Continue?")
             : QStringLiteral("Enabling the download feature will disable remote playback.Continue?");
    QVERIFY2(answerer.shownTexts().contains(question),
             qPrintable(answerer.shownTexts().join(QLatin1Char('|'))));
    QVERIFY(questionWindow);
    if (overWindow)
        QCOMPARE(questionWindow.data(), static_cast<QWidget*>(window.data()));
    else
        QCOMPARE(questionWindow.data(), home.window());
    QCOMPARE(int(kvExportModel()->task(rows).state), state);

    // Yes: every page of the kind gave the channel up; No: they all still show it.
    const bool yes = answer == QLatin1String("yesBtn");
    // A list of weak pointers, of which one may be null, as some rows have a page in one place
    // only. A page that no longer has a tile for the channel has given it up.
    for (const QPointer<PlayPageBase>& page : {stackPage, windowPage}) {
        if (page)
            QCOMPARE(page->tileOf(channel) != nullptr, !yes);
    }
    QCOMPARE(model->isPlaying(channel), !yes);
    QVERIFY(bystander->received->isEmpty());
    // Ends the page's work while the models and the home page still exist.
    if (stackPage)
        stackPage->unInit(nullptr);
    if (state == ExportModel::Running)
        QTRY_VERIFY_WITH_TIMEOUT(kvExportModel()->task(rows).state != ExportModel::Running, 10000);
}

void TestHomePage::playPageAsksTheHubForFullScreen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("pageType");
    QTest::newRow("live view") << QStringLiteral("livePlayBtn") << int(KV::PAGE_LIVE_VIEW);
    QTest::newRow("playback") << QStringLiteral("playbackBtn") << int(KV::PAGE_REMOTE_PLAYBACK);
}

// A play page in the main window cannot go full screen by itself; it asks through the hub
// callback. Both ways a user has are tried, the button and a double click on a tile, and each must
// ask exactly once.
void TestHomePage::playPageAsksTheHubForFullScreen()
{
    QFETCH(QString, entry);
    QFETCH(int, pageType);
    QList<int> modes;
    // The callback has no captures and reaches the list through this pointer. The list is a local,
    // so the pointer is cleared at the end of the function.
    static QList<int>* s_modes = nullptr;
    s_modes = &modes;
    IClientUiElement::setNotifyCallBack(
        [](const KV::_NOTIFY_PARAM* record, void*) {
            if (record->type == KV::NOTIFY_MODE_CHANGE && record->data)
                s_modes->append(*static_cast<const int32_t*>(record->data));
            return 0;
        },
        nullptr);
    HomePageUI home(nullptr);
    home.entryButton(entry)->click();
    auto* page = qobject_cast<PlayPageBase*>(home.findPage(pageType));
    QVERIFY(page);
    page->fullScreenButton()->click();
    QCOMPARE(modes, QList<int>{KV::MODE_FULL_SCREEN_PAGE});
    QTest::mouseDClick(page->tiles().first(), Qt::LeftButton);
    QCOMPARE(modes, (QList<int>{KV::MODE_FULL_SCREEN_PAGE, KV::MODE_FULL_SCREEN_PAGE}));

    // Once detached, the page asks its own window, not the main window's hub.
    HomePageMenuBtn* tab = home.tabButton(pageType == KV::PAGE_LIVE_VIEW ? QStringLiteral("liveMenuBtn")
                                                                         : QStringLiteral("playbackMenuBtn"));
    home.detachPage(page, tab);
    QPointer<IndependentPageFrame> window = new IndependentPageFrame(page, tab, nullptr);
    page->fullScreenButton()->click();
    // The count is still that of the two requests made before the page was detached.
    QCOMPARE(modes.size(), 2);
    QVERIFY(window->isFullScreen());
    delete window.data();
    s_modes = nullptr;
}

void TestHomePage::homePageFitsTheWindow_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("language");
    QTest::newRow("1138 x 640 (default on a 1366 x 768 screen)") << QSize(1138, 640) << QStringLiteral("en");
    QTest::newRow("1366 x 768 (maximised)") << QSize(1366, 768) << QStringLiteral("en");
    QTest::newRow("1920 x 1080 (maximised)") << QSize(1920, 1080) << QStringLiteral("en");
    // German has the longest words.
    QTest::newRow("1138 x 640, German") << QSize(1138, 640) << QStringLiteral("de");
}

// Builds the whole main window, because the room left for the home page depends on the tab strip
// above and the bar below it. Checks positions first and then the painted picture.
void TestHomePage::homePageFitsTheWindow()
{
    QFETCH(QSize, windowSize);
    QFETCH(QString, language);
    KvMainFrameUI window;
    window.init();
    // A fixed size, since a layout that needs more room could otherwise enlarge the window and so
    // hide that its contents do not fit.
    window.setFixedSize(windowSize);
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HomePageUI* home = window.homePage();
    // Declared after the window, so English is put back while the home page still exists.
    auto english = qScopeGuard([home] { HomePageLanguage::apply(home, QStringLiteral("en")); });
    QVERIFY(HomePageLanguage::apply(home, language));
    auto* functionPanel = home->findChild<QWidget*>(QStringLiteral("functionWidget1"));
    auto* basicPanel = home->findChild<QWidget*>(QStringLiteral("basicSettingsWidget"));
    QVERIFY(functionPanel && basicPanel);
    // Brings widgets from different parents into the window's coordinates, so that their
    // rectangles can be compared with each other and used in the grabbed picture.
    auto inWindow = [&window](const QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    // The layout is done only once events have been handled; until then the positions below mean
    // nothing.
    QTRY_VERIFY(inWindow(home->statusStrip()).height() > 0);

    // Between the tab strip and the bottom bar, inside the window.
    const QRect free(QPoint(0, inWindow(home->tabBar()).bottom() + 1),
                     QPoint(window.width() - 1, inWindow(window.bottomBar()).top() - 1));
    const QList<QWidget*> parts{functionPanel, basicPanel, home->statusStrip(),
                                home->findChild<QWidget*>(QStringLiteral("functionLab")),
                                home->findChild<QWidget*>(QStringLiteral("basicSettingsLab"))};
    for (QWidget* part : parts) {
        QVERIFY(part && part->isVisible());
        const QRect r = inWindow(part);
        QVERIFY2(free.contains(r), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves %6,%7 %8x%9")
                                                  .arg(part->objectName())
                                                  .arg(r.x())
                                                  .arg(r.y())
                                                  .arg(r.width())
                                                  .arg(r.height())
                                                  .arg(free.x())
                                                  .arg(free.y())
                                                  .arg(free.width())
                                                  .arg(free.height())));
    }
    QVERIFY(inWindow(home->statusStrip()).top() > inWindow(functionPanel).bottom());

    // Every shown entry inside its panel with room around it; the rows fill the panel.
    int lowestEntry = 0;
    for (QPushButton* entry : functionPanel->findChildren<QPushButton*>()) {
        if (!entry->isVisible())
            continue;
        // geometry() is relative to the parent, here the panel, so it is compared with the panel's
        // own rectangle less 16 pixels on each side. Hidden entries are passed over, as their
        // geometry says nothing about what the user sees.
        const QRect r = entry->geometry();
        QVERIFY2(functionPanel->rect().adjusted(16, 16, -16, -16).contains(r),
                 qPrintable(entry->objectName()));
        lowestEntry = qMax(lowestEntry, r.bottom());
    }
    // Less than a quarter of the panel may lie below the lowest entry. Otherwise the rows would be
    // crowded at the top.
    QVERIFY2(functionPanel->height() - lowestEntry < functionPanel->height() / 4,
             "the lower part of the panel is not left empty");
    for (QPushButton* entry : basicPanel->findChildren<QPushButton*>())
        QVERIFY2(basicPanel->rect().adjusted(12, 12, -12, -12).contains(entry->geometry()),
                 qPrintable(entry->objectName()));

    // Rounded corners: the panel's corner pixel is the page's background, its side the panel's.
    const QImage shot = window.grab().toImage();
    // No entry's text is cut at its edges: the outer columns below the icon stay dark.
    for (QPushButton* entry : functionPanel->findChildren<QPushButton*>()) {
        if (!entry->isVisible())
            continue;
        const QRect r = inWindow(entry);
        // Samples the two outer columns on each side, from 60 % of the entry's height downwards,
        // which is below the icon. The text is light on a dark ground, so a bright pixel there
        // means that it runs into the edge. Lightness goes from 0 to 255.
        int brightest = 0;
        for (int y = r.top() + r.height() * 6 / 10; y < r.bottom(); ++y)
            for (int x : {r.left() + 1, r.left() + 2, r.right() - 2, r.right() - 1})
                brightest = qMax(brightest, shot.pixelColor(x, y).lightness());
        QVERIFY2(brightest < 100, qPrintable(entry->text()));
    }
    for (QWidget* panel : {functionPanel, basicPanel, static_cast<QWidget*>(home->statusStrip())}) {
        const QRect r = inWindow(panel);
        // One pixel in from the corner lies outside the curve of a rounded corner, while three
        // pixels in from the left at half height is surely inside the panel. The two would have
        // the same colour if the corners were square.
        const QColor corner = shot.pixelColor(r.topLeft() + QPoint(1, 1));
        const QColor side = shot.pixelColor(r.left() + 3, r.center().y());
        QCOMPARE(side.name(), QColor(SkinMgr::themeColor()).name().toLower());
        QVERIFY2(corner != side, qPrintable(panel->objectName()));
    }
}

// Compares the strip with what the service itself reports, through three changes: devices going
// offline, new alarms, and alarms acknowledged elsewhere.
void TestHomePage::statusStripFollowsTheService()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    QVERIFY(kvClientData()->Init());
    HomePageUI home(nullptr);
    home.resize(1136, 560);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QVERIFY(sdkConnected());
    HomeStatusStrip* strip = home.statusStrip();
    // The three labels share one object name, so they are told apart by their order in the strip.
    const QList<QLabel*> values = strip->findChildren<QLabel*>(QStringLiteral("homeStatusValue"));
    QCOMPARE(values.size(), 3); // online, offline, unacknowledged alarms

    // The service's own view of its devices.
    auto serviceCounts = [&] {
        HomeStatus::DeviceCounts counts;
        const QJsonArray groups =
            m_service->get(QStringLiteral("/api/devices"), token)[QStringLiteral("groups")].toArray();
        for (const QJsonValue& group : groups) {
            for (const QJsonValue& device : group[QStringLiteral("devices")].toArray()) {
                int online = 0;
                const QJsonArray channels = device[QStringLiteral("channels")].toArray();
                for (const QJsonValue& channel : channels)
                    online += channel[QStringLiteral("status")].toInt() == 1 ? 1 : 0;
                // A channel with status 1 is online, and a device counts as online as soon as one
                // of its channels is. With one of four channels online this gives one online
                // device, one online channel and three offline.
                counts.channelsOnline += online;
                counts.channelsOffline += int(channels.size()) - online;
                ++(online > 0 ? counts.devicesOnline : counts.devicesOffline);
            }
        }
        return counts;
    };
    QTRY_COMPARE(strip->deviceCounts(), serviceCounts());

    // Every channel of the first device goes offline: one device more offline, at once.
    const QJsonObject device = m_service
                                   ->get(QStringLiteral("/api/devices"),
                                         token)[QStringLiteral("groups")][0][QStringLiteral("devices")][0]
                                   .toObject();
    // Filled step by step in the loop below, each state noted before it is changed. If a step
    // fails, the guard puts back exactly the channels touched so far.
    QList<QPair<int, int>> restore;
    auto cleanupStatus = qScopeGuard([&] {
        for (const auto& [channelNo, status] : std::as_const(restore))
            m_service->control(QStringLiteral("/control/devstatus"),
                               {{QStringLiteral("deviceGuid"), device[QStringLiteral("guid")]},
                                {QStringLiteral("channelNo"), channelNo},
                                {QStringLiteral("status"), status}});
    });
    for (const QJsonValue& channel : device[QStringLiteral("channels")].toArray()) {
        const int channelNo = channel[QStringLiteral("channelNo")].toInt();
        restore.append({channelNo, channel[QStringLiteral("status")].toInt()});
        QCOMPARE(m_service
                     ->control(QStringLiteral("/control/devstatus"),
                               {{QStringLiteral("deviceGuid"), device[QStringLiteral("guid")]},
                                {QStringLiteral("channelNo"), channelNo},
                                {QStringLiteral("status"), 0}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
    }
    // Asked for again after the change, so the expected numbers come from the service and not from
    // arithmetic on the old ones.
    const HomeStatus::DeviceCounts afterOffline = serviceCounts();
    QVERIFY(afterOffline.devicesOffline >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(strip->deviceCounts(), afterOffline, 5000);
    QCOMPARE(values.at(0)->text(), QString::number(afterOffline.devicesOnline));
    QCOMPARE(values.at(1)->text(), QString::number(afterOffline.devicesOffline));

    // Six alarms: the count of unacknowledged ones follows, the five newest are listed.
    m_service->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("all"), true}}, token);
    home.jumpMainPage();
    QTRY_COMPARE_WITH_TIMEOUT(strip->unacknowledgedAlarms(), 0, 5000);
    for (int i = 1; i <= 6; ++i) {
        const QJsonObject raised =
            m_service->control(QStringLiteral("/control/event"),
                               {{QStringLiteral("description"), QStringLiteral("Strip alarm %1").arg(i)}});
        QCOMPARE(raised.value(QStringLiteral("code")).toInt(-1), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(strip->unacknowledgedAlarms(), 6, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(values.at(2)->text(), QStringLiteral("6"), 5000);
    QList<QPushButton*> rows;
    QTRY_COMPARE_WITH_TIMEOUT((rows = strip->eventRows()).size(), HomeStatusStrip::kNewestEvents, 5000);
    // The list may be refreshed with each alarm, so having five rows does not yet mean that the
    // newest one is among them.
    QTRY_VERIFY_WITH_TIMEOUT(strip->eventRows().first()->toolTip().contains(QStringLiteral("Strip alarm 6")),
                             5000);
    // Newest first: row 0 is alarm 6 - 0 = 6 and row 4 is alarm 2. Alarm 1 has dropped out of the
    // list.
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(rows.at(i)->toolTip().contains(QStringLiteral("Strip alarm %1").arg(6 - i)),
                 qPrintable(rows.at(i)->toolTip()));

    // Acknowledged on the service (no push): the home page shows it when it comes back.
    m_service->post(QStringLiteral("/api/events/ack"), {{QStringLiteral("all"), true}}, token);
    // Leaving the home page and returning is what makes the strip ask again, as the service sends
    // nothing for an acknowledgement.
    home.entryButton(QStringLiteral("livePlayBtn"))->click();
    QVERIFY(!strip->isVisible());
    home.jumpMainPage();
    QTRY_COMPARE_WITH_TIMEOUT(strip->unacknowledgedAlarms(), 0, 5000);

    // An event opens the alarm information page.
    rows = strip->eventRows();
    QVERIFY(!rows.isEmpty());
    rows.first()->click();
    QVERIFY(home.isAlarmInfoTabCurrent());
    QVERIFY(home.findPage(KV::PAGE_ALARM_INFORMATION));
    QCOMPARE(home.pageStack()->currentWidget(), home.findPage(KV::PAGE_ALARM_INFORMATION));
}

// One large and one small entry for which the operator lacks the right, and user management, which
// an operator cannot open even with all eleven rights.
void TestHomePage::forbiddenEntriesLookForbidden_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<QList<int>>("rights");
    QTest::newRow("large entry, playback without right 11")
        << QStringLiteral("playbackBtn") << QStringLiteral("playbackMenuBtn") << QList<int>{1, 10};
    QTest::newRow("small entry, system log without right 9")
        << QStringLiteral("systemLogBtn") << QStringLiteral("systemLogMenuBtn") << QList<int>{1, 10};
    QTest::newRow("user management for an operator")
        << QStringLiteral("userManageBtn") << QStringLiteral("userMenuBtn")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

// One home page sees three logins: administrator, operator and administrator again. It is not
// rebuilt in between, so entries and tabs have to follow the change of user by themselves.
void TestHomePage::forbiddenEntriesLookForbidden()
{
    QFETCH(QString, entryName);
    QFETCH(QString, tabName);
    QFETCH(QList<int>, rights);
    // The brightest pixel of a widget as painted.
    auto brightest = [](QWidget* widget) {
        // Grabbed with what lies behind it, as the user sees it.
        QWidget* window = widget->window();
        // Taken from the whole window and cut to the widget's place: grabbed by itself, a widget
        // with transparent parts would show another ground than the user sees.
        const QImage image =
            window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = qMax(best, image.pixelColor(x, y).lightness());
        return best;
    };
    HomePageUI home(nullptr);
    home.resize(1136, 560);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QPushButton* entry = home.entryButton(entryName);
    QPushButton* allowedEntry = home.entryButton(QStringLiteral("livePlayBtn"));
    QVERIFY(entry && allowedEntry);
    QVERIFY(!entry->property("noRight").toBool());
    QVERIFY(entry->toolTip().isEmpty());
    // The brightness with the right granted serves as the measure, so the test does not depend on
    // the colours of the skin.
    const int asAdministrator = brightest(entry);

    // Another user logs in: the home page shows the rights of that user.
    QVERIFY(loginAs(2, rights));
    QVERIFY(entry->property("noRight").toBool());
    QCOMPARE(entry->toolTip(), QStringLiteral("No permission"));
    HomePageMenuBtn* tab = home.tabButton(tabName);
    QVERIFY(tab);
    // The tab is marked as well although it is not in the strip, since it may come into view
    // later.
    QVERIFY(tab->property("noRight").toBool());
    QCOMPARE(tab->toolTip(), QStringLiteral("No permission"));
    QVERIFY(!allowedEntry->property("noRight").toBool());
    QVERIFY(allowedEntry->toolTip().isEmpty());
    // Dimmed by more than a quarter: if the brightest pixel was 200 before, it must now be below
    // 150.
    const int forbidden = brightest(entry);
    QVERIFY2(forbidden < asAdministrator * 3 / 4,
             qPrintable(QStringLiteral("brightest %1, was %2").arg(forbidden).arg(asAdministrator)));

    // It still refuses to open, and says why.
    entry->click();
    QCOMPARE(notices(home), QStringList{QStringLiteral("Note: No permission")});
    QCOMPARE(home.pageStack()->count(), 1);

    // In another language it says so in that language, the tab too.
    QVERIFY(HomePageLanguage::apply(&home, QStringLiteral("de")));
    // The tooltip is text set by code, not part of a form, so a change of language has to set it
    // again without losing the mark.
    QTRY_COMPARE(entry->toolTip(), QStringLiteral("Keine Berechtigung"));
    QTRY_COMPARE(tab->toolTip(), QStringLiteral("Keine Berechtigung"));
    QVERIFY(tab->property("noRight").toBool());
    QVERIFY(HomePageLanguage::apply(&home, QStringLiteral("en")));
    QTRY_COMPARE(entry->toolTip(), QStringLiteral("No permission"));

    // Back to the administrator: the same entry looks as before.
    QVERIFY(loginAs(1, {}));
    QVERIFY(!entry->property("noRight").toBool());
    QVERIFY(entry->toolTip().isEmpty());
    // Exactly the old value, so no trace of the dimmed look may stay behind.
    QCOMPARE(brightest(entry), asAdministrator);
}

// The menu item needs one of two rights, 11 for playback or 6 for event retrieval; either is
// enough.
void TestHomePage::forbiddenMenuItemLooksForbidden_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("no playback, no event retrieval") << QList<int>{1, 10} << false;
    QTest::newRow("playback") << QList<int>{1, 11} << true;
    QTest::newRow("event retrieval") << QList<int>{1, 6} << true;
}

// The window is built while the administrator is logged in and the operator comes afterwards. A
// state fixed at construction would therefore be wrong here.
void TestHomePage::forbiddenMenuItemLooksForbidden()
{
    QFETCH(QList<int>, rights);
    QFETCH(bool, allowed);
    KvMainFrameUI window;
    window.init();
    QVERIFY(loginAs(2, rights));
    QAction* download = nullptr;
    QMenu* menu = nullptr;
    // The item is found by its English text among all menus below the title bar, and its menu is
    // kept because that is the one to be opened.
    for (QMenu* candidate : window.titleBar()->findChildren<QMenu*>()) {
        for (QAction* action : candidate->actions()) {
            if (action->text() == QStringLiteral("Download Content")) {
                download = action;
                menu = candidate;
            }
        }
    }
    QVERIFY(download && menu);
    // The rights are read as the menu opens.
    emit menu->aboutToShow();
    QCOMPARE(download->isEnabled(), allowed);
    QCOMPARE(download->toolTip(),
             allowed ? QStringLiteral("Download Content") : QStringLiteral("No permission"));
    // A menu does not show the tooltips of its items unless told to, and without this the reason
    // would never be seen.
    QVERIFY(menu->toolTipsVisible());
    // The other items need no right.
    for (QAction* action : menu->actions())
        if (action != download)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

void TestHomePage::cornerNoticeInsideTheMainWindow()
{
    // Right 1 alone does not open live view, so the click further down gives a notice.
    QVERIFY(loginAs(2, {1}));
    // A main window well inside the screen, away from its corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    KvMainFrameUI window;
    window.init();
    // The window takes 70 % of the screen and stands near its top left, so the two lower right
    // corners lie far apart. On a screen 600 high it ends 450 below the top and leaves 150 free.
    window.setFixedSize(screen.size() * 0.7);
    window.move(screen.topLeft() + QPoint(40, 30));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.homePage()->entryButton(QStringLiteral("livePlayBtn"))->click();
    const QList<KvLowerRightCornerMessageBox*> shown =
        window.homePage()->findChildren<KvLowerRightCornerMessageBox*>();
    QCOMPARE(shown.size(), 1);
    const QRect notice = shown.first()->frameGeometry();
    const QRect frame = window.frameGeometry();
    const QString where = QStringLiteral("notice %1,%2 %3x%4 window %5,%6 %7x%8")
                              .arg(notice.x())
                              .arg(notice.y())
                              .arg(notice.width())
                              .arg(notice.height())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height());
    QVERIFY2(frame.contains(notice), qPrintable(where));
    // In its lower right corner, not the screen's.
    QVERIFY2(frame.right() - notice.right() <= 20, qPrintable(where));
    QVERIFY2(frame.bottom() - notice.bottom() <= 20, qPrintable(where));
    // The counterpart of the two checks above: a notice placed in the corner of the screen would
    // be within these 20 pixels.
    QVERIFY(screen.bottom() - notice.bottom() > 20);
}

// Searches each message recorded since the start for each password and token gathered during the
// run. A test that hands a new secret to the client has to add it to m_secrets, or this check does
// not know of it.
void TestHomePage::debugOutputHoldsNoSecret()
{
    // Traffic of its own, so that the check does not depend on the tests before it: a login
    // and a command to the information centre that carries a password and the token.
    QVERIFY(loginAs(2, {}));
    HomePageUI home(nullptr);
    const QString password = QStringLiteral("Page#Secret5");
    m_secrets << password;
    const QJsonObject secrets{{QStringLiteral("password"), password},
                              {QStringLiteral("psw"), password},
                              {QStringLiteral("token"), kvLibWebCommMgr()->getUserToken()}};
    WebViewDataCenter::instance()->NotifyInfoCenter(
        QJsonDocument(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("showTip")},
                                  {QStringLiteral("data"), secrets}})
            .toJson());
    // Every line since the start of the run, also those of the tests before this one.
    const QStringList lines = DebugCapture::lines();
    // The capture saw the lines that carry the pages' messages.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString& line) { return line.startsWith(QLatin1String("cmdValue:")); }));
    // Empty texts are passed over, because every line contains the empty text and the check would
    // fail at once.
    for (const QString& secret : std::as_const(m_secrets)) {
        if (secret.isEmpty())
            continue;
        // The failure message is a fixed text, so that a secret found in the output is not printed
        // once more by the test itself.
        for (const QString& line : lines)
            QVERIFY2(!line.contains(secret), "a debug line holds a password or token");
    }
}

KV_TEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
