#include "MediaWriter.h"

#include <QtEndian>

#include <cmath>

namespace {

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putFourCc(QByteArray& out, const char* fourCc)
{
    out.append(fourCc, 4);
}

// A chunk: four-character code, little-endian size, data, padded to an even length.
QByteArray chunk(const char* fourCc, const QByteArray& data)
{
    QByteArray out;
    putFourCc(out, fourCc);
    putU32(out, quint32(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}

// A LIST (or RIFF) chunk: its form type followed by the already encoded sub-chunks.
QByteArray list(const char* listType, const char* formType, const QByteArray& body)
{
    QByteArray data;
    putFourCc(data, formType);
    data.append(body);
    QByteArray out;
    putFourCc(out, listType);
    putU32(out, quint32(data.size()));
    out.append(data);
    return out;
}

quint32 largestFrame(const QList<QByteArray>& frames)
{
    qsizetype largest = 0;
    for (const QByteArray& frame : frames)
        largest = qMax(largest, frame.size());
    return quint32(largest + 8);
}

constexpr quint32 kAvifHasIndex = 0x10;
constexpr quint32 kAviifKeyFrame = 0x10;

QByteArray mainHeader(const QList<QByteArray>& frames, QSize size, int fps)
{
    const quint32 buffer = largestFrame(frames);
    QByteArray avih;
    putU32(avih, quint32(1000000 / fps)); // microseconds per frame
    putU32(avih, buffer * quint32(fps));  // maximum bytes per second
    putU32(avih, 0);                      // padding granularity
    putU32(avih, kAvifHasIndex);
    putU32(avih, quint32(frames.size()));
    putU32(avih, 0); // initial frames
    putU32(avih, 1); // streams
    putU32(avih, buffer);
    putU32(avih, quint32(size.width()));
    putU32(avih, quint32(size.height()));
    for (int i = 0; i < 4; ++i)
        putU32(avih, 0);
    return chunk("avih", avih);
}

QByteArray streamList(const QList<QByteArray>& frames, QSize size, int fps)
{
    QByteArray strh;
    putFourCc(strh, "vids");
    putFourCc(strh, "MJPG");
    putU32(strh, 0); // flags
    putU16(strh, 0); // priority
    putU16(strh, 0); // language
    putU32(strh, 0); // initial frames
    putU32(strh, 1); // scale
    putU32(strh, quint32(fps));
    putU32(strh, 0); // start
    putU32(strh, quint32(frames.size()));
    putU32(strh, largestFrame(frames));
    putU32(strh, 0xFFFFFFFF); // quality: default
    putU32(strh, 0);          // sample size: varies
    putU16(strh, 0);
    putU16(strh, 0);
    putU16(strh, quint16(size.width()));
    putU16(strh, quint16(size.height()));

    QByteArray strf; // BITMAPINFOHEADER
    putU32(strf, 40);
    putU32(strf, quint32(size.width()));
    putU32(strf, quint32(size.height()));
    putU16(strf, 1);  // planes
    putU16(strf, 24); // bits per pixel
    putFourCc(strf, "MJPG");
    putU32(strf, quint32(size.width() * size.height() * 3));
    for (int i = 0; i < 4; ++i)
        putU32(strf, 0);

    return list("LIST", "strl", chunk("strh", strh) + chunk("strf", strf));
}

} // namespace

QByteArray MediaWriter::mjpegAvi(const QList<QByteArray>& jpegFrames, QSize size, int fps)
{
    const QByteArray hdrl =
        list("LIST", "hdrl", mainHeader(jpegFrames, size, fps) + streamList(jpegFrames, size, fps));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray& frame : jpegFrames) {
        putFourCc(idx1, "00dc");
        putU32(idx1, kAviifKeyFrame);
        putU32(idx1, quint32(4 + movi.size())); // offset from the "movi" form type
        putU32(idx1, quint32(frame.size()));
        movi.append(chunk("00dc", frame));
    }

    return list("RIFF", "AVI ", hdrl + list("LIST", "movi", movi) + chunk("idx1", idx1));
}

QByteArray MediaWriter::sineWav(double frequencyHz, double seconds, int sampleRate)
{
    const int samples = int(seconds * sampleRate);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double value = 0.5 * std::sin(2.0 * M_PI * frequencyHz * i / sampleRate);
        putU16(pcm, quint16(qint16(value * 32767)));
    }

    QByteArray fmt;
    putU16(fmt, 1); // PCM
    putU16(fmt, 1); // mono
    putU32(fmt, quint32(sampleRate));
    putU32(fmt, quint32(sampleRate * 2)); // bytes per second
    putU16(fmt, 2);                       // block align
    putU16(fmt, 16);                      // bits per sample

    return list("RIFF", "WAVE", chunk("fmt ", fmt) + chunk("data", pcm));
}
