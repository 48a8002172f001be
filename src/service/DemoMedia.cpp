#include "service/DemoMedia.h"

#include "service/EventSnapshot.h"
#include "service/OwnerOnlyFiles.h"
#include "service/ServiceState.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSaveFile>

namespace DemoMedia {

namespace {

// The thumbnail form the client gives file entries: a 177 x 100 JPEG as a data URL.
QString thumbnailOf(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The aspect ratio can be ignored because the 640 x 360 frame (1.78) is almost the shape of
    // 177 x 100 (1.77).
    image.scaled(177, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPG");
    return QStringLiteral("data:image/jpg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

// Copies name from mediaDir into target, owner-only; the copy's path, or empty when there
// is none. (QFile::copy would give the copy the shipped file's mode.)
QString copied(const QString& mediaDir, const QString& target, const QString& name)
{
    const QString copy = QDir(target).filePath(name);
    // A copy that is already there is kept and its path returned, so a repeated call still yields
    // an entry without rewriting the file.
    if (QFile::exists(copy))
        return copy;
    QFile source(QDir(mediaDir).filePath(name));
    if (!source.open(QIODevice::ReadOnly) || !OwnerOnlyFiles::write(copy, source.readAll()))
        return {};
    return copy;
}

// Writes image as a PNG, owner-only.
bool savedPicture(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!OwnerOnlyFiles::open(&file) || !image.save(&file, "PNG")) {
        // Cancelling drops what was written so far, so path never holds half a picture.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

void seed(ServiceState* state, const QString& mediaDir, const QString& dataDir)
{
    const QString target = QDir(dataDir).filePath(QStringLiteral("media"));
    if (mediaDir.isEmpty() || !OwnerOnlyFiles::makeFolder(target, {QStringLiteral("*")}))
        return;
    const QList<ChannelRef> channels = state->allChannels();
    if (channels.isEmpty())
        return;
    const ChannelRef& channel = channels.first();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Event type 1 draws the motion box; type 2 would draw the grey cross of a lost signal.
    const QImage frame = EventSnapshot::draw(channel.channelGuid, channel.channelNo, now, 1);

    const QString picture = QDir(target).filePath(QStringLiteral("demo.png"));
    if (savedPicture(frame, picture))
        state->addFile({{QStringLiteral("type"), 1},
                        {QStringLiteral("time"), now},
                        {QStringLiteral("channelId"), channel.channelGuid},
                        {QStringLiteral("filePath"), QDir::toNativeSeparators(picture)},
                        {QStringLiteral("thumbnail"), thumbnailOf(frame)}});
    if (const QString video = copied(mediaDir, target, QStringLiteral("demo.avi")); !video.isEmpty())
        state->addFile({{QStringLiteral("type"), 1},
                        {QStringLiteral("time"), now},
                        {QStringLiteral("channelId"), channel.channelGuid},
                        {QStringLiteral("filePath"), QDir::toNativeSeparators(video)},
                        {QStringLiteral("thumbnail"), thumbnailOf(frame)}});
    if (const QString tone = copied(mediaDir, target, QStringLiteral("tone.wav")); !tone.isEmpty())
        state->updateAlarmConfig({{QStringLiteral("soundFile"), QDir::toNativeSeparators(tone)}});
}

} // namespace DemoMedia
