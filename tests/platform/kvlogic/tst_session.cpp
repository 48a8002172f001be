/*
 * Drives the client's session manager and its helper interfaces against a service that each test
 * gets from ServiceFixture, and checks both what the client reports and what the service has
 * stored. Most tests log in through userLogin() and then look at the manager's cached state, at
 * the service through the fixture's own get(), post() or control() calls, or at both. The manager
 * is reached through kvLibWebCommMgr() and outlives a test, so a test's login, and a port it has
 * redirected, must be undone before the next one. Numeric results are compared as plain codes: for
 * a login, 1 is success, 2 refused and 4 no answer.
 */
#include "IPfClientSdk.h"
#include "KvLogic.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "Lib_WebComm_FileAddEntry.h"
#include "LogMgr.h"
#include "NyLoginImplement.h"
#include "ParamsMgr.h"
#include "ServiceFixture.h"
#include "VideoModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");

LibWebCommMgr* mgr()
{
    return kvLibWebCommMgr();
}

// Ties the three answers to question ids 3, 5 and 7. The same ids, in the same order, return in
// the expected results below, and those lists are compared position by position.
LibWebCommMgr::SecurityAnswerList answers(const QByteArray& a1, const QByteArray& a2, const QByteArray& a3)
{
    return {{3, a1}, {5, a2}, {7, a3}};
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of a
// data-driven one. Every row therefore starts with its own service and a freshly created
// administrator. A slot ending in _data supplies the rows for the slot of the same name.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void login_data();
    void login();
    void unreachableService();
    void closedPort();
    void serverStatus();
    void rights_data();
    void rights();
    void rightsFollowService();
    void callsFromOtherThreads();
    void logoutEndsSession();
    void superUserCreation();
    void securityQuestions();
    void securityWrongAnswerIsNamed();
    void resetNeedsCheck();
    void systemLog();
    void settings();
    void diskCheck_data();
    void diskCheck();
    void loadReport();
    void fileEntry();
    void cloudLogin();
    void sdkLinkStartsAfterLogin();
    void secretsStayOutOfLog();
    void loginLockoutCarriesTheWait();
    void securityCheckLockoutCarriesTheWait();
    void retryAfterOfReply_data();
    void retryAfterOfReply();

private:
    // Created in init() and destroyed in cleanup(), so no accounts, settings or lockouts pass from
    // one test to the next through the fixture.
    std::unique_ptr<ServiceFixture> m_service;
};

void TestSession::init()
{
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    // Tests that log in as the administrator rely on this account. If a check in init() fails, Qt
    // Test skips the test function itself.
    QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
}

void TestSession::cleanup()
{
    // A test that stopped the service leaves a session whose logout cannot reach it.
    if (mgr()->isLoggedIn() && !m_service->isRunning())
        QTest::ignoreMessage(QtWarningMsg, "POST /api/logout not answered: Connection refused");
    // The logout comes before the fixture is destroyed, while a running service can still answer
    // it.
    mgr()->logout();
    m_service.reset();
}

void TestSession::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // The expected return value of userLogin(). A wrong password and an unknown user share the
    // value 2, so the result does not reveal which of the two was wrong.
    QTest::addColumn<int>("result");

    QTest::newRow("right password") << kAdmin << kAdminPassword << 1;
    QTest::newRow("wrong password") << kAdmin << QStringLiteral("Admin@124") << 2;
    QTest::newRow("password in other case") << kAdmin << QStringLiteral("admin@123") << 2;
    QTest::newRow("unknown user") << QStringLiteral("nobody") << kAdminPassword << 2;
}

void TestSession::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);

    QString message;
    QCOMPARE(mgr()->userLogin(user, password, message), result);
    // The manager counts as logged in for result 1 and for no other result in the table.
    QCOMPARE(mgr()->isLoggedIn(), result == 1);
    if (result == 1) {
        QCOMPARE(mgr()->currentUserName(), user);
        QCOMPARE(mgr()->currentPassWord(), password);
        QVERIFY(!mgr()->getUserToken().isEmpty());
        // The token is the service's: it opens an authenticated route.
        QCOMPARE(m_service->get(QStringLiteral("/api/user/info"), mgr()->getUserToken())
                     .value(QStringLiteral("userName"))
                     .toString(),
                 user);
    } else {
        // A refused login must leave neither a token nor the attempted password behind in the
        // manager.
        QVERIFY(mgr()->getUserToken().isEmpty());
        QVERIFY(mgr()->currentPassWord().isEmpty());
    }
}

void TestSession::unreachableService()
{
    m_service->stop();
    QString message;
    QElapsedTimer timer;
    timer.start();
    // The expected warning has to be announced before the call that triggers it. Qt Test compares
    // the whole text and fails the test if the message does not appear, so the wording of the
    // warning is checked as well.
    QTest::ignoreMessage(QtWarningMsg, "POST /api/login not answered: Connection refused");
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 4);
    QVERIFY(!mgr()->isLoggedIn());
    // The call must give up within the request timeout; the extra second is slack for the rest of
    // the work.
    QVERIFY(timer.elapsed() < LibWebCommMgr::requestTimeoutMs() + 1000);
    QTest::ignoreMessage(QtWarningMsg, "GET /api/status not answered: Connection refused");
    // -1 means that the answer is unknown. It must stay distinct from 0, no super user, which
    // superUserCreation() expects from a new service.
    QCOMPARE(mgr()->isHaveSuperUser(), -1);

    // Back on the same port, the same call succeeds.
    QVERIFY(m_service->restart());
    // The account made in init() still works, so a restart keeps the accounts as well as the port.
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
}

void TestSession::closedPort()
{
    // A port that nothing listens on: take a free one and close it again.
    QTcpServer probe;
    // Port 0 lets the operating system pick a free port.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // The number is read before close(), because a server that is not listening reports port 0.
    const int port = probe.serverPort();
    probe.close();
    ParamsMgr::setG5rServerPort(port);
    QString message;
    QTest::ignoreMessage(QtWarningMsg, "POST /api/login not answered: Connection refused");
    const int result = mgr()->userLogin(kAdmin, kAdminPassword, message);
    // The port is put back before the result is compared: a failing QCOMPARE returns from the
    // function at once and would leave the manager pointing at the closed port.
    ParamsMgr::setG5rServerPort(m_service->port());
    QCOMPARE(result, 4);
}

void TestSession::serverStatus()
{
    // The cast gives both sides the type int, since QCOMPARE wants matching types and
    // getServerStatus() is compared as a number.
    QCOMPARE(mgr()->getServerStatus(), int(LibWebCommMgr::SERVER_RUNNING));
    m_service->stop();
    QTest::ignoreMessage(QtWarningMsg, "GET /api/status not answered: Connection refused");
    QCOMPARE(mgr()->getServerStatus(), int(LibWebCommMgr::SERVER_UNREACHABLE));
}

void TestSession::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("userType");
    QTest::addColumn<QList<int>>("granted");
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<QList<int>>("notHeld");

    QList<int> all;
    // Walks the enum by value, so it depends on the rights being numbered without gaps between the
    // two ends. A right added after the last one is not covered until the bound is moved.
    for (int right = KV::RIGHT_QUIT; right <= KV::RIGHT_REMOTE_PLAYBACK; ++right)
        all << right;
    // The granted list stays empty because this row uses the account from init(). All rights are
    // expected nevertheless, so they do not depend on a list given here.
    QTest::newRow("super administrator") << kAdmin << 1 << QList<int>() << all << QList<int>();
    QTest::newRow("operator with live view and quit") << QStringLiteral("operator") << 2 << QList<int>{1, 10}
                                                      << QList<int>{1, 10} << QList<int>{2, 4, 5, 8, 9, 11};
}

void TestSession::rights()
{
    QFETCH(QString, user);
    QFETCH(int, userType);
    QFETCH(QList<int>, granted);
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, notHeld);

    const QString password = QStringLiteral("Oper@1234");
    // The administrator already exists; other users are created with exactly the rights of their
    // row.
    if (user != kAdmin)
        QVERIFY(m_service->createUser(user, password, userType, granted));
    QString message;
    QCOMPARE(mgr()->userLogin(user, user == kAdmin ? kAdminPassword : password, message), 1);
    QCOMPARE(mgr()->getUserType(), userType);
    // The right's number is passed as the failure text, as the loop would otherwise not show which
    // right failed.
    for (int right : held)
        QVERIFY2(mgr()->getUserFunctionRights(KV::RightOperation(right)), qPrintable(QString::number(right)));
    for (int right : notHeld)
        QVERIFY2(!mgr()->getUserFunctionRights(KV::RightOperation(right)),
                 qPrintable(QString::number(right)));
}

void TestSession::rightsFollowService()
{
    // The operator starts with right 10, live view, and without right 9, the system log.
    QVERIFY(m_service->createUser(QStringLiteral("operator"), QStringLiteral("Oper@1234"), 2, {10}));
    QString message;
    QCOMPARE(mgr()->userLogin(QStringLiteral("operator"), QStringLiteral("Oper@1234"), message), 1);
    QVERIFY(!mgr()->getUserFunctionRights(KV::RIGHT_SYSTEM_LOG));

    // Changes the rights at the service, past the client. The new list replaces the old one: with
    // {9}, right 10 is withdrawn and not just supplemented.
    const QJsonObject changed = m_service->control(QStringLiteral("/control/rights"),
                                                   {{QStringLiteral("userName"), QStringLiteral("operator")},
                                                    {QStringLiteral("rights"), QJsonArray{9}}});
    // The default of -1 matters: a reply without a code would otherwise read as 0 and pass for
    // success.
    QCOMPARE(changed.value(QStringLiteral("code")).toInt(-1), 0);
    // Nothing changes until the client asks again.
    QVERIFY(mgr()->getUserFunctionRights(KV::RIGHT_LIVE_VIEW));
    // Fetches the user's data again and replaces the cached rights, so 9 appears and 10 disappears
    // together.
    QVERIFY(mgr()->getGetUserInfo());
    QVERIFY(mgr()->getUserFunctionRights(KV::RIGHT_SYSTEM_LOG));
    QVERIFY(!mgr()->getUserFunctionRights(KV::RIGHT_LIVE_VIEW));
    QCOMPARE(mgr()->getUserType(), 2);
}

void TestSession::callsFromOtherThreads()
{
    // The SDK's threads refresh the rights and reload the devices while the GUI thread
    // goes on; each call runs its own wait on its own thread.
    QVERIFY(m_service->createUser(QStringLiteral("operator"), QStringLiteral("Oper@1234"), 2, {10}));
    QString message;
    QCOMPARE(mgr()->userLogin(QStringLiteral("operator"), QStringLiteral("Oper@1234"), message), 1);
    // The new rights are in place before a thread starts, so each refresh brings the same set and
    // the order in which the threads finish does not matter.
    QCOMPARE(m_service
                 ->control(QStringLiteral("/control/rights"),
                           {{QStringLiteral("userName"), QStringLiteral("operator")},
                            {QStringLiteral("rights"), QJsonArray{9, 10}}})
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    // Three threads may increment this at the same time, hence the atomic. They only count
    // successes; the comparison is left to the test's own thread.
    std::atomic<int> refreshed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&refreshed] {
            if (kvLibWebCommMgr()->getGetUserInfo())
                ++refreshed;
        });
    // Joining comes before the count is read, and before refreshed, captured by reference, goes
    // out of scope. The test's thread runs no event loop while it blocks here, so a refresh that
    // depended on that loop would hang.
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(refreshed.load(), 3);
    QVERIFY(mgr()->getUserFunctionRights(KV::RIGHT_SYSTEM_LOG));
}

void TestSession::logoutEndsSession()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    // The token is kept in a local variable because the manager drops its own at logout, and it is
    // needed afterwards to ask the service about it.
    const QString token = mgr()->getUserToken();
    mgr()->logout();
    QVERIFY(mgr()->getUserToken().isEmpty());
    QVERIFY(mgr()->currentPassWord().isEmpty());
    QVERIFY(!mgr()->getUserFunctionRights(KV::RIGHT_QUIT));
    // The service forgot the token too.
    QCOMPARE(m_service->get(QStringLiteral("/api/user/info"), token).value(QStringLiteral("code")).toInt(),
             3);
}

void TestSession::superUserCreation()
{
    // A second service without any account. After it has been constructed the manager talks to
    // this one: isHaveSuperUser() gives 0 although init() created an administrator on m_service.
    ServiceFixture fresh;
    QVERIFY(fresh.isRunning());
    QCOMPARE(mgr()->isHaveSuperUser(), 0);
    QVERIFY(mgr()->addSuperUser(kAdmin, QStringLiteral("First@Run1")));
    QCOMPARE(mgr()->isHaveSuperUser(), 1);
    // Only one super user can be created this way; a second is refused even under another name.
    QVERIFY(!mgr()->addSuperUser(QStringLiteral("second"), QStringLiteral("Second@Run1")));
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, QStringLiteral("First@Run1"), message), 1);
    QCOMPARE(mgr()->getUserType(), 1);
    // Logs out while the second service is still alive, as it is destroyed at the end of this
    // function.
    mgr()->logout();
    // Points the manager back at the fixture's service, because the port of the second one is
    // about to close.
    ParamsMgr::setG5rServerPort(m_service->port());
}

void TestSession::securityQuestions()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    QVERIFY(!mgr()->isSetSecurity());
    QVERIFY(!mgr()->securityRecord()->isSet);

    QVERIFY(mgr()->setUserSecurity(answers("Dune", "Paris", "42")));
    QVERIFY(mgr()->isSetSecurity());
    const LibWebCommMgr::SecurityRecord* record = mgr()->securityRecord();
    QVERIFY(record->isSet);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(record->questionIds, (QList<qint32>{3, 5, 7}));
    // The check and the reset below are meant for someone who cannot log in, so they have to work
    // without a session.
    mgr()->logout();

    LibWebCommMgr::SecurityCheckResults results;
    // A passed check is what permits the reset that follows. The results give one verdict per
    // question, in the order in which the answers were sent.
    QVERIFY(mgr()->checkUserSecurity(answers("Dune", "Paris", "42"), results));
    QCOMPARE(results, (LibWebCommMgr::SecurityCheckResults{{3, true}, {5, true}, {7, true}}));
    QVERIFY(mgr()->resetSurperUserPassword(QStringLiteral("Brand@New99")));

    // The old password must stop working as well as the new one start; testing the new one alone
    // would miss an account that accepts both.
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 2);
    QCOMPARE(mgr()->userLogin(kAdmin, QStringLiteral("Brand@New99"), message), 1);
    // The questions stay set across the reset.
    QVERIFY(mgr()->isSetSecurity());
}

void TestSession::securityWrongAnswerIsNamed()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    QVERIFY(mgr()->setUserSecurity(answers("Dune", "Paris", "42")));
    mgr()->logout();

    LibWebCommMgr::SecurityCheckResults results{{1, true}}; // stale content is replaced
    // One wrong answer out of three fails the whole check, while the results still show that it
    // was question 5.
    QVERIFY(!mgr()->checkUserSecurity(answers("Dune", "Rome", "42"), results));
    QCOMPARE(results, (LibWebCommMgr::SecurityCheckResults{{3, true}, {5, false}, {7, true}}));
    // A failed check gives no right to reset.
    QVERIFY(!mgr()->resetSurperUserPassword(QStringLiteral("Brand@New99")));
    // The old password still logs in, which shows that the refused reset changed nothing.
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
}

void TestSession::resetNeedsCheck()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    QVERIFY(mgr()->setUserSecurity(answers("Dune", "Paris", "42")));
    mgr()->logout();

    LibWebCommMgr::SecurityCheckResults results;
    QVERIFY(mgr()->checkUserSecurity(answers("Dune", "Paris", "42"), results));
    QVERIFY(mgr()->resetSurperUserPassword(QStringLiteral("Brand@New99")));
    // The check's ticket is used up by the first reset.
    QVERIFY(!mgr()->resetSurperUserPassword(QStringLiteral("Other@Pass77")));
    // The password of the first reset is the valid one, so the second call was refused without any
    // effect.
    QCOMPARE(mgr()->userLogin(kAdmin, QStringLiteral("Brand@New99"), message), 1);
}

void TestSession::systemLog()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    QVERIFY(mgr()->setSystemLog(JW_SYSTEMLOG_OPERATION, JW_LOG_EXIT_CLIENT, nullptr));
    const QJsonArray logs = m_service->get(QStringLiteral("/api/systemlog"), mgr()->getUserToken())
                                .value(QStringLiteral("logs"))
                                .toArray();
    // The log is searched for a matching entry and not compared as a whole, so other entries do
    // not disturb the test.
    bool found = false;
    for (const QJsonValue& log : logs) {
        const QJsonObject entry = log.toObject();
        // Type 0 and description 33 are the values under which the service stores the two
        // constants passed above. The default of -1 keeps an entry without a type from matching 0.
        found = found || (entry.value(QStringLiteral("type")).toInt(-1) == 0 &&
                          entry.value(QStringLiteral("description")).toInt() == 33 &&
                          entry.value(QStringLiteral("userName")).toString() == kAdmin);
    }
    QVERIFY(found);

    mgr()->logout();
    // Without a session the entry is refused, so a log entry for leaving the client has to be
    // written before the logout.
    QVERIFY(!mgr()->setSystemLog(JW_SYSTEMLOG_OPERATION, JW_LOG_EXIT_CLIENT, nullptr));
}

void TestSession::settings()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    // The settings are changed at the service directly, so the manager can learn the new values
    // only by fetching them.
    const QJsonObject changed = m_service->post(QStringLiteral("/api/settings"),
                                                {{QStringLiteral("language"), QStringLiteral("zh_CN")},
                                                 {QStringLiteral("imageType"), QStringLiteral("bmp")}},
                                                mgr()->getUserToken());
    QCOMPARE(changed.value(QStringLiteral("code")).toInt(-1), 0);
    // The spy must exist before initSystemSetting(), since it records only signals emitted after
    // its creation.
    QSignalSpy languageChanged(mgr(), &LibWebCommMgr::sig_systemLanguageChanged);
    QVERIFY(mgr()->initSystemSetting());
    QCOMPARE(mgr()->imageType(), QStringLiteral("bmp"));
    QCOMPARE(mgr()->systemLanguage(), QStringLiteral("zh_CN"));
    QCOMPARE(languageChanged.count(), 1);
    QVERIFY(mgr()->updateSystemLanguage());
    QCOMPARE(languageChanged.count(), 1); // unchanged, no second signal

    m_service->post(QStringLiteral("/api/settings"), {{QStringLiteral("language"), QStringLiteral("en")}},
                    mgr()->getUserToken());
    // A language that differs from the cached one raises the signal again, which brings the count
    // from 1 to 2.
    QVERIFY(mgr()->updateSystemLanguage());
    QCOMPARE(mgr()->systemLanguage(), QStringLiteral("en"));
    QCOMPARE(languageChanged.count(), 2);
}

void TestSession::diskCheck_data()
{
    QTest::addColumn<double>("freeBytes");
    QTest::addColumn<double>("neededBytes");
    // The expected return value of isLocalRecordDiskSpaceSufficient(), which is true when a
    // warning is due and not when there is room. With 1e8 bytes free and 1e9 needed it is true.
    QTest::addColumn<bool>("warn");

    QTest::newRow("plenty of space") << 5e9 << 1e9 << false;
    // The boundary case: free space equal to the need is enough and gives no warning.
    QTest::newRow("exactly enough") << 1e9 << 1e9 << false;
    QTest::newRow("short of space") << 1e8 << 1e9 << true;
}

void TestSession::diskCheck()
{
    QFETCH(double, freeBytes);
    QFETCH(double, neededBytes);
    QFETCH(bool, warn);

    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    // Both figures are posted to the service as settings, so the outcome does not depend on the
    // disk of the machine that runs the test.
    const QJsonObject changed = m_service->post(
        QStringLiteral("/api/settings"),
        {{QStringLiteral("recordDiskFree"), freeBytes}, {QStringLiteral("recordDiskNeeded"), neededBytes}},
        mgr()->getUserToken());
    QCOMPARE(changed.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(mgr()->isLocalRecordDiskSpaceSufficient(), warn);
    m_service->stop();
    QTest::ignoreMessage(QtWarningMsg, "GET /api/settings not answered: Connection refused");
    QVERIFY(!mgr()->isLocalRecordDiskSpaceSufficient()); // nothing known, nothing to warn about
}

void TestSession::loadReport()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    mgr()->setCpuAndMemory(42, 55.5);
    // The report need not have arrived when setCpuAndMemory() returns, so the request is repeated
    // until the value is 42 or five seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->get(QStringLiteral("/api/cpu"), mgr()->getUserToken())
                                  .value(QStringLiteral("cpu"))
                                  .toInt(),
                              42, 5000);
    // Read without a retry: this relies on the memory figure reaching the service together with
    // the CPU figure from the same call.
    QCOMPARE(m_service->get(QStringLiteral("/api/cpu"), mgr()->getUserToken())
                 .value(QStringLiteral("memory"))
                 .toDouble(),
             55.5);
}

void TestSession::fileEntry()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    // The service keeps entries only for files in the client's folders: here the download folder.
    QTemporaryDir folder;
    QCOMPARE(m_service
                 ->post(QStringLiteral("/api/settings"), {{QStringLiteral("downloadPath"), folder.path()}},
                        mgr()->getUserToken())
                 .value(QStringLiteral("code"))
                 .toInt(-1),
             0);
    // The space and the accented letter check that the path survives the conversion to UTF-8 and
    // back. No file is created there; the entry is accepted on its path alone.
    const QString snapshot = folder.filePath(QStringLiteral("snap \u00e9.jpg"));
    LIB_WEBCOMM_FILE_ENTRY entry;
    entry.type = 1;
    entry.time = 1706475599;
    entry.channelId = "channel-1";
    entry.filePath = snapshot.toStdString();
    entry.thumbnail = "data:image/jpg;base64,AAAA";
    std::string out;
    QCOMPARE(Lib_WebComm_FileAddEntry(entry, out), 0);
    const QJsonArray files = m_service->get(QStringLiteral("/api/files"), mgr()->getUserToken())
                                 .value(QStringLiteral("files"))
                                 .toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject file = files.first().toObject();
    QCOMPARE(file.value(QStringLiteral("filePath")).toString(), snapshot);
    QCOMPARE(file.value(QStringLiteral("time")).toInteger(), 1706475599);
    QCOMPARE(file.value(QStringLiteral("thumbnail")).toString(),
             QStringLiteral("data:image/jpg;base64,AAAA"));

    mgr()->logout();
    // The overload without an output string reports the same kind of code; 3 is also what the
    // service answers to a forgotten token in logoutEndsSession().
    QCOMPARE(Lib_WebComm_FileAddEntry(entry), 3); // not authenticated
}

void TestSession::cloudLogin()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    NyLoginImplement cloud;
    QSignalSpy success(&cloud, &NyLoginImplement::nyLoginSuccess);
    QSignalSpy fail(&cloud, &NyLoginImplement::nyLoginFail);
    QSignalSpy head(&cloud, &NyLoginImplement::nyHeadDownloaded);

    // The last argument comes back in the signal, as 7 here and as 3 and 4 in the failing logins
    // below, so a caller can match an answer to its request.
    cloud.NyLogin(QStringLiteral("jane@example.org"), QStringLiteral("Cloud#1"), 7);
    QVERIFY(success.isEmpty()); // asynchronous
    // wait() runs the event loop, which lets the answer be delivered.
    QVERIFY(success.wait(5000));
    QCOMPARE(success.first().at(0).toString(), QStringLiteral("jane"));
    QVERIFY(!success.first().at(1).toString().isEmpty());
    QCOMPARE(success.first().at(2).toInt(), 7);
    QVERIFY(kvVideoModel()->getP2PLoginState());
    // wait() returns for a signal emitted after it was called, so this relies on the picture
    // arriving later than the login signal. A picture that had already come would not end the
    // wait.
    QVERIFY(head.wait(5000));
    QImage picture;
    QVERIFY(picture.loadFromData(head.first().at(0).toByteArray()));

    cloud.NyLogout();
    QVERIFY(!kvVideoModel()->getP2PLoginState());
    cloud.NyLogin(QStringLiteral("jane@example.org"), QStringLiteral("wrong"), 3);
    QVERIFY(fail.wait(5000));
    QCOMPARE(fail.first().at(1).toInt(), 3);
    QVERIFY(!fail.first().at(0).toString().isEmpty());
    // The count is still 1, so the refused login raised the failure signal without a success
    // signal.
    QCOMPARE(success.count(), 1);

    m_service->stop();
    QTest::ignoreMessage(QtWarningMsg, "cloud login not answered: \"Connection refused\"");
    cloud.NyLogin(QStringLiteral("jane@example.org"), QStringLiteral("Cloud#1"), 4);
    // The wait is longer than the request timeout, so that a login that runs into the timeout can
    // still report its failure.
    QVERIFY(fail.wait(LibWebCommMgr::requestTimeoutMs() + 2000));
    // The spy still holds the earlier refusal, so the newest entry is the one to read.
    QCOMPARE(fail.last().at(1).toInt(), 4);
}

void TestSession::sdkLinkStartsAfterLogin()
{
    IPfClientSdk* sdk = KvLogic::m_ClientSdk;
    QVERIFY(sdk);
    QVERIFY(!sdk->isConnected());
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    // The link comes up after userLogin() has returned, so the state is polled for up to five
    // seconds. After the logout it is checked without waiting, so it must be down by the time
    // logout() returns.
    QTRY_VERIFY_WITH_TIMEOUT(sdk->isConnected(), 5000);
    mgr()->logout();
    QVERIFY(!sdk->isConnected());
}

void TestSession::secretsStayOutOfLog()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    const QString token = mgr()->getUserToken();
    // The third answer is longer than the 42 used in other tests, as two bare digits could turn up
    // in a log by chance and fail the search below.
    QVERIFY(mgr()->setUserSecurity(answers("Dune", "Paris", "Answer42")));
    mgr()->logout();
    // A deliberate failure: the password of a refused login must stay out of the log just like a
    // valid one.
    QCOMPARE(mgr()->userLogin(kAdmin, QStringLiteral("Wrong@Pass1"), message), 2);
    LibWebCommMgr::SecurityCheckResults results;
    QVERIFY(mgr()->checkUserSecurity(answers("Dune", "Paris", "Answer42"), results));
    QVERIFY(mgr()->resetSurperUserPassword(QStringLiteral("Brand@New99")));

    QFile log(LogMgr::logFilePath());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QByteArray text = log.readAll();
    // Without this check an empty log would pass the search for secrets.
    QVERIFY(text.contains("login: user admin")); // the session is logged...
    for (const QByteArray& secret : {kAdminPassword.toUtf8(), token.toUtf8(), QByteArray("Wrong@Pass1"),
                                     QByteArray("Answer42"), QByteArray("Brand@New99")})
        QVERIFY2(!text.contains(secret), secret.constData()); // ...its secrets are not
}

void TestSession::loginLockoutCarriesTheWait()
{
    QString message;
    for (int i = 0; i < 5; ++i) {
        int retryAfter = 0;
        // Each round sends a different password, Wrong#0 to Wrong#4, so the attempts add up even
        // when the guesses differ. All five still get the ordinary refusal, and the lock shows
        // from the sixth call on.
        QCOMPARE(mgr()->userLogin(kAdmin, QStringLiteral("Wrong#%1").arg(i), message, &retryAfter), 2);
        QCOMPARE(retryAfter, LibWebCommMgr::kNotLocked);
    }
    // Locked: even the right password is refused, with the service's wait.
    int retryAfter = 0;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message, &retryAfter),
             int(LibWebCommMgr::LOGIN_TOO_MANY_ATTEMPTS));
    // A range is accepted and not an exact number, because time may pass between the lock and this
    // call. A wait of 0 would fail.
    QVERIFY2(retryAfter >= 1 && retryAfter <= 30, qPrintable(QString::number(retryAfter)));
    QVERIFY(!mgr()->isLoggedIn());
    QVERIFY(mgr()->currentPassWord().isEmpty());
}

void TestSession::securityCheckLockoutCarriesTheWait()
{
    QString message;
    QCOMPARE(mgr()->userLogin(kAdmin, kAdminPassword, message), 1);
    QVERIFY(mgr()->setUserSecurity(answers("Dune", "Paris", "42")));
    mgr()->logout();

    LibWebCommMgr::SecurityCheckResults results;
    for (int i = 0; i < 5; ++i) {
        int retryAfter = 0;
        QVERIFY(!mgr()->checkUserSecurity(answers("Dune", "Rome", "42"), results, &retryAfter));
        QCOMPARE(retryAfter, LibWebCommMgr::kNotLocked);
        // Before the lock the first answer is still judged and reported right. value(0) yields a
        // default pair holding false if the list is empty, so a missing result fails the
        // comparison without an access out of range.
        QCOMPARE(results.value(0).second, true);
    }
    int retryAfter = 0;
    // The sixth check carries the right answers and is refused all the same.
    QVERIFY(!mgr()->checkUserSecurity(answers("Dune", "Paris", "42"), results, &retryAfter));
    QVERIFY2(retryAfter >= 1 && retryAfter <= 30, qPrintable(QString::number(retryAfter)));
    // No answer was judged, none is reported right, and no reset is possible.
    QCOMPARE(results, (LibWebCommMgr::SecurityCheckResults{{3, false}, {5, false}, {7, false}}));
    QVERIFY(!mgr()->resetSurperUserPassword(QStringLiteral("Brand@New99")));
}

void TestSession::retryAfterOfReply_data()
{
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("header");
    // The expected wait. Two outcomes need telling apart: none for a reply that reports no lock,
    // and 0 for a lock whose wait is missing or unusable.
    QTest::addColumn<int>("seconds");
    const int none = LibWebCommMgr::kNotLocked;
    const int most = LibWebCommMgr::kMaxRetryAfterSeconds;
    const QByteArray locked = R"({"code":8,"message":"too many attempts","retryAfter":30})";
    QTest::newRow("member and header") << true << 429 << locked << QByteArray("30") << 30;
    // With both sources present the body's 30 is taken and the header's 99 ignored.
    QTest::newRow("member wins") << true << 429 << locked << QByteArray("99") << 30;
    // Code 8 in the body marks a lock even under status 200; the next row shows that status 429
    // does so even with an empty body.
    QTest::newRow("code 8 alone") << true << 200 << QByteArray(R"({"code":8,"retryAfter":12})")
                                  << QByteArray() << 12;
    QTest::newRow("429 alone, header") << true << 429 << QByteArray() << QByteArray("45") << 45;
    // 2.2 seconds become 3, as rounding down to 2 would send the user back before the lock ends.
    QTest::newRow("fraction rounds up")
        << true << 429 << QByteArray(R"({"code":8,"retryAfter":2.2})") << QByteArray() << 3;
    // A member of 0 names no usable wait, so the header's 7 is used instead.
    QTest::newRow("zero member, header")
        << true << 429 << QByteArray(R"({"code":8,"retryAfter":0})") << QByteArray("7") << 7;
    // The number has to be a JSON number. The text "30" is not converted, and with no header to
    // fall back on the wait is 0.
    QTest::newRow("text member") << true << 429 << QByteArray(R"({"code":8,"retryAfter":"30"})")
                                 << QByteArray() << 0;
    QTest::newRow("negative member") << true << 429 << QByteArray(R"({"code":8,"retryAfter":-5})")
                                     << QByteArray("-5") << 0;
    // 1e300 is far beyond the range of int, so the value has to be limited before it is converted;
    // the result is the maximum.
    QTest::newRow("huge member") << true << 429 << QByteArray(R"({"code":8,"retryAfter":1e300})")
                                 << QByteArray() << most;
    // Twenty nines do not fit into 64 bits, so an ordinary integer conversion fails. The header
    // still counts as a very long wait and gives the maximum, not 0.
    QTest::newRow("huge header") << true << 429 << QByteArray() << QByteArray("99999999999999999999") << most;
    // HTTP also allows a date in this header. That form is not evaluated, so the lock is reported
    // with wait 0.
    QTest::newRow("date header") << true << 429 << QByteArray() << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")
                                 << 0;
    QTest::newRow("header with sign") << true << 429 << QByteArray() << QByteArray("+5") << 0;
    QTest::newRow("nothing named") << true << 429 << QByteArray("not json") << QByteArray() << 0;
    // Neither the status nor the code reports a lock, so the 30 named in both the body and the
    // header is ignored.
    QTest::newRow("wrong password") << true << 401 << QByteArray(R"({"code":2,"retryAfter":30})")
                                    << QByteArray("30") << none;
    QTest::newRow("success") << true << 200 << QByteArray(R"({"code":0})") << QByteArray() << none;
    QTest::newRow("not reached") << false << 0 << QByteArray() << QByteArray("30") << none;
}

void TestSession::retryAfterOfReply()
{
    QFETCH(bool, reached);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);
    QFETCH(int, seconds);
    // The reply is filled in by hand, so combinations can be tested without making the service
    // produce them.
    LibWebCommMgr::Reply reply;
    reply.reached = reached;
    reply.httpStatus = status;
    reply.raw = body;
    // A body that is not valid JSON parses to a null document, whose object() is empty. The row
    // with "not json" therefore has no members at all and leaves just its status 429 to go by.
    reply.body = QJsonDocument::fromJson(body).object();
    reply.retryAfterHeader = header;
    QCOMPARE(LibWebCommMgr::retryAfterSeconds(reply), seconds);
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header; without it the meta-object code of TestSession would be missing.
KV_TEST_MAIN(TestSession)
#include "tst_session.moc"
