// The service's demo options: the size of a new system's demo site (--demo-devices) and the
// pace of its demo activity (--activity-rate), as a client sees them: the device tree it
// gets and the pushes on its SDK link.
#include "KvTestMain.h"
#include "ServiceFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWebSocket>

#include <algorithm>
#include <map>

namespace {

// Counts the pushes of one SDK link by type, with the time of each.
class SdkCounter
{
public:
    SdkCounter(quint16 port, const QString& token)
    {
        // Connected before the socket opens, so the welcome cannot be missed. The lambda captures
        // this, so the counter has to stay where it was built for as long as the socket lives. It
        // runs from the event loop of the test's own thread, which is why the fields need no lock.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            const QString type =
                QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("type")).toString();
            // The welcome only marks the link as up and is never counted. Other messages that
            // arrive before start() has started the clock are dropped.
            if (type == QLatin1String("welcome"))
                welcomed = true;
            else if (clock.isValid())
                arrivals[type].append(clock.nsecsElapsed());
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/sdk?token=%2").arg(port).arg(token)));
    }
    // Starts counting once the link is up; false when it did not come up.
    bool start()
    {
        // qWaitFor keeps the event loop turning, which is what lets the socket connect and deliver
        // the welcome. A plain sleep here would always time out.
        if (!QTest::qWaitFor([this] { return welcomed; }, 5000))
            return false;
        clock.start();
        return true;
    }
    // value() returns an empty list for a type that has not arrived, so the count is 0 and no
    // entry is added.
    int count(const QString& type) const { return int(arrivals.value(type).size()); }
    // Per second, between the first and the last of that type.
    double rate(const QString& type) const
    {
        const QList<qint64> times = arrivals.value(type);
        if (times.size() < 2)
            return 0;
        // n arrivals enclose n - 1 gaps: 15 pushes at 5 a second span 14 gaps, or 2.8 s, and 14 /
        // 2.8 gives 5. Dividing 15 by 2.8 would read too high. Measuring from the first arrival
        // also keeps a slow start out of the rate.
        return double(times.size() - 1) / (double(times.last() - times.first()) / 1e9);
    }

    QWebSocket socket;
    bool welcomed = false;
    // Invalid until start(), and so doubles as the flag that counting is on.
    QElapsedTimer clock;
    // Nanoseconds since start() by push type, in order of arrival, so the first and last entries
    // bound the measured span.
    QHash<QString, QList<qint64>> arrivals;
};

QString programPath()
{
    return QStringLiteral(KV_BIN_DIR "/kvservice");
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name, so the two names must
// stay paired.
class tst_DemoSite : public QObject
{
    Q_OBJECT

private slots:
    void siteHasTheAskedMixAndCount_data();
    void siteHasTheAskedMixAndCount();
    void activityKeepsItsRate_data();
    void activityKeepsItsRate();
    void serviceChecksTheOptions_data();
    void serviceChecksTheOptions();
};

// The columns of a row depend on each other: the mix has to add up to both devices and channels.
// For 26 devices, 8 * 4 + 8 * 8 + 10 * 16 = 256 channels. The groups of the three sized sites fit
// 25 devices to a group, so 26 devices need a second one; the default site spreads 10 over 3.
void tst_DemoSite::siteHasTheAskedMixAndCount_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("groups");
    // Devices of 2, 4, 8 and 16 channels.
    QTest::addColumn<QList<int>>("mix");

    // Without the option the small default site, exactly as it always was.
    QTest::newRow("default site") << 0 << 10 << 40 << 3 << QList<int>{2, 7, 1, 0};
    QTest::newRow("one device") << 1 << 1 << 16 << 1 << QList<int>{0, 0, 0, 1};
    QTest::newRow("one branch and one more") << 26 << 26 << 256 << 2 << QList<int>{0, 8, 8, 10};
    QTest::newRow("a real site") << 1000 << 1000 << 10000 << 40 << QList<int>{0, 300, 300, 400};
}

void tst_DemoSite::siteHasTheAskedMixAndCount()
{
    QFETCH(int, asked);
    QFETCH(int, devices);
    QFETCH(int, channels);
    QFETCH(int, groups);
    QFETCH(QList<int>, mix);

    ServiceFixture service(false);
    service.setDemoDevices(asked);
    QVERIFY(service.start());
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());
    const QJsonObject tree = service.get(QStringLiteral("/api/devices"), token, 20000);
    const QJsonArray groupList = tree.value(QStringLiteral("groups")).toArray();

    int deviceCount = 0;
    int channelCount = 0;
    std::map<int, int> kinds; // channels per device -> devices
    // Devices and channels share one set, so an identifier used by one of each also shows up as a
    // shortfall in the size.
    QSet<QString> guids;
    for (const QJsonValue& group : groupList) {
        for (const QJsonValue& device : group[QStringLiteral("devices")].toArray()) {
            ++deviceCount;
            guids.insert(device[QStringLiteral("guid")].toString());
            const QJsonArray list = device[QStringLiteral("channels")].toArray();
            ++kinds[int(list.size())];
            for (const QJsonValue& channel : list) {
                ++channelCount;
                guids.insert(channel[QStringLiteral("guid")].toString());
                QVERIFY(!channel[QStringLiteral("name")].toString().isEmpty());
            }
            // The device's own password never leaves the service.
            QVERIFY(!device.toObject().contains(QStringLiteral("password")));
        }
    }
    QCOMPARE(groupList.size(), groups);
    QCOMPARE(deviceCount, devices);
    QCOMPARE(channelCount, channels);
    QCOMPARE(guids.size(), devices + channels); // every identifier its own
    const std::map<int, int> expected{{2, mix.at(0)}, {4, mix.at(1)}, {8, mix.at(2)}, {16, mix.at(3)}};
    // operator[] adds a missing size with count 0, so after this loop all four expected sizes are
    // keys. For the one-device site, {16: 1} becomes {2: 0, 4: 0, 8: 0, 16: 1}. The size
    // comparison below relies on that and has to come after the loop.
    for (const auto& [size, count] : expected)
        QCOMPARE(kinds[size], count);
    QCOMPARE(kinds.size(), expected.size()); // no device of any other size
}

void tst_DemoSite::activityKeepsItsRate_data()
{
    QTest::addColumn<double>("rate");
    // Both rows ask for three seconds' worth of events: 3 * 5 = 15 and 3 * 40 = 120.
    QTest::addColumn<int>("events"); // of each kind, counted before the rate is read

    QTest::newRow("5 a second") << 5.0 << 15;
    QTest::newRow("40 a second") << 40.0 << 120;
}

void tst_DemoSite::activityKeepsItsRate()
{
    QFETCH(double, rate);
    QFETCH(int, events);

    ServiceFixture service(false);
    service.setActivity(rate);
    QVERIFY(service.start());
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());
    SdkCounter link(service.port(), token);
    QVERIFY(link.start());

    // Status changes and alarms (an "event" push each) at the rate, within 20 %; the wait
    // is bounded by twice the time the events should take.
    const int boundMs = int(2000.0 * events / rate) + 2000;
    QTRY_VERIFY_WITH_TIMEOUT(link.count(QStringLiteral("devStatus")) >= events &&
                                 link.count(QStringLiteral("event")) >= events,
                             boundMs);
    const double statusRate = link.rate(QStringLiteral("devStatus"));
    const double alarmRate = link.rate(QStringLiteral("event"));
    // At 5 a second, 4 to 6 passes; at 40, 32 to 48. The message prints the measured rate when the
    // check fails.
    QVERIFY2(qAbs(statusRate - rate) <= rate * 0.2, qPrintable(QString::number(statusRate)));
    QVERIFY2(qAbs(alarmRate - rate) <= rate * 0.2, qPrintable(QString::number(alarmRate)));
}

void tst_DemoSite::serviceChecksTheOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("site and rate") << QStringList{QStringLiteral("--demo-devices"), QStringLiteral("30"),
                                                  QStringLiteral("--activity-rate"), QStringLiteral("2.5")}
                                   << true;
    // An explicit 0 is refused on the command line, unlike the 0 of the default site row above,
    // which stands for leaving the option out.
    QTest::newRow("no devices") << QStringList{QStringLiteral("--demo-devices"), QStringLiteral("0")}
                                << false;
    QTest::newRow("too many devices")
        << QStringList{QStringLiteral("--demo-devices"), QStringLiteral("5001")} << false;
    QTest::newRow("devices not a number")
        << QStringList{QStringLiteral("--demo-devices"), QStringLiteral("many")} << false;
    QTest::newRow("negative rate") << QStringList{QStringLiteral("--activity-rate"), QStringLiteral("-1")}
                                   << false;
    QTest::newRow("rate not a number")
        << QStringList{QStringLiteral("--activity-rate"), QStringLiteral("fast")} << false;
    QTest::newRow("rate too high") << QStringList{QStringLiteral("--activity-rate"), QStringLiteral("1001")}
                                   << false;
}

void tst_DemoSite::serviceChecksTheOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);

    // Declared before the process, so it is destroyed after it and the directory is not removed
    // while the program still runs.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QProcess process;
    // Both output streams arrive as one, so the checks below find their text whichever stream it
    // was written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(programPath(),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                              data.path(), QStringLiteral("--activity"), QStringLiteral("off")} +
                      arguments);
    QVERIFY(process.waitForStarted(5000));
    if (accepted) {
        QByteArray output;
        // readAll() empties the buffer and this condition is evaluated again on each poll, so the
        // pieces are gathered in output; a line split over two reads would otherwise be missed.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).contains("listening on http://127.0.0.1:"),
                                 10000);
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    } else {
        // Refused arguments must make the program end by itself within 5 s. The exit code is only
        // meaningful once it has finished, and its output can still be read afterwards.
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAll().contains("bad arguments"));
    }
}

// The moc output is included after this because the Q_OBJECT class is declared in a source file,
// not a header; without it the class's meta-object would be undefined at link time.
KV_TEST_MAIN(tst_DemoSite)
#include "tst_demosite.moc"
