#include "service/EventSnapshot.h"

#include "service/OwnerOnlyFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Segments a..g of a seven-segment digit, as bits 0..6.
constexpr int kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

void drawDigit(QPainter& painter, const QPointF& at, qreal w, qreal h, int digit)
{
    const qreal t = w / 5; // stroke
    const int bits = kSegments[digit % 10];
    const QRectF segments[7] = {
        {at.x() + t, at.y(), w - 2 * t, t},                           // a
        {at.x() + w - t, at.y() + t, t, h / 2 - 1.5 * t},             // b
        {at.x() + w - t, at.y() + h / 2 + t / 2, t, h / 2 - 1.5 * t}, // c
        {at.x() + t, at.y() + h - t, w - 2 * t, t},                   // d
        {at.x(), at.y() + h / 2 + t / 2, t, h / 2 - 1.5 * t},         // e
        {at.x(), at.y() + t, t, h / 2 - 1.5 * t},                     // f
        {at.x() + t, at.y() + h / 2 - t / 2, w - 2 * t, t},           // g
    };
    for (int s = 0; s < 7; ++s) {
        if (bits & (1 << s))
            painter.drawRect(segments[s]);
    }
}

// "HHMMSS" as three pairs of digits with colons between.
void drawClock(QPainter& painter, const QPointF& at, qint64 time)
{
    const QString digits = QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("HHmmss"));
    const qreal w = 14, h = 26, gap = 5;
    qreal x = at.x();
    for (int i = 0; i < digits.size(); ++i) {
        drawDigit(painter, {x, at.y()}, w, h, digits.at(i).digitValue());
        x += w + gap;
        if (i == 1 || i == 3) {
            painter.drawRect(QRectF(x, at.y() + h * 0.25, 3, 3));
            painter.drawRect(QRectF(x, at.y() + h * 0.65, 3, 3));
            x += 3 + gap;
        }
    }
}

} // namespace

namespace EventSnapshot {

QImage draw(const QString& channelGuid, int channelNo, qint64 time, int eventType)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A scene in a colour of the channel, with a pattern that moves with the time.
    const uint hash = qHash(channelGuid);
    const QColor base(40 + (hash & 0x3f), 50 + ((hash >> 8) & 0x3f), 60 + ((hash >> 16) & 0x3f));
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, base.lighter(160));
    sky.setColorAt(1, base.darker(180));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.darker(130));
    const int shift = int(time % 80);
    for (int x = -80 + shift; x < kWidth; x += 80)
        painter.drawRect(QRectF(x, kHeight * 0.6, 40, kHeight * 0.4));
    // The channel number as a row of marks, so channels tell apart at a glance.
    painter.setBrush(QColor(255, 255, 255, 180));
    for (int i = 0; i < qBound(0, channelNo, 16); ++i)
        painter.drawEllipse(QRectF(kWidth - 24 - i * 14, 16, 8, 8));
    // The motion box; a lost signal is shown as a grey cross instead.
    if (eventType == 2) {
        painter.setPen(QPen(QColor(200, 200, 200), 6));
        painter.drawLine(QPointF(kWidth * 0.3, kHeight * 0.2), QPointF(kWidth * 0.7, kHeight * 0.8));
        painter.drawLine(QPointF(kWidth * 0.7, kHeight * 0.2), QPointF(kWidth * 0.3, kHeight * 0.8));
    } else {
        painter.setPen(QPen(QColor(0xFF, 0x4D, 0x4F), 3));
        painter.setBrush(Qt::NoBrush);
        const qreal left = 120 + (hash % 200), top = 90 + ((hash >> 4) % 80);
        painter.drawRect(QRectF(left, top, 160, 140));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRect(QRectF(0, 0, 190, 46));
    painter.setBrush(Qt::white);
    drawClock(painter, {12, 10}, time);
    painter.end();
    return image;
}

bool write(const QString& filePath, const QString& channelGuid, int channelNo, qint64 time, int eventType)
{
    // The snapshot folder holds only what the service puts there.
    if (!OwnerOnlyFiles::makeFolder(QFileInfo(filePath).absolutePath(), {QStringLiteral("*")}))
        return false;
    QSaveFile file(filePath);
    if (!OwnerOnlyFiles::open(&file) || !draw(channelGuid, channelNo, time, eventType).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace EventSnapshot
