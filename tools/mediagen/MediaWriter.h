#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// Builders of small media files written directly from their container formats.
namespace MediaWriter {

// An AVI file with one MJPEG video stream: each entry of jpegFrames is one complete JPEG
// picture of the given size, shown for 1/fps of a second (written by MjpegAviWriter); empty when it cannot be
// made.
QByteArray mjpegAvi(const QList<QByteArray>& jpegFrames, QSize size, int fps);

// A RIFF/WAVE file of 16-bit mono PCM holding a sine tone.
QByteArray sineWav(double frequencyHz, double seconds, int sampleRate);

} // namespace MediaWriter
