#pragma once

#include <QString>

#include <map>
#include <string>

// Texts the relay carries between native code and the pages.
namespace RelayText {

// The text without line feeds, carriage returns and tabs.
QString cleaned(const QString& text);

// The device status map (device identifier -> channel number -> status) as the compact
// JSON array the pages read: one object per device in ascending identifier order with
// "guid" and "info", an array of {"channelId", "status"} in ascending channel order.
QString devStatusJson(const std::map<std::string, std::map<int, int>>& status);

} // namespace RelayText
