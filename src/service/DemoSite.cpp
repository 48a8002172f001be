#include "service/DemoSite.h"

#include "service/ServiceCrypto.h"
#include "service/ServiceState.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <iterator>

namespace DemoSite {

namespace {

// Ten devices: three of 4 channels, three of 8, four of 16 (100 channels), spread so that
// every branch has all three kinds.
constexpr int kMix[] = {16, 4, 8, 16, 8, 4, 16, 8, 4, 16};

// What the cameras of a device watch, by channel number; a 16-channel recorder watches all.
constexpr const char* kPlaces[] = {
    "Entrance",    "Lobby", "Reception", "Stairs", "Corridor",  "Office",    "Meeting room", "Server room",
    "Loading bay", "Yard",  "Parking",   "Gate",   "Back door", "Storeroom", "Canteen",      "Roof"};

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonObject device(int number, int channels)
{
    const QString name = QStringLiteral("Device %1").arg(number, 4, 10, QLatin1Char('0'));
    QJsonArray list;
    for (int ch = 1; ch <= channels; ++ch) {
        // The place comes from the channel and the number from the device: channel 2 of device 7
        // is "Lobby 7".
        list.append(QJsonObject{
            {QStringLiteral("guid"), newGuid()},
            {QStringLiteral("channelNo"), ch},
            {QStringLiteral("name"), QStringLiteral("%1 %2")
                                         .arg(QLatin1String(kPlaces[(ch - 1) % int(std::size(kPlaces))]))
                                         .arg(number)},
            {QStringLiteral("status"), 1}});
    }
    // One subnet per branch, as sites are usually laid out: 10.<b / 250>.<b % 250>.<11..35>.
    const int index = number - 1;
    const int branch = index / kDevicesPerGroup;
    return {{QStringLiteral("guid"), newGuid()},
            {QStringLiteral("name"), name},
            {QStringLiteral("ip"), QStringLiteral("10.%1.%2.%3")
                                       .arg(branch / 250)
                                       .arg(branch % 250)
                                       .arg(11 + index % kDevicesPerGroup)},
            {QStringLiteral("httpPort"), 80},
            {QStringLiteral("userName"), QStringLiteral("admin")},
            {QStringLiteral("password"), ServiceCrypto::randomHex(8)},
            {QStringLiteral("type"), index % 3 == 1 ? 2 : 1},
            {QStringLiteral("online"), true},
            {QStringLiteral("channels"), list}};
}

} // namespace

QList<int> channelCounts(int devices)
{
    QList<int> counts;
    // A negative count reserves nothing and skips the loop, giving an empty list.
    counts.reserve(qMax(0, devices));
    for (int i = 0; i < devices; ++i)
        counts.append(kMix[i % int(std::size(kMix))]);
    return counts;
}

QJsonArray groups(int devices)
{
    const QList<int> counts = channelCounts(devices);
    QJsonArray result;
    QJsonArray members;
    for (int i = 0; i < counts.size(); ++i) {
        members.append(device(i + 1, counts.at(i)));
        // The second test closes a last branch that is not full: 60 devices give branches of 25,
        // 25 and 10. With no devices the loop never runs, so no empty branch appears.
        if (members.size() == kDevicesPerGroup || i + 1 == counts.size()) {
            result.append(
                QJsonObject{{QStringLiteral("guid"), newGuid()},
                            {QStringLiteral("name"),
                             QStringLiteral("Branch %1").arg(result.size() + 1, 2, 10, QLatin1Char('0'))},
                            {QStringLiteral("devices"), members}});
            members = {};
        }
    }
    return result;
}

} // namespace DemoSite

// The state's part lives beside the site it seeds.
bool ServiceState::seedDemoSite(int devices)
{
    // This replaces the whole group list, not just the demo part of it.
    m_groups = DemoSite::groups(devices);
    return save();
}
