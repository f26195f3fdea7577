// Modbus RTU frame bytes as the bus carries them: 16-bit words high byte first, the request header of
// unit, function, register and count (or value), and the CRC-16/MODBUS check appended low byte first.
// Every piece of code that builds or reads a frame (device model, link, simulated device, tests) uses
// these.
#pragma once

#include "crc.h"

#include <QByteArray>
#include <QtGlobal>

namespace rtu {

// Function codes the device speaks.
inline constexpr quint8 ReadHolding = 0x03;
inline constexpr quint8 WriteSingle = 0x06;
inline constexpr quint8 WriteMultiple = 0x10;
// An exception reply carries the request's function with this bit set, then the exception code.
inline constexpr quint8 ExceptionBit = 0x80;

// The exception codes a device or a gateway in front of it may answer with.
enum ExceptionCode : quint8 {
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    ServerDeviceFailure = 0x04,
    Acknowledge = 0x05,
    ServerDeviceBusy = 0x06,
    MemoryParityError = 0x08,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetNoResponse = 0x0B,
};

// Registers one read may ask for: 250 data bytes keep the reply within a 256-byte frame.
inline constexpr quint16 MaxReadCount = 125;
// Registers one function-16 write may carry: 246 data bytes keep the request within a 256-byte frame.
inline constexpr quint16 MaxWriteCount = 123;

// Unit addresses: 0 is broadcast (every device on the bus answers), a device has one of 1 to 247.
inline constexpr int BroadcastUnit = 0;
inline constexpr int MinUnitAddress = 1;
inline constexpr int MaxUnitAddress = 247;

inline quint8 byteAt(const QByteArray &frame, qsizetype at)
{
    return static_cast<quint8>(frame.at(at));
}

// The word at frame[at], frame[at + 1], high byte first. The caller checks the size.
inline quint16 wordAt(const QByteArray &frame, qsizetype at)
{
    return static_cast<quint16>(byteAt(frame, at) << 8 | byteAt(frame, at + 1));
}

inline void appendWord(QByteArray &frame, quint16 word)
{
    frame.append(static_cast<char>(word >> 8));
    frame.append(static_cast<char>(word & 0xFF));
}

// unit, function, register high/low, count-or-value high/low: the first six bytes of a function 3, 6 or
// 16 request, and of a function 6 or 16 reply.
inline QByteArray header(quint8 unit, quint8 function, quint16 reg, quint16 countOrValue)
{
    QByteArray frame;
    frame.reserve(8);
    frame.append(static_cast<char>(unit));
    frame.append(static_cast<char>(function));
    appendWord(frame, reg);
    appendWord(frame, countOrValue);
    return frame;
}

// The frame with its check appended, low byte first.
inline QByteArray withCrc(QByteArray frame)
{
    const quint16 crc = crc16(frame.constData(), frame.size());
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

// Writes the check of frame[0..size-3] into its last two bytes (a frame built with room for it).
inline void fillCrc(QByteArray &frame)
{
    if (frame.size() < 2)
        return;
    const quint16 crc = crc16(frame.constData(), frame.size() - 2);
    frame[frame.size() - 2] = static_cast<char>(crc & 0xFF);
    frame[frame.size() - 1] = static_cast<char>(crc >> 8);
}

} // namespace rtu
