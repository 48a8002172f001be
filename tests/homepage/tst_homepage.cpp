#include "CWebComm.h"
#include "CWebPage.h"
#include "CWebPageHelper.h"
#include "HomePageEntries.h"
#include "HomePageMenuBtn.h"
#include "HomePageUI.h"
#include "IClientUiElement.h"
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvLowerRightCornerMessageBox.h"
#include "KvTestMain.h"
#include "KvWebPage.h"
#include "LibWebCommMgr.h"
#include "LivePage.h"
#include "LogMgr.h"
#include "MyWebEngineView.h"
#include "ServiceFixture.h"
#include "TabBtnWidget.h"
#include "VideoFileDlg.h"
#include "VideoModel.h"
#include "WebViewDataCenter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <atomic>
#include <functional>
#include <memory>

namespace {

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
    ~RecordingPage() override
    {
        if (onDestroy)
            onDestroy();
    }
    void setNotify(const KV::_NOTIFY_PARAM* record) override
    {
        received->append(record->type);
        if (record->type == KV::NOTIFY_DEVICE_STATUS && record->data)
            devices.append(*static_cast<const QString*>(record->data));
    }

    std::shared_ptr<QList<int>> received;
    QStringList devices;
    std::function<void()> onDestroy;
};

void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The corner notices the home page shows, as "title: text".
QStringList notices(const HomePageUI& home)
{
    QStringList shown;
    for (auto* box : home.findChildren<KvLowerRightCornerMessageBox*>()) {
        const auto* title = box->findChild<QLabel*>(QStringLiteral("noticeTitle"));
        const auto* text = box->findChild<QLabel*>(QStringLiteral("noticeText"));
        shown << (title ? title->text() : QString()) + QStringLiteral(": ") +
                     (text ? text->text() : QString());
    }
    return shown;
}

// Runs script in the page and returns its value; invalid on a time-out. Waits in an
// event loop of its own: the web engine needs the loop turning, not polled.
QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    QEventLoop loop;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (!done)
        qWarning("the page did not run the script within 5 s");
    return result;
}

bool loadAndWait(QWebEngineView& view, const QUrl& url, int timeoutMs = 15000)
{
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(url);
    return loaded.wait(timeoutMs) && loaded.first().first().toBool();
}

// The web page of a function, once its first load has finished; null when none.
KvWebPage* loadedWebPage(HomePageUI& home, int pageType)
{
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
    QFile file(LogMgr::logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count(text.toUtf8()));
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A peer on the loopback address that keeps the head of the last request for its page.
class RequestCapture : public QTcpServer
{
public:
    RequestCapture()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray head = m_pending.take(socket);
                    if (head.startsWith("GET / "))
                        pageHead = head;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
                                  "Connection: close\r\n\r\n<p>seen</p>\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QByteArray pageHead;

private:
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// The names of the cookies in a request head (never their values, which hold the session).
QString cookieNames(const QByteArray& head)
{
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
    explicit MessageWatch(const QString& text)
    {
        s_text = text;
        s_seen = false;
        m_previous = qInstallMessageHandler(&MessageWatch::handler);
        s_previous = m_previous;
    }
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
    static inline std::atomic<bool> s_seen{false};
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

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
    void onlyTheLiveViewTabDragsOut_data();
    void onlyTheLiveViewTabDragsOut();
    void detachPageKeepsThePage();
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
    void webViewFillsThePage();
    void serviceStatusChangeReachesTheDevicePage();
    void pageGetsTheUserTokenSynchronously();
    void fileDialogOnceAtATime();
    void pageOpensTheSettingsTab_data();
    void pageOpensTheSettingsTab();
    void deviceConfigurationOpensItsWindow_data();
    void deviceConfigurationOpensItsWindow();

private:
    bool loginAs(int userType, const QList<int>& rights);

    std::unique_ptr<ServiceFixture> m_service;
    int m_users = 0;
};

void TestHomePage::initTestCase()
{
    qRegisterMetaType<KvPage*>();
    qRegisterMetaType<HomePageMenuBtn*>();
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
    QVERIFY(loginAs(1, {}));
}

void TestHomePage::cleanup()
{
    IClientUiElement::setNotifyCallBack({}, nullptr);
    kvVideoModel()->setP2PLoginState(false);
    flushDeferredDeletes();
    if (kvLibWebCommMgr()->getUserType() != 1)
        QVERIFY(loginAs(1, {}));
}

// The super administrator for type 1, otherwise a new operator with exactly these rights.
bool TestHomePage::loginAs(int userType, const QList<int>& rights)
{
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
    return kvLibWebCommMgr()->userLogin(user, password, message) == LibWebCommMgr::LOGIN_SUCCESS;
}

void TestHomePage::everyPageTypeHasOneFunction()
{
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

void TestHomePage::tabShowsTheSamePageAndClosingDeletesIt_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("livePageShown");
    QTest::newRow("live view") << "livePlayBtn"
                               << "liveMenuBtn" << int(KV::PAGE_LIVE_VIEW) << true;
    QTest::newRow("remote playback") << "playbackBtn"
                                     << "playbackMenuBtn" << int(KV::PAGE_REMOTE_PLAYBACK) << false;
}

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
    QVERIFY(page && !page->isInitialised());
    QVERIFY(jumped.count() >= 1);
    flushDeferredDeletes();
    QVERIFY(!page);

    home.entryButton(entryName)->click();
    QVERIFY(home.findPage(pageType));
    QCOMPARE(home.tabBar()->findTabBtn(tab), 0);
}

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
    QTest::newRow("live view without right 10") << "livePlayBtn" << 2 << QList<int>{1, 11} << 2 << false;
    QTest::newRow("live view with right 10") << "livePlayBtn" << 2 << QList<int>{10} << 2 << true;
    QTest::newRow("playback without right 11") << "playbackBtn" << 2 << QList<int>{10} << 3 << false;
    QTest::newRow("playback with right 11") << "playbackBtn" << 2 << QList<int>{11} << 3 << true;
    QTest::newRow("device management without right 5")
        << "deviceManageBtn" << 2 << allButDevices << 4 << false;
    QTest::newRow("settings with right 4") << "settingBtn" << 2 << QList<int>{4} << 8 << true;
    QTest::newRow("alarm configuration with right 8 only") << "AlarmBtn" << 2 << QList<int>{8} << 5 << false;
    QTest::newRow("user management, operator with every right") << "userManageBtn" << 2 << all << 11 << false;
    QTest::newRow("user management, super administrator")
        << "userManageBtn" << 1 << QList<int>{} << 11 << true;
    QTest::newRow("face recognition, super administrator") << "AIFaceBtn" << 1 << QList<int>{} << 0 << false;
    QTest::newRow("TV wall, super administrator") << "tvWallBtn" << 1 << QList<int>{} << 0 << false;
}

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

void TestHomePage::onlyTheLiveViewTabDragsOut_data()
{
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<bool>("detached");
    QTest::newRow("live view") << "liveMenuBtn" << 2 << true << true;
    QTest::newRow("live view without its page") << "liveMenuBtn" << 2 << false << false;
    QTest::newRow("remote playback") << "playbackMenuBtn" << 3 << true << false;
    QTest::newRow("settings") << "settingMenuBtn" << 8 << true << false;
    QTest::newRow("alarm information") << "AlarmMenuBtn" << 12 << true << false;
}

void TestHomePage::onlyTheLiveViewTabDragsOut()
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
    record.data = type == KV::NOTIFY_MODE_CHANGE ? static_cast<void*>(&mode) : static_cast<void*>(&guid);
    home.dispatchNotify(&record);

    QCOMPARE(live->received->count(), toLive);
    QCOMPARE(playback->received->count(), toPlayback);
    QCOMPARE(web->received->count(), toWeb);
    if (!withPlayback)
        delete playback;
}

void TestHomePage::recordsAreIgnoredDuringDestruction()
{
    auto* home = new HomePageUI(nullptr);
    // A page whose teardown raises a record meant for the live view page, which is
    // still alive at that moment.
    auto* leaving = new RecordingPage(KV::PAGE_SETTING);
    auto* live = new RecordingPage(KV::PAGE_LIVE_VIEW);
    home->pageStack()->addWidget(leaving);
    home->pageStack()->addWidget(live);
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
    QVERIFY(raised);
    QCOMPARE(liveReceived->count(), 1);
}

void TestHomePage::deviceStatusGoesThroughTheHub_data()
{
    QTest::addColumn<bool>("fromVideoModel");
    QTest::newRow("home page signal") << false;
    QTest::newRow("live model signal") << true;
}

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

void TestHomePage::destructionLogsOutOfTheCloudSession()
{
    QFETCH(bool, cloudLoggedIn);
    IPfClientSdk* sdk = KvLogic::clientSdk();
    QTRY_VERIFY_WITH_TIMEOUT(sdk->isConnected(), 10000);
    auto* home = new HomePageUI(nullptr);
    kvVideoModel()->setP2PLoginState(cloudLoggedIn);

    MessageWatch watch(QStringLiteral("p2p logout"));
    delete home;
    // The service handles the link's messages in order: once the ping is answered, a
    // logout sent before it has been seen.
    std::string answer;
    QCOMPARE(sdk->requestInterface()->requestSync(3, "{}", "", 5000, answer), 0);
    QCOMPARE(watch.seen(), cloudLoggedIn);
}

void TestHomePage::loadWebViewPrimesTheSessionCookies()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    QVERIFY(!token.isEmpty());
    QCOMPARE(m_service
                 ->post(QStringLiteral("/api/settings"), {{QStringLiteral("language"), QStringLiteral("de")}},
                        token)
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    QVERIFY(kvLibWebCommMgr()->initSystemSetting());
    QCOMPARE(kvLibWebCommMgr()->systemLanguage(), QStringLiteral("de"));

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
    evaluate(view.page(), QStringLiteral("window.__info = null; fetch('/api/user/info')"
                                         ".then(r => r.text()).then(t => window.__info = t);"));
    QString info;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(info = evaluate(view.page(), QStringLiteral("window.__info")).toString()).isEmpty(), 10000);
    const QJsonObject answer = QJsonDocument::fromJson(info.toUtf8()).object();
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(answer.value(QStringLiteral("userName")).toString(), kAdmin);

    // The window goes with the home page, long before the application object.
    home.reset();
    QVERIFY(cookieWindows().isEmpty());
}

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
    for (const Row& row : rows)
        QTest::newRow(row.path + 14) << QString::fromLatin1(row.entry) << QString::fromLatin1(row.tab)
                                     << row.type << QString::fromLatin1(row.path);
}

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
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(enginePage(page), QStringLiteral("window.kvCurrentView")).toString(),
                              path.mid(13), 10000);
}

void TestHomePage::webTabComesBackAndClosingFreesIt_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<int>("pageType");
    QTest::newRow("electronic map") << "eMapBtn" << 6;
    QTest::newRow("alarm configuration") << "AlarmBtn" << 5;
    QTest::newRow("alarm information") << "alarmInfoBtn" << 12;
}

void TestHomePage::webTabComesBackAndClosingFreesIt()
{
    QFETCH(QString, entryName);
    QFETCH(int, pageType);
    HomePageUI home(nullptr);
    QPushButton* entry = home.entryButton(entryName);
    HomePageMenuBtn* tab = home.tabButton(homePageEntryForPageType(pageType)->tabObjectName, pageType);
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
    QVERIFY(qobject_cast<KvWebPage*>(home.findPage(pageType)));
    QCOMPARE(home.tabBar()->findTabBtn(tab), 0);
}

void TestHomePage::newTabSendsTheSessionCookies()
{
    const QString token = kvLibWebCommMgr()->getUserToken();
    auto setLanguage = [this, &token](const QString& language) {
        return m_service
                       ->post(QStringLiteral("/api/settings"), {{QStringLiteral("language"), language}},
                              token)
                       .value(QStringLiteral("code"))
                       .toInt(-1) == 0 &&
               kvLibWebCommMgr()->initSystemSetting() && kvLibWebCommMgr()->systemLanguage() == language;
    };
    QVERIFY(setLanguage(QStringLiteral("zh_CN")));
    HomePageUI home(nullptr);
    home.loadWebView();
    home.entryButton(QStringLiteral("systemLogBtn"))->click();
    KvWebPage* page = loadedWebPage(home, KV::PAGE_SYSTEM_LOG);
    const bool restored = setLanguage(QStringLiteral("en"));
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

void TestHomePage::webViewFillsThePage()
{
    QWidget window;
    auto* home = new HomePageUI(&window);
    window.resize(1300, 900);
    home->setGeometry(0, 0, 1300, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    home->entryButton(QStringLiteral("eMapBtn"))->click();
    KvWebPage* page = loadedWebPage(*home, KV::PAGE_EMAP);
    QVERIFY(page);
    QWidget* view = page->webWidgets().webView();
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
    const QString online = QStringLiteral("document.querySelector('tr.device[data-guid=\"%1\"] .online')"
                                          " ? document.querySelector('tr.device[data-guid=\"%1\"] .online')"
                                          ".textContent : ''")
                               .arg(device.value(QStringLiteral("guid")).toString());
    QString before;
    QTRY_VERIFY_WITH_TIMEOUT(!(before = evaluate(enginePage(page), online).toString()).isEmpty(), 10000);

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
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
#endif
    // "N of M online" in the page's language: the count of online channels moved by one.
    const auto onlineCount = [](const QString& text) {
        return QRegularExpression(QStringLiteral("\\d+")).match(text).captured().toInt();
    };
    QCOMPARE(onlineCount(after), onlineCount(before) + (newStatus == 1 ? 1 : -1));
}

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
    const QString bridge = QStringLiteral("(window.CWebComm || (window.kv && kv.bridge && kv.bridge()))");
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(enginePage(page), QStringLiteral("!!") + bridge).toBool(), 10000);
    evaluate(enginePage(page),
             QStringLiteral("window.__tok = null; %1.NotifyToHostSync(JSON.stringify("
                            "{action: 'getUserToken'}), 1000, function (a) { window.__tok = a; });")
                 .arg(bridge));
    QString fromPage;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(fromPage =
              evaluate(enginePage(page), QStringLiteral("window.__tok === null ? '' : String(window.__tok)"))
                  .toString())
             .isEmpty(),
        5000);
    QCOMPARE(fromPage, compact({{QStringLiteral("token"), token}}));
}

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
    QTRY_COMPARE_WITH_TIMEOUT(logLines(refused), refusedBefore + 1, 2000);

    QSignalSpy answered(relay, &WebViewDataCenter::emitInfoNotifyEx);
    QTest::mouseClick(dialog->findChild<QPushButton*>(VideoFileDlg::kCloseButtonName), Qt::LeftButton);
    QVERIFY(!home.videoFileDialog());
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toString(), QStringLiteral("{\"action\":\"notify_dlg_close\"}"));
    QCOMPARE(answered.first().at(1).toString(), QStringLiteral("sn-first"));
    flushDeferredDeletes();
    QVERIFY(!dialog);

    // Once closed, the next request opens a new dialog.
    relay->NotifyToHost(compact(request), QStringLiteral("sn-third"));
    QVERIFY(home.videoFileDialog());
    QCOMPARE(logLines(refused), refusedBefore + 1);
}

void TestHomePage::pageOpensTheSettingsTab_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("refused");
    QTest::newRow("systemSet with right 4") << 3 << "systemSet" << QList<int>{4} << true << false;
    QTest::newRow("systemSet without right 4") << 3 << "systemSet" << QList<int>{1, 2, 5, 9} << false << true;
    QTest::newRow("type 3, another title") << 3 << "log" << QList<int>{4, 9} << false << false;
    QTest::newRow("type 1") << 1 << "systemSet" << QList<int>{4} << false << false;
}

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
    QTest::newRow("device address") << "127.0.0.1" << true;
    QTest::newRow("not an address") << "no host!" << false;
}

void TestHomePage::deviceConfigurationOpensItsWindow()
{
    QFETCH(QString, ip);
    QFETCH(bool, opens);
    HomePageUI home(nullptr);
    emit home.sig_showWebConfigPage(ip, m_service->port(), QStringLiteral("admin"), QStringLiteral("secret"),
                                    1, QStringLiteral("en"), QStringLiteral("Device 01"),
                                    QStringLiteral("US"));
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

KV_TEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
