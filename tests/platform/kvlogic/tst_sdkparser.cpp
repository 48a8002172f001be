/*
 * Feeds JSON to the parse functions of SdkMessageParser and checks the returned bool first, then
 * the fields that were filled in. parseFrame() takes raw bytes and sorts out the type, while the
 * other readers start from an object that is already decoded. Most tests are pairs of a _data
 * table and a function that runs once per row; the last two call the readers directly. In the
 * tables, the expected fields of a refused response, reply or event are only fillers, since the
 * test returns before comparing them.
 */
#include "KvTestMain.h"
#include "SdkMessageParser.h"

#include <QJsonDocument>

using namespace SdkMessageParser;

// Lets a test column hold a FrameType, which travels through QVariant. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(SdkMessageParser::FrameType)

namespace {

// Text that is not valid JSON gives an empty object here, without an error. Literals meant to be
// refused for one bad field must therefore be well-formed, or they are refused for another reason.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// The readers of what the service sends on the SDK link: well-formed frames give their
// records, anything else is refused without harm.
class tst_SdkParser : public QObject
{
    Q_OBJECT
private slots:
    // The ok column tells only whether the text is a JSON object whose type is a string. A type
    // nobody knows is still a good frame: it gives true together with Unknown.
    void frameType_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<FrameType>("type");
        QTest::newRow("devStatus") << QByteArray(R"({"type":"devStatus","data":{}})") << true
                                   << FrameType::DevStatus;
        QTest::newRow("reply") << QByteArray(R"({"type":"reply","id":1})") << true << FrameType::Reply;
        QTest::newRow("event") << QByteArray(R"({"type":"event"})") << true << FrameType::Event;
        QTest::newRow("export") << QByteArray(R"({"type":"exportProgress"})") << true
                                << FrameType::ExportProgress;
        QTest::newRow("unknown type") << QByteArray(R"({"type":"later"})") << true << FrameType::Unknown;
        QTest::newRow("type is case-sensitive")
            << QByteArray(R"({"type":"Reply"})") << true << FrameType::Unknown;
        QTest::newRow("not JSON") << QByteArray("type=reply") << false << FrameType::Unknown;
        QTest::newRow("cut short") << QByteArray(R"({"type":"reply","id":)") << false << FrameType::Unknown;
        // A valid frame inside an array is refused, because the top level has to be an object.
        QTest::newRow("array") << QByteArray(R"([{"type":"reply"}])") << false << FrameType::Unknown;
        QTest::newRow("no type") << QByteArray(R"({"id":1})") << false << FrameType::Unknown;
        QTest::newRow("numeric type") << QByteArray(R"({"type":5})") << false << FrameType::Unknown;
        QTest::newRow("empty") << QByteArray() << false << FrameType::Unknown;
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end.
        QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00{", 4) << false << FrameType::Unknown;
    }
    void frameType()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(FrameType, type);
        QJsonObject frame;
        // Starts with a value that no refused row expects. Those rows expect Unknown, so
        // parseFrame() has to set the type even when it returns false.
        FrameType got = FrameType::Event;
        QCOMPARE(parseFrame(text, frame, got), ok);
        QCOMPARE(got, type);
    }

    void devStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // "dev:ch=st,ch=st;dev:..."
        // The input names B before A and channel 2 before 1, while the expected text is in
        // ascending order.
        QTest::newRow("two devices") << QByteArray(R"({"data":{"B":{"2":0,"1":1},"A":{"1":1}}})") << true
                                     << QStringLiteral("A:1=1;B:1=1,2=0");
        QTest::newRow("device without channels")
            << QByteArray(R"({"data":{"A":{}}})") << true << QStringLiteral("A:");
        // Only channel 4 survives: "x" is no channel number, "on" is no number and 1.5 is not
        // whole. One bad entry does not cost the device its other channels.
        QTest::newRow("bad channel skipped") << QByteArray(R"({"data":{"A":{"x":1,"2":"on","3":1.5,"4":1}}})")
                                             << true << QStringLiteral("A:4=1");
        // The same holds one level up: A is dropped because 7 is not an object, and B is kept.
        QTest::newRow("bad device skipped")
            << QByteArray(R"({"data":{"A":7,"B":{"1":0}}})") << true << QStringLiteral("B:1=0");
        QTest::newRow("data missing") << QByteArray(R"({})") << false << QStringLiteral("");
        QTest::newRow("data is an array") << QByteArray(R"({"data":[1,2]})") << false << QStringLiteral("");
        QTest::newRow("data is text") << QByteArray(R"({"data":"A"})") << false << QStringLiteral("");
    }
    void devStatus()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        // The entry put in beforehand serves both outcomes. After a refusal it must still be
        // there; after a success it must be gone, since no expected text names it, so the parser
        // replaces the map and does not merge into it.
        PfDevStatusMap map{{"old", {{1, 1}}}};
        QCOMPARE(parseDevStatus(QJsonDocument::fromJson(json).object(), map), ok);
        if (!ok) {
            QVERIFY(map.count("old")); // untouched on refusal
            return;
        }
        // Writes the map in the notation of the expected column, so one string comparison covers
        // devices, channels, states and their order.
        QStringList devices;
        for (const auto& dev : map) {
            QStringList channels;
            for (const auto& ch : dev.second)
                channels << QStringLiteral("%1=%2").arg(ch.first).arg(ch.second);
            devices << QString::fromStdString(dev.first) + QLatin1Char(':') + channels.join(QLatin1Char(','));
        }
        QCOMPARE(devices.join(QLatin1Char(';')), expected);
    }

    void response_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("ack");
        QTest::addColumn<QString>("msg");
        QTest::newRow("full") << QByteArray(R"({"sn":"s1","cmd":3,"devId":"D","ack":0,"msg":"hi"})") << true
                              << QStringLiteral("s1") << 3 << 0 << QStringLiteral("hi");
        // Only a missing ack falls back to 0. One that is present but not a whole number refuses
        // the response, as the fractional row below shows.
        QTest::newRow("ack missing reads 0") << QByteArray(R"({"sn":"s","cmd":2,"msg":"x"})") << true
                                             << QStringLiteral("s") << 2 << 0 << QStringLiteral("x");
        // An object as msg is accepted and handed on as compact JSON text.
        QTest::newRow("message as object")
            << QByteArray(R"({"sn":"s","cmd":1,"ack":1,"msg":{"a":1}})") << true << QStringLiteral("s") << 1
            << 1 << QStringLiteral(R"({"a":1})");
        QTest::newRow("utf-8 message") << QByteArray(R"({"sn":"s","cmd":1,"msg":"Kanal \u00e4"})") << true
                                       << QStringLiteral("s") << 1 << 0 << QStringLiteral("Kanal \u00e4");
        QTest::newRow("cmd missing") << QByteArray(R"({"sn":"s","msg":"x"})") << false << QStringLiteral("")
                                     << 0 << 0 << QStringLiteral("");
        QTest::newRow("cmd as text") << QByteArray(R"({"sn":"s","cmd":"3"})") << false << QStringLiteral("")
                                     << 0 << 0 << QStringLiteral("");
        QTest::newRow("sn as number") << QByteArray(R"({"sn":5,"cmd":3})") << false << QStringLiteral("") << 0
                                      << 0 << QStringLiteral("");
        QTest::newRow("ack fractional") << QByteArray(R"({"cmd":3,"ack":0.5})") << false << QStringLiteral("")
                                        << 0 << 0 << QStringLiteral("");
        QTest::newRow("msg as number") << QByteArray(R"({"cmd":3,"msg":12})") << false << QStringLiteral("")
                                       << 0 << 0 << QStringLiteral("");
    }
    void response()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        PF_COMMAND r;
        QCOMPARE(parseResponse(QJsonDocument::fromJson(json).object(), r), ok);
        if (!ok)
            return;
        // QTEST compares with the current row's column of that name, so these columns need no
        // QFETCH. The casts give the values exactly the column's type, which the comparison
        // requires.
        QTEST(QString::fromStdString(r.sn), "sn");
        QTEST(int(r.cmd), "cmd");
        QTEST(int(r.ack), "ack");
        QTEST(QString::fromStdString(r.msg), "msg");
    }

    void reply_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qulonglong>("id");
        QTest::addColumn<bool>("hasData");
        QTest::newRow("message") << QByteArray(R"({"id":7,"ack":0,"msg":"pong"})") << true << 7ull << false;
        // The data has the same form as a device status, devices holding channels. hasData tells
        // such a reply from one that carries no data.
        QTest::newRow("status data") << QByteArray(R"({"id":8,"data":{"D":{"1":1}}})") << true << 8ull
                                     << true;
        // 4294967297 is 2^32 + 1 and would come out as 1 if the id were cut to 32 bits.
        QTest::newRow("large id") << QByteArray(R"({"id":4294967297})") << true << 4294967297ull << false;
        QTest::newRow("id missing") << QByteArray(R"({"msg":"pong"})") << false << 0ull << false;
        QTest::newRow("id as text") << QByteArray(R"({"id":"7"})") << false << 0ull << false;
        // Converted to an unsigned number, -1 would become a huge id, so it has to be refused
        // before that.
        QTest::newRow("negative id") << QByteArray(R"({"id":-1})") << false << 0ull << false;
        // Data of the wrong kind refuses the whole reply, even though its id is good.
        QTest::newRow("data not a map") << QByteArray(R"({"id":1,"data":[1]})") << false << 0ull << false;
    }
    void reply()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        Reply r;
        QCOMPARE(parseReply(QJsonDocument::fromJson(json).object(), r), ok);
        if (!ok)
            return;
        QTEST(qulonglong(r.id), "id");
        QTEST(r.hasData, "hasData");
    }

    void event_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("eventType");
        QTest::addColumn<int>("channelNo");
        QTest::addColumn<qlonglong>("time");
        QTest::newRow("full")
            << QByteArray(
                   R"({"eventType":4,"deviceGuid":"D","channelGuid":"C","channelNo":2,"time":1700000000,"description":"Motion"})")
            << true << 4 << 2 << 1700000000ll;
        // Channel and time may be left out and then read as 0. If they are present with the wrong
        // type, the event is refused, as the text rows below show.
        QTest::newRow("device-wide event")
            << QByteArray(R"({"eventType":9,"deviceGuid":"D"})") << true << 9 << 0 << 0ll;
        // The value is above 2147483647, the largest signed 32-bit number, so the time needs a
        // 64-bit field all the way.
        QTest::newRow("time after 2038")
            << QByteArray(R"({"eventType":1,"deviceGuid":"D","time":4102444800})") << true << 1 << 0
            << 4102444800ll;
        QTest::newRow("event type missing") << QByteArray(R"({"deviceGuid":"D"})") << false << 0 << 0 << 0ll;
        QTest::newRow("device missing") << QByteArray(R"({"eventType":1})") << false << 0 << 0 << 0ll;
        QTest::newRow("channel as text")
            << QByteArray(R"({"eventType":1,"deviceGuid":"D","channelNo":"2"})") << false << 0 << 0 << 0ll;
        QTest::newRow("time as text")
            << QByteArray(R"({"eventType":1,"deviceGuid":"D","time":"now"})") << false << 0 << 0 << 0ll;
        // 1e12 is a whole number but does not fit an int. It is refused, not cut down to some
        // other event type.
        QTest::newRow("event type too large")
            << QByteArray(R"({"eventType":1e12,"deviceGuid":"D"})") << false << 0 << 0 << 0ll;
    }
    void event()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        JW_EVENT_INFO r;
        QCOMPARE(parseEvent(QJsonDocument::fromJson(json).object(), r), ok);
        if (!ok)
            return;
        QTEST(int(r.eventType), "eventType");
        QTEST(int(r.channelNo), "channelNo");
        QTEST(qlonglong(r.time), "time");
        // Compared with a constant because each accepted row uses device D. A row with another
        // device would need a column of its own.
        QCOMPARE(r.deviceGuid, std::string("D"));
    }

    void channelNameAndDataCache()
    {
        ChannelName name;
        QVERIFY(parseChannelName(object(R"({"channelId":"C","channelNo":3,"name":"Gate"})"), name));
        QCOMPARE(name.channelId, std::string("C"));
        QCOMPARE(name.channelNo, 3);
        QCOMPARE(name.name, std::string("Gate"));
        QVERIFY(!parseChannelName(object(R"({"channelNo":3,"name":"Gate"})"), name));
        QVERIFY(!parseChannelName(object(R"({"channelId":"C","name":null})"), name));

        DataCache cache;
        // After the C++ and the JSON escapes are undone, value is the text {"a":1}. The parser
        // passes it on as text and does not read the JSON inside.
        QVERIFY(parseDataCache(object("{\"key\":\"vms.notify.system\",\"value\":\"{\\\"a\\\":1}\"}"), cache));
        QCOMPARE(cache.key, std::string("vms.notify.system"));
        QCOMPARE(cache.value, std::string(R"({"a":1})"));
        // The same cache object is used again and still holds {"a":1}, so the empty value below
        // shows that the parser clears the field and does not just leave it alone.
        QVERIFY(parseDataCache(object(R"({"key":"k"})"), cache)); // no value: empty text
        QCOMPARE(cache.value, std::string());
        QVERIFY(!parseDataCache(object(R"({"key":3,"value":"v"})"), cache));
        // A missing value is fine, but one that is not text refuses the entry.
        QVERIFY(!parseDataCache(object(R"({"key":"k","value":true})"), cache));
    }

    // A progress outside the range is corrected and accepted: 140 still returns true. Without a
    // progress the record is refused.
    void exportProgress()
    {
        ExportProgress p;
        QVERIFY(
            parseExportProgress(object(R"({"taskId":"t","progress":140,"state":"done","filePath":"f"})"), p));
        QCOMPARE(p.progress, 100); // clamped to a percentage
        QCOMPARE(p.state, std::string("done"));
        QVERIFY(!parseExportProgress(object(R"({"taskId":"t","state":"running"})"), p));
    }
};

KV_TEST_MAIN(tst_SdkParser)
#include "tst_sdkparser.moc"
