#include "service/RecordingVideo.h"

#include "service/PixelFont.h"

#include <QBuffer>
#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>

#include <numeric>

namespace RecordingVideo {

Plan plan(quint32 seconds)
{
    if (seconds == 0)
        return {};
    const quint64 wanted = quint64(seconds) * kFramesPerSecond;
    const quint32 frames = quint32(qMin<quint64>(wanted, kMaxFrames));
    const quint32 common = std::gcd(frames, seconds);
    return {int(frames), frames / common, seconds / common};
}

qint64 frameTimeMs(quint32 startTime, quint32 seconds, const Plan& plan, int index)
{
    if (plan.frames <= 0)
        return qint64(startTime) * 1000;
    return qint64(startTime) * 1000 + qint64(index) * qint64(seconds) * 1000 / plan.frames;
}

QImage frame(const QString& channelGuid, int channelNo, const QString& name, qint64 timeMs)
{
    const int w = kFrameSize.width();
    const int h = kFrameSize.height();
    QImage image(kFrameSize, QImage::Format_RGB32);
    QPainter painter(&image);
    // A scene in a colour of the channel, with a pattern that moves with the time.
    const uint hash = qHash(channelGuid);
    const QColor base(40 + (hash & 0x3f), 50 + ((hash >> 8) & 0x3f), 60 + ((hash >> 16) & 0x3f));
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, base.lighter(160));
    sky.setColorAt(1, base.darker(180));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.darker(130));
    const int shift = int((timeMs / 50) % 40);
    for (int x = -40 + shift; x < w; x += 40)
        painter.drawRect(QRect(x, h * 3 / 5, 20, h * 2 / 5));
    // A light crossing the picture once every ten seconds, so that the feed visibly runs.
    painter.setBrush(QColor(255, 220, 120));
    const int travel = int(timeMs % 10000) * (w - 24) / 10000;
    painter.drawEllipse(QRect(travel, h / 2 - 12, 24, 24));
    // The channel number as a row of marks, as on the service's snapshots.
    painter.setBrush(QColor(255, 255, 255, 180));
    for (int i = 0; i < qBound(0, channelNo, 16); ++i)
        painter.drawEllipse(QRect(w - 14 - i * 10, h - 14, 6, 6));
    // The burnt-in caption: channel name, then date and time.
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRect(QRect(0, 0, w, 44));
    painter.setBrush(Qt::white);
    constexpr int kScale = 2;
    PixelFont::draw(painter, {8, 5}, name, kScale, w - 16);
    const QString time =
        QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    PixelFont::draw(painter, QPointF(8, 5 + PixelFont::lineHeight(kScale) + 4), time, kScale, w - 16);
    painter.end();
    return image;
}

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", kJpegQuality))
        return {};
    return bytes;
}

} // namespace RecordingVideo
