/*
 * Tests the home page's status functions and layout arithmetic directly, with no window or service
 * involved. Small builders make devices, events and service answers, and the tests pass these to
 * HomeStatus as a caller would. Qt Test fills a table from a slot ending in _data and then runs
 * the slot of the same name once per row, so the two names must stay in step. The time tests pass
 * a fixed current time instead of reading the clock, and the geometry tests check relations
 * between rectangles, not exact coordinates.
 */
#include "KvTestMain.h"
#include "homepage/HomePageUILayout.h"
#include "homepage/HomeStatus.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using HomeStatus::DeviceCounts;
using HomeStatus::EventRow;

namespace {

// Builds a device whose channels take their states from the list in order, numbered from 1. Guids
// derive from the name, so device "odd status" gets one channel with guid "odd status1"; distinct
// names keep guids distinct. An empty list gives a device without channels.
ClientData::Device device(const QString& name, bool online, const QList<int>& channelStates)
{
    ClientData::Device d;
    d.guid = name.toStdString();
    d.name = name;
    d.online = online;
    int no = 1;
    for (int state : channelStates) {
        ClientData::Channel c;
        c.guid = (name + QString::number(no)).toStdString();
        c.channelNo = no++;
        c.status = state;
        d.channels.push_back(c);
    }
    return d;
}

// The time is 1700000000 plus the id, so a higher id is also a later event and summarizeEvents()
// can work out the expected time of a row from its id alone.
QJsonObject eventOf(int id, bool acknowledged, const QString& channel = QStringLiteral("Lobby"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("time"), 1700000000 + id},
            {QStringLiteral("deviceName"), QStringLiteral("Device 01")},
            {QStringLiteral("channelName"), channel},
            {QStringLiteral("description"), QStringLiteral("Motion detected")},
            {QStringLiteral("acknowledged"), acknowledged}};
}

// Passing an undefined value leaves the events member out altogether, which is a different input
// from an empty list or a member of the wrong type.
QByteArray answer(int code, const QJsonValue& events)
{
    QJsonObject object{{QStringLiteral("code"), code}};
    if (!events.isUndefined())
        object.insert(QStringLiteral("events"), events);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One row for summarizeEvents(): the raw answer and what must come out of it. The order of
// newestIds matters, since the ids are compared as a list; rows with valid set to false expect no
// ids and a count of zero.
struct SummaryCase
{
    QByteArray answer;
    bool valid;
    int unacknowledged;
    QList<int> newestIds;
    std::optional<qint64> firstTime = std::nullopt; // the first row's time, where it is not the fixture's
};

struct GeometryCase
{
    QSize area;
};

} // namespace

// QTest::addColumn and QFETCH need the column type to be known as a metatype. The macro has to
// stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(SummaryCase)
Q_DECLARE_METATYPE(GeometryCase)
Q_DECLARE_METATYPE(DeviceCounts)
Q_DECLARE_METATYPE(EventRow)

class TestHomeStatus : public QObject
{
    Q_OBJECT
private slots:
    void countDevices();
    void summarizeEvents_data();
    void summarizeEvents();
    void eventPlace_data();
    void eventPlace();
    void eventTimeShowsTheDateOnlyForAnotherDay_data();
    void eventTimeShowsTheDateOnlyForAnotherDay();
    void geometryFitsEveryArea_data();
    void geometryFitsEveryArea();
};

// A device that has channels is counted by them, and one online channel is enough; its own online
// flag decides only when it has none. That is why "all offline" counts as offline although its
// flag is true.
void TestHomeStatus::countDevices()
{
    ClientData::Group first;
    first.devices = {device(QStringLiteral("all online"), true, {1, 1, 1, 1}),
                     device(QStringLiteral("one channel left"), true, {0, 0, 1}),
                     device(QStringLiteral("all offline"), true, {0, 0})};
    ClientData::Group second;
    second.devices = {device(QStringLiteral("no channels, online"), true, {}),
                      device(QStringLiteral("no channels, offline"), false, {}),
                      // A status the service does not know counts as offline.
                      device(QStringLiteral("odd status"), true, {2})};
    // Devices online are "all online", "one channel left" and "no channels, online"; the other
    // three are offline. Channels online are 4 + 1 = 5, and channels offline are 2 + 2 + 1 = 5,
    // the last one being the unknown status.
    DeviceCounts expected;
    expected.devicesOnline = 3;
    expected.devicesOffline = 3;
    expected.channelsOnline = 5;
    expected.channelsOffline = 5;
    QCOMPARE(HomeStatus::countDevices({first, second}), expected);
    // No groups at all must give the same result as default-constructed counts.
    QCOMPARE(HomeStatus::countDevices({}), DeviceCounts());
}

void TestHomeStatus::summarizeEvents_data()
{
    // A single column holds the whole case, so a new expectation is a new struct member and not
    // another column in each row.
    QTest::addColumn<SummaryCase>("c");
    QJsonArray seven;
    for (int id = 7; id >= 1; --id) // the service lists newest first
        seven.append(eventOf(id, id % 3 == 0));
    // Ids 6 and 3 are acknowledged, which leaves 7, 5, 4, 2 and 1. Counting only the five rows
    // shown would give 3, so the expected 5 proves that the count covers the full list.
    QTest::newRow("five newest of seven, unacknowledged counted over all")
        << SummaryCase{answer(0, seven), true, 5, {7, 6, 5, 4, 3}};
    QTest::newRow("fewer than five") << SummaryCase{
        answer(0, QJsonArray{eventOf(2, false), eventOf(1, true)}), true, 1, {2, 1}};
    // An empty list is a valid answer with nothing to show, unlike the missing or mistyped list in
    // the rows below.
    QTest::newRow("empty list") << SummaryCase{answer(0, QJsonArray{}), true, 0, {}};
    QTest::newRow("entries that are not objects are skipped")
        << SummaryCase{answer(0, QJsonArray{3, QStringLiteral("x"), eventOf(9, false)}), true, 1, {9}};
    // The list here is well formed and holds an unacknowledged event, so the zero count shows that
    // a non-zero code makes the events be ignored.
    QTest::newRow("refused (no right)")
        << SummaryCase{answer(3, QJsonArray{eventOf(1, false)}), false, 0, {}};
    QTest::newRow("events not a list") << SummaryCase{answer(0, QJsonObject{}), false, 0, {}};
    QTest::newRow("no events member") << SummaryCase{answer(0, QJsonValue::Undefined), false, 0, {}};
    QTest::newRow("not JSON") << SummaryCase{QByteArrayLiteral("<html>"), false, 0, {}};
    QTest::newRow("empty") << SummaryCase{QByteArray(), false, 0, {}};
    // Written as raw text because eventOf() only makes ordinary times. 1e300 does not fit in a
    // qint64, and converting such a double directly is undefined in C++. The event still counts
    // and keeps its row; only its time becomes 0.
    QTest::newRow("time far outside any date reads as 0") << SummaryCase{
        QByteArrayLiteral(R"({"code":0,"events":[{"id":4,"time":1e300,"acknowledged":false}]})"),
        true,
        1,
        {4},
        0};
    // The text "0" is not the number 0. Reading it with a plain toInt() would fall back to 0 and
    // pass for success, so the type has to be checked as well.
    QTest::newRow("code of the wrong type")
        << SummaryCase{QByteArrayLiteral(R"({"code":"0","events":[]})"), false, 0, {}};
}

void TestHomeStatus::summarizeEvents()
{
    QFETCH(SummaryCase, c);
    // The limit of 5 applies to the rows in newest, not to the unacknowledged count.
    const HomeStatus::EventSummary summary = HomeStatus::summarizeEvents(c.answer, 5);
    QCOMPARE(summary.valid, c.valid);
    QCOMPARE(summary.unacknowledged, c.unacknowledged);
    QList<int> ids;
    for (const EventRow& row : summary.newest)
        ids << row.id;
    // QCOMPARE leaves the function on a mismatch, so past this point newest has as many rows as
    // expected and first() below is valid for rows that set firstTime.
    QCOMPARE(ids, c.newestIds);
    if (c.firstTime)
        QCOMPARE(summary.newest.first().time, *c.firstTime);
    else if (!summary.newest.isEmpty()) {
        // Only reached for events made by eventOf(); the raw time case carries no device, channel
        // or description texts to compare.
        const EventRow& first = summary.newest.first();
        QCOMPARE(first.deviceName, QStringLiteral("Device 01"));
        QCOMPARE(first.channelName, QStringLiteral("Lobby"));
        QCOMPARE(first.description, QStringLiteral("Motion detected"));
        QCOMPARE(first.time, qint64(1700000000 + first.id));
    }
}

void TestHomeStatus::eventPlace_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own channel name")
        << QStringLiteral("Device 01") << QStringLiteral("Lobby") << QStringLiteral("Device 01 \u00b7 Lobby");
    // The channel name already begins with the device name, so joining the two would show "Device
    // 09" twice.
    QTest::newRow("channel named after its device: the device once")
        << QStringLiteral("Device 09") << QStringLiteral("Device 09 CH2") << QStringLiteral("Device 09 CH2");
    // With either name empty, the separator must go as well, leaving just the other name.
    QTest::newRow("no device name") << QStringLiteral("") << QStringLiteral("Lobby")
                                    << QStringLiteral("Lobby");
    QTest::newRow("no channel name") << QStringLiteral("Device 01") << QStringLiteral("")
                                     << QStringLiteral("Device 01");
}

void TestHomeStatus::eventPlace()
{
    QFETCH(QString, deviceName);
    QFETCH(QString, channelName);
    QFETCH(QString, expected);
    EventRow row;
    row.deviceName = deviceName;
    row.channelName = channelName;
    QCOMPARE(HomeStatus::eventPlaceText(row), expected);
}

void TestHomeStatus::eventTimeShowsTheDateOnlyForAnotherDay_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("eventTime");
    QTest::addColumn<QString>("expected");
    // The test runs in UTC; "now" is 2023-11-14 22:13:20.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // 3600 seconds before 22:13:20 is 21:13:20 on the same day, so only the time appears, in the
    // locale's own 12 or 24 hour form.
    QTest::newRow("same day, English") << us << qint64(1700000000 - 3600) << QStringLiteral("9:13\u202fPM");
    QTest::newRow("same day, German") << de << qint64(1700000000 - 3600) << QStringLiteral("21:13");
    // Exactly 86400 seconds earlier is the same time of day on 13 November; without the date it
    // would look like an event from today.
    QTest::newRow("day before, German")
        << de << qint64(1700000000 - 86400) << QStringLiteral("13.11.23 22:13");
}

void TestHomeStatus::eventTimeShowsTheDateOnlyForAnotherDay()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, eventTime);
    QFETCH(QString, expected);
    // The result is normalised for the comparison by turning plain spaces into narrow no-break
    // ones, and the expected text gets the same treatment below.
    QString shown = HomeStatus::eventTimeText(eventTime, 1700000000, locale);
    // Locale data differ in the space before AM/PM; the digits and their order matter.
    shown.replace(QLatin1Char(' '), QChar(0x202f));
    QString wanted = expected;
    wanted.replace(QLatin1Char(' '), QChar(0x202f));
    QCOMPARE(shown, wanted);
    EventRow row;
    row.time = eventTime;
    row.deviceName = QStringLiteral("Device 01");
    row.channelName = QStringLiteral("Lobby");
    row.description = QStringLiteral("Motion detected");
    // The row is the time, two spaces, the place, a dash and the description. The time is
    // formatted afresh here because shown has had its spaces replaced and might no longer match.
    QCOMPARE(HomeStatus::eventRowText(row, 1700000000, locale),
             HomeStatus::eventTimeText(eventTime, 1700000000, locale) +
                 QStringLiteral("  Device 01 \u00b7 Lobby \u2014 Motion detected"));
}

void TestHomeStatus::geometryFitsEveryArea_data()
{
    QTest::addColumn<GeometryCase>("c");
    // The home page's area (below the tab strip, between the title bar and the bottom
    // bar) in the smallest main window, the default ones and maximised ones.
    QTest::newRow("window 1138 x 640") << GeometryCase{{1136, 518}};
    QTest::newRow("window 1066 x 853 (1280 x 1024 screen)") << GeometryCase{{1064, 731}};
    QTest::newRow("window 1600 x 900") << GeometryCase{{1598, 778}};
    QTest::newRow("maximised 1366 x 768") << GeometryCase{{1364, 646}};
    QTest::newRow("maximised 1920 x 1080") << GeometryCase{{1918, 958}};
    QTest::newRow("maximised 3840 x 2160") << GeometryCase{{3838, 2038}};
}

void TestHomeStatus::geometryFitsEveryArea()
{
    QFETCH(GeometryCase, c);
    const HomePageGeometry g = HomePageGeometry::forArea(c.area);
    const QRect area(QPoint(0, 0), c.area);
    // The captions, panels and strip share the area's coordinates, with the origin at its top left
    // corner. A part may touch the edge: in an area 1136 wide, a right() of 1135 is still inside.
    for (const QRect& part :
         {g.functionCaption, g.functionPanel, g.basicCaption, g.basicPanel, g.statusStrip}) {
        QVERIFY2(area.contains(part), qPrintable(QStringLiteral("%1,%2 %3x%4 outside the area")
                                                     .arg(part.x())
                                                     .arg(part.y())
                                                     .arg(part.width())
                                                     .arg(part.height())));
    }
    // Side by side, the strip below both and as wide as both together.
    QVERIFY(g.functionPanel.right() < g.basicPanel.left());
    QCOMPARE(g.functionPanel.top(), g.basicPanel.top());
    QCOMPARE(g.functionPanel.height(), g.basicPanel.height());
    // QRect's bottom() is the last row of pixels inside the rectangle, so a strip that starts on
    // the very next row passes.
    QVERIFY(g.statusStrip.top() > g.functionPanel.bottom());
    QCOMPARE(g.statusStrip.left(), g.functionPanel.left());
    QCOMPARE(g.statusStrip.right(), g.basicPanel.right());
    QVERIFY(g.statusStrip.height() >= HomePageGeometry::kMinStripHeight);
    QVERIFY(g.functionCaption.bottom() < g.functionPanel.top());

    // Entries inside their panel with a margin that grows with the scale, never touching.
    const int margin = qRound(20 * g.scale);
    // Entries are positioned relative to their own panel, hence a rectangle starting at 0,0 and
    // not the panel's place on the page. At a scale of 1.5 the margin is 30, so a 600 x 400 panel
    // leaves 540 x 340 for entries.
    const QRect functionInside =
        QRect(QPoint(0, 0), g.functionPanel.size()).adjusted(margin, margin, -margin, -margin);
    for (std::size_t i = 0; i < g.largeEntries.size(); ++i) {
        QVERIFY2(functionInside.contains(g.largeEntries[i]), qPrintable(QString::number(i)));
        QCOMPARE(g.largeEntries[i].width(), g.largeEntries[i].height());
        // Starting at i + 1 compares each pair once and never an entry with itself.
        for (std::size_t j = i + 1; j < g.largeEntries.size(); ++j)
            QVERIFY(!g.largeEntries[i].intersects(g.largeEntries[j]));
    }
    // Two rows: the panel is not mostly empty below them.
    const int usedHeight = g.largeEntries[6].bottom() - g.largeEntries[0].top();
    // Entry 0 marks the top of the rows and entry 6 the bottom, so the check depends on entry 6
    // lying in the lower row. A panel 400 high needs at least 280 in use.
    QVERIFY2(usedHeight >= g.functionPanel.height() * 0.7, qPrintable(QString::number(usedHeight)));
    const QRect basicInside =
        QRect(QPoint(0, 0), g.basicPanel.size()).adjusted(margin, margin, -margin, -margin);
    for (std::size_t i = 0; i < g.smallEntries.size(); ++i) {
        QVERIFY(basicInside.contains(g.smallEntries[i]));
        QVERIFY(g.smallEntries[i].height() >= 40);
        // Entries run from top to bottom without overlapping. The first has no predecessor, and i
        // - 1 would wrap around for an unsigned 0.
        if (i > 0)
            QVERIFY(g.smallEntries[i].top() > g.smallEntries[i - 1].bottom());
    }
    // Large entries stay big enough for an icon over two lines of text.
    QVERIFY(g.largeEntries[0].width() >= 110);
}

// The class with Q_OBJECT is defined in this .cpp, so its generated meta-object code has to be
// included here, after the class.
KV_TEST_MAIN(TestHomeStatus)
#include "tst_homestatus.moc"
