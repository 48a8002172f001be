#pragma once

#include <QByteArray>
#include <QtEndian>

// The little-endian fields of RIFF files (AVI and WAV), appended to a byte array.
namespace RiffBytes {

inline void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void putU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace RiffBytes
