/*
 * Drives the pages by script, as a user or the client would, and checks the outcome both in the
 * page and through the service's API. A typical test primes cookies with browser(), loads a page,
 * waits for its content, clicks or calls one of the emit functions, and polls until page or
 * service shows the result. All tests share one service: some put their change back, while new
 * device names, log entries, the record plan and added users stay, so later tests read current
 * values from the service. The two tests of tree reloads share the page of devicePage(), which
 * counts requests; the last test loads its page in the client's own web container instead of a
 * bare page.
 */
#include "KvTestMain.h"
#include "PageScript.h"
#include "ServiceFixture.h"

#include "webbridge/CWebPage.h"
#include "webbridge/VmsWebWidgets.h"
#include "webbridge/WebViewDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <memory>

// The page shell of the service, rendered by the web engine outside the client.
class tst_Pages : public QObject
{
    Q_OBJECT

private:
    // Declared before the shared page below, so it is destroyed after it and the page does not
    // outlive its service.
    ServiceFixture m_service;

    QVariant run(QWebEnginePage& page, const QString& script)
    {
        bool answered = false;
        const QVariant value = KvTest::evaluate(&page, script, 5000, &answered);
        return answered ? value : QVariant(QStringLiteral("<no answer>"));
    }
    bool load(QWebEnginePage& page, const QString& path)
    {
        // The spy is set up before load() so that the signal cannot be missed. True means that the
        // document arrived, not that its view is drawn: the views fetch their data afterwards, so
        // callers still wait for content.
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(m_service.url(path));
        return finished.wait(20000) && finished.first().first().toBool();
    }

    // A page of its own profile that carries the cookies the client primes.
    struct Browser
    {
        // Must stay ahead of page: members are destroyed in reverse, and the page has to go before
        // its profile.
        std::unique_ptr<QWebEngineProfile> profile;
        std::unique_ptr<QWebEnginePage> page;
    };
    std::unique_ptr<Browser> browser(const QString& token, const QByteArray& language = "en")
    {
        // Nothing is loaded here, so a caller can attach its own spy or choose the address first.
        // Each call makes a new profile, which lets two users be signed in side by side.
        auto b = std::make_unique<Browser>();
        b->profile = std::make_unique<QWebEngineProfile>(); // off the record
        QSignalSpy added(b->profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
        const QUrl origin = m_service.url(QStringLiteral("/"));
        b->profile->cookieStore()->setCookie(QNetworkCookie("userToken", token.toLatin1()), origin);
        b->profile->cookieStore()->setCookie(QNetworkCookie("language", language), origin);
        (void)QTest::qWaitFor([&] { return added.size() >= 2; }, 3000);
        b->page = std::make_unique<QWebEnginePage>(b->profile.get());
        return b;
    }
    // Waits until the script gives the expected text (at most 8 s).
    bool waitFor(QWebEnginePage& page, const QString& script, const QString& expected)
    {
        // Outlives the lambda so that a timeout can report the last value seen.
        QString last;
        const bool ok = QTest::qWaitFor(
            [&] {
                last = run(page, script).toString();
                return last == expected;
            },
            8000);
        if (!ok)
            qWarning() << script << "gave" << last << "not" << expected;
        return ok;
    }
    QString token()
    {
        // The super user is created once, on the first call; later calls give the stored token.
        if (m_token.isEmpty()) {
            m_service.createSuperUser();
            m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
        }
        return m_token;
    }
    QJsonObject firstDevice()
    {
        // Asks the service anew on each call, which is why the polling lambdas can use it to see a
        // change arrive. If the answer lacks a group or device, the result is an empty object and
        // the caller's comparison shows an empty name or guid.
        return m_service
            .get(QStringLiteral("/api/devices"),
                 token())[QStringLiteral("groups")][0][QStringLiteral("devices")][0]
            .toObject();
    }
    // The emitDevStatus text for a device whose channels all have that status.
    static QString statusText(const QJsonObject& device, int status)
    {
        // Each channelNo goes out under the name channelId. A device with channels 1 and 2 and
        // status 0 gives
        // [{"guid":"…","info":[{"channelId":1,"status":0},{"channelId":2,"status":0}]}].
        QJsonArray info;
        for (const QJsonValue& ch : device[QStringLiteral("channels")].toArray())
            info.append(QJsonObject{{QStringLiteral("channelId"), ch[QStringLiteral("channelNo")]},
                                    {QStringLiteral("status"), status}});
        const QJsonArray list{QJsonObject{{QStringLiteral("guid"), device[QStringLiteral("guid")]},
                                          {QStringLiteral("info"), info}}};
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    static QString quoted(const QString& text)
    {
        // JSON passed to a page function must arrive as a string, so it is encoded once more. The
        // text [] becomes ["[]"] in the array, and without the outer brackets the literal "[]" is
        // left.
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }

    // The device management page, loaded once, that counts its requests for the tree.
    QWebEnginePage& devicePage()
    {
        // Loaded on first use, then kept with its list and counter for all rows. A load that fails
        // is reported as a warning, and the checks of the calling test fail after it.
        if (!m_devicePage) {
            m_devicePage = browser(token());
            QWebEnginePage& page = *m_devicePage->page;
            if (!load(page, QStringLiteral("/web/static/#/deviceGroupManage")) ||
                !waitFor(page, QStringLiteral("String(document.querySelectorAll('tr.device').length)"),
                         QStringLiteral("10")))
                qWarning("device management page not loaded");
            // kv.api is replaced by a wrapper that counts and then passes on this and all
            // arguments, so the page behaves as before. It is installed after the first list is
            // shown, hence the first load is not counted. The count rises when the request is
            // made, not when the answer comes, which the tests for "no reload" depend on.
            run(page,
                QStringLiteral("window.__treeLoads = 0; (function (api) { kv.api = function (method, path) {"
                               " if (method === 'GET' && path === '/api/devices') ++window.__treeLoads;"
                               " return api.apply(this, arguments); }; })(kv.api); true"));
        }
        return *m_devicePage->page;
    }
    static QString deviceName(const QString& guid)
    {
        // While the list is being rebuilt the row may be absent; the empty text lets waitFor() go
        // on polling instead of failing on null.
        return QStringLiteral("(function (r) { return r ? r.querySelector('.name').textContent : ''; })("
                              "document.querySelector('tr.device[data-guid=\"%1\"]'))")
            .arg(guid);
    }

    QString m_token;
    // Empty until devicePage() is first called. The counter lives in this page's window, so
    // loading another document into it would lose the count.
    std::unique_ptr<Browser> m_devicePage;

private slots:
    void initTestCase() { QVERIFY(m_service.isRunning()); }

    // The hash serves twice: as the path in the address and, behind "view-", as the id of the
    // section that the page has to show.
    void viewPerHashPath_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("title");
        QTest::newRow("devices") << QStringLiteral("deviceGroupManage") << QStringLiteral("Device Manage");
        QTest::newRow("alarm configuration")
            << QStringLiteral("alarmConfiguration") << QStringLiteral("Alarm Configuration");
        QTest::newRow("map") << QStringLiteral("eMap") << QStringLiteral("EMap");
        QTest::newRow("events") << QStringLiteral("eventRetrieval") << QStringLiteral("Event Retrieval");
        QTest::newRow("settings") << QStringLiteral("systemSet") << QStringLiteral("Setting");
        QTest::newRow("log") << QStringLiteral("log") << QStringLiteral("System Log");
        QTest::newRow("record plan") << QStringLiteral("recordPlan") << QStringLiteral("Record Schedule");
        QTest::newRow("users") << QStringLiteral("userManage") << QStringLiteral("User Manage");
        QTest::newRow("alarm information")
            << QStringLiteral("alarmInformation") << QStringLiteral("Alarm Information");
        QTest::newRow("real-time alarms")
            << QStringLiteral("realtimeAlarmInformation") << QStringLiteral("Real-time Alarm Information");
        QTest::newRow("video files") << QStringLiteral("videoFileManage")
                                     << QStringLiteral("Video File Manage");
        QTest::newRow("picture files")
            << QStringLiteral("pictureFileManage") << QStringLiteral("Picture File Manage");
    }
    void viewPerHashPath()
    {
        QFETCH(QString, hash);
        QFETCH(QString, title);
        // A plain page without primed cookies: no token and no language. The view's frame and its
        // English title have to appear even so.
        QWebEnginePage page;
        QVERIFY(load(page, QStringLiteral("/web/static/#/") + hash));
        // The macro evaluates the script again until it matches or 5 s pass. Until a section is
        // there, the script gives an empty text rather than reading the id of null.
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("document.querySelector('#view section') ? "
                                                           "document.querySelector('#view section').id : ''"))
                                      .toString(),
                                  QStringLiteral("view-") + hash, 5000);
        // Heading and window title are read without waiting, so the page has to set both together
        // with the section.
        QCOMPARE(run(page, QStringLiteral("document.querySelector('#view h2').textContent")).toString(),
                 title);
        QCOMPARE(page.title(), title);
        // Outside the client there is no bridge, and the page says so rather than failing.
        QCOMPARE(run(page, QStringLiteral("window.kvBridgeReady")).toBool(), false);
    }

    void pageFunctionsRecordWhatTheyReceive()
    {
        QWebEnginePage page;
        QVERIFY(load(page, QStringLiteral("/web/static/#/log")));
        // The functions come from the page's scripts; calling one before it is defined would throw
        // and record nothing.
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("typeof emitServerRespone")).toString(),
                                  QStringLiteral("function"), 5000);
        // One call for each of the four entry points. The apostrophe is escaped once for C++ and
        // once for JavaScript, and the page should receive it's.
        run(page, QStringLiteral("emitHostResponse('{\"action\":\"notify_dlg_close\"}', '7');"
                                 "emitDevStatus('[]');"
                                 "emitDataCacheNotify('vms.notify.system', 'it\\'s');"
                                 "emitServerRespone('sn1', '0', 'ok');"));
        // JSON.stringify keeps the order in which members were added, so this fixes names, order
        // and content at once. The host message has to stay unparsed text, hence the escaped
        // quotes within it.
        QCOMPARE(run(page, QStringLiteral("JSON.stringify(kvReceived)")).toString(),
                 QStringLiteral("{\"hostResponse\":[{\"message\":\"{\\\"action\\\":\\\"notify_dlg_close\\\"}"
                                "\",\"sn\":\"7\"}],"
                                "\"devStatus\":[{\"message\":\"[]\"}],"
                                "\"dataCache\":[{\"key\":\"vms.notify.system\",\"value\":\"it's\"}],"
                                "\"serverResponse\":[{\"sn\":\"sn1\",\"ack\":\"0\",\"msg\":\"ok\"}]}"));
        // The line shows the latest event, and the service answer was the last of the four calls.
        QCOMPARE(run(page, QStringLiteral("document.getElementById('lastEvent').textContent")).toString(),
                 QStringLiteral("Service answer sn1 (0)"));
    }

    void hashChangeSwitchesView()
    {
        QWebEnginePage page;
        // Without a hash the page shows its index, which is the starting point for the switch.
        QVERIFY(load(page, QStringLiteral("/web/static/")));
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page, QStringLiteral("document.querySelector('#view section').id")).toString(),
            QStringLiteral("view-index"), 5000);
        // Setting the hash does not load the document again, so the view can change only through
        // the page's own handling of the address.
        run(page, QStringLiteral("location.hash = '#/eMap';"));
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page, QStringLiteral("document.querySelector('#view section').id")).toString(),
            QStringLiteral("view-eMap"), 5000);
    }

    void unknownHashListsThePages()
    {
        QWebEnginePage page;
        QVERIFY(load(page, QStringLiteral("/web/static/#/nothing")));
        // An unknown name must lead to the index, the same view as no name at all.
        QVERIFY(waitFor(page, QStringLiteral("document.querySelector('#view section').id"),
                        QStringLiteral("view-index")));
        // One link for each of the twelve rows in viewPerHashPath_data(); a new page needs both
        // places changed.
        QCOMPARE(run(page, QStringLiteral("document.querySelectorAll('#view-index a').length")).toInt(), 12);
        QCOMPARE(run(page, QStringLiteral(
                               "document.querySelector('#view-index a[href=\"#/userManage\"]').textContent"))
                     .toString(),
                 QStringLiteral("User Manage"));
    }

    void languageFollowsCookie()
    {
        // The one caller that overrides the default language of browser().
        auto b = browser(token(), "zh_CN");
        QSignalSpy finished(b->page.get(), &QWebEnginePage::loadFinished);
        b->page->load(m_service.url(QStringLiteral("/web/static/#/deviceGroupManage")));
        QVERIFY(finished.wait(20000));
        // Read directly after loading, since the shell's language must not depend on a later
        // request. The heading and table are drawn later and are polled.
        QCOMPARE(run(*b->page, QStringLiteral("document.documentElement.lang + ' ' + kv.lang")).toString(),
                 QStringLiteral("zh_CN zh_CN"));
        QVERIFY(waitFor(*b->page, QStringLiteral("document.querySelector('#view h2').textContent"),
                        QStringLiteral("设备管理")));
        QVERIFY(waitFor(
            *b->page,
            QStringLiteral(
                "document.querySelector('#view th') ? document.querySelector('#view th').textContent : ''"),
            QStringLiteral("名称")));
    }

    void deviceListFollowsStatus()
    {
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/deviceGroupManage")));
        // The service starts with ten devices; the rows appear after the page's own request, so
        // the finished load is not enough.
        QVERIFY(waitFor(*b->page, QStringLiteral("String(document.querySelectorAll('tr.device').length)"),
                        QStringLiteral("10")));
        const QJsonObject device = firstDevice();
        const QString guid = device[QStringLiteral("guid")].toString();
        // The row is found by guid because the name changes further down.
        const QString row = QStringLiteral("document.querySelector('tr.device[data-guid=\"%1\"]')").arg(guid);
        QCOMPARE(run(*b->page, row + QStringLiteral(".querySelector('.name').textContent")).toString(),
                 device[QStringLiteral("name")].toString());
        // The page's starting figures come from the service, before any status has been relayed.
        QCOMPARE(run(*b->page, row + QStringLiteral(".querySelector('.online').textContent")).toString(),
                 QStringLiteral("4 of 4 online"));
        // What the client relays from the SDK reaches the list.
        run(*b->page, QStringLiteral("emitDevStatus(%1)").arg(quoted(statusText(device, 0))));
        QVERIFY(waitFor(*b->page, row + QStringLiteral(".querySelector('.online').textContent"),
                        QStringLiteral("0 of 4 online")));
        // Follows from the count: with 0 of 4 channels online the whole device is shown as
        // offline. No wait is needed, as both texts belong to the same row.
        QCOMPARE(run(*b->page, row + QStringLiteral(".querySelector('.status').textContent")).toString(),
                 QStringLiteral("Offline"));

        // Renaming goes through the service.
        run(*b->page, row + QStringLiteral(".querySelector('.renameBtn').click();"
                                           "document.querySelector('.renameInput').value = 'Front gate';"
                                           "document.querySelector('.okBtn').click();"));
        // The service is asked first, then the page: a page that merely changed its own text would
        // fail here. The new name stays in the service for the tests that follow.
        QVERIFY(QTest::qWaitFor(
            [&] { return firstDevice()[QStringLiteral("name")].toString() == QLatin1String("Front gate"); },
            5000));
        QVERIFY(waitFor(*b->page, row + QStringLiteral(".querySelector('.name').textContent"),
                        QStringLiteral("Front gate")));
    }

    // The pages' dialogs answer the keyboard: Enter in a field submits, Escape cancels.
    void dialogAnswersTheKeyboard_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("Enter submits") << QStringLiteral("Enter") << true;
        QTest::newRow("Escape cancels") << QStringLiteral("Escape") << false;
    }
    void dialogAnswersTheKeyboard()
    {
        QFETCH(QString, key);
        QFETCH(bool, renamed);
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/deviceGroupManage")));
        // Rows must be there before the script looks for the rename button.
        QVERIFY(waitFor(*b->page, QStringLiteral("String(document.querySelectorAll('tr.device').length)"),
                        QStringLiteral("10")));
        const QJsonObject device = firstDevice();
        const QString before = device[QStringLiteral("name")].toString();
        // Differs from row to row, so a name left over from another test cannot pass for a
        // successful rename.
        const QString wanted = QStringLiteral("Keyboard ") + key;
        const QString row = QStringLiteral("document.querySelector('tr.device[data-guid=\"%1\"]')")
                                .arg(device[QStringLiteral("guid")].toString());
        // The arg() call belongs to the literal after the plus sign, so the selector in row is not
        // touched. The script counts on the click building the dialog at once, because the next
        // statement already needs its field. The key event bubbles, so a handler on the dialog
        // around the field receives it as well.
        run(*b->page, row + QStringLiteral(".querySelector('.renameBtn').click();"
                                           "var input = document.querySelector('.renameInput');"
                                           "input.value = %1;"
                                           "input.dispatchEvent(new KeyboardEvent('keydown', "
                                           "{key: %2, bubbles: true, cancelable: true}));")
                                .arg(quoted(wanted), quoted(key)));
        // Both keys close the dialog, so this wait marks the end of the page's reaction in either
        // case.
        QVERIFY(waitFor(*b->page, QStringLiteral("String(document.querySelectorAll('.overlay').length)"),
                        QStringLiteral("0")));
        // After Enter the request may still be under way when the dialog is gone, hence the
        // polling. After Escape nothing should have been sent, and one comparison is enough.
        if (renamed) {
            QVERIFY(QTest::qWaitFor(
                [&] { return firstDevice()[QStringLiteral("name")].toString() == wanted; }, 5000));
        } else {
            QCOMPARE(firstDevice()[QStringLiteral("name")].toString(), before);
        }
    }

    // The notification keys that change the device tree reload the list, as the client's
    // own trees do; renames of nodes on the page apply in place; other keys change nothing.
    void deviceListReloadsOnTreeKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // %1: the first group's guid
        QTest::addColumn<bool>("reloads");
        // A guid that no node on the page has, so these rows test the key alone.
        const QString none = QStringLiteral("{\"guid\":\"none\"}");
        for (const char* key :
             {"vms.notify.group.0", "vms.notify.group.2", "vms.notify.channelgroup.0",
              "vms.notify.channelgroup.1", "vms.notify.channelgroup.2", "vms.notify.device.0",
              "vms.notify.device.1", "vms.notify.device.2", "vms.notify.channel.0", "vms.notify.channel.2"})
            QTest::newRow(key) << QString::fromLatin1(key) << none << true;
        // A rename can be applied in place only to a node the page knows and from a value it can
        // read. In this row and the next one of the two is lacking, so the page has to fetch the
        // tree.
        QTest::newRow("channel renamed, not on the page")
            << QStringLiteral("vms.notify.channel.1")
            << QStringLiteral("{\"guid\":\"none\",\"displayName\":\"x\"}") << true;
        QTest::newRow("group renamed, unreadable")
            << QStringLiteral("vms.notify.group.1") << QStringLiteral("{") << true;
        // The guid is known only once the service has been asked, so the test puts it in for %1.
        QTest::newRow("group renamed on the page")
            << QStringLiteral("vms.notify.group.1")
            << QStringLiteral("{\"guid\":\"%1\",\"displayName\":\"Renamed here\"}") << false;
        // Keys are matched exactly: a different case or an unknown last number counts as foreign
        // and must not cause a request.
        QTest::newRow("alarm") << QStringLiteral("vms.notify.alarm") << none << false;
        QTest::newRow("system") << QStringLiteral("vms.notify.system") << none << false;
        QTest::newRow("other case") << QStringLiteral("VMS.NOTIFY.GROUP.0") << none << false;
        QTest::newRow("unknown device key") << QStringLiteral("vms.notify.device.9") << none << false;
    }

    void deviceListReloadsOnTreeKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, reloads);
        QWebEnginePage& page = devicePage();
        const QJsonObject tree = m_service.get(QStringLiteral("/api/devices"), token());
        const QString groupGuid = tree[QStringLiteral("groups")][0][QStringLiteral("guid")].toString();
        const QString guid = firstDevice()[QStringLiteral("guid")].toString();
        // What the page shows before the change; the rows without a reload expect to find it again
        // afterwards.
        const QString name = run(page, deviceName(guid)).toString();
        // Changed in the service only: the page learns of it only by loading the tree again.
        static int serial = 0;
        // Counted over all rows, giving "Changed 1", "Changed 2" and so on, so a name from the row
        // before cannot satisfy the wait.
        const QString changed = QStringLiteral("Changed %1").arg(++serial);
        // The default of -1 matters: an answer without a code would otherwise read as 0, which
        // means success.
        QCOMPARE(m_service
                     .post(QStringLiteral("/api/devices/rename"),
                           {{QStringLiteral("guid"), guid}, {QStringLiteral("name"), changed}}, token())
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        // The page and its counter are shared by all rows, so the difference counts, not the
        // total.
        const int loadsBefore = run(page, QStringLiteral("window.__treeLoads")).toInt();
        // arg() is applied to the value only if it holds a marker, since Qt warns about a missing
        // one.
        run(page, QStringLiteral("emitDataCacheNotify(%1, %2)")
                      .arg(quoted(key),
                           quoted(value.contains(QLatin1String("%1")) ? value.arg(groupGuid) : value)));
        if (reloads) {
            // The new name proves that the fresh tree was shown, and the count that it took
            // exactly one request.
            QVERIFY(waitFor(page, deviceName(guid), changed));
            QCOMPARE(run(page, QStringLiteral("window.__treeLoads")).toInt(), loadsBefore + 1);
        } else {
            // A reload would have asked for the tree within the notification itself.
            QCOMPARE(run(page, QStringLiteral("window.__treeLoads")).toInt(), loadsBefore);
            QCOMPARE(run(page, deviceName(guid)).toString(), name);
            // For the row with a known group the new name must be in the list although no request
            // was made.
            if (value.contains(QLatin1String("Renamed here")))
                QVERIFY(run(page, QStringLiteral("document.querySelector('.groupList').textContent"))
                            .toString()
                            .contains(QLatin1String("Renamed here")));
            // Bring the page up to date for the next row.
            run(page, QStringLiteral("emitDataCacheNotify('vms.notify.device.0', '{}')"));
            // Waiting here also ends the extra reload, so the next row starts with the current
            // name and does not meet a late answer.
            QVERIFY(waitFor(page, deviceName(guid), changed));
        }
    }

    // A burst of tree notifications costs one reload while one runs, and shows the newest tree.
    void deviceListReloadsOnceForABurst()
    {
        QWebEnginePage& page = devicePage();
        const QString guid = firstDevice()[QStringLiteral("guid")].toString();
        // The rename is done before the burst, so any load the burst causes already brings the new
        // name.
        QCOMPARE(m_service
                     .post(QStringLiteral("/api/devices/rename"),
                           {{QStringLiteral("guid"), guid},
                            {QStringLiteral("name"), QStringLiteral("After the burst")}},
                           token())
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        const int loadsBefore = run(page, QStringLiteral("window.__treeLoads")).toInt();
        // All 40 notifications run within one script, so no answer can come in between. The first
        // starts a load, and the other 39 arrive while it runs and together ask for one more.
        run(page, QStringLiteral("for (var i = 0; i < 20; ++i) {"
                                 " emitDataCacheNotify('vms.notify.channel.0', '{}');"
                                 " emitDataCacheNotify('vms.notify.group.2', '{}'); } true"));
        // The first load is enough to show the name, so this alone does not tell that the second
        // has been made; the wait below for a difference of 2 does.
        QVERIFY(waitFor(page, deviceName(guid), QStringLiteral("After the burst")));
        QVERIFY(waitFor(page, QStringLiteral("String(window.__treeLoads - %1)").arg(loadsBefore),
                        QStringLiteral("2")));
    }

    void mapShowsPlacedDevices()
    {
        const QJsonObject device = firstDevice();
        const QString guid = device[QStringLiteral("guid")].toString();
        // The position is given as fractions of the picture, so 0.5 and 0.25 have to appear as 50%
        // and 25%.
        QCOMPARE(m_service
                     .post(QStringLiteral("/api/emap"),
                           {{QStringLiteral("deviceGuid"), guid},
                            {QStringLiteral("x"), 0.5},
                            {QStringLiteral("y"), 0.25}},
                           token())[QStringLiteral("code")]
                     .toInt(),
                 0);
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/eMap")));
        const QString marker =
            QStringLiteral("document.querySelector('.marker[data-guid=\"%1\"]')").arg(guid);
        // Markers are drawn after the page's requests, so the script gives an empty text until
        // this one exists.
        QVERIFY(waitFor(*b->page,
                        marker + QStringLiteral(" ? ") + marker + QStringLiteral(".dataset.status : ''"),
                        QStringLiteral("online")));
        QCOMPARE(run(*b->page,
                     marker + QStringLiteral(".style.left + ' ' + ") + marker + QStringLiteral(".style.top"))
                     .toString(),
                 QStringLiteral("50% 25%"));
        // Ten devices less the one just placed. The figure requires that no other test leaves a
        // device on the map.
        QCOMPARE(run(*b->page, QStringLiteral("document.querySelectorAll('.unplaced li').length")).toInt(),
                 9);
        // A natural width above 0 means that the picture was received and decoded, not just that
        // the element exists.
        QVERIFY(waitFor(*b->page,
                        QStringLiteral("String(document.querySelector('.mapPicture').naturalWidth > 0)"),
                        QStringLiteral("true")));
        run(*b->page, QStringLiteral("emitDevStatus(%1)").arg(quoted(statusText(device, 0))));
        QVERIFY(waitFor(*b->page, marker + QStringLiteral(".dataset.status"), QStringLiteral("offline")));
        // The service creates the event and returns it, so the page is given the same data that
        // the client would relay.
        const QJsonObject event = m_service
                                      .control(QStringLiteral("/control/event"),
                                               {{QStringLiteral("channelGuid"),
                                                 device[QStringLiteral("channels")][0]
                                                       [QStringLiteral("guid")]}})[QStringLiteral("event")]
                                      .toObject();
        run(*b->page,
            QStringLiteral("emitDataCacheNotify('vms.notify.alarm', %1)")
                .arg(quoted(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)))));
        // The device was offline a moment ago, so this shows that an alarm takes precedence over
        // the connection status on the marker.
        QVERIFY(waitFor(*b->page, marker + QStringLiteral(".dataset.status"), QStringLiteral("alarm")));
        // Takes the device off the map again, so the service's map is empty as before.
        m_service.post(QStringLiteral("/api/emap"),
                       {{QStringLiteral("deviceGuid"), guid}, {QStringLiteral("remove"), true}}, token());
    }

    void settingsAreStored()
    {
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/systemSet")));
        // The select is filled from the stored settings. Waiting for jpg, the value before the
        // change, makes sure the page has finished filling it and does not overwrite the new
        // choice.
        QVERIFY(waitFor(*b->page,
                        QStringLiteral("document.querySelector('select.imageType') ? "
                                       "document.querySelector('select.imageType').value : ''"),
                        QStringLiteral("jpg")));
        // Setting a value by script raises no change event, so the save button has to read the
        // select itself.
        run(*b->page, QStringLiteral("document.querySelector('select.imageType').value = 'png';"
                                     "document.querySelector('.saveBtn').click();"));
        // The service is polled because the click returns before the request is answered.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_service.get(QStringLiteral("/api/settings"))[QStringLiteral("imageType")] ==
                       QLatin1String("png");
            },
            5000));
        QVERIFY(waitFor(
            *b->page,
            QStringLiteral(
                "document.querySelector('.toast') ? document.querySelector('.toast').textContent : ''"),
            QStringLiteral("Saved")));
        // Back to the value that the start of this test waits for.
        m_service.post(QStringLiteral("/api/settings"),
                       {{QStringLiteral("imageType"), QStringLiteral("jpg")}}, token());
    }

    void logFiltersAndPages()
    {
        // Enough entries to need more than one page of the list.
        for (int i = 0; i < 25; ++i)
            m_service.post(QStringLiteral("/api/systemlog"),
                           {{QStringLiteral("type"), 0},
                            {QStringLiteral("description"), 1},
                            {QStringLiteral("node"), QString()}},
                           token());
        // Made last, so that the alarm is the newest entry and must head the list.
        m_service.control(QStringLiteral("/control/event"), {});
        // Taken from the service, as other tests may have logged entries too. At least 25 written
        // here and 1 alarm have to be there.
        const int total = int(m_service.get(QStringLiteral("/api/systemlog"), token())[QStringLiteral("logs")]
                                  .toArray()
                                  .size());
        QVERIFY(total >= 26);
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/log")));
        QVERIFY(waitFor(
            *b->page,
            QStringLiteral(
                "document.querySelector('.pageNo') ? document.querySelector('.count').textContent : ''"),
            QStringLiteral("Entries: %1").arg(total)));
        // The number of rows on a page is left open: at least 10, but fewer than all, which proves
        // that the list is split.
        const int rows =
            run(*b->page, QStringLiteral("document.querySelectorAll('tr.logRow').length")).toInt();
        QVERIFY2(rows >= 10 && rows < total, qPrintable(QString::number(rows)));
        // Newest first: the alarm heads the list.
        QCOMPARE(
            run(*b->page, QStringLiteral("document.querySelector('tr.logRow td:nth-child(2)').textContent"))
                .toString(),
            QStringLiteral("Alarm"));
        run(*b->page, QStringLiteral("document.querySelector('.nextBtn').click()"));
        // Only the start of the text is compared, because the number of pages depends on how many
        // entries there are.
        QVERIFY(waitFor(
            *b->page,
            QStringLiteral(
                "document.querySelector('.pageNo').textContent.indexOf('Page 2 of') === 0 ? 'yes' : 'no'"),
            QStringLiteral("yes")));
        // Each event has its entry in the log, so the filtered count must equal the number of
        // events in the service.
        const int alarms = int(
            m_service.get(QStringLiteral("/api/events"), token())[QStringLiteral("events")].toArray().size());
        // The change event is sent by hand, since setting the value in a script does not raise it
        // and the list would not be filtered.
        run(*b->page, QStringLiteral("var s = document.querySelector('.typeFilter'); s.value = '1'; "
                                     "s.dispatchEvent(new Event('change'));"));
        QVERIFY(waitFor(*b->page, QStringLiteral("document.querySelector('.count').textContent"),
                        QStringLiteral("Entries: %1").arg(alarms)));
        QCOMPARE(
            run(*b->page, QStringLiteral("document.querySelector('tr.logRow td:nth-child(3)').textContent"))
                .toString(),
            QStringLiteral("Motion detection"));
    }

    void recordPlanIsStored()
    {
        auto b = browser(token());
        QVERIFY(load(*b->page, QStringLiteral("/web/static/#/recordPlan")));
        // 7 days of 24 hours make 168 cells, and all are on before the change.
        QVERIFY(waitFor(*b->page,
                        QStringLiteral("String(document.querySelectorAll('.cell.on[data-day]').length)"),
                        QStringLiteral("168")));
        // Clear Sunday 00:00-03:00 with one stroke, then save.
        run(*b->page,
            QStringLiteral("var c = function (h) { return "
                           "document.querySelector('.cell[data-day=\"0\"][data-hour=\"' + h + '\"]'); };"
                           "c(0).dispatchEvent(new PointerEvent('pointerdown', {bubbles: true}));"
                           "c(1).dispatchEvent(new PointerEvent('pointerover', {bubbles: true}));"
                           "c(2).dispatchEvent(new PointerEvent('pointerover', {bubbles: true}));"
                           "window.dispatchEvent(new PointerEvent('pointerup'));"
                           "c(3).dispatchEvent(new PointerEvent('pointerover', {bubbles: true}));"
                           "document.querySelector('.saveBtn').click();"));
        // A day is a number of 24 bits with hour 0 as the lowest. Clearing bits 0 to 2 takes 7
        // from 0xffffff and leaves 0xfffff8; had hour 3 been cleared as well, it would be
        // 0xfffff0.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_service
                           .get(QStringLiteral("/api/recordplan"),
                                token())[QStringLiteral("plans")][0][QStringLiteral("days")][0]
                           .toInt() == 0xfffff8;
            },
            5000));
        // Saving must not spread to the second plan, whose first day still has all 24 bits set.
        QCOMPARE(m_service
                     .get(QStringLiteral("/api/recordplan"),
                          token())[QStringLiteral("plans")][1][QStringLiteral("days")][0]
                     .toInt(),
                 0xffffff);
    }

    void userManageForTheSuperAdministratorOnly()
    {
        auto admin = browser(token());
        QVERIFY(load(*admin->page, QStringLiteral("/web/static/#/userManage")));
        // The list must hold the administrator alone, so this test has to run before
        // userPagePasswordsFollowTheRules(), which leaves an operator behind. QtTest runs the
        // slots in the order of their declaration.
        QVERIFY(waitFor(*admin->page,
                        QStringLiteral("Array.from(document.querySelectorAll('.users li')).map(function (l) "
                                       "{ return l.dataset.user; }).join(',')"),
                        QStringLiteral("admin")));
        // Add an operator through the dialog.
        run(*admin->page, QStringLiteral("document.querySelector('.addBtn').click();"
                                         "document.querySelector('.newUserName').value = 'guard';"
                                         "document.querySelector('.newPassword').value = 'Guard@123';"
                                         "document.querySelector('.confirmPassword').value = 'Guard@123';"
                                         "document.querySelector('.okBtn').click();"));
        QVERIFY(waitFor(*admin->page,
                        QStringLiteral("Array.from(document.querySelectorAll('.users li')).map(function (l) "
                                       "{ return l.dataset.user; }).join(',')"),
                        QStringLiteral("admin,guard")));
        // A login at the service shows that the user was stored there with that password, not just
        // listed on the page.
        const QString guard = m_service.login(QStringLiteral("guard"), QStringLiteral("Guard@123"));
        QVERIFY(!guard.isEmpty());
        // The rights a new operator gets when none are chosen in the dialog. The extra parentheses
        // keep the macro from splitting the list at its commas.
        QCOMPARE(m_service.get(QStringLiteral("/api/user/info"), guard)[QStringLiteral("rights")].toArray(),
                 (QJsonArray{1, 2, 6, 8, 10, 11}));

        // A second profile with the operator's token, so the administrator's cookie plays no part.
        auto other = browser(guard);
        QVERIFY(load(*other->page, QStringLiteral("/web/static/#/userManage")));
        QVERIFY(waitFor(
            *other->page,
            QStringLiteral(
                "document.querySelector('.denied') ? document.querySelector('.denied').textContent : ''"),
            QStringLiteral("Only the super administrator can manage users.")));
        // Besides the notice, the page must not list any user names.
        QCOMPARE(run(*other->page, QStringLiteral("document.querySelectorAll('.users li').length")).toInt(),
                 0);
    }

    // The user page holds new and changed operator passwords to the administrator's rule.
    void userPagePasswordsFollowTheRules_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal"); // the notice shown; empty: the user is added
        // Kept in one place for the rows that break the rule; the page has to show exactly this
        // text.
        const QString rule =
            QStringLiteral("8 to 16 characters, with a letter and a digit or special character.");
        QTest::newRow("three digits")
            << QStringLiteral("short") << QStringLiteral("123") << QStringLiteral("123") << rule;
        QTest::newRow("letters only")
            << QStringLiteral("letters") << QStringLiteral("abcdefgh") << QStringLiteral("abcdefgh") << rule;
        // Both entries satisfy the rule on their own, so the difference between them is the sole
        // reason for the refusal.
        QTest::newRow("entries differ")
            << QStringLiteral("differ") << QStringLiteral("Guard@123") << QStringLiteral("Guard@124")
            << QStringLiteral("The passwords do not match.");
        QTest::newRow("within the rules") << QStringLiteral("nightguard") << QStringLiteral("Guard@123")
                                          << QStringLiteral("Guard@123") << QString();
    }
    void userPagePasswordsFollowTheRules()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        // Notices may stand one below the other, so the last is taken; with none there the result
        // is an empty text.
        const QString lastNotice = QStringLiteral("Array.from(document.querySelectorAll('.toast')).map("
                                                  "function (t) { return t.textContent; }).pop() "
                                                  "|| ''");
        // Serves the dialog for a new user and the one for a new password, as both use the same
        // class names.
        const QString fill = QStringLiteral("document.querySelector('.newPassword').value = '%1';"
                                            "document.querySelector('.confirmPassword').value = '%2';"
                                            "document.querySelector('.okBtn').click();");
        auto admin = browser(token());
        QVERIFY(load(*admin->page, QStringLiteral("/web/static/#/userManage")));
        // The list has to be there first, so that a missing user further down means refused, not
        // still loading.
        QVERIFY(waitFor(*admin->page, QStringLiteral("String(!!document.querySelector('.users li'))"),
                        QStringLiteral("true")));
        run(*admin->page, QStringLiteral("document.querySelector('.addBtn').click();"
                                         "document.querySelector('.newUserName').value = '%1';")
                              .arg(userName));
        run(*admin->page, fill.arg(password, confirm));
        const QString listed =
            QStringLiteral("String(!!document.querySelector('.users li[data-user=\"%1\"]'))").arg(userName);
        // A refusal leaves the dialog open, so that the entries can be corrected, and creates
        // nothing: the name is neither listed nor able to log in.
        if (!refusal.isEmpty()) {
            QVERIFY(waitFor(*admin->page, lastNotice, refusal));
            QCOMPARE(run(*admin->page, QStringLiteral("String(!!document.querySelector('.newUserName'))"))
                         .toString(),
                     QStringLiteral("true"));
            QCOMPARE(run(*admin->page, listed).toString(), QStringLiteral("false"));
            QVERIFY(m_service.login(userName, password).isEmpty());
            return;
        }
        QVERIFY(waitFor(*admin->page, listed, QStringLiteral("true")));
        QVERIFY(!m_service.login(userName, password).isEmpty());

        // A new password for the operator: the rule holds there too.
        const QString newPassword = QStringLiteral("Night#2027");
        // The password button acts on the selected user, so the click on the name has to come
        // first.
        run(*admin->page, QStringLiteral("document.querySelector('.users li[data-user=\"%1\"]').click();"
                                         "document.querySelector('.passwordBtn').click();")
                              .arg(userName));
        // The refused entry leaves this dialog open, which is why the next fill needs no second
        // click on the button.
        run(*admin->page, fill.arg(QStringLiteral("123"), QStringLiteral("123")));
        QVERIFY(
            waitFor(*admin->page, lastNotice,
                    QStringLiteral("8 to 16 characters, with a letter and a digit or special character.")));
        run(*admin->page, fill.arg(newPassword, newPassword));
        // The notice marks the end of the request; a login tried earlier could still meet the old
        // password.
        QVERIFY(waitFor(*admin->page, lastNotice, QStringLiteral("Password set")));
        // Both directions are checked: the old password has stopped working and the new one works.
        QVERIFY(m_service.login(userName, password).isEmpty());
        QVERIFY(!m_service.login(userName, newPassword).isEmpty());
    }

    void deviceConfigurationGoesToTheHost()
    {
        // Inside the client's container: no cookies, the token comes from the host.
        QList<QJsonObject> messages;
        // Ties the connection to this function. The data centre is a single shared object and
        // lives on, and without the context its signal could call the lambda after messages is
        // gone.
        QObject context;
        connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, &context,
                [&](QString& msg, QString& sn) {
                    // The token request is answered with the sn it came with, which lets the page
                    // match answer and question. It is kept out of messages, so that the
                    // configuration request is the sole entry there later.
                    const QJsonObject message = QJsonDocument::fromJson(msg.toUtf8()).object();
                    if (message[QStringLiteral("action")] == QLatin1String("getUserToken"))
                        WebViewDataCenter::instance()->HostResponse(
                            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("token"), token()}})
                                                  .toJson(QJsonDocument::Compact)),
                            sn);
                    else
                        messages.append(message);
                });
        // Declared before web, so an early return from a failed check destroys the web container
        // first and its parent after it.
        QWidget host;
        auto web = std::make_unique<VmsWebWidgets>(&host);
        web->setViewSize(1000, 600);
        QSignalSpy finished(web->webPage(), &QWebEnginePage::loadFinished);
        web->loadUrl(m_service.url(QStringLiteral("/web/static/#/deviceGroupManage")).toString());
        QVERIFY(finished.wait(20000));
        QWebEnginePage& page = *web->webPage();
        // The opposite of viewPerHashPath(), where the flag is false because no client is around
        // the page.
        QVERIFY(waitFor(page, QStringLiteral("String(window.kvBridgeReady)"), QStringLiteral("true")));
        // With no cookie set here, the ten rows also show that the token from the host was
        // accepted by the service.
        QVERIFY(waitFor(page, QStringLiteral("String(document.querySelectorAll('tr.device').length)"),
                        QStringLiteral("10")));

        const QJsonObject device = firstDevice();
        // The password is compared with the answer to this separate request; the other device
        // fields come from the tree.
        const QJsonObject access = m_service.get(
            QStringLiteral("/api/devices/%1/access").arg(device[QStringLiteral("guid")].toString()), token());
        run(page, QStringLiteral("document.querySelector('tr.device[data-guid=\"%1\"] .configBtn').click()")
                      .arg(device[QStringLiteral("guid")].toString()));
        // Exactly one message: a click that sent the request twice would not pass.
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
        const QJsonObject sent = messages.first();
        QCOMPARE(sent[QStringLiteral("action")].toString(), QStringLiteral("openDevConfig"));
        QCOMPARE(sent[QStringLiteral("ip")].toString(), device[QStringLiteral("ip")].toString());
        QCOMPARE(sent[QStringLiteral("port")].toInt(), device[QStringLiteral("httpPort")].toInt());
        // The types are checked as well as the values, since the receiver has to get JSON numbers
        // and not texts.
        QVERIFY(sent[QStringLiteral("port")].isDouble() && sent[QStringLiteral("devType")].isDouble());
        QCOMPARE(sent[QStringLiteral("devType")].toInt(), device[QStringLiteral("type")].toInt());
        QCOMPARE(sent[QStringLiteral("userName")].toString(), device[QStringLiteral("userName")].toString());
        QCOMPARE(sent[QStringLiteral("password")].toString(), access[QStringLiteral("password")].toString());
        QCOMPARE(sent[QStringLiteral("deviceName")].toString(), device[QStringLiteral("name")].toString());
        // No language was set, so the page falls back to English and passes that on.
        QCOMPARE(sent[QStringLiteral("language")].toString(), QStringLiteral("en"));
        QVERIFY(sent[QStringLiteral("country")].isString());
        // Deletes the page while host, context and messages still exist, so nothing it sends on
        // closing meets a destroyed object.
        web.reset();
    }
};

// As the class is declared in this .cpp file, its moc output has to be included here.
KV_TEST_MAIN(tst_Pages)
#include "tst_pages.moc"
