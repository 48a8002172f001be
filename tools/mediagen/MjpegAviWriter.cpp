/*
 * Streams an MJPEG AVI to a device while keeping just the index and a few counters in memory. The
 * headers have a fixed length, so begin() can write provisional ones and finish() can overwrite
 * them in place once the totals are known. Calls must run begin(), addFrame() for the frames, then
 * finish(), with one writer per file, since begin() does not reset the counters. Writes go through
 * put(), whose first failure blocks later ones.
 */
#include "MjpegAviWriter.h"

#include "RiffBytes.h"

#include <QIODevice>

namespace {

using RiffBytes::putU16;
using RiffBytes::putU32;

void putFourCc(QByteArray& out, const char* fourCc)
{
    out.append(fourCc, 4);
}

// A chunk header: four-character code and little-endian size.
void putChunkHeader(QByteArray& out, const char* fourCc, quint32 size)
{
    putFourCc(out, fourCc);
    putU32(out, size);
}

constexpr quint32 kAvifHasIndex = 0x10;
constexpr quint32 kAviifKeyFrame = 0x10;
// These sizes must match the fields headers() emits. They give 192 for kHdrlSize and 224 for
// kHeadersSize, which is where the first frame chunk starts.
constexpr qint64 kAvihSize = 56;
constexpr qint64 kStrhSize = 56;
constexpr qint64 kStrfSize = 40;
// "hdrl" + avih chunk + the strl list (strh and strf chunks).
constexpr qint64 kHdrlSize = 4 + (8 + kAvihSize) + (8 + 4 + (8 + kStrhSize) + (8 + kStrfSize));
// RIFF header + hdrl list + the movi list's header.
constexpr qint64 kHeadersSize = 12 + (8 + kHdrlSize) + 12;

} // namespace

MjpegAviWriter::MjpegAviWriter(QIODevice* device) : m_device(device) {}

bool MjpegAviWriter::begin(QSize size, quint32 rate, quint32 scale)
{
    // A sequential device is refused because finish() has to seek back. The device should stand at
    // position 0, as that is where the final headers go.
    if (size.isEmpty() || rate == 0 || scale == 0 || !m_device || m_device->isSequential())
        return false;
    m_size = size;
    // A non-zero rate also marks the writer as begun; addFrame() and finish() test for it.
    m_rate = rate;
    m_scale = scale;
    return put(headers());
}

bool MjpegAviWriter::addFrame(const QByteArray& jpeg)
{
    const qint64 chunkSize = 8 + jpeg.size() + (jpeg.size() % 2);
    // The file size if finished after this frame: headers, frames, index header and entries, with
    // 32 bytes that cover the new 16-byte entry. Refusing here writes nothing and leaves m_failed
    // unset, so finish() can still complete the file.
    const qint64 fileAfter = kHeadersSize + m_moviBytes + chunkSize + 8 + m_index.size() + 32;
    if (m_failed || m_rate == 0 || jpeg.isEmpty() || fileAfter > kMaxFileSize)
        return false;
    QByteArray chunk;
    chunk.reserve(chunkSize);
    putChunkHeader(chunk, "00dc", quint32(jpeg.size()));
    chunk.append(jpeg);
    if (jpeg.size() % 2)
        chunk.append('\0');
    if (!put(chunk))
        return false;
    // The index grows only after the frame is on the device. frameCount() is derived from its
    // length, so an entry must stay 16 bytes.
    putFourCc(m_index, "00dc");
    putU32(m_index, kAviifKeyFrame);
    // The first frame has offset 4. If it holds 1001 bytes, its chunk takes 8 + 1001 + 1 = 1010
    // and the second frame has offset 1014.
    putU32(m_index, quint32(4 + m_moviBytes)); // offset from the "movi" form type
    putU32(m_index, quint32(jpeg.size()));
    m_moviBytes += chunkSize;
    m_largest = qMax(m_largest, quint32(chunkSize));
    return true;
}

bool MjpegAviWriter::finish()
{
    if (m_failed || m_rate == 0)
        return false;
    QByteArray idx1;
    putChunkHeader(idx1, "idx1", quint32(m_index.size()));
    idx1.append(m_index);
    if (!put(idx1))
        return false;
    // Set after the index is written and before headers() runs, because headers() then adds the
    // index to the RIFF size.
    m_finished = true;
    const qint64 end = m_device->pos();
    return m_device->seek(0) && put(headers()) && m_device->seek(end);
}

bool MjpegAviWriter::put(const QByteArray& bytes)
{
    // A short write counts as failure, and after one failure nothing more is written.
    if (m_failed || m_device->write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

QByteArray MjpegAviWriter::headers() const
{
    const quint32 frames = quint32(frameCount());
    const quint32 width = quint32(m_size.width());
    const quint32 height = quint32(m_size.height());
    const qint64 fileSize = kHeadersSize + m_moviBytes + (m_finished ? 8 + m_index.size() : 0);
    QByteArray out;
    out.reserve(kHeadersSize);
    // RIFF sizes leave out their own 8-byte header, so begin() writes 216 here.
    putChunkHeader(out, "RIFF", quint32(fileSize - 8));
    putFourCc(out, "AVI ");
    putChunkHeader(out, "LIST", quint32(kHdrlSize));
    putFourCc(out, "hdrl");

    putChunkHeader(out, "avih", kAvihSize);
    putU32(out, quint32(1000000.0 * m_scale / m_rate + 0.5)); // microseconds per frame
    // Peak bytes per second, as if each frame were the largest: 50000 bytes at 30/1 gives 1500001.
    // The product is taken in 64 bits and capped to fit the field.
    putU32(out, quint32(qMin<quint64>(0xFFFFFFFF, quint64(m_largest) * m_rate / m_scale + 1)));
    putU32(out, 0); // padding granularity
    putU32(out, kAvifHasIndex);
    putU32(out, frames);
    putU32(out, 0); // initial frames
    putU32(out, 1); // streams
    putU32(out, m_largest);
    putU32(out, width);
    putU32(out, height);
    for (int i = 0; i < 4; ++i)
        putU32(out, 0);

    putChunkHeader(out, "LIST", quint32(4 + (8 + kStrhSize) + (8 + kStrfSize)));
    putFourCc(out, "strl");
    putChunkHeader(out, "strh", kStrhSize);
    putFourCc(out, "vids");
    putFourCc(out, "MJPG");
    putU32(out, 0); // flags
    putU16(out, 0); // priority
    putU16(out, 0); // language
    putU32(out, 0); // initial frames
    putU32(out, m_scale);
    putU32(out, m_rate);
    putU32(out, 0); // start
    putU32(out, frames);
    putU32(out, m_largest);
    putU32(out, 0xFFFFFFFF); // quality: default
    putU32(out, 0);          // sample size: varies
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, quint16(width));
    putU16(out, quint16(height));

    putChunkHeader(out, "strf", kStrfSize); // BITMAPINFOHEADER
    putU32(out, 40);
    putU32(out, width);
    putU32(out, height);
    putU16(out, 1);  // planes
    putU16(out, 24); // bits per pixel
    putFourCc(out, "MJPG");
    // Size of an uncompressed 24-bit picture: 640 by 480 gives 921600.
    putU32(out, width * height * 3);
    for (int i = 0; i < 4; ++i)
        putU32(out, 0);

    putChunkHeader(out, "LIST", quint32(4 + m_moviBytes));
    putFourCc(out, "movi");
    // A length change here without matching constants would make finish() overwrite the first
    // frame or leave a gap before it.
    Q_ASSERT(out.size() == kHeadersSize);
    return out;
}
