// Typed numbers and unit addresses, typed values to register contents, the clock and text-block writes.
#include "commands.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace commands {

namespace {

// Longest piece of the user's text quoted back in a message; a pasted page would swamp the box.
constexpr int QuoteLimit = 40;

QString quoted(const QString &text)
{
    QString shown = text;
    if (shown.size() > QuoteLimit)
        shown = shown.left(QuoteLimit) + QChar(0x2026);
    return QChar(0x201C) + shown + QChar(0x201D);
}

bool startsWithAt(QStringView s, qsizetype at, QStringView what)
{
    return !what.isEmpty() && s.mid(at).startsWith(what);
}

enum class Parse { Empty, NotNumber, Number };

struct Parsed
{
    Parse kind = Parse::NotNumber;
    double value = 0; // may be infinite for a very long run of digits
};

// A decimal number with optional sign and fraction. Digits may be any Unicode decimal digits (a
// full-width IME gives U+FF10..U+FF19). The decimal point is the locale's; '.' and the full-width '．'
// are taken as well unless the locale groups digits with '.', because the window shows values read
// from the device with '.' and a user copies them back. Group separators and exponents are refused:
// "1.000" in a German locale must not silently become 1.
Parsed parseNumber(const QString &text, const QLocale &locale)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {Parse::Empty, 0};

    qsizetype i = 0;
    bool negative = false;
    const QString localeMinus = locale.negativeSign();
    const QString localePlus = locale.positiveSign();
    if (startsWithAt(s, 0, localeMinus)) {
        negative = true;
        i = localeMinus.size();
    } else if (startsWithAt(s, 0, localePlus)) {
        i = localePlus.size();
    } else if (s[0] == u'-' || s[0] == QChar(0x2212) || s[0] == QChar(0xFF0D)) {
        negative = true;
        i = 1;
    } else if (s[0] == u'+' || s[0] == QChar(0xFF0B)) {
        i = 1;
    }

    const QString point = locale.decimalPoint();
    const bool plainPointToo = locale.groupSeparator() != QStringLiteral(".");
    QByteArray ascii = negative ? QByteArray("-") : QByteArray();
    bool seenPoint = false;
    int digits = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isDigit()) {
            ascii += char('0' + c.digitValue());
            ++digits;
            ++i;
        } else if (!seenPoint && startsWithAt(s, i, point)) {
            ascii += '.';
            seenPoint = true;
            i += point.size();
        } else if (!seenPoint && plainPointToo && (c == u'.' || c == QChar(0xFF0E))) {
            ascii += '.';
            seenPoint = true;
            ++i;
        } else {
            return {Parse::NotNumber, 0};
        }
    }
    if (digits == 0)
        return {Parse::NotNumber, 0};

    bool ok = false;
    double value = ascii.toDouble(&ok);
    if (!ok) {
        // Without an exponent only the double's range fails: a huge whole part, or a fraction too
        // small to tell from 0. Both are still numbers to the user.
        const qsizetype dot = ascii.indexOf('.');
        const QByteArray whole = dot < 0 ? ascii : ascii.left(dot);
        const bool huge =
            std::any_of(whole.begin(), whole.end(), [](char c) { return c >= '1' && c <= '9'; });
        value = !huge ? 0.0 : negative ? -HUGE_VAL : HUGE_VAL;
    }
    return {Parse::Number, value};
}

// Nearest integer, a value exactly halfway going to the even one. Independent of the FPU rounding mode.
double roundHalfEven(double y)
{
    if (!std::isfinite(y))
        return y;
    double r = std::floor(y);
    const double fraction = y - r; // exact: y and floor(y) share an exponent range
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    return r;
}

QLocale plainLocale(const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString rangeHint(device::Encoding encoding, const QLocale &locale)
{
    const QLocale l = plainLocale(locale);
    const device::Range r = device::rangeOf(encoding);
    if (encoding == device::Encoding::Tenths)
        return QCoreApplication::translate("commands", "请输入 %1 到 %2 之间的数（精确到 %3）。")
            .arg(l.toString(r.low / 10.0, 'f', 1), l.toString(r.high / 10.0, 'f', 1),
                 l.toString(0.1, 'f', 1));
    return QCoreApplication::translate("commands", "请输入 %1 到 %2 之间的数。")
        .arg(l.toString(r.low), l.toString(r.high));
}

} // namespace

Request refused(const QString &message)
{
    Request r;
    r.error = message;
    return r;
}

std::optional<quint16> encodeTyped(device::Encoding encoding, const QString &typed, const QLocale &locale,
                                   QString *error)
{
    const Parsed p = parseNumber(typed, locale);
    if (p.kind == Parse::Empty) {
        *error =
            QCoreApplication::translate("commands", "没有输入数值。\n%1").arg(rangeHint(encoding, locale));
        return std::nullopt;
    }
    if (p.kind == Parse::NotNumber) {
        *error = QCoreApplication::translate("commands", "%1不是有效的数值。\n%2")
                     .arg(quoted(typed.trimmed()), rangeHint(encoding, locale));
        return std::nullopt;
    }
    const device::Range r = device::rangeOf(encoding);
    const double n = roundHalfEven(encoding == device::Encoding::Tenths ? p.value * 10.0 : p.value);
    if (!(n >= r.low && n <= r.high)) {
        *error = QCoreApplication::translate("commands", "%1超出范围。\n%2")
                     .arg(quoted(typed.trimmed()), rangeHint(encoding, locale));
        return std::nullopt;
    }
    return device::encodeWord(encoding, int(n));
}

std::optional<quint8> parseUnitAddress(const QString &text, const QLocale &locale)
{
    const Parsed p = parseNumber(text, locale);
    if (p.kind != Parse::Number || p.value != std::floor(p.value) || p.value < rtu::BroadcastUnit ||
        p.value > MaxUnitAddress)
        return std::nullopt;
    return quint8(p.value);
}

QString unitAddressError(const QString &text, const QLocale &locale)
{
    if (parseUnitAddress(text, locale))
        return {};
    const QString hint =
        QCoreApplication::translate(
            "commands", "设备地址应为 0 到 %1 之间的整数（0 为广播地址，总线上所有设备都会响应）。")
            .arg(MaxUnitAddress);
    if (text.trimmed().isEmpty())
        return QCoreApplication::translate("commands", "没有填写设备地址。\n%1").arg(hint);
    return QCoreApplication::translate("commands", "设备地址%1无效。\n%2").arg(quoted(text.trimmed()), hint);
}

std::optional<double> parseTypedNumber(const QString &text, const QLocale &locale)
{
    const Parsed p = parseNumber(text, locale);
    if (p.kind != Parse::Number || !std::isfinite(p.value))
        return std::nullopt;
    return p.value;
}

QString clockText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    //: The device clock just set: year, month, day, hour, minute, second
    return QCoreApplication::translate("commands", "%1年%2月%3日%4时%5分%6秒")
        .arg(QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')), two(d.month()), two(d.day()),
             two(t.hour()), two(t.minute()), two(t.second()));
}

Request buildClockWrite(const QDateTime &when, quint8 unit)
{
    if (!when.isValid())
        return refused(QCoreApplication::translate("commands", "无法读取电脑的当前时间，没有设置设备时钟。"));
    Request r;
    r.frame = device::writeBlockRequest(unit, device::ClockRegister, device::clockWords(when));
    r.frame.append(2, '\0'); // room for the check
    r.replyKind = 0;
    r.monitorCount = int(r.frame.size());
    return r;
}

Request buildServerAddressWrite(const QString &text, quint8 unit)
{
    const QString refusal = device::serverAddressRefusal(text);
    if (!refusal.isEmpty())
        return refused(refusal);
    // The device ignores the twelve zero bytes after the request, whose last two the link fills (with
    // 00 00, since a CRC over a valid frame is 0).
    Request r;
    r.frame = device::serverAddressRequest(unit, text);
    r.monitorCount = int(r.frame.size());
    r.frame.append(12, '\0');
    r.replyKind = 0;
    return r;
}

} // namespace commands
