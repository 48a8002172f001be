// kvmediagen <output folder>: writes demo.avi and tone.wav into the folder.

#include "MediaWriter.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr QSize kFrameSize(320, 180);
constexpr int kFps = 10;
constexpr int kFrames = 40; // 4 seconds

// One frame: a background whose hue turns with time, a ball crossing the picture and a
// bar at the bottom that grows with the frame number.
QImage drawFrame(int index)
{
    QImage image(kFrameSize, QImage::Format_RGB32);
    // Each frame advances the hue by 9 degrees, so the 40 frames go round the colour wheel once,
    // from 0 to 351.
    image.fill(QColor::fromHsv((index * 9) % 360, 120, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The ball's left edge runs from 20 at index 0 to 20 + 240 * 39 / 39 = 260 at the last frame,
    // which leaves 20 pixels on either side. kFrames must stay above 1, or this divides by zero.
    const int x = 20 + (kFrameSize.width() - 80) * index / (kFrames - 1);
    painter.drawEllipse(QRect(x, 50, 40, 40));
    painter.setBrush(Qt::black);
    // Multiplying before the integer division keeps the steps even: 8 pixels at index 0, the full
    // 320 at index 39.
    painter.drawRect(0, kFrameSize.height() - 12, kFrameSize.width() * (index + 1) / kFrames, 12);
    return image;
}

// Encodes in memory; an empty result is how main recognises failure.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier file
// intact.
bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        QTextStream(stderr) << "kvmediagen: cannot write " << path << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kvmediagen <output folder>\n";
        return 2;
    }
    const QDir dir(args.at(1));
    // Creates the folder itself with missing parents, and succeeds if it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "kvmediagen: cannot create " << args.at(1) << '\n';
        return 1;
    }

    QList<QByteArray> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.append(jpeg(drawFrame(i)));
        if (frames.last().isEmpty()) {
            QTextStream(stderr) << "kvmediagen: JPEG encoding failed\n";
            return 1;
        }
    }

    // The && skips tone.wav when demo.avi fails.
    const bool ok =
        writeFile(dir.filePath(QStringLiteral("demo.avi")),
                  MediaWriter::mjpegAvi(frames, kFrameSize, kFps)) &&
        writeFile(dir.filePath(QStringLiteral("tone.wav")), MediaWriter::sineWav(440.0, 2.0, 44100));
    return ok ? 0 : 1;
}
