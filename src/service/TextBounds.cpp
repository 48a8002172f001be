/*
 * Finds the first text in a JSON body that exceeds its bound by walking lists and objects
 * recursively. Bounds go by the bare member name, so one entry covers that name at every depth.
 */
#include "service/TextBounds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace TextBounds {

namespace {

int boundOf(const QString& member, const QList<TextBound>& bounds)
{
    for (const TextBound& bound : bounds) {
        if (member == QLatin1String(bound.member))
            return bound.max;
    }
    return kPath;
}

QString tooLong(const QString& member, const QJsonValue& value, const QList<TextBound>& bounds)
{
    if (value.isString())
        return value.toString().size() > boundOf(member, bounds) ? member : QString();
    if (value.isArray()) {
        // Items keep the list's member name: in {"answer": ["a", "b"]} both texts are held to the
        // bound of "answer".
        for (const QJsonValue& item : value.toArray()) {
            if (const QString found = tooLong(member, item, bounds); !found.isEmpty())
                return found;
        }
        return {};
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Member names are stored too (settings, alarm channels): bound like names.
            if (it.key().size() > kName)
                return it.key().left(kName);
            if (const QString found = tooLong(it.key(), it.value(), bounds); !found.isEmpty())
                return found;
        }
    }
    // Numbers, booleans and null have no text to measure, so they fit.
    return {};
}

} // namespace

QString firstTooLong(const QJsonValue& body, const QList<TextBound>& bounds)
{
    return tooLong(QString(), body, bounds);
}

} // namespace TextBounds
