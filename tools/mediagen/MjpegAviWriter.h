#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

class QIODevice;

// Writes an AVI file with one MJPEG video stream to a seekable device, one frame at a
// time, so that a long recording never has to be held in memory: begin() writes the
// headers with empty counts, addFrame() appends a frame, finish() appends the index and
// writes the headers again with the real counts and sizes. Frames are shown at rate/scale
// frames per second (a rational, so that any number of frames can fill any period).
class MjpegAviWriter
{
public:
    // The file stays below this size: the 32-bit sizes of a plain AVI allow no more, and
    // players read a plain AVI's index only up to the first gigabyte.
    static constexpr qint64 kMaxFileSize = 1000 * 1000 * 1000;

    explicit MjpegAviWriter(QIODevice* device);

    // False when the headers cannot be written, or on a size, rate or scale of 0.
    bool begin(QSize size, quint32 rate, quint32 scale = 1);
    // One complete JPEG picture of the size given to begin(). False when it cannot be
    // written or would take the file past kMaxFileSize.
    bool addFrame(const QByteArray& jpeg);
    // Writes the index and the final headers; the device is left at the end of the file.
    bool finish();

    int frameCount() const { return int(m_index.size() / 16); }

private:
    QByteArray headers() const;
    bool put(const QByteArray& bytes);

    QIODevice* m_device;
    QSize m_size;
    quint32 m_rate = 0;
    quint32 m_scale = 1;
    qint64 m_moviBytes = 0; // the frame chunks written so far
    quint32 m_largest = 0;  // the largest frame chunk, its header included
    QByteArray m_index;     // the idx1 entries, 16 bytes a frame
    bool m_failed = false;
    bool m_finished = false; // the index is written
};
