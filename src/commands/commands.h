// Every device command as data, and the builders that turn a row and the window's texts into a request.
// Builders are pure: no I/O, no widgets. A request comes back as the link's Outgoing value, without its
// CRC (the last two bytes are 0); DeviceLink::send completes it.
#pragma once

#include "link/exchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <span>

namespace commands {

inline constexpr int ChannelCount = 8;            // T1..T6, ST, SRH
inline constexpr int MaxUnitAddress = 247;        // highest Modbus unit address; 0 is broadcast
inline constexpr int MaxServerAddressLength = 29; // text bytes in the server-address block

// Where a written register content comes from.
enum class Source {
    None,        // a read
    On,          // writes 00 01
    Off,         // writes 00 00
    ByteBox,     // the number typed in valueBox, 0 to 255
    UnsignedBox, // the number typed in valueBox, 0 to 65535
    TenthsBox,   // ten times the number typed in valueBox, -32768 to 32767, two's complement
};

struct CommandRow
{
    const char *button;     // objectName of the button
    quint16 reg;            // the register, or the block base for channel commands
    quint8 function;        // 3 or 6
    Source source;          // Source::None for reads
    const char *valueBox;   // box read by a write, nullptr otherwise
    quint8 replyKind;       // decoder of the reply; 0 for writes
    const char *channelBox; // RYCH, adjustCH or slch for channel commands, nullptr otherwise
    quint16 readCount = 1;  // registers read (15 for the server-address block)
};

// Every single-register command of the window (fixed registers, channel blocks, the server-address read).
std::span<const CommandRow> commandTable();
const CommandRow *findCommand(QStringView button);

// What to send (frame complete but for the CRC, reply kind, bytes the monitor line shows; the frame is
// empty when refused), or the message for the user that refuses it.
struct Request : Outgoing
{
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Builds the request of one row. unit is the device address; channel the channel box's list index
// (-1 when none is chosen; ignored by rows without a channel box); typed the text of the row's value box
// (ignored by rows without one). Refuses, with a message for the user and no frame, a channel row
// without a channel ("请选择通道") and a typed value that does not encode: not a number, empty, or out
// of range after rounding half to even (tenths: ten times the value, -32768 to 32767).
Request buildSingleRegister(const CommandRow &row, quint8 unit, int channel, const QString &typed,
                            const QLocale &locale = QLocale());

// The device address box: a whole number 0 to 247 in the same notation as typed values ("5", " 5 ",
// "5.0"). Refused text gives std::nullopt.
std::optional<quint8> parseUnitAddress(const QString &text, const QLocale &locale = QLocale());
// The message for a device address box text that parseUnitAddress refuses; empty when it is accepted.
QString unitAddressError(const QString &text, const QLocale &locale = QLocale());

// A typed number: blanks around it ignored (full-width ones too), an optional sign, decimal digits with
// an optional fraction after the locale's decimal point ('.' is taken as well where the locale doesn't
// group digits with '.'). No group separators, no exponent, no "inf"/"nan". std::nullopt when the text
// isn't such a number (an empty box included) or is too large for a double. Rounding is the caller's.
std::optional<double> parseTypedNumber(const QString &text, const QLocale &locale = QLocale());

// The clock as the clock command reads it: tests set the time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// "2024年03月05日14时07分09秒", the text shown in shijian: the window takes it from its own reading of
// the clock before calling buildClockWrite.
QString clockText(const QDateTime &when);
// The 23-byte function-16 write of registers 60 to 66 in packed BCD (weekday Monday 1 .. Sunday 7 as a
// plain number); each field reads the clock afresh, in register order. Reply kind 0, monitor count 23.
Request buildClockWrite(const Clock &clock, quint8 unit);

// The 51-byte server-address write: the 39-byte function-16 request of registers 70 to 84 with its own
// CRC at offsets 37 and 38, then twelve zero bytes; monitor count 39 (the request proper).
// Refuses more than 29 characters or any character outside printable ASCII (0x20..0x7E).
Request buildServerAddressWrite(const QString &text, quint8 unit);

} // namespace commands
