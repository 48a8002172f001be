#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// What an exported recording shows: the channel's test feed, a few frames a second, with
// the channel's name and the recorded time burnt in. Drawn with QPainter only (the service
// has no fonts) and kept small, so that an hour of it stays a file of tens of megabytes
// written in seconds.
namespace RecordingVideo {

inline constexpr QSize kFrameSize(320, 180);
inline constexpr int kFramesPerSecond = 4;
// At most an hour at the full rate; a longer period gets as many frames, spread over it.
inline constexpr int kMaxFrames = 3600 * kFramesPerSecond;
inline constexpr int kJpegQuality = 60;

// The frames of a period of `seconds` and their rate: rate / scale frames a second, so
// that frames * scale / rate is exactly the period. No frames for an empty period.
struct Plan
{
    int frames = 0;
    quint32 rate = 0;
    quint32 scale = 1;
};
Plan plan(quint32 seconds);

// The recorded time of frame `index`, in milliseconds since the epoch.
qint64 frameTimeMs(quint32 startTime, quint32 seconds, const Plan& plan, int index);

// One frame of the channel's feed at timeMs; name is what is written on it (the channel's
// name, or its id when it has none).
QImage frame(const QString& channelGuid, int channelNo, const QString& name, qint64 timeMs);

// The frame as a baseline JPEG; empty when it cannot be encoded.
QByteArray jpeg(const QImage& image);

} // namespace RecordingVideo
