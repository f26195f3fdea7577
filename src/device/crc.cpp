// CRC-16/MODBUS over byte arrays.
#include "crc.h"

#include <algorithm>

quint16 crc16(const char *data, qsizetype count)
{
    quint32 crc = 0xFFFF;
    for (qsizetype i = 0; i < count; ++i) {
        // Each byte enters the low end and is shifted out over eight rounds; the value never
        // exceeds 16 bits, so the cast at return loses nothing.
        crc ^= static_cast<quint8>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return static_cast<quint16>(crc);
}

void CalcCrc(const QByteArray &data, int count, quint8 &lo, quint8 &hi)
{
    // Clamping makes a negative count cover nothing and keeps a count past the array's end from
    // reading beyond it.
    const qsizetype n = std::clamp<qsizetype>(count, 0, data.size());
    const quint16 crc = crc16(data.constData(), n);
    lo = crc & 0xFF;
    hi = crc >> 8;
}

bool CheckCrc(const QByteArray &data, int count)
{
    // Three bytes is the least that holds one covered byte plus its two check bytes.
    if (count < 3 || count > data.size())
        return false;
    quint8 lo = 0, hi = 0;
    CalcCrc(data, count - 2, lo, hi);
    return lo == static_cast<quint8>(data[count - 2]) && hi == static_cast<quint8>(data[count - 1]);
}
