/*
 * Drives the service's alarm, event and file pages in the client's web view while the test plays
 * the host: it answers each page's token request and records its other messages. A test usually
 * raises data through the service's HTTP interface, opens a page by its hash, clicks and reads it
 * with scripts, then checks the service's stored state or the recorded messages. Raising an alarm
 * and pushing it to the pages are separate steps, so a test decides when an open page hears of it.
 * One service, its token and the message list are shared by all tests, so events and settings
 * carry over in declaration order.
 */
#include "KvTestMain.h"
#include "PageScript.h"
#include "ServiceFixture.h"

#include "dialogs/CMessageBox.h"
#include "dialogs/ClientPageDialogs.h"
#include "service/ServiceState.h"
#include "webbridge/CWebPage.h"
#include "webbridge/ClientFolders.h"
#include "webbridge/VmsWebWidgets.h"
#include "webbridge/WebViewDataCenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// A service page in the client's web view container, hosted by a plain widget.
struct HostedPage
{
    QWidget host;
    // Declared after host because members are built in order and destroyed in reverse: web gets
    // the address of a finished widget and is gone before that widget is.
    VmsWebWidgets web{&host};
};

// JSON on one line, the form in which this test hands objects both to the pages as notifications
// and to the web view centre as host answers.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A JavaScript string literal of text.
QString jsText(const QString& text)
{
    // A JSON array wraps the text because a QJsonDocument holds only an array or an object at its
    // top. Cutting the first and last byte removes the brackets and leaves the quoted, escaped
    // string: say "hi" becomes ["say \"hi\""] and then "say \"hi\"". The quotes are part of the
    // result, so scripts insert it without quotes of their own.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// 8 x 4 pixels of PNG, as the client stores snapshot thumbnails.
const char* const kThumbnail = "data:image/"
                               "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAECAIAAAA8r+"
                               "mnAAAAEUlEQVR4nGNQcGjAihioJwEAbK8cAcPWn5sAAAAASUVORK5CYII=";

} // namespace

// The alarm, event and file pages of the service, in the client's web view container
// against the real service; the test plays the host that answers the pages' messages.
class tst_AlarmPages : public QObject
{
    Q_OBJECT

private:
    // Expected to run as soon as it is constructed: initTestCase checks that it does and does not
    // start it. What one test stores here is still there for the next.
    ServiceFixture m_service;
    // The administrator's token, used for the test's own requests and also given to any page that
    // asks for one. Whatever it holds while a page opens therefore decides which user that page
    // acts for.
    QString m_token;
    // Kept in order of arrival and not emptied between tests. A test that waits for a message has
    // to clear the list before the action that causes it, or an older message with the same action
    // is found first.
    QList<QJsonObject> m_hostMessages; // page messages to the host, but the token requests

    // Opens one page and returns it when it is ready for scripts, or null when loading or the
    // first fetch fails or takes too long; callers check for null before they use it. The hash
    // serves twice, as the route in the address and as the end of the view's element id, so
    // "alarmInformation" is looked for under #view-alarmInformation.
    std::unique_ptr<HostedPage> open(const QString& hash, const QSize& size = QSize(1100, 730))
    {
        auto page = std::make_unique<HostedPage>();
        page->host.resize(size);
        page->web.setViewSize(size.width(), size.height());
        // The spy is in place before the load starts, so a loadFinished that comes quickly is
        // still recorded.
        QSignalSpy finished(page->web.webPage(), &QWebEnginePage::loadFinished);
        page->web.loadUrl(m_service.url(QStringLiteral("/web/static/#/") + hash).toString());
        page->host.show();
        // Both cases count as failure: no signal within 20 seconds, and a signal whose first
        // argument, the success flag, is false.
        if (!finished.wait(20000) || !finished.first().first().toBool())
            return nullptr;
        // The view is mounted and its first load has come back.
        const QString ready =
            QStringLiteral("document.querySelector('#view-%1[aria-busy=\"false\"]') !== null").arg(hash);
        // A finished load only means that the document is there; the view fills itself afterwards.
        // Waiting for aria-busy to become "false" keeps tests from reading a table that has no
        // rows yet.
        if (!QTest::qWaitFor([&] { return run(*page, ready).toBool(); }, 10000))
            return nullptr;
        return page;
    }

    // Runs a script in the page and hands back its value. Scripts that need several values return
    // them joined or as JSON text, which the callers take apart again.
    QVariant run(HostedPage& page, const QString& script)
    {
        bool answered = false;
        const QVariant value = KvTest::evaluate(page.web.webPage(), script, 5000, &answered);
        // A script without an answer yields a marker text instead of an empty value. Otherwise a
        // check that expects an empty string, such as the one for a row that is not there yet,
        // would pass although the page had said nothing.
        return answered ? value : QVariant(QStringLiteral("<no answer>"));
    }

    // The service's current event list, read afresh at each call. Other methods rely on its order:
    // the newest event is the first entry.
    QJsonArray events()
    {
        return m_service.get(QStringLiteral("/api/events"), m_token)
            .value(QStringLiteral("events"))
            .toArray();
    }

    // Raises an alarm and returns the event the service keeps for it.
    QJsonObject raise(const QString& description, const QString& channelGuid = {})
    {
        QJsonObject body{{QStringLiteral("description"), description}};
        if (!channelGuid.isEmpty())
            body.insert(QStringLiteral("channelGuid"), channelGuid);
        // A reply without a code reads as -1, so a failed request is treated like a refusal. Both
        // give an empty object, which callers test with isEmpty().
        if (m_service.control(QStringLiteral("/control/event"), body)
                .value(QStringLiteral("code"))
                .toInt(-1) != 0)
            return {};
        // The event is taken from the list because only the result code of the control reply is
        // used here. This works as long as no other event is added between the two requests. Open
        // pages are not told here; that takes a call of notifyPages with the returned object.
        const QJsonArray list = events();
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    }

    // The client relays a service notification to every page.
    static void notifyPages(const QString& key, const QJsonObject& value)
    {
        // The value travels as JSON text in UTF-8, which is why an object from raise(), or a
        // changed copy of it, can be passed on as it is.
        WebViewDataCenter::instance()->NotifyDataCache(key.toStdString(),
                                                       compact(value).toUtf8().toStdString());
    }

    // Finds the oldest recorded message with this action. An empty object means that none has come
    // yet, which lets callers poll with isEmpty() until the page has sent it.
    QJsonObject hostMessage(const QString& action) const
    {
        for (const QJsonObject& message : m_hostMessages) {
            if (message.value(QStringLiteral("action")).toString() == action)
                return message;
        }
        return {};
    }

    // Adds an entry to the service's file list and creates no file, so an entry may name a path
    // where nothing exists. True only when the reply carries code 0; a missing code counts as
    // failure.
    bool addFile(int type, const QString& path, qint64 time, const QString& thumbnail = {})
    {
        const QJsonObject body{{QStringLiteral("type"), type},
                               {QStringLiteral("time"), time},
                               {QStringLiteral("channelId"), QStringLiteral("")},
                               {QStringLiteral("filePath"), path},
                               {QStringLiteral("thumbnail"), thumbnail}};
        return m_service.post(QStringLiteral("/api/files"), body, m_token)
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
    }

    // The names on the page's cards in the order shown. They cross from the page as one string
    // joined with "|", and skipping empty parts turns a page without cards into an empty list
    // instead of a list with one empty name.
    QStringList fileCards(HostedPage& page, const QString& hash)
    {
        return run(page, QStringLiteral("Array.from(document.querySelectorAll('#view-%1 .fileCard .name'))"
                                        ".map(function (e) { return e.textContent; }).join('|')")
                             .arg(hash))
            .toString()
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

private slots:
    // Order matters here: the user must exist before the login, the token is needed by the
    // requests that follow, and the host's handler must be connected before the first page opens,
    // since a page's token request is answered there.
    void initTestCase()
    {
        // The client installs the pages' windows with its first page window.
        ClientPageDialogs::install();
        QVERIFY(m_service.isRunning());
        QVERIFY(m_service.createSuperUser());
        m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
        QVERIFY(!m_token.isEmpty());
        // The host's side of the page messages: the token at once, everything else noted.
        connect(WebViewDataCenter::instance(), &WebViewDataCenter::emitFuncWebNotify, this,
                [this](QString& msg, QString& sn) {
                    // Text that is not a JSON object parses to an empty one and is recorded like
                    // any other message, without an action. For messages other than the token
                    // request no reply goes out here; a test that needs one sends it itself under
                    // the message's sn.
                    const QJsonObject message = QJsonDocument::fromJson(msg.toUtf8()).object();
                    if (message.value(QStringLiteral("action")).toString() == QLatin1String("getUserToken"))
                        WebViewDataCenter::instance()->HostResponse(
                            compact({{QStringLiteral("token"), m_token}}), sn);
                    else
                        m_hostMessages.append(message);
                });
        // Entries name files in the client's folders: the data folder stands for the download folder.
        QCOMPARE(m_service
                     .post(QStringLiteral("/api/settings"),
                           {{QStringLiteral("downloadPath"), m_service.dataDir()}}, m_token)
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        // Local files as the client records them: snapshots enter the list with type 1 too.
        QVERIFY(addFile(1, m_service.dataDir() + QStringLiteral("/clip.kvr"), 100));
        // The times 100, 300 and 200 of the three entries are out of order on purpose of the later
        // check: the picture page has to list snap.jpg (300) before photo.png (200). Only this
        // entry carries a thumbnail.
        QVERIFY(addFile(1, m_service.dataDir() + QStringLiteral("/snap.jpg"), 300,
                        QString::fromLatin1(kThumbnail)));
        QVERIFY(addFile(2, m_service.dataDir() + QStringLiteral("/photo.png"), 200));
        // No prompt box while alarms arrive: the pop-up is switched on and off below.
        QCOMPARE(
            m_service
                .post(QStringLiteral("/api/alarmconfig"), {{QStringLiteral("popupEnabled"), false}}, m_token)
                .value(QStringLiteral("code"))
                .toInt(-1),
            0);
    }

    // The three rows cover different limits: fewer alarms than the page has rows for, the same ids
    // pushed a second time, and more alarms than the service keeps.
    void alarmInformationCountsABurst_data()
    {
        QTest::addColumn<int>("burst");  // distinct alarms pushed in one go
        QTest::addColumn<bool>("twice"); // every alarm pushed again, with another description
        QTest::newRow("a burst") << 300 << false;
        QTest::newRow("every alarm twice") << 300 << true;
        // Tied to the service's constant, so the burst exceeds the limit by 500 even if that limit
        // is changed.
        QTest::newRow("more than the service keeps") << ServiceState::kMaxEvents + 500 << false;
    }

    // A storm of pushed alarms: the page counts every one of them once, keeps as many as the
    // service keeps (the newest), lists the newest on top with what its latest push said,
    // and draws the burst together instead of once for every alarm.
    void alarmInformationCountsABurst()
    {
        QFETCH(int, burst);
        QFETCH(bool, twice);
        // One real alarm serves as the pattern for the burst, so the pushed copies have all the
        // fields of a service event. The copies themselves are not stored by the service; only the
        // page knows them.
        const QJsonObject alarm = raise(QStringLiteral("Storm"));
        QVERIFY(!alarm.isEmpty());
        // Counted after the pattern alarm was raised and before the page opens, so it includes
        // that alarm and everything left by earlier tests and rows. The page's first summary must
        // show the same number.
        const int listedBefore = int(events().size());
        auto page = open(QStringLiteral("alarmInformation"));
        QVERIFY(page);
        const QString summary =
            QStringLiteral("document.querySelector('#view-alarmInformation .summary span').textContent");
        QCOMPARE(run(*page, summary).toString(), QStringLiteral("Alarms: %1").arg(listedBefore));
        // The table's changes (one callback for all those of one task) and the frames.
        run(*page,
            QStringLiteral("window.kvDraws = 0; new MutationObserver(function () { ++window.kvDraws; })"
                           ".observe(document.querySelector('#view-alarmInformation tbody'),"
                           " {childList: true}); window.kvFrames = 0;"
                           " (function tick() { ++window.kvFrames; requestAnimationFrame(tick); })(); true"));
        // The ids start far above those of the service's own events. That makes the pushed alarms
        // recognisable in the table and lets the check below tell the first older row by its
        // smaller id.
        constexpr int kFirstId = 1000000;
        const int pushes = twice ? 2 * burst : burst;
        // With a burst of 300 pushed twice, i runs from 0 to 599. The remainder gives ids 1000000
        // to 1000299 and then the same ids again, and from i = 300 on the description is "Storm
        // again". The second half must update rows, not add any.
        for (int i = 0; i < pushes; ++i) {
            QJsonObject next = alarm;
            next.insert(QStringLiteral("id"), kFirstId + i % burst);
            next.insert(QStringLiteral("description"),
                        i < burst ? QStringLiteral("Storm") : QStringLiteral("Storm again"));
            notifyPages(QStringLiteral("vms.notify.alarm"), next);
        }
        // Repeated pushes do not enter the sum, because they bring no new id. With 2 alarms listed
        // before and a burst of 300 the page must show 302, whether each was pushed once or twice;
        // past the service's maximum the sum is cut to that maximum.
        const int kept = std::min(listedBefore + burst, int(ServiceState::kMaxEvents));
        QTRY_COMPARE_WITH_TIMEOUT(run(*page, summary).toString(), QStringLiteral("Alarms: %1").arg(kept),
                                  30000);

        // The rows: at most 500, the pushed ones on top, newest first, as last pushed.
        const QString rows = QStringLiteral(
            "JSON.stringify(Array.prototype.map.call(document.querySelectorAll('#view-alarmInformation "
            "tr[data-id]'),"
            " function (r) { return [Number(r.dataset.id), r.querySelector('td.desc').textContent]; }))");
        // The ids and descriptions come over as JSON text, so each row arrives as a pair: the id
        // as a number, then the text of its description cell.
        const QJsonArray shown = QJsonDocument::fromJson(run(*page, rows).toString().toUtf8()).array();
        // The page draws fewer rows than it counts: the summary may give a larger number while the
        // table stops at 500.
        constexpr int kRowsShown = 500;
        QCOMPARE(int(shown.size()), std::min(kept, kRowsShown));
        const int pushedShown = std::min(burst, kRowsShown);
        for (int i = 0; i < pushedShown; ++i) {
            const QJsonArray row = shown.at(i).toArray();
            // Newest first means falling ids. For a burst of 300 row 0 holds 1000299 and row 299
            // holds 1000000; for a burst above 500 only the 500 highest ids are compared.
            QCOMPARE(row.at(0).toInt(), kFirstId + burst - 1 - i);
            QCOMPARE(row.at(1).toString(), twice ? QStringLiteral("Storm again") : QStringLiteral("Storm"));
        }
        // Runs only when the pushed alarms leave room in the table. With 300 pushed, row 300 must
        // already be one of the service's own alarms; with 500 or more pushed there is no such
        // row.
        if (pushedShown < int(shown.size()))
            QVERIFY(shown.at(pushedShown).toArray().at(0).toInt() < kFirstId);
        // Drawn at most once a frame, and not once for every alarm.
        const QJsonArray counts =
            QJsonDocument::fromJson(
                run(*page, QStringLiteral("JSON.stringify([kvDraws, kvFrames])")).toString().toUtf8())
                .array();
        const int draws = counts.at(0).toInt();
        const int frames = counts.at(1).toInt();
        const QByteArray seen = QStringLiteral("%1 draws in %2 frames").arg(draws).arg(frames).toUtf8();
        // At least one draw proves that the observer worked. One draw more than frames is
        // tolerated, as the two counters do not advance at the same moment. The last limit holds
        // even if many frames pass: 300 pushes allow fewer than 75 draws, 600 fewer than 150.
        QVERIFY2(draws >= 1 && draws <= frames + 1 && draws < pushes / 4, seen.constData());
        // The later tests count unacknowledged alarms of their own.
        QCOMPARE(m_service.post(QStringLiteral("/api/events/ack"), {{QStringLiteral("all"), true}}, m_token)
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
    }

    // Follows one alarm from push to acknowledgement and then acknowledges the rest together.
    // After each click both sides are checked, the row in the page and the event in the service.
    void alarmInformationShowsPushedAlarm()
    {
        // The page must be open before the alarm is raised. Opened later, it would read the alarm
        // with its first list, and the test could not tell whether the push had any effect.
        auto page = open(QStringLiteral("alarmInformation"));
        QVERIFY(page);
        const QJsonObject alarm = raise(QStringLiteral("Door forced open"));
        QVERIFY(!alarm.isEmpty());
        const QString id = QString::number(alarm.value(QStringLiteral("id")).toInt());
        // Gives description and state joined with "|", or an empty string while the row does not
        // exist, so the same script serves before the push, after it and after the
        // acknowledgement.
        const QString rowText =
            QStringLiteral(
                "(function () { var r = document.querySelector('#view-alarmInformation tr[data-id=\"%1\"]');"
                " return r ? r.cells[4].textContent + '|' + r.cells[5].textContent : ''; })()")
                .arg(id);
        // The list was read before the alarm: it shows the alarm only once it is pushed.
        QCOMPARE(run(*page, rowText).toString(), QString());
        notifyPages(QStringLiteral("vms.notify.alarm"), alarm);
        QTRY_COMPARE_WITH_TIMEOUT(run(*page, rowText).toString(),
                                  QStringLiteral("Door forced open|Unacknowledged"), 5000);

        // Its snapshot opens beside the list.
        run(*page,
            QStringLiteral("document.querySelector('#view-alarmInformation tr[data-id=\"%1\"]').click()")
                .arg(id));
        // naturalWidth stays 0 until the browser has loaded and decoded the picture, so this also
        // proves that the snapshot can be fetched, not just that an img element exists.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(*page, QStringLiteral("(function () { var i = document.querySelector('.alarmPreview img');"
                                      " return i ? i.naturalWidth : 0; })()"))
                    .toInt() > 0,
            5000);

        run(*page, QStringLiteral(
                       "document.querySelector('#view-alarmInformation tr[data-id=\"%1\"] .ackBtn').click()")
                       .arg(id));
        QTRY_COMPARE_WITH_TIMEOUT(run(*page, rowText).toString(),
                                  QStringLiteral("Door forced open|Acknowledged"), 5000);
        // The first event is the one just acknowledged because nothing has been raised since.
        QCOMPARE(events().first().toObject().value(QStringLiteral("acknowledged")).toBool(), true);

        // Acknowledge all reaches every alarm of the service.
        for (const QString& description : {QStringLiteral("Second alarm"), QStringLiteral("Third alarm")}) {
            const QJsonObject next = raise(description);
            QVERIFY(!next.isEmpty());
            notifyPages(QStringLiteral("vms.notify.alarm"), next);
        }
        const QString unacked =
            QStringLiteral("document.querySelectorAll('#view-alarmInformation tr.unacked').length");
        // Exactly 2 is right only because all older alarms are acknowledged by now: the burst test
        // ends by acknowledging everything, and the first alarm of this test was acknowledged
        // above.
        QTRY_COMPARE_WITH_TIMEOUT(run(*page, unacked).toInt(), 2, 5000);
        run(*page, QStringLiteral("document.querySelector('#view-alarmInformation .ackAllBtn').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(run(*page, unacked).toInt(), 0, 5000);
        // The page's rows alone would not prove it, so the list is read from the service again and
        // every event in it is checked.
        for (const QJsonValue& e : events())
            QVERIFY(e.toObject().value(QStringLiteral("acknowledged")).toBool());
    }

    // Covers the listing, the channel filter and the download request, including how the page
    // treats the host's answers to that request.
    void eventRetrievalListsEventsWithSnapshots()
    {
        const QJsonArray devices = m_service.get(QStringLiteral("/api/devices"), m_token)
                                       .value(QStringLiteral("groups"))
                                       .toArray()
                                       .first()
                                       .toObject()
                                       .value(QStringLiteral("devices"))
                                       .toArray();
        // Two devices are needed so that the events belong to different channels; with one channel
        // the filter would have nothing to leave out.
        QVERIFY(devices.size() >= 2);
        const QJsonObject channelA =
            devices.at(0).toObject().value(QStringLiteral("channels")).toArray().first().toObject();
        const QJsonObject channelB =
            devices.at(1).toObject().value(QStringLiteral("channels")).toArray().first().toObject();
        // A is raised before B, which is what makes "Motion on B" the expected first row further
        // down.
        const QJsonObject eventA =
            raise(QStringLiteral("Motion on A"), channelA.value(QStringLiteral("guid")).toString());
        const QJsonObject eventB =
            raise(QStringLiteral("Motion on B"), channelB.value(QStringLiteral("guid")).toString());
        QVERIFY(!eventA.isEmpty() && !eventB.isEmpty());

        // Opened after both events exist, since this test pushes nothing: the page has them from
        // its own query.
        auto page = open(QStringLiteral("eventRetrieval"));
        QVERIFY(page);
        // The description is in cell 5 here, whereas the alarm page's table has it in cell 4.
        const QString descriptions =
            QStringLiteral("Array.from(document.querySelectorAll('#view-eventRetrieval tbody tr[data-id]'))"
                           ".map(function (r) { return r.cells[5].textContent; }).join('|')");
        QStringList shown = run(*page, descriptions).toString().split(QLatin1Char('|'));
        // Comparing the index with 0 checks presence and position together, as indexOf gives -1
        // for a missing text.
        QVERIFY2(shown.indexOf(QStringLiteral("Motion on B")) == 0,
                 qPrintable(shown.join(QStringLiteral(", ")))); // newest first
        QVERIFY(shown.contains(QStringLiteral("Motion on A")));
        // Each row shows the snapshot the service drew for its event.
        const QString thumbWidth =
            QStringLiteral(
                "(function () { var i = document.querySelector('#view-eventRetrieval tr[data-id=\"%1\"] "
                "img.thumb'); return i ? i.naturalWidth : 0; })()")
                .arg(eventA.value(QStringLiteral("id")).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(run(*page, thumbWidth).toInt() > 0, 5000);

        // Filtered by channel, only that channel's events remain.
        run(*page, QStringLiteral("document.querySelector('#view-eventRetrieval select.channel').value = %1;"
                                  "document.querySelector('#view-eventRetrieval .searchBtn').click();")
                       .arg(jsText(channelA.value(QStringLiteral("guid")).toString())));
        QTRY_VERIFY_WITH_TIMEOUT(!run(*page, descriptions).toString().contains(QStringLiteral("Motion on B")),
                                 5000);
        // Needed beside the check before it: a table without any rows would also no longer contain
        // B.
        QVERIFY(run(*page, descriptions).toString().contains(QStringLiteral("Motion on A")));

        // The recording around the event goes to the host as a download request.
        m_hostMessages.clear();
        // One script opens the download form from the event's row, fills in the folder and starts.
        // The literals from jsText bring their own quotes, so %2 stands bare.
        run(*page, QStringLiteral(
                       "document.querySelector('#view-eventRetrieval tr[data-id=\"%1\"] .download').click();"
                       "document.querySelector('#view-eventRetrieval .saveFolder').value = %2;"
                       "document.querySelector('#view-eventRetrieval .startDownload').click();")
                       .arg(eventA.value(QStringLiteral("id")).toInt())
                       .arg(jsText(m_service.dataDir())));
        QTRY_VERIFY_WITH_TIMEOUT(!hostMessage(QStringLiteral("recordDownload")).isEmpty(), 5000);
        const QJsonObject data =
            hostMessage(QStringLiteral("recordDownload")).value(QStringLiteral("data")).toObject();
        const qint64 time = eventA.value(QStringLiteral("time")).toInteger();
        // The test runs in UTC, where the client's local times are UTC times.
        QCOMPARE(data.value(QStringLiteral("channelId")).toString(),
                 channelA.value(QStringLiteral("guid")).toString());
        // The request covers 30 before and 30 after the event, and both limits travel as strings:
        // an event at 1000 asks for "970" to "1030".
        QCOMPARE(data.value(QStringLiteral("startTime")).toString(), QString::number(time - 30));
        QCOMPARE(data.value(QStringLiteral("endTime")).toString(), QString::number(time + 30));
        QCOMPARE(data.value(QStringLiteral("savePath")).toString(), m_service.dataDir());

        // The page tells the client's answer under its request's sn: a refusal with its reason.
        const QString toasts =
            QStringLiteral("Array.from(document.querySelectorAll('#kvToasts .toast')).map(function (t) {"
                           " return t.textContent; }).join('|')");
        // The page's own number for this request. An answer reaches its request only through it,
        // so the test reads it from the recorded message and does not make one up.
        const QString sn =
            hostMessage(QStringLiteral("recordDownload")).value(QStringLiteral("sn")).toString();
        QVERIFY(!sn.isEmpty());
        const QString refusal =
            compact({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                     {QStringLiteral("code"), 3},
                     {QStringLiteral("message"), QStringLiteral("The save folder must be a full path")}});
        // The same refusal is sent under a foreign sn first. If the page reacted to that one as
        // well, the failure text would be there twice and the count of 1 below would not hold.
        WebViewDataCenter::instance()->HostResponse(refusal, QStringLiteral("another-sn"));
        WebViewDataCenter::instance()->HostResponse(refusal, sn);
        // The expected text joins the channel's name with the message from the host's answer, so
        // the reason must be shown as the host worded it.
        const QString failure = QStringLiteral("Download failed: %1: The save folder must be a full path")
                                    .arg(channelA.value(QStringLiteral("name")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(run(*page, toasts).toString().contains(failure), 5000);
        // Once, for the sn of the request only; nothing announced a start.
        QCOMPARE(run(*page, toasts).toString().count(QStringLiteral("Download failed")), 1);
        QVERIFY(!run(*page, toasts).toString().contains(QStringLiteral("Download started")));

        // Asked again and accepted: now the page says that it started.
        m_hostMessages.clear();
        run(*page, QStringLiteral(
                       "document.querySelector('#view-eventRetrieval tr[data-id=\"%1\"] .download').click();"
                       "document.querySelector('#view-eventRetrieval .startDownload').click();")
                       .arg(eventA.value(QStringLiteral("id")).toInt()));
        QTRY_VERIFY_WITH_TIMEOUT(!hostMessage(QStringLiteral("recordDownload")).isEmpty(), 5000);
        // The sn is read anew, because the second click made a second request. It is the right one
        // only since the list was cleared before that click; hostMessage would otherwise return
        // the refused request.
        WebViewDataCenter::instance()->HostResponse(
            compact({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                     {QStringLiteral("code"), 0},
                     {QStringLiteral("message"), QStringLiteral("")},
                     {QStringLiteral("paused"), false}}),
            hostMessage(QStringLiteral("recordDownload")).value(QStringLiteral("sn")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(run(*page, toasts)
                                     .toString()
                                     .contains(QStringLiteral("Download started: %1")
                                                   .arg(channelA.value(QStringLiteral("name")).toString())),
                                 5000);
    }

    void filePagesListTheirEntries_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("videos") << QStringLiteral("videoFileManage")
                                << QStringList{QStringLiteral("clip.kvr")};
        // The snapshot of type 1 belongs to the pictures.
        QTest::newRow("pictures") << QStringLiteral("pictureFileManage")
                                  << QStringList{QStringLiteral("snap.jpg"), QStringLiteral("photo.png")};
    }
    // Compares whole lists, so both the choice of entries and their order count. It is declared
    // before the copying test, which adds another picture entry for a while.
    void filePagesListTheirEntries()
    {
        QFETCH(QString, hash);
        QFETCH(QStringList, names);
        auto page = open(hash);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(fileCards(*page, hash), names, 5000);
        // Counts only images exactly 8 pixels wide, the width of kThumbnail. An image that failed
        // to load or any picture of another width is left out.
        const int thumbnails =
            run(*page, QStringLiteral("Array.from(document.querySelectorAll('#view-%1 .fileCard img'))"
                                      ".filter(function (i) { return i.naturalWidth === 8; }).length")
                           .arg(hash))
                .toInt();
        // One of the two pictures was recorded with a thumbnail and the video without, hence 1 and
        // 0.
        QCOMPARE(thumbnails, hash == QLatin1String("pictureFileManage") ? 1 : 0);
    }

    void copyingAndDeletingFiles()
    {
        // The bridge works on the service's media and on folders the user picked.
        ClientFolders::setServiceDataFolder(m_service.dataDir());
        const QString folder = QDir(m_service.dataDir()).filePath(QStringLiteral("exported"));
        ClientFolders::rememberPickedFolder(folder); // as the page's folder dialog does
        // The folder settings are static and outlive this test. The guard resets them on every way
        // out, also when a failing QVERIFY returns from the middle.
        auto restore = qScopeGuard([] {
            ClientFolders::setServiceDataFolder(QString());
            ClientFolders::forgetPicks();
        });
        QVERIFY(QDir(m_service.dataDir()).mkpath(QStringLiteral("media")));
        const QString path = QDir(m_service.dataDir()).filePath(QStringLiteral("media/gone.jpg"));
        {
            // The inner block closes the file before the page works with it, so the content has
            // reached the disk when it is copied.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("picture");
        }
        QVERIFY(addFile(2, path, 400));
        auto page = open(QStringLiteral("pictureFileManage"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(
            fileCards(*page, QStringLiteral("pictureFileManage")).contains(QStringLiteral("gone.jpg")), 5000);
        // Clicking the card selects it for the buttons used next. The card is found by its full
        // path, and the quoted literal serves directly as the attribute value in the selector.
        run(*page, QStringLiteral(
                       "document.querySelector('#view-pictureFileManage .fileCard[data-path=%1]').click();")
                       .arg(jsText(path)));

        // Copied into a folder that does not exist yet.
        run(*page,
            QStringLiteral("document.querySelector('#view-pictureFileManage .copyBtn').click();"
                           "document.querySelector('#view-pictureFileManage .copyFolder').value = %1;"
                           "document.querySelector('#view-pictureFileManage .actionBar .primary').click();")
                .arg(jsText(folder)));
        // The copy keeps its file name and goes to the picked folder, which only the copying
        // itself creates.
        const QString copy = QDir(folder).filePath(QStringLiteral("gone.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 5000);
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("picture"));

        // Deleted: the file goes from the disk and its entry from the service's list.
        run(*page,
            QStringLiteral("document.querySelector('#view-pictureFileManage .deleteBtn').click();"
                           "document.querySelector('#view-pictureFileManage .confirmDelete').click();"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !fileCards(*page, QStringLiteral("pictureFileManage")).contains(QStringLiteral("gone.jpg")),
            5000);
        // Asked from the service directly, because a card missing from the page does not prove
        // that the entry was removed from the stored list.
        const QJsonArray files =
            m_service.get(QStringLiteral("/api/files"), m_token).value(QStringLiteral("files")).toArray();
        for (const QJsonValue& f : files)
            QVERIFY(f.toObject().value(QStringLiteral("filePath")).toString() != path);
        QVERIFY(QFile::exists(copy)); // only the listed file was deleted
    }

    void alarmConfigurationSavesAndReloads()
    {
        auto page = open(QStringLiteral("alarmConfiguration"));
        QVERIFY(page);
        // The stored values are the base for the checks below. Switches are compared with their
        // former state, so the test does not depend on which defaults the service has.
        const QJsonObject before = m_service.get(QStringLiteral("/api/alarmconfig"), m_token)
                                       .value(QStringLiteral("config"))
                                       .toObject();
        const QString firstChannel = before.value(QStringLiteral("channels"))
                                         .toArray()
                                         .first()
                                         .toObject()
                                         .value(QStringLiteral("channelId"))
                                         .toString();
        // The text of a function that is called by appending its arguments, as in set +
        // "('.recordSeconds', '301');". It sends an input event after setting the value, since
        // assigning value from a script does not raise one and the page might not notice the
        // change.
        const QString set = QStringLiteral(
            "(function (s, v) { var e = document.querySelector('#view-alarmConfiguration ' + s);"
            " e.value = v; e.dispatchEvent(new Event('input')); })");

        // A recording length out of range is refused by the page; nothing is stored.
        run(*page,
            set + QStringLiteral("('.recordSeconds', '301');"
                                 "document.querySelector('#view-alarmConfiguration .saveBtn').click();"));
        // 301 is the first value above the permitted range, so the limit itself is tested. The
        // script allows for the toast container not being there before the first message is shown.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(*page, QStringLiteral("document.getElementById('kvToasts') ? "
                                      "document.getElementById('kvToasts').textContent : ''"))
                .toString()
                .contains(QStringLiteral("0 to 300")),
            5000);

        // Each arg() belongs only to the literal right before it, because the call binds tighter
        // than the plus sign. That is why both pieces can use %1, one for the sound file and one
        // for the channel.
        run(*page,
            set + QStringLiteral("('.recordSeconds', '45');") + set +
                QStringLiteral("('.soundFile', %1);").arg(jsText(QStringLiteral("/sounds/alarm.wav"))) +
                QStringLiteral("document.querySelector('#view-alarmConfiguration .soundEnabled').click();"
                               "document.querySelector('#view-alarmConfiguration tr[data-channel-id=%1] "
                               "input.motion').click();"
                               "document.querySelector('#view-alarmConfiguration .saveBtn').click();")
                    .arg(jsText(firstChannel)));
        // Assigned inside the polled condition, so after the wait it holds the reply that already
        // has the new recording length. The checks that follow read this one reply.
        QJsonObject stored;
        QTRY_VERIFY_WITH_TIMEOUT((stored = m_service.get(QStringLiteral("/api/alarmconfig"), m_token)
                                               .value(QStringLiteral("config"))
                                               .toObject())
                                         .value(QStringLiteral("recordSeconds"))
                                         .toInt() == 45,
                                 5000);
        QCOMPARE(stored.value(QStringLiteral("soundFile")).toString(), QStringLiteral("/sounds/alarm.wav"));
        // The script clicks the switch instead of setting it, so the expected value is the
        // opposite of the former one.
        QCOMPARE(stored.value(QStringLiteral("soundEnabled")).toBool(),
                 !before.value(QStringLiteral("soundEnabled")).toBool());
        // Not touched in the form, so saving has to leave it alone. The same is checked for
        // videoLoss of the channel below.
        QCOMPARE(stored.value(QStringLiteral("popupEnabled")).toBool(),
                 before.value(QStringLiteral("popupEnabled")).toBool());
        const QJsonObject channel = stored.value(QStringLiteral("channels")).toArray().first().toObject();
        // Makes sure that the first entry is still the same channel; the comparisons with the
        // first entry of the old configuration depend on it.
        QCOMPARE(channel.value(QStringLiteral("channelId")).toString(), firstChannel);
        QCOMPARE(
            channel.value(QStringLiteral("motion")).toBool(),
            !before.value(QStringLiteral("channels")).toArray().first()[QStringLiteral("motion")].toBool());
        QCOMPARE(
            channel.value(QStringLiteral("videoLoss")).toBool(),
            before.value(QStringLiteral("channels")).toArray().first()[QStringLiteral("videoLoss")].toBool());

        // A page opened afresh shows what was stored.
        page.reset();
        page = open(QStringLiteral("alarmConfiguration"));
        QVERIFY(page);
        // The four values are joined into one string, in which JavaScript writes the check marks
        // as "true" and "false". The expected text is therefore built with the same words.
        QCOMPARE(
            run(*page, QStringLiteral(
                           "(function (q) { return [q('.recordSeconds').value, q('.soundFile').value,"
                           " q('.soundEnabled').checked, q('tr[data-channel-id=%1] input.motion').checked]"
                           ".join('|'); })(function (s) { return document.querySelector("
                           "'#view-alarmConfiguration ' + s); })")
                           .arg(jsText(firstChannel)))
                .toString(),
            QStringLiteral("45|/sounds/alarm.wav|%1|%2")
                .arg(stored.value(QStringLiteral("soundEnabled")).toBool() ? QStringLiteral("true")
                                                                           : QStringLiteral("false"),
                     channel.value(QStringLiteral("motion")).toBool() ? QStringLiteral("true")
                                                                      : QStringLiteral("false")));
    }

    void alarmConfigurationIsReadOnlyWithoutTheRight()
    {
        // An operator's default rights leave out the alarm configuration.
        QVERIFY(m_service.createUser(QStringLiteral("operator"), QStringLiteral("Oper@1234")));
        // m_token is exchanged because the host's handler gives it to the page: the page then
        // opens as the operator, without any other change to the test's setup.
        const QString adminToken = m_token;
        m_token = m_service.login(QStringLiteral("operator"), QStringLiteral("Oper@1234"));
        QVERIFY(!m_token.isEmpty());
        auto page = open(QStringLiteral("alarmConfiguration"));
        // Put back before the page is checked. A failing QVERIFY leaves the method at once, and
        // the tests after it would go on with the operator's rights.
        m_token = adminToken;
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(
            run(*page, QStringLiteral("document.querySelector('#view-alarmConfiguration .saveBtn').disabled"))
                .toBool(),
            5000);
        // The form still shows the stored configuration.
        QVERIFY(run(*page,
                    QStringLiteral(
                        "document.querySelectorAll('#view-alarmConfiguration tr[data-channel-id]').length"))
                    .toInt() > 0);
    }

    // Opens the page at 400 x 254, the small size whose layout is checked at the end.
    void realtimeWindowAnnouncesNewAlarms()
    {
        auto page = open(QStringLiteral("realtimeAlarmInformation"), QSize(400, 254));
        QVERIFY(page);
        const QString badge =
            QStringLiteral("document.querySelector('#view-realtimeAlarmInformation .rtBadge').textContent");
        // Earlier tests have left alarms behind, so the badge is compared with its own former
        // value and not with a fixed number. An empty badge reads as 0.
        const int before = run(*page, badge).toString().toInt();
        m_hostMessages.clear();
        const QJsonObject alarm = raise(QStringLiteral("Line crossed"));
        QVERIFY(!alarm.isEmpty());
        notifyPages(QStringLiteral("vms.notify.alarm"), alarm);
        // querySelector returns the first match, so this also requires the new alarm to be at the
        // top of the list.
        QTRY_COMPARE_WITH_TIMEOUT(
            run(*page,
                QStringLiteral("document.querySelector('#view-realtimeAlarmInformation li').dataset.id"))
                .toString(),
            QString::number(alarm.value(QStringLiteral("id")).toInt()), 5000);
        QCOMPARE(run(*page, badge).toString().toInt(), before + 1);
        // The bottom bar's alarm button is told.
        QTRY_VERIFY_WITH_TIMEOUT(!hostMessage(QStringLiteral("alarm")).isEmpty(), 5000);
        // In the small window the list takes the whole height: no page bars, nothing cut off.
        QCOMPARE(run(*page, QStringLiteral("document.querySelector('header.bar').offsetHeight")).toInt(), 0);
        QVERIFY(
            run(*page, QStringLiteral("document.querySelector('.rtList').getBoundingClientRect().bottom <= "
                                      "window.innerHeight"))
                .toBool());
    }

    // Follows the prompt through a burst, a postponement and a new alarm. It needs the pop-up
    // switch, which initTestCase turned off for all other tests.
    void realtimeWindowPromptsOnceForManyAlarms()
    {
        // Stores the switch in the service and returns the reply's code, 0 for success and -1 when
        // there is none.
        const auto popups = [this](bool on) {
            return m_service
                .post(QStringLiteral("/api/alarmconfig"), {{QStringLiteral("popupEnabled"), on}}, m_token)
                .value(QStringLiteral("code"))
                .toInt(-1);
        };
        QCOMPARE(popups(true), 0);
        // Turns the pop-ups off again on every way out, so that a failure here does not leave
        // prompts open over tests that follow.
        const auto popupsOff = qScopeGuard([&] { popups(false); });
        // A short period, so that the prompt after "later" comes well within the 10 seconds
        // allowed for it.
        CMessageBox::setQuietPeriod(300);
        auto page = open(QStringLiteral("realtimeAlarmInformation"), QSize(400, 254));
        QVERIFY(page);
        // Finds a button of the open prompt by its object name and clicks it. A QVERIFY that fails
        // in here returns from the lambda only: the failure is recorded, but the test goes on
        // after the call.
        const auto press = [](const char* button) {
            CMessageBox* box = CMessageBox::shownPrompt();
            QVERIFY(box);
            box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        };

        // Alarms that come while the prompt is open update it: one prompt, newest first.
        for (const char* description : {"Motion at the door", "Glass break", "Line crossed"})
            notifyPages(QStringLiteral("vms.notify.alarm"), raise(QString::fromLatin1(description)));
        // Three alarms make one named in the prompt and 2 counted. The pointer is tested first
        // because there is no prompt at the start, and polling bridges the states in which fewer
        // alarms have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->moreText() ==
                                                                   QLatin1String("and 2 more alarms"),
                                 10000);
        const QString message = CMessageBox::shownPrompt()->message();
        QVERIFY2(message.contains(QLatin1String("Line crossed")), qPrintable(message));
        // The device is named once, the channel by its own name.
        QVERIFY2(message.count(QLatin1String("Device ")) == 1 && !message.contains(QLatin1String(" CH")),
                 qPrintable(message));

        // "Prompt later" reaches the page, which goes on prompting after the quiet period.
        press(CMessageBox::kLaterButtonName);
        // Waiting until the old prompt has gone ensures that the one found next was opened for the
        // new alarm.
        QTRY_VERIFY_WITH_TIMEOUT(!CMessageBox::shownPrompt(), 5000);
        notifyPages(QStringLiteral("vms.notify.alarm"), raise(QStringLiteral("Door forced open")));
        QTRY_VERIFY_WITH_TIMEOUT(CMessageBox::shownPrompt() && CMessageBox::shownPrompt()->message().contains(
                                                                   QLatin1String("Door forced open")),
                                 10000);
        // A single alarm has no "more" line. An empty text also shows that the count of the
        // postponed prompt was not carried over.
        QCOMPARE(CMessageBox::shownPrompt()->moreText(), QString());
        press(CMessageBox::kClosePromptButtonName);
        QTRY_VERIFY_WITH_TIMEOUT(!CMessageBox::shownPrompt(), 5000);
    }
};

// Supplies the program's entry point for this class. The moc include after it has to stay, since a
// class with Q_OBJECT defined in a .cpp file needs its generated code compiled in here.
KV_TEST_MAIN(tst_AlarmPages)
#include "tst_alarmpages.moc"
