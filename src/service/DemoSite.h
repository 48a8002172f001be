#pragma once

#include <QJsonArray>
#include <QList>

// A demo site of any size, for trying the client at the scale of a real installation:
// devices of 4, 8 and 16 channels in the mix of a real site (of every ten devices three
// have 4 channels, three 8 and four 16, so that 1,000 devices carry 10,000 channels),
// grouped by branch, 25 devices to a branch. The service seeds it instead of its small
// default site when started with --demo-devices N.
namespace DemoSite {

constexpr int kDevicesPerGroup = 25;

// The channel count of each of the site's devices, in seed order.
QList<int> channelCounts(int devices);

// The device groups in the form the state keeps them: [{"guid","name","devices":[{"guid",
// "name","ip","httpPort","userName","password","type","online","channels":[{"guid",
// "channelNo","name","status"}]}]}]. Every identifier is new; each device gets a random
// password of its own, which never leaves the service.
QJsonArray groups(int devices);

} // namespace DemoSite
