/*
 * Checks how the tabs and detached windows a user leaves open are written to a session file and
 * opened again at the next login. The first tests call the SessionRestore functions directly with
 * a hand-made State. The later ones log in to a test service, build a real KvMainFrameUI and go
 * through its saveSession and restoreSession. One service serves the whole run, while the data
 * folder is new for each test. Detached windows sit in a static list outside the main window, so
 * they have to be cleared between tests. main lays out two screens before the application object
 * exists.
 */
#include "AppdataPath.h"
#include "ClientData.h"
#include "CornerNotices.h"
#include "CustomMenu.h"
#include "HomePageMenuBtn.h"
#include "KvPage.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "PlayPageBase.h"
#include "ServiceFixture.h"
#include "TabBtnWidget.h"
#include "TestFeedTile.h"
#include "homepage/HomePageUI.h"
#include "mainframe/IndependentPageFrame.h"
#include "mainframe/KvMainFrameUI.h"
#include "mainframe/SessionRestore.h"
#include "mainframe/TitleBarUI.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

using namespace SessionRestore;

namespace {

// The file tests use these names without any login, just to get one session file path per user.
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
const QString kOperator = QStringLiteral("operator");
const QString kOperatorPassword = QStringLiteral("Oper@1234");

// Two tabs (device management current, a live view of four tiles) and a detached window.
State twoTabsAndAWindow()
{
    State state;
    // The tiles sit at 0 and 2 of four, with a gap between them. A format that kept just the order
    // of the channels would bring the second one back at 1, and the comparison would fail.
    state.tabs = {Page{KV::PAGE_DEVICE_MANAGE, 0, {}},
                  Page{KV::PAGE_LIVE_VIEW,
                       4,
                       {{0, QStringLiteral("ch-a"), QStringLiteral("Front door")},
                        {2, QStringLiteral("ch-b"), QStringLiteral("Yard")}}}};
    // An index into tabs, counted from 0, so 0 is the device management page.
    state.currentTab = 0;
    state.windows = {Window{Page{KV::PAGE_ALARM_INFORMATION, 0, {}}, QStringLiteral("HDMI-2"),
                            QRect(1930, 20, 1600, 900), false}};
    return state;
}

} // namespace

// Qt Test runs the test slots in the order declared here, with init and cleanup around each test
// function and each row of its _data table. State that outlives a test function therefore has to
// be reset in cleanup.
class TestSessionRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileRoundTrip();
    void fileIsOwnerOnlyAndPerUser();
    void damagedFileIsIgnoredAndReplaced_data();
    void damagedFileIsIgnoredAndReplaced();
    void goneRightsAndChannelsAreLeftOut();
    void windowPlacement_data();
    void windowPlacement();

    void screenComesBackAfterTheNextLogin();
    void rightRemovedBetweenTwoLogins();
    void damagedFileInTheWindow();
    void userMenuTurnsItOff();

private:
    // True once the user is logged in and the client data is loaded. A caller must check it, since
    // the reason for a failure is dropped.
    bool loginAs(const QString& user, const QString& password);
    // The caller owns the window. Nothing is restored yet, so a test can prepare the session file
    // or an expected message before it calls restoreSession.
    std::unique_ptr<KvMainFrameUI> makeWindow();
    // Needs a login first, because the request carries the token of the current user.
    QStringList channelGuids();
    void closeDetachedWindows();

    std::unique_ptr<ServiceFixture> m_service;
    // Replaced in init. QTemporaryDir removes its folder when it is destroyed, so the previous
    // test's files go at that moment.
    std::unique_ptr<QTemporaryDir> m_dataDir;
};

void TestSessionRestore::initTestCase()
{
    // A failed check in this function makes Qt Test skip all the tests, as none of the window
    // tests could log in without the service and its users.
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
    // Live view (10), device management (5) and alarm information (8) among others.
    QVERIFY(m_service->createUser(kOperator, kOperatorPassword, 2, {2, 5, 8, 10}));
}

void TestSessionRestore::init()
{
    // Each test and each data row starts with an empty folder, so a file that an earlier one wrote
    // can't turn an expected Missing into Read.
    m_dataDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dataDir->isValid());
    AppdataPath::setOverridePath(m_dataDir->path());
}

// Runs after a failed check as well, because QVERIFY and QCOMPARE just return from the test
// function. A KvMainFrameUI held by the test is gone by now, as it died with the function's scope;
// the detached windows, the notices and the login are not tied to that scope.
void TestSessionRestore::cleanup()
{
    closeDetachedWindows();
    CornerNotices::closeAll();
    kvLibWebCommMgr()->logout();
    AppdataPath::setOverridePath(QString());
}

void TestSessionRestore::closeDetachedWindows()
{
    // The loop walks a copy of the static list. A window leaves that list when it is deleted,
    // which would invalidate the iterators of a loop over the list itself.
    for (IndependentPageFrame* window :
         std::vector<IndependentPageFrame*>(IndependentPageFrame::s_vIndependentPage))
        delete window;
}

bool TestSessionRestore::loginAs(const QString& user, const QString& password)
{
    // Ends whatever session is open, so the same call serves a first login, a repeated one and a
    // change of user.
    kvLibWebCommMgr()->logout();
    QString message;
    // Init runs after a successful login and not otherwise, because && stops at the first false.
    return kvLibWebCommMgr()->userLogin(user, password, message) == LibWebCommMgr::LOGIN_SUCCESS &&
           kvClientData()->Init();
}

// Builds the window in the order init, then show, then waits until it is on screen, since the
// tests click its buttons and compare window geometry.
std::unique_ptr<KvMainFrameUI> TestSessionRestore::makeWindow()
{
    auto window = std::make_unique<KvMainFrameUI>();
    window->init();
    window->show();
    // Just a warning after 5 seconds: QVERIFY returns without a value and can't be used in a
    // function that returns one. The checks in the calling test decide.
    if (!QTest::qWaitForWindowExposed(window.get(), 5000))
        qWarning("main window was not exposed");
    return window;
}

// Collects the channel guids by walking groups, their devices and the devices' channels in the
// order the service lists them. A missing key reads as an empty array, so a failed request gives
// an empty list and no error; callers check the size first.
QStringList TestSessionRestore::channelGuids()
{
    QStringList guids;
    const QJsonObject devices =
        m_service->get(QStringLiteral("/api/devices"), kvLibWebCommMgr()->getUserToken());
    for (const QJsonValue& group : devices.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue& device : group.toObject().value(QStringLiteral("devices")).toArray())
            for (const QJsonValue& channel : device.toObject().value(QStringLiteral("channels")).toArray())
                guids << channel.toObject().value(QStringLiteral("guid")).toString();
    return guids;
}

void TestSessionRestore::fileRoundTrip()
{
    const State state = twoTabsAndAWindow();
    State read;
    QString error;
    // First through memory alone, so that a fault in the format shows up here and one in the file
    // handling shows up below.
    QVERIFY2(fromJson(toJson(state), &read, &error), qPrintable(error));
    QCOMPARE(read, state);

    const QString path = filePath(m_dataDir->path(), kAdmin);
    QVERIFY2(write(path, state, &error), qPrintable(error));
    QCOMPARE(SessionRestore::read(path, &read, &error), ReadResult::Read);
    QCOMPARE(read, state);
    // No file was written for the second user, so this is Missing and not Damaged.
    QCOMPARE(SessionRestore::read(filePath(m_dataDir->path(), kOperator), &read, &error),
             ReadResult::Missing);
    // read still held the two tabs from the call before. A missing file has to reset it, or a
    // caller would go on with another user's screen.
    QCOMPARE(read, State());
}

void TestSessionRestore::fileIsOwnerOnlyAndPerUser()
{
    QString error;
    // Used as it stands, this name would climb out of the folder with its dots and separators.
    const QString odd = filePath(m_dataDir->path(), QStringLiteral("../x/..\\y"));
    QVERIFY2(write(odd, twoTabsAndAWindow(), &error), qPrintable(error));
    // Kept in the session folder, whatever the name holds.
    QCOMPARE(QFileInfo(odd).absolutePath(), m_dataDir->path() + QStringLiteral("/session"));
    // Two users whose names differ just in case must not share a file.
    QVERIFY(filePath(m_dataDir->path(), QStringLiteral("a")) !=
            filePath(m_dataDir->path(), QStringLiteral("A")));
    // On Unix Qt also reports the rights of the current user in the User flags, next to those of
    // the owner. They are masked out, so that exactly read and write for the owner must remain.
    QCOMPARE(QFile::permissions(odd) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The mask covers Qt's flags for group and others. The owner's own rights on the folder are
    // left unchecked, as they need the execute bit to enter it.
    QCOMPARE(QFile::permissions(QFileInfo(odd).absolutePath()) & QFileDevice::Permissions(0x0077),
             QFileDevice::Permissions());
    // Nothing of the session's secrets can be in it: it has no member for them.
    QFile file(odd);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lower case first, so that any spelling is found. The search covers values as well as keys,
    // so names in the sample state must not contain these two words.
    const QByteArray text = file.readAll().toLower();
    QVERIFY(!text.contains("password") && !text.contains("token"));
}

// Each row breaks the file at a different stage of reading: no text, JSON that ends early, the
// wrong top-level type, a version that isn't known, and a member of the wrong type.
void TestSessionRestore::damagedFileIsIgnoredAndReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // The first 60 bytes end inside the object, as a write that was interrupted would leave them.
    QTest::newRow("cut short") << toJson(twoTabsAndAWindow()).left(60);
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    // The shape is right here, so the version number alone must cause the refusal.
    QTest::newRow("other version") << QByteArray(R"({"version": 7, "tabs": []})");
    QTest::newRow("tabs not a list") << QByteArray(R"({"version": 1, "tabs": {"page": "eMap"}})");
}

void TestSessionRestore::damagedFileIsIgnoredAndReplaced()
{
    QFETCH(QByteArray, content);
    const QString path = filePath(m_dataDir->path(), kAdmin);
    // Written once through write so that the session folder exists; QFile::open does not create
    // missing folders.
    QVERIFY(write(path, State(), nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // Starts out full on purpose: the comparison with State() below then shows that a damaged file
    // clears the result and doesn't leave old tabs in it.
    State state = twoTabsAndAWindow();
    QString error;
    QCOMPARE(SessionRestore::read(path, &state, &error), ReadResult::Damaged);
    QVERIFY(!error.isEmpty());
    QCOMPARE(state, State());
    // Written straight over the damaged file, without removing it first.
    QVERIFY(write(path, twoTabsAndAWindow(), &error));
    QCOMPARE(SessionRestore::read(path, &state, &error), ReadResult::Read);
    QCOMPARE(state, twoTabsAndAWindow());
}

// Runs the saved state through available with two made-up predicates. Of the tabs 0, 1 and 2 the
// last goes, the alarm window goes, and the live view loses one of its two channels but stays
// open.
void TestSessionRestore::goneRightsAndChannelsAreLeftOut()
{
    State saved = twoTabsAndAWindow();
    saved.tabs.append(Page{KV::PAGE_SYSTEM_LOG, 0, {}});
    saved.currentTab = 2; // the system log, whose right goes
    Availability availability;
    availability.pageAllowed = [](int type) {
        return type != KV::PAGE_SYSTEM_LOG && type != KV::PAGE_ALARM_INFORMATION;
    };
    availability.channelExists = [](const QString& guid) { return guid != QLatin1String("ch-b"); };

    LeftOut leftOut;
    const State state = available(saved, availability, &leftOut);
    QCOMPARE(state.tabs.size(), 2);
    QCOMPARE(state.tabs.at(0).pageType, int(KV::PAGE_DEVICE_MANAGE));
    // A channel that is gone empties its own tile. The other keeps its index, and the split of
    // four stays, so the layout looks as it was left.
    QCOMPARE(state.tabs.at(1).tiles,
             (QList<Tile>{{0, QStringLiteral("ch-a"), QStringLiteral("Front door")}}));
    QCOMPARE(state.tabs.at(1).split, 4);
    // The saved index was 2 and that tab is gone. -1 stands for no current tab; the index must not
    // slide on to a neighbour.
    QCOMPARE(state.currentTab, -1);
    QVERIFY(state.windows.isEmpty());
    // Pages left out of tabs come first, then those of windows.
    QCOMPARE(leftOut.pageTypes, (QList<int>{KV::PAGE_SYSTEM_LOG, KV::PAGE_ALARM_INFORMATION}));
    // Reported by the saved name, not the guid, because this text is shown to the user.
    QCOMPARE(leftOut.channels, QStringList{QStringLiteral("Yard")});

    // Everything still there: nothing left out, the current tab kept.
    availability.pageAllowed = [](int) { return true; };
    availability.channelExists = [](const QString&) { return true; };
    // leftOut still holds the entries of the first call, so this also shows that available clears
    // it.
    QCOMPARE(available(saved, availability, &leftOut), saved);
    QVERIFY(leftOut.isEmpty());
}

void TestSessionRestore::windowPlacement_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    // Two screens side by side; the main window's screen is the left one.
    QTest::newRow("on its screen") << QStringLiteral("right") << QRect(2000, 50, 1600, 900)
                                   << QRect(2000, 50, 1600, 900);
    // The right screen covers x 1920 to 3840 and y 0 to 1080. The window would end at 4600 and
    // 1500, so it is pushed back to 3840 - 1600 = 2240 and 1080 - 900 = 180, at its full size.
    QTest::newRow("over its screen's edge")
        << QStringLiteral("right") << QRect(3000, 600, 1600, 900) << QRect(2240, 180, 1600, 900);
    // Centred on the main window's screen at its saved size: (1920 - 1600) / 2 = 160 and (1080 -
    // 900) / 2 = 90.
    QTest::newRow("screen gone") << QStringLiteral("HDMI-9") << QRect(5000, 50, 1600, 900)
                                 << QRect(160, 90, 1600, 900);
    // 2560 x 1440 does not fit into 1920 x 1080, so the size is cut to the screen first and
    // nothing is left over to centre.
    QTest::newRow("screen gone, too large")
        << QStringLiteral("HDMI-9") << QRect(5000, 0, 2560, 1440) << QRect(0, 0, 1920, 1080);
}

void TestSessionRestore::windowPlacement()
{
    QFETCH(QString, screen);
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    // The screens are passed in as plain data, so the result does not depend on the displays of
    // the machine.
    const QList<Screen> screens{{QStringLiteral("left"), QRect(0, 0, 1920, 1080)},
                                {QStringLiteral("right"), QRect(1920, 0, 1920, 1080)}};
    const Window window{Page{KV::PAGE_EMAP, 0, {}}, screen, saved, false};
    QCOMPARE(placedGeometry(window, screens, screens.at(0).area), expected);
}

void TestSessionRestore::screenComesBackAfterTheNextLogin()
{
    QVERIFY(loginAs(kAdmin, kAdminPassword));
    const QStringList guids = channelGuids();
    // Two different channels are needed to tell the tiles apart after the restore.
    QVERIFY(guids.size() >= 2);
    State saved;
    {
        // The inner scope destroys this window before the second login, as a restart of the client
        // would.
        auto window = makeWindow();
        HomePageUI* home = window->homePage();
        // A detached alarm information window, moved to the second screen.
        home->entryButton(QStringLiteral("alarmInfoBtn"))->click();
        KvPage* alarms = home->findPage(KV::PAGE_ALARM_INFORMATION);
        QVERIFY(alarms);
        // Moves the page out of the tab bar into its own frame. From here on it counts under
        // windows and no longer under tabs.
        window->onPageTabIndependentRequested(
            alarms, home->tabButton(QStringLiteral("AlarmMenuBtn"), KV::PAGE_ALARM_INFORMATION));
        QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), std::size_t(1));
        IndependentPageFrame* detached = IndependentPageFrame::s_vIndependentPage.front();
        // Ends at x 3700 and y 1010, inside the right screen's 3840 and 1080, so the placement
        // rules have no reason to shift it on restore.
        detached->setGeometry(QRect(2000, 60, 1700, 950));
        // Two tabs: a live view of four tiles, then device management, the current one.
        home->entryButton(QStringLiteral("livePlayBtn"))->click();
        auto* live = qobject_cast<PlayPageBase*>(home->findPage(KV::PAGE_LIVE_VIEW));
        QVERIFY(live);
        live->setSplitCount(4);
        // Channels go into tiles 1 and 3, leaving 0 and 2 empty, so a restore that packs them from
        // the front is noticed.
        QVERIFY(live->openChannel(guids.at(0).toStdString(), 1));
        QVERIFY(live->openChannel(guids.at(1).toStdString(), 3));
        home->entryButton(QStringLiteral("deviceManageBtn"))->click();

        saved = window->sessionState();
        QCOMPARE(saved.tabs.size(), 2);
        QCOMPARE(saved.tabs.at(0).pageType, int(KV::PAGE_LIVE_VIEW));
        QCOMPARE(saved.tabs.at(0).split, 4);
        QCOMPARE(saved.tabs.at(0).tiles.size(), 2);
        // Just the tiles with a channel are saved: the second entry of the list carries tile index
        // 3.
        QCOMPARE(saved.tabs.at(0).tiles.at(1).index, 3);
        QCOMPARE(saved.tabs.at(1).pageType, int(KV::PAGE_DEVICE_MANAGE));
        QCOMPARE(saved.currentTab, 1);
        QCOMPARE(saved.windows.size(), 1);
        QCOMPARE(saved.windows.at(0).geometry, QRect(2000, 60, 1700, 950));
        // This is the name that main gives the second screen in its configuration.
        QCOMPARE(saved.windows.at(0).screen, QStringLiteral("right"));
        // Quit, as the user does; the window goes with its detached ones.
        window->saveSession();
    }
    // The count of one further down must come from the restore and not from a frame left over from
    // the first window.
    closeDetachedWindows();

    // The next login of the same user.
    QVERIFY(loginAs(kAdmin, kAdminPassword));
    auto window = makeWindow();
    window->restoreSession();
    const State restored = window->sessionState();
    QCOMPARE(restored.tabs, saved.tabs);
    QCOMPARE(restored.currentTab, saved.currentTab);
    QCOMPARE(restored.windows.size(), saved.windows.size());
    QCOMPARE(restored.windows.at(0).screen, saved.windows.at(0).screen);
    QCOMPARE(restored.windows.at(0).geometry, saved.windows.at(0).geometry);
    QCOMPARE(restored.windows.at(0).maximized, saved.windows.at(0).maximized);
    HomePageUI* home = window->homePage();
    QCOMPARE(home->tabBar()->currentTabBtn(), home->tabButton(QStringLiteral("deviceManageMenuBtn")));
    // The tab bar and the page stack are separate widgets, so both are checked for the same
    // current page.
    QCOMPARE(home->pageStack()->currentWidget(), home->findPage(KV::PAGE_DEVICE_MANAGE));
    auto* live = qobject_cast<PlayPageBase*>(home->findPage(KV::PAGE_LIVE_VIEW));
    QVERIFY(live);
    QCOMPARE(live->tiles().size(), 4);
    QCOMPARE(QString::fromStdString(live->tiles().at(1)->channelGuid()), guids.at(0));
    QVERIFY(!live->tiles().at(2)->hasChannel());
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), std::size_t(1));
    IndependentPageFrame* detached = IndependentPageFrame::s_vIndependentPage.front();
    QVERIFY(detached->isVisible());
    QCOMPARE(detached->page()->pageData().pageType, int(KV::PAGE_ALARM_INFORMATION));
    QCOMPARE(detached->geometry(), QRect(2000, 60, 1700, 950));
    QVERIFY(CornerNotices::shownTexts().filter(QStringLiteral("Not restored")).isEmpty());
}

void TestSessionRestore::rightRemovedBetweenTwoLogins()
{
    QVERIFY(loginAs(kOperator, kOperatorPassword));
    // Taken from the operator's own login, so this channel is one the operator can see and it
    // should survive the restore.
    const QStringList guids = channelGuids();
    QVERIFY(!guids.isEmpty());
    // The operator left a device management tab (current), a live view with a channel
    // that will be gone, and a detached window on a screen that is gone.
    State left;
    left.tabs = {Page{KV::PAGE_LIVE_VIEW,
                      4,
                      {{0, guids.at(0), QStringLiteral("First")},
                       {1, QStringLiteral("removed-guid"), QStringLiteral("Old Gate")}}},
                 Page{KV::PAGE_DEVICE_MANAGE, 0, {}}};
    left.currentTab = 1;
    left.windows = {
        Window{Page{KV::PAGE_EMAP, 0, {}}, QStringLiteral("HDMI-9"), QRect(5000, 100, 1600, 900), false}};
    // Written by hand while the operator is logged in, in place of a real quit: no window could
    // save a channel that does not exist.
    QVERIFY(write(KvMainFrameUI::sessionFilePath(), left, nullptr));

    // Device management is taken from the operator before the next login.
    const QString adminToken = m_service->login(kAdmin, kAdminPassword);
    // The list replaces the operator's rights. It is the one from initTestCase without 5, the
    // right to device management.
    const QJsonObject answer = m_service->post(QStringLiteral("/api/users/rights"),
                                               QJsonObject{{QStringLiteral("userName"), kOperator},
                                                           {QStringLiteral("rights"), QJsonArray{2, 8, 10}}},
                                               adminToken);
    // An answer without a code reads as -1 and fails here too.
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(-1), 0);

    QVERIFY(loginAs(kOperator, kOperatorPassword));
    auto window = makeWindow();
    window->restoreSession();
    HomePageUI* home = window->homePage();
    QVERIFY(!home->findPage(KV::PAGE_DEVICE_MANAGE));
    QCOMPARE(home->tabBar()->findTabBtn(home->tabButton(QStringLiteral("deviceManageMenuBtn"))), -1);
    // Its tab was the current one: the home tab is now.
    QCOMPARE(home->tabBar()->currentTabBtn()->objectName(), QStringLiteral("homeBtn"));
    // Page 0 of the stack is the home page, which has to match the tab checked above.
    QCOMPARE(home->pageStack()->currentIndex(), 0);
    auto* live = qobject_cast<PlayPageBase*>(home->findPage(KV::PAGE_LIVE_VIEW));
    QVERIFY(live);
    QCOMPARE(QString::fromStdString(live->tiles().at(0)->channelGuid()), guids.at(0));
    // The removed channel's tile is empty while its neighbour and the tab itself are restored.
    QVERIFY(!live->tiles().at(1)->hasChannel());
    // The window whose screen is gone opens on the main window's screen.
    QCOMPARE(IndependentPageFrame::s_vIndependentPage.size(), std::size_t(1));
    const QRect mainScreen = window->screen()->availableGeometry();
    // The saved x of 5000 lies beyond both screens, which end at 3840.
    QVERIFY(mainScreen.contains(IndependentPageFrame::s_vIndependentPage.front()->geometry()));
    // One notice lists what was left out.
    QTRY_COMPARE_WITH_TIMEOUT(CornerNotices::shownTexts().filter(QStringLiteral("Not restored")),
                              QStringList{QStringLiteral("Not restored: Device Manage, Old Gate")}, 3000);

    // The rights come back for the other tests.
    m_service->post(QStringLiteral("/api/users/rights"),
                    QJsonObject{{QStringLiteral("userName"), kOperator},
                                {QStringLiteral("rights"), QJsonArray{2, 5, 8, 10}}},
                    adminToken);
}

void TestSessionRestore::damagedFileInTheWindow()
{
    QVERIFY(loginAs(kAdmin, kAdminPassword));
    const QString path = KvMainFrameUI::sessionFilePath();
    QVERIFY(write(path, State(), nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Valid JSON up to the point where the list of tabs breaks off.
    file.write("{\"version\": 1, \"tabs\": [");
    file.close();

    auto window = makeWindow();
    // Must come before the call that logs. Qt Test also fails the test if the expected warning
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged and is ignored")));
    window->restoreSession();
    // The home tab is not counted, so 0 means that no page was opened.
    QCOMPARE(window->homePage()->tabBar()->tabCount(), 0);
    QCOMPARE(window->homePage()->pageStack()->currentIndex(), 0);

    // The next save replaces it.
    window->homePage()->entryButton(QStringLiteral("eMapBtn"))->click();
    window->saveSession();
    State state;
    QCOMPARE(SessionRestore::read(path, &state, nullptr), ReadResult::Read);
    QCOMPARE(state.tabs, (QList<Page>{Page{KV::PAGE_EMAP, 0, {}}}));
}

void TestSessionRestore::userMenuTurnsItOff()
{
    QVERIFY(loginAs(kAdmin, kAdminPassword));
    auto window = makeWindow();
    window->homePage()->entryButton(QStringLiteral("eMapBtn"))->click();
    // Something has to be on disk before the switch, or the check that it is deleted would prove
    // nothing.
    window->saveSession();
    QAction* action = window->titleBar()->sessionRestoreAction();
    QVERIFY(window->titleBar()->userMenu()->actions().contains(action));
    // The text names what a click will do, not the current state: while the restore is on, it
    // offers to turn it off.
    QCOMPARE(action->text(), QStringLiteral("Do Not Restore Screen at Login"));

    // Emits the menu's own signal with the entry, so no popup has to be opened.
    window->titleBar()->userMenu()->triggered(action);
    QCOMPARE(action->text(), QStringLiteral("Restore Screen at Login"));
    QTRY_VERIFY_WITH_TIMEOUT(
        CornerNotices::shownTexts().contains(QStringLiteral("Screen restore at login disabled")), 3000);
    // Off: what was saved is gone, quitting keeps nothing, the next login opens nothing.
    window->saveSession();
    // The first window must be gone before the next one is built, as after a real quit.
    window.reset();
    auto next = makeWindow();
    next->restoreSession();
    QCOMPARE(next->homePage()->tabBar()->tabCount(), 0);

    // On again: the next quit is kept.
    next->titleBar()->userMenu()->triggered(next->titleBar()->sessionRestoreAction());
    QCOMPARE(next->titleBar()->sessionRestoreAction()->text(),
             QStringLiteral("Do Not Restore Screen at Login"));
    next->homePage()->entryButton(QStringLiteral("eMapBtn"))->click();
    next->saveSession();
    State state;
    QCOMPARE(SessionRestore::read(KvMainFrameUI::sessionFilePath(), &state, nullptr), ReadResult::Read);
    QCOMPARE(state.tabs.size(), 1);
}

// Two screens side by side, so that a window can be saved on the second one.
int main(int argc, char** argv)
{
    KvTest::prepareEnvironment();
    // Declared before the application object, so the folder with the configuration file outlives
    // it.
    QTemporaryDir screens;
    // Just the plain offscreen platform gets the made-up screens. With another platform, or if the
    // file can't be written, the variable stays as it was.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.isValid()) {
        QFile config(screens.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"screens": [
                {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
                {"name": "right", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1}]})");
            // Closed before the path is handed on, so that the text is on disk when the platform
            // plugin reads it.
            config.close();
            // Qt picks its platform while QApplication is being constructed, so the variable has
            // to be set before that.
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    // Created after the application object and destroyed before it, as the widgets and the service
    // it handles need a living application.
    TestSessionRestore tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return KvTest::runTests(&tc, argc, argv);
}
#include "tst_sessionrestore.moc"
