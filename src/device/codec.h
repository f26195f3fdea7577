// Register contents to typed values and back, once for every encoding of the register map: the single
// registers' numbers, the text block and the clock block, and the requests that carry them.
#pragma once

#include "registermap.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Stores the signed 16-bit value of hi·256 + lo in target (0xFFCE gives -50).
void byte_to_Integer(float &target, quint8 hi, quint8 lo);

namespace device {

// The values a single register of an encoding holds.
struct Range
{
    int low;
    int high;
};
inline constexpr Range OnOffRange{0, 1};
inline constexpr Range ByteRange{0, 255};
inline constexpr Range UnsignedRange{0, 65535};
inline constexpr Range TenthsRange{-32768, 32767}; // in tenths: -3276.8 to 3276.7
// The range of a single-register encoding; {0, 0} for the text and clock blocks.
Range rangeOf(Encoding encoding);

// The register content of value, or nothing when value is outside the encoding's range (or the
// encoding is a block's). Negative tenths travel as two's complement: -50 as FF CE.
std::optional<quint16> encodeWord(Encoding encoding, int value);
// The value a register content holds: on/off 1 or 0, a byte its low byte, unsigned as it is, tenths signed.
int decodeWord(Encoding encoding, quint16 word);

// Ten times a value as the register holds it, shown as the shortest plain decimal: 255 -> "25.5",
// 1000 -> "100", -1 -> "-0.1".
QString tenthsText(int raw);
// The fill an indicator shows for an on/off content, 0x00BBGGRR: 1 gives 255, pure red.
quint32 onOffColour(int content);

// Why text cannot be written to the text block (more than MaxServerAddressLength characters, or any
// outside printable ASCII 0x20..0x7E, the same byte in every code page), as a message for the user;
// empty when it can.
QString serverAddressRefusal(const QString &text);
// The text block's register contents for text that serverAddressRefusal accepts: two characters a
// register, zeros after them, the length in the last byte.
QList<quint16> encodeText(const QString &text);
// The text the block's register contents hold (missing words read as 0). A byte that is no whole
// character in the system's 8-bit code page becomes U+FFFD.
QString decodeText(const QList<quint16> &words);
// The text block of a read reply: byte 32 holds the length, the characters start at byte 3. Returns
// false when the block is too short for the length it names.
bool textBlock(const QByteArray &block, QString *text);

// The clock block's register contents for when: year (two digits), month, day, hour, minute in packed
// BCD, weekday Monday 1 .. Sunday 7 as a plain number, second in BCD.
QList<quint16> clockWords(const QDateTime &when);

// Requests without their check bytes: a function-6 write of one register, a function-3 read of a row
// (its whole block) and a function-16 write of words from reg.
QByteArray writeRequest(quint8 unit, const Register &row, int channel, quint16 word);
QByteArray readRequest(quint8 unit, const Register &row, int channel);
QByteArray writeBlockRequest(quint8 unit, quint16 reg, const QList<quint16> &words);

// The 39-byte function-16 request that writes text to the text block (registers 70 to 84), with its
// check; empty when serverAddressRefusal refuses the text.
QByteArray serverAddressRequest(quint8 unit, const QString &text);

} // namespace device
