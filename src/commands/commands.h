// Typed texts to requests: the number notation of the window's boxes and of qm27ctl, the unit address,
// typed values to register contents, and the clock and text-block writes. Builders are pure: no I/O, no
// widgets. A request comes back as the link's Outgoing value, without its CRC (the last two bytes are 0);
// DeviceLink::send completes it.
#pragma once

#include "device/codec.h"
#include "device/rtuframe.h"
#include "link/exchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace commands {

inline constexpr int MaxUnitAddress = rtu::MaxUnitAddress; // highest Modbus unit address; 0 is broadcast

// What to send (frame complete but for the CRC, reply kind, bytes the monitor line shows; the frame is
// empty when refused), or the message for the user that refuses it.
struct Request : Outgoing
{
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// A refusal: the message and no frame.
Request refused(const QString &message);

// The register content of a number typed for a single register of encoding (byte, unsigned or tenths),
// or nothing with *error the message for the user: not a number, empty, or out of range after rounding
// half to even (tenths: ten times the value, -32768 to 32767).
std::optional<quint16> encodeTyped(device::Encoding encoding, const QString &typed, const QLocale &locale,
                                   QString *error);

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

// "2024年03月05日14时07分09秒" ("2024-03-05 14:07:09" in English), the text the window and qm27ctl
// clock show for the clock they set.
QString clockText(const QDateTime &when);
// The 23-byte function-16 write of registers 60 to 66 in packed BCD (weekday Monday 1 .. Sunday 7 as a
// plain number), all seven fields from the one reading `when`: the window reads the clock once for the
// frame and for its text, so a press at the turn of a year cannot mix two years. An invalid reading is
// refused. Reply kind 0, monitor count 23.
Request buildClockWrite(const QDateTime &when, quint8 unit);

// The window's 51-byte server-address write: the 39-byte request of device::serverAddressRequest with its
// own CRC at offsets 37 and 38, then the twelve zero bytes the window has always sent after it; monitor
// count 39 (the request proper). A batch sends the request alone: a device that frames by length would
// take the zeros for the start of the next frame. Refuses what device::serverAddressRefusal refuses.
Request buildServerAddressWrite(const QString &text, quint8 unit);

} // namespace commands
