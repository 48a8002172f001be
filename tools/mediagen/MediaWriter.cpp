/*
 * Builds whole media files in memory and returns their bytes. The AVI side drives MjpegAviWriter
 * over a QBuffer, while the WAV side assembles its RIFF chunks directly with chunk().
 */
#include "MediaWriter.h"

#include "RiffBytes.h"

#include "MjpegAviWriter.h"

#include <QBuffer>

#include <cmath>

namespace {

using RiffBytes::putU16;
using RiffBytes::putU32;

// A chunk: four-character code, little-endian size, data, padded to an even length.
QByteArray chunk(const char* fourCc, const QByteArray& data)
{
    // The size field counts the data without the pad byte.
    QByteArray out(fourCc, 4);
    putU32(out, quint32(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}

} // namespace

QByteArray MediaWriter::mjpegAvi(const QList<QByteArray>& jpegFrames, QSize size, int fps)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    MjpegAviWriter writer(&buffer);
    // fps is tested before the cast, which would turn a negative value into a huge rate. Once ok
    // is false, the remaining steps are skipped and the result is empty.
    bool ok = fps > 0 && writer.begin(size, quint32(fps));
    for (const QByteArray& frame : jpegFrames)
        ok = ok && writer.addFrame(frame);
    ok = ok && writer.finish();
    buffer.close();
    return ok ? bytes : QByteArray();
}

QByteArray MediaWriter::sineWav(double frequencyHz, double seconds, int sampleRate)
{
    const int samples = int(seconds * sampleRate);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // Half amplitude, so peaks reach about 16383 of 32767.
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

    QByteArray wave("WAVE");
    wave.append(chunk("fmt ", fmt) + chunk("data", pcm));
    QByteArray out("RIFF");
    // Counts what follows the 8-byte RIFF header: 4 for "WAVE", 24 for the fmt chunk, 8 for the
    // data header, plus the samples, so 36 + pcm.size().
    putU32(out, quint32(wave.size()));
    return out + wave;
}
