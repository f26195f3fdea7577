// Test helper: a request or reply body completed with its CRC-16/MODBUS, low byte first, as on the bus.
#pragma once

#include "link/crc.h"

#include <QByteArray>

inline QByteArray withCrc(const QByteArray &body)
{
    const quint16 crc = crc16(body.constData(), body.size());
    QByteArray block = body;
    block.append(char(crc & 0xFF));
    block.append(char(crc >> 8));
    return block;
}
