#pragma once

#include <QList>
#include <QString>

class QJsonValue;

// The longest text the service stores for a member of a request body, in UTF-16 units.
struct TextBound
{
    const char* member;
    int max;
};

// The bounds of every stored text; routes name them in their body rules.
namespace TextBounds {

constexpr int kName = 64;           // user, device, group, channel, view and node names; ids
constexpr int kSecret = 256;        // passwords and security answers
constexpr int kDescription = 256;   // descriptions, language and format codes
constexpr int kPath = 1024;         // local paths; any member without a bound of its own
constexpr int kCloudAccount = 128;  // cloud account names (mail addresses)
constexpr int kThumbnail = 262144;  // a file entry's picture as a data URL
constexpr int kNotifyValue = 65536; // a control notification's value

// The name of the first member (at any depth; texts in a list count as the list's member)
// whose text is longer than its bound (a member not listed: kPath); empty when all fit.
QString firstTooLong(const QJsonValue& body, const QList<TextBound>& bounds);

} // namespace TextBounds
