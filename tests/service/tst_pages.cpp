#include "KvTestMain.h"
#include "ServiceFixture.h"

#include <QSignalSpy>
#include <QWebEnginePage>

// The page shell of the service, rendered by the web engine outside the client.
class tst_Pages : public QObject
{
    Q_OBJECT

private:
    ServiceFixture m_service;

    QVariant run(QWebEnginePage& page, const QString& script)
    {
        QVariant result;
        bool done = false;
        page.runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            return QStringLiteral("<no answer>");
        return result;
    }
    bool load(QWebEnginePage& page, const QString& path)
    {
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(m_service.url(path));
        return finished.wait(20000) && finished.first().first().toBool();
    }

private slots:
    void initTestCase() { QVERIFY(m_service.isRunning()); }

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
        QWebEnginePage page;
        QVERIFY(load(page, QStringLiteral("/web/static/#/") + hash));
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("document.querySelector('#view section') ? "
                                                           "document.querySelector('#view section').id : ''"))
                                      .toString(),
                                  QStringLiteral("view-") + hash, 5000);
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
        QTRY_COMPARE_WITH_TIMEOUT(run(page, QStringLiteral("typeof emitServerRespone")).toString(),
                                  QStringLiteral("function"), 5000);
        run(page, QStringLiteral("emitHostResponse('{\"action\":\"notify_dlg_close\"}', '7');"
                                 "emitDevStatus('[]');"
                                 "emitDataCacheNotify('vms.notify.system', 'it\\'s');"
                                 "emitServerRespone('sn1', '0', 'ok');"));
        QCOMPARE(run(page, QStringLiteral("JSON.stringify(kvReceived)")).toString(),
                 QStringLiteral("{\"hostResponse\":[{\"message\":\"{\\\"action\\\":\\\"notify_dlg_close\\\"}"
                                "\",\"sn\":\"7\"}],"
                                "\"devStatus\":[{\"message\":\"[]\"}],"
                                "\"dataCache\":[{\"key\":\"vms.notify.system\",\"value\":\"it's\"}],"
                                "\"serverResponse\":[{\"sn\":\"sn1\",\"ack\":\"0\",\"msg\":\"ok\"}]}"));
        QCOMPARE(run(page, QStringLiteral("document.getElementById('lastEvent').textContent")).toString(),
                 QStringLiteral("Service answer sn1 (0)"));
    }

    void hashChangeSwitchesView()
    {
        QWebEnginePage page;
        QVERIFY(load(page, QStringLiteral("/web/static/")));
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page, QStringLiteral("document.querySelector('#view section').id")).toString(),
            QStringLiteral("view-index"), 5000);
        run(page, QStringLiteral("location.hash = '#/eMap';"));
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page, QStringLiteral("document.querySelector('#view section').id")).toString(),
            QStringLiteral("view-eMap"), 5000);
    }
};

KV_TEST_MAIN(tst_Pages)
#include "tst_pages.moc"
