#pragma once

#include <QImage>
#include <QString>

// The picture the service keeps for an event: a frame of the channel's test feed with
// the event's time in digits and a red motion box, drawn with QPainter only (no fonts, so
// that the service needs no GUI application).
namespace EventSnapshot {

QImage draw(const QString& channelGuid, int channelNo, qint64 time, int eventType);
// Draws and writes the PNG; false when it cannot be written.
bool write(const QString& filePath, const QString& channelGuid, int channelNo, qint64 time, int eventType);

} // namespace EventSnapshot
