#include "KvTestMain.h"
#include "homepage/HomePageRules.h"
#include "webbridge/HostCommand.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <limits>

using namespace HomePageRules;

namespace {

// QJsonObject keeps its keys sorted and the compact form has no white space, so equal objects give
// equal text. downloadAnswer() relies on this when it compares whole strings.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One message and the fields expected after parsing it. Rows fill this by position, so a member
// added or moved here shifts the values in pageRequest_data(). The language is checked by
// languageRequest() instead.
struct PageCase
{
    QString msg;
    PageAction action;
    QList<QJsonObject> downloads;
    DevConfigRequest devConfig;
    QString tipText;
    QString tipTitle;
    bool tipOpensPath;
    std::optional<QString> browserUrl;
};

struct HostCase
{
    QString message;
    HostAction action;
    QString cmd;
    QString tipText;
    QString tipTitle;
    QString filePath;
    QString channelId;
    int time;
};

} // namespace

// Lets QVariant carry the structs, which addColumn() and QFETCH need. The macro must stand at
// global scope, so it follows the end of the unnamed namespace.
Q_DECLARE_METATYPE(PageCase)
Q_DECLARE_METATYPE(HostCase)

class TestHomePageRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name alone: without the exact _data suffix the table would not be
    // filled and QFETCH would find no column.
    void pageRequest_data();
    void pageRequest();
    void languageRequest_data();
    void languageRequest();
    void hostRequest_data();
    void hostRequest();
    void utcOfLocalTime_data();
    void utcOfLocalTime();
    void downloadFolderPath_data();
    void downloadFolderPath();
    void downloadAnswer();
};

void TestHomePageRules::pageRequest_data()
{
    QTest::addColumn<PageCase>("c");

    const QJsonObject first{{QStringLiteral("channelId"), QStringLiteral("c1")},
                            {QStringLiteral("savePath"), QStringLiteral("/rec")},
                            {QStringLiteral("startTime"), QStringLiteral("1706475599")}};
    const QJsonObject second{{QStringLiteral("channelId"), QStringLiteral("c2")}};
    // Raw texts with "//" go through QString::fromUtf8: inside a macro moc would read a comment.
    QTest::newRow("openUrl") << PageCase{
        QString::fromUtf8(R"({"action":"openUrl","url":"http://127.0.0.1/x"})"),
        PageAction::OpenUrl,
        {},
        {},
        {},
        {},
        false,
        std::nullopt};
    QTest::newRow("alarm") << PageCase{
        QStringLiteral(R"({"action":"alarm"})"), PageAction::Alarm, {}, {}, {}, {}, false, {}};
    QTest::newRow("playback") << PageCase{
        QStringLiteral(R"({"action":"playback"})"), PageAction::Playback, {}, {}, {}, {}, false, {}};
    QTest::newRow("getUserToken") << PageCase{
        QStringLiteral(R"({"action":"getUserToken"})"), PageAction::GetUserToken, {}, {}, {}, {}, false, {}};
    QTest::newRow("recordDownload of one object") << PageCase{
        json({{QStringLiteral("action"), QStringLiteral("recordDownload")}, {QStringLiteral("data"), first}}),
        PageAction::RecordDownload,
        {first},
        {},
        {},
        {},
        false,
        {}};
    QTest::newRow("recordDownload of a list skips what is no object")
        << PageCase{json({{QStringLiteral("action"), QStringLiteral("recordDownload")},
                          {QStringLiteral("data"), QJsonArray{first, 3, QStringLiteral("x"), second}}}),
                    PageAction::RecordDownload,
                    {first, second},
                    {},
                    {},
                    {},
                    false,
                    {}};
    QTest::newRow("recordDownload of a text asks nothing")
        << PageCase{QStringLiteral(R"({"action":"recordDownload","data":"c1"})"),
                    PageAction::RecordDownload,
                    {},
                    {},
                    {},
                    {},
                    false,
                    {}};
    QTest::newRow("openDevConfig") << PageCase{
        QStringLiteral(
            R"({"action":"openDevConfig","ip":"10.0.0.2","port":8080,"userName":"admin","password":"pw",)"
            R"("devType":2,"language":"de","deviceName":"Gate","country":"DE"})"),
        PageAction::OpenDevConfig,
        {},
        {QStringLiteral("10.0.0.2"), 8080, QStringLiteral("admin"), QStringLiteral("pw"), 2,
         QStringLiteral("de"), QStringLiteral("Gate"), QStringLiteral("DE")},
        {},
        {},
        false,
        {}};
    QTest::newRow("openDevConfig with members of other types")
        << PageCase{QStringLiteral(R"({"action":"openDevConfig","ip":7,"port":"80","devType":1.5})"),
                    PageAction::OpenDevConfig,
                    {},
                    {},
                    {},
                    {},
                    false,
                    {}};
    QTest::newRow("showTip") << PageCase{
        QStringLiteral(R"({"action":"showTip","text":"Saved","title":"Note","openPath":1})"),
        PageAction::ShowTip,
        {},
        {},
        QStringLiteral("Saved"),
        QStringLiteral("Note"),
        true,
        {}};
    QTest::newRow("showTip without a path")
        << PageCase{QStringLiteral(R"({"action":"showTip","text":"t","openPath":0})"),
                    PageAction::ShowTip,
                    {},
                    {},
                    QStringLiteral("t"),
                    {},
                    false,
                    {}};
    QTest::newRow("openSystemBrowser")
        << PageCase{QString::fromUtf8(R"({"action":"openSystemBrowser","url":"https://example.org/a"})"),
                    PageAction::OpenSystemBrowser,
                    {},
                    {},
                    {},
                    {},
                    false,
                    QStringLiteral("https://example.org/a")};
    QTest::newRow("openSystemBrowser without a text address")
        << PageCase{QString::fromUtf8(R"({"action":"openSystemBrowser","url":["https://example.org"]})"),
                    PageAction::OpenSystemBrowser,
                    {},
                    {},
                    {},
                    {},
                    false,
                    std::nullopt};
    QTest::newRow("actions are case-sensitive")
        << PageCase{QStringLiteral(R"({"action":"OpenUrl"})"), PageAction::None, {}, {}, {}, {}, false, {}};
    QTest::newRow("unknown action") << PageCase{
        QStringLiteral(R"({"action":"format"})"), PageAction::None, {}, {}, {}, {}, false, {}};
    QTest::newRow("action not a text")
        << PageCase{QStringLiteral(R"({"action":1})"), PageAction::None, {}, {}, {}, {}, false, {}};
    QTest::newRow("JSON array") << PageCase{
        QStringLiteral(R"([{"action":"alarm"}])"), PageAction::None, {}, {}, {}, {}, false, {}};
    QTest::newRow("not JSON") << PageCase{
        QStringLiteral(R"({"action":"alarm")"), PageAction::None, {}, {}, {}, {}, false, {}};
}

// Compares field by field, so a failure names the field. QCOMPARE leaves the slot at the first
// mismatch, so a wrong action is reported before the fields that follow from it.
void TestHomePageRules::pageRequest()
{
    QFETCH(PageCase, c);
    const PageRequest request = pageRequestOf(c.msg);
    QCOMPARE(request.action, c.action);
    // The expectation is parsed again here instead of being stored in the row. For an array or
    // broken JSON, object() is empty, so message must be empty too.
    QCOMPARE(request.message, QJsonDocument::fromJson(c.msg.toUtf8()).object());
    QCOMPARE(request.downloads, c.downloads);
    QCOMPARE(request.devConfig.ip, c.devConfig.ip);
    QCOMPARE(request.devConfig.port, c.devConfig.port);
    QCOMPARE(request.devConfig.userName, c.devConfig.userName);
    QCOMPARE(request.devConfig.password, c.devConfig.password);
    QCOMPARE(request.devConfig.devType, c.devConfig.devType);
    QCOMPARE(request.devConfig.language, c.devConfig.language);
    QCOMPARE(request.devConfig.deviceName, c.devConfig.deviceName);
    QCOMPARE(request.devConfig.country, c.devConfig.country);
    QCOMPARE(request.tipText, c.tipText);
    QCOMPARE(request.tipTitle, c.tipTitle);
    QCOMPARE(request.tipOpensPath, c.tipOpensPath);
    QCOMPARE(request.browserUrl, c.browserUrl);
}

void TestHomePageRules::languageRequest_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("language");
    QTest::newRow("setLanguage") << QStringLiteral(R"({"action":"setLanguage","language":"de"})")
                                 << int(PageAction::SetLanguage) << QStringLiteral("de");
    QTest::newRow("setLanguage with a code of another type")
        << QStringLiteral(R"({"action":"setLanguage","language":["de"]})") << int(PageAction::SetLanguage)
        << QStringLiteral("");
    QTest::newRow("another action carries no language")
        << QStringLiteral(R"({"action":"showTip","language":"de"})") << int(PageAction::ShowTip)
        << QStringLiteral("");
}

void TestHomePageRules::languageRequest()
{
    QFETCH(QString, msg);
    QFETCH(int, action);
    QFETCH(QString, language);
    const PageRequest request = pageRequestOf(msg);
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.language, language);
}

void TestHomePageRules::hostRequest_data()
{
    QTest::addColumn<HostCase>("c");

    const auto snapshot = [](const QJsonValue& time) {
        return QString::fromUtf8(HostCommand::make(
            QStringLiteral("afterSnapshot"), {{QStringLiteral("filePath"), QStringLiteral("/shots/1.jpg")},
                                              {QStringLiteral("channelId"), QStringLiteral("ch-7")},
                                              {QStringLiteral("time"), time}}));
    };
    QTest::newRow("saved record") << HostCase{
        QString::fromUtf8(HostCommand::showTip(QStringLiteral("/rec/a.avi"))),
        HostAction::SavedFile,
        QStringLiteral("showTip"),
        QStringLiteral("/rec/a.avi"),
        QStringLiteral("Record save successfully"),
        {},
        {},
        0};
    QTest::newRow("saved snapshot") << HostCase{
        QString::fromUtf8(HostCommand::showTip(QStringLiteral("/rec/a.bmp"))),
        HostAction::SavedFile,
        QStringLiteral("showTip"),
        QStringLiteral("/rec/a.bmp"),
        QStringLiteral("Snapshot succeed"),
        {},
        {},
        0};
    QTest::newRow("saved file with its own title") << HostCase{
        QStringLiteral(
            R"({"cmd":"showTip","data":{"type":"file","text":"/a.txt","title":"Kept","suffix":"avi"}})"),
        HostAction::SavedFile,
        QStringLiteral("showTip"),
        QStringLiteral("/a.txt"),
        QStringLiteral("Kept"),
        {},
        {},
        0};
    QTest::newRow("showTip of another type")
        << HostCase{QStringLiteral(R"({"cmd":"showTip","data":{"type":"text","text":"x"}})"),
                    HostAction::None,
                    QStringLiteral("showTip"),
                    {},
                    {},
                    {},
                    {},
                    0};
    QTest::newRow("snapshot") << HostCase{snapshot(1700000000),
                                          HostAction::Snapshot,
                                          QStringLiteral("afterSnapshot"),
                                          {},
                                          {},
                                          QStringLiteral("/shots/1.jpg"),
                                          QStringLiteral("ch-7"),
                                          1700000000};
    QTest::newRow("snapshot time with a fraction") << HostCase{snapshot(-12.75),
                                                               HostAction::Snapshot,
                                                               QStringLiteral("afterSnapshot"),
                                                               {},
                                                               {},
                                                               QStringLiteral("/shots/1.jpg"),
                                                               QStringLiteral("ch-7"),
                                                               -12};
    // Converting such a number to 32 bits is undefined: it reads as no time instead.
    QTest::newRow("snapshot time beyond 32 bits") << HostCase{snapshot(1e300),
                                                              HostAction::Snapshot,
                                                              QStringLiteral("afterSnapshot"),
                                                              {},
                                                              {},
                                                              QStringLiteral("/shots/1.jpg"),
                                                              QStringLiteral("ch-7"),
                                                              0};
    QTest::newRow("snapshot time just beyond 32 bits") << HostCase{snapshot(2147483648.0),
                                                                   HostAction::Snapshot,
                                                                   QStringLiteral("afterSnapshot"),
                                                                   {},
                                                                   {},
                                                                   QStringLiteral("/shots/1.jpg"),
                                                                   QStringLiteral("ch-7"),
                                                                   0};
    QTest::newRow("snapshot time at the lowest 32-bit number") << HostCase{
        snapshot(-2147483648.0),        HostAction::Snapshot,   QStringLiteral("afterSnapshot"), {}, {},
        QStringLiteral("/shots/1.jpg"), QStringLiteral("ch-7"), std::numeric_limits<int>::min()};
    QTest::newRow("snapshot time as a text") << HostCase{snapshot(QStringLiteral("42")),
                                                         HostAction::Snapshot,
                                                         QStringLiteral("afterSnapshot"),
                                                         {},
                                                         {},
                                                         QStringLiteral("/shots/1.jpg"),
                                                         QStringLiteral("ch-7"),
                                                         0};
    QTest::newRow("data not an object") << HostCase{QStringLiteral(R"({"cmd":"afterSnapshot","data":[1]})"),
                                                    HostAction::None,
                                                    QStringLiteral("afterSnapshot"),
                                                    {},
                                                    {},
                                                    {},
                                                    {},
                                                    0};
    QTest::newRow("command of no one's") << HostCase{QString::fromUtf8(HostCommand::getUserToken()),
                                                     HostAction::None,
                                                     QStringLiteral("getUserToken"),
                                                     {},
                                                     {},
                                                     {},
                                                     {},
                                                     0};
    QTest::newRow("not JSON") << HostCase{
        QStringLiteral(R"({"cmd":"showTip")"), HostAction::None, {}, {}, {}, {}, {}, 0};
}

// Rows with a None action go through the same comparisons, which proves that a rejected message
// leaves no path, channel or time behind.
void TestHomePageRules::hostRequest()
{
    QFETCH(HostCase, c);
    const HostRequest request = hostRequestOf(c.message);
    QCOMPARE(request.action, c.action);
    QCOMPARE(request.cmd, c.cmd);
    QCOMPARE(request.tipText, c.tipText);
    QCOMPARE(request.tipTitle, c.tipTitle);
    QCOMPARE(request.filePath, c.filePath);
    QCOMPARE(request.channelId, c.channelId);
    QCOMPARE(request.time, c.time);
}

void TestHomePageRules::utcOfLocalTime_data()
{
    // The zone, the local date and time the user chose, and the UTC time it stands for.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("utc");
    const auto row = [](const char* name, const char* zone, const char* local, const char* utc) {
        QTest::newRow(name) << QByteArray(zone) << QString::fromLatin1(local) << QString::fromLatin1(utc);
    };
    // Berlin is one hour ahead of UTC in winter, so 10:00 becomes 09:00. In July it is two hours,
    // which gives 08:00.
    row("Berlin, January", "Europe/Berlin", "2026-01-15 10:00:00", "2026-01-15 09:00:00");
    row("Berlin, July", "Europe/Berlin", "2026-07-01 10:00:00", "2026-07-01 08:00:00");
    row("New York, January", "America/New_York", "2026-01-15 10:00:00", "2026-01-15 15:00:00");
    row("New York, July", "America/New_York", "2026-07-01 10:00:00", "2026-07-01 14:00:00");
    row("Shanghai, January", "Asia/Shanghai", "2026-01-15 10:00:00", "2026-01-15 02:00:00");
    row("Shanghai, July", "Asia/Shanghai", "2026-07-01 10:00:00", "2026-07-01 02:00:00");
    row("UTC, July", "UTC", "2026-07-01 10:00:00", "2026-07-01 10:00:00");
    // Spring: the clock jumps from 02:00 to 03:00 (Berlin 29 March, New York 8 March).
    row("Berlin, last second before the jump", "Europe/Berlin", "2026-03-29 01:59:59", "2026-03-29 00:59:59");
    // 02:30 does not exist on this day. It is read with the winter offset of one hour, giving
    // 01:30 UTC, the same moment as 03:30 summer time two rows below.
    row("Berlin, inside the gap", "Europe/Berlin", "2026-03-29 02:30:00", "2026-03-29 01:30:00");
    row("Berlin, the gap's start", "Europe/Berlin", "2026-03-29 02:00:00", "2026-03-29 01:00:00");
    row("Berlin, after the jump", "Europe/Berlin", "2026-03-29 03:30:00", "2026-03-29 01:30:00");
    // The same rule west of Greenwich: 02:30 plus five hours is 07:30 UTC, which equals 03:30 plus
    // four hours in the next row.
    row("New York, inside the gap", "America/New_York", "2026-03-08 02:30:00", "2026-03-08 07:30:00");
    row("New York, after the jump", "America/New_York", "2026-03-08 03:30:00", "2026-03-08 07:30:00");
    // Autumn: the clock goes back from 03:00 to 02:00 (Berlin 25 October) and from 02:00
    // to 01:00 (New York 1 November); the hour in between is taken the first time.
    row("Berlin, before the repeated hour", "Europe/Berlin", "2026-10-25 01:59:59", "2026-10-24 23:59:59");
    // 02:30 happens twice. The first pass is still summer time, so two hours are taken off and
    // 00:30 results; the second pass would give 01:30.
    row("Berlin, inside the repeated hour", "Europe/Berlin", "2026-10-25 02:30:00", "2026-10-25 00:30:00");
    row("Berlin, after the repeated hour", "Europe/Berlin", "2026-10-25 03:00:00", "2026-10-25 02:00:00");
    row("New York, inside the repeated hour", "America/New_York", "2026-11-01 01:30:00",
        "2026-11-01 05:30:00");
    row("New York, after the repeated hour", "America/New_York", "2026-11-01 02:00:00",
        "2026-11-01 07:00:00");
    // An unknown zone changes nothing: the local time comes back as if it were UTC.
    row("a zone that does not exist", "Nowhere/Nothing", "2026-07-01 10:00:00", "2026-07-01 10:00:00");
}

void TestHomePageRules::utcOfLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, local);
    QFETCH(QString, utc);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The page sends the local date and time written as if it were UTC.
    const QDateTime wallClock = QDateTime::fromString(local, format);
    // The clock reading is relabelled as UTC to get the input seconds. For Berlin in January that
    // is 10:00 UTC, from which the function has to take one hour to reach the true moment, 09:00.
    const qint64 measured = HomePageRules::utcOfLocalTime(
        QDateTime(wallClock.date(), wallClock.time(), Qt::UTC).toSecsSinceEpoch(), QTimeZone(zone));
    QCOMPARE(QDateTime::fromSecsSinceEpoch(measured, Qt::UTC).toString(format), utc);
}

void TestHomePageRules::downloadFolderPath_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a folder without a separator")
        << QStringLiteral("/home/u/dl/summer") << QStringLiteral("/home/u/dl/summer/");
    QTest::newRow("a folder with one") << QStringLiteral("/home/u/dl/") << QStringLiteral("/home/u/dl/");
    QTest::newRow("white space around") << QStringLiteral("  /home/u/dl \t") << QStringLiteral("/home/u/dl/");
    QTest::newRow("a name with a suffix is a folder too")
        << QStringLiteral("/home/u/dl/a.avi") << QStringLiteral("/home/u/dl/a.avi/");
    QTest::newRow("relative stays relative") << QStringLiteral("dl/summer") << QStringLiteral("dl/summer/");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("");
}

void TestHomePageRules::downloadFolderPath()
{
    QFETCH(QString, savePath);
    QFETCH(QString, folder);
    // Brings the result to forward slashes, so the same table holds on Windows, where the native
    // separator is a backslash.
    QCOMPARE(QDir::fromNativeSeparators(HomePageRules::downloadFolderPath(savePath)), folder);
}

void TestHomePageRules::downloadAnswer()
{
    // With code 0 the answer includes the path and paused, which is false when the last argument
    // is not given.
    QCOMPARE(
        json(HomePageRules::downloadAnswer(0, QString(), QStringLiteral("c1"), QStringLiteral("/d/a.avi"))),
        QStringLiteral(
            R"({"action":"recordDownload","channelId":"c1","code":0,"filePath":"/d/a.avi","message":"","paused":false})"));
    // With code 3 filePath and paused are left out, even though a path was passed in.
    QCOMPARE(json(HomePageRules::downloadAnswer(3, QStringLiteral("why"), QStringLiteral("c1"),
                                                QStringLiteral("/x"))),
             QStringLiteral(R"({"action":"recordDownload","channelId":"c1","code":3,"message":"why"})"));
    // A missing paused member would read as false here, so this checks both that it is present and
    // that it follows the last argument.
    QVERIFY(
        HomePageRules::downloadAnswer(0, QString(), QStringLiteral("c1"), QStringLiteral("/d/a.avi"), true)
            .value(QStringLiteral("paused"))
            .toBool());
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it.
KV_TEST_MAIN(TestHomePageRules)
#include "tst_homepagerules.moc"
