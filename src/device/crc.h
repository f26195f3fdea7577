// CRC-16/MODBUS, the check that ends every frame on the bus: polynomial 0xA001 (reflected 0x8005),
// start 0xFFFF, no final XOR, sent low byte first.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Check over data[0..count-1] into lo and hi. A count of 0 or less covers nothing and gives FF FF.
// Reads nothing past data[count-1], so it can cover a prefix of a longer array.
void CalcCrc(const QByteArray &data, int count, quint8 &lo, quint8 &hi);

// True when count is at least 3 and data[count-2], data[count-1] hold the check of the bytes before them.
bool CheckCrc(const QByteArray &data, int count);

// The check as one number (low byte = first byte on the wire), for callers that want a value.
quint16 crc16(const char *data, qsizetype count);
