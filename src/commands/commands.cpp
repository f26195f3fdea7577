// The register map as one table of single-register commands, and the builders that turn a row, the
// channel box and the typed texts (or the clock, or the server address text) into request bytes.
#include "commands.h"

#include "link/rtuframe.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>

namespace commands {

namespace {

constexpr const char *RelayChannels = "RYCH";
constexpr const char *SensorChannels = "adjustCH";
constexpr const char *AlarmChannels = "slch";

// clang-format off
constexpr std::array<CommandRow, 43> Table = {{
    // button       reg  fn source               valueBox      kind channelBox
    // communication address
    {"Command46",    1, 3, Source::None,        nullptr,        1, nullptr},
    {"Command47",    1, 6, Source::ByteBox,     "addrbok",      0, nullptr},
    // flash storage enable, storage interval, stored record count
    {"Command36",   20, 3, Source::None,        nullptr,       51, nullptr},
    {"Command37",   20, 6, Source::On,          nullptr,        0, nullptr},
    {"Command38",   20, 6, Source::Off,         nullptr,        0, nullptr},
    {"Command65",   21, 3, Source::None,        nullptr,       30, nullptr},
    {"Command64",   21, 6, Source::UnsignedBox, "baocuntime",   0, nullptr},
    {"Command39",   22, 3, Source::None,        nullptr,       52, nullptr},
    // reconnect
    {"Command3",    44, 3, Source::None,        nullptr,        7, nullptr},
    {"Command1",    44, 6, Source::On,          nullptr,        0, nullptr},
    {"Command2",    44, 6, Source::Off,         nullptr,        0, nullptr},
    // connection mode: 1 by domain name, 0 by IP address
    {"Command4",    51, 3, Source::None,        nullptr,        3, nullptr},
    {"Command9",    51, 6, Source::On,          nullptr,        0, nullptr},
    {"Command10",   51, 6, Source::Off,         nullptr,        0, nullptr},
    // measurement update interval and backlight time (their frames are hidden on the window)
    {"Command19",   90, 3, Source::None,        nullptr,       46, nullptr},
    {"Command18",   90, 6, Source::UnsignedBox, "gxsd",         0, nullptr},
    {"Command17",   91, 3, Source::None,        nullptr,       45, nullptr},
    {"Command16",   91, 6, Source::UnsignedBox, "bgsj",         0, nullptr},
    // relay output tests; the device has no read for them
    {"Command97",   92, 6, Source::On,          nullptr,        0, nullptr},
    {"Command86",   92, 6, Source::Off,         nullptr,        0, nullptr},
    {"Command84",   93, 6, Source::On,          nullptr,        0, nullptr},
    {"Command85",   93, 6, Source::Off,         nullptr,        0, nullptr},
    // server-address block, read whole: registers 70 to 84
    {"Command11",   70, 3, Source::None,        nullptr,        8, nullptr, 15},
    // channel blocks: register = base + channel index
    {"Command93",  170, 3, Source::None,        nullptr,       41, RelayChannels},
    {"Command92",  170, 6, Source::On,          nullptr,        0, RelayChannels},
    {"Command91",  170, 6, Source::Off,         nullptr,        0, RelayChannels},
    {"Command27",  180, 3, Source::None,        nullptr,       15, RelayChannels},
    {"Command26",  180, 6, Source::TenthsBox,   "relayth",      0, RelayChannels},
    {"Command29",  190, 3, Source::None,        nullptr,       16, RelayChannels},
    {"Command28",  190, 6, Source::TenthsBox,   "relaytl",      0, RelayChannels},
    {"Command33",  200, 3, Source::None,        nullptr,       47, RelayChannels},
    {"Command34",  200, 6, Source::TenthsBox,   "T_H_HC",       0, RelayChannels},
    {"Command30",  210, 3, Source::None,        nullptr,       48, RelayChannels},
    {"Command31",  210, 6, Source::TenthsBox,   "T_L_HC",       0, RelayChannels},
    {"Command67",  220, 3, Source::None,        nullptr,       31, SensorChannels},
    {"Command66",  220, 6, Source::TenthsBox,   "tadjust",      0, SensorChannels},
    {"Command78",  230, 3, Source::None,        nullptr,       37, AlarmChannels},
    {"Command79",  230, 6, Source::On,          nullptr,        0, AlarmChannels},
    {"Command80",  230, 6, Source::Off,         nullptr,        0, AlarmChannels},
    {"Command72",  240, 3, Source::None,        nullptr,       33, AlarmChannels},
    {"Command73",  240, 6, Source::TenthsBox,   "slth",         0, AlarmChannels},
    {"Command70",  250, 3, Source::None,        nullptr,       34, AlarmChannels},
    {"Command71",  250, 6, Source::TenthsBox,   "sltl",         0, AlarmChannels},
}};
// clang-format on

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

QString rangeHint(Source source, const QLocale &locale)
{
    const QLocale l = plainLocale(locale);
    switch (source) {
    case Source::ByteBox:
        return QStringLiteral("请输入 %1 到 %2 之间的数。").arg(l.toString(0), l.toString(255));
    case Source::UnsignedBox:
        return QStringLiteral("请输入 %1 到 %2 之间的数。").arg(l.toString(0), l.toString(65535));
    case Source::TenthsBox:
        return QStringLiteral("请输入 %1 到 %2 之间的数（精确到 %3）。")
            .arg(l.toString(-3276.8, 'f', 1), l.toString(3276.7, 'f', 1), l.toString(0.1, 'f', 1));
    default:
        return {};
    }
}

// The 16-bit register content of a typed value, or the message that refuses it.
std::optional<quint16> encodeTyped(Source source, const QString &typed, const QLocale &locale, QString *error)
{
    const Parsed p = parseNumber(typed, locale);
    if (p.kind == Parse::Empty) {
        *error = QStringLiteral("没有输入数值。\n") + rangeHint(source, locale);
        return std::nullopt;
    }
    if (p.kind == Parse::NotNumber) {
        *error = quoted(typed.trimmed()) + QStringLiteral("不是有效的数值。\n") + rangeHint(source, locale);
        return std::nullopt;
    }

    double low = 0, high = 0, n = 0;
    switch (source) {
    case Source::ByteBox:
        low = 0, high = 255, n = roundHalfEven(p.value);
        break;
    case Source::UnsignedBox:
        low = 0, high = 65535, n = roundHalfEven(p.value);
        break;
    case Source::TenthsBox:
        low = -32768, high = 32767, n = roundHalfEven(p.value * 10.0);
        break;
    default:
        return quint16(0);
    }
    if (!(n >= low && n <= high)) {
        *error = quoted(typed.trimmed()) + QStringLiteral("超出范围。\n") + rangeHint(source, locale);
        return std::nullopt;
    }
    // Two's complement for the negative tenths: -50 travels as FF CE.
    return quint16(int(n) & 0xFFFF);
}

Request refused(const QString &message)
{
    Request r;
    r.error = message;
    return r;
}

quint8 bcd(int value)
{
    return quint8(((value / 10) % 10) << 4 | (value % 10));
}

} // namespace

std::span<const CommandRow> commandTable()
{
    return Table;
}

const CommandRow *findCommand(QStringView button)
{
    for (const CommandRow &row : Table)
        if (QLatin1StringView(row.button) == button)
            return &row;
    return nullptr;
}

Request buildSingleRegister(const CommandRow &row, quint8 unit, int channel, const QString &typed,
                            const QLocale &locale)
{
    int reg = row.reg;
    if (row.channelBox) {
        // Index -1 (nothing chosen, or text typed by hand) would address the register below the
        // block, which belongs to no channel.
        if (channel < 0 || channel >= ChannelCount)
            return refused(QStringLiteral("请选择通道"));
        reg += channel;
    }

    quint16 content = 0;
    switch (row.source) {
    case Source::None:
        content = row.readCount;
        break;
    case Source::On:
        content = 1;
        break;
    case Source::Off:
        content = 0;
        break;
    case Source::ByteBox:
    case Source::UnsignedBox:
    case Source::TenthsBox: {
        QString error;
        const std::optional<quint16> encoded = encodeTyped(row.source, typed, locale, &error);
        if (!encoded)
            return refused(error);
        content = *encoded;
        break;
    }
    }

    Request r;
    r.frame =
        rtu::header(unit, row.function, quint16(reg), content) + QByteArray(2, '\0'); // room for the check
    r.replyKind = row.replyKind;
    r.monitorCount = 8;
    return r;
}

std::optional<quint8> parseUnitAddress(const QString &text, const QLocale &locale)
{
    const Parsed p = parseNumber(text, locale);
    if (p.kind != Parse::Number || p.value != std::floor(p.value) || p.value < 0 || p.value > MaxUnitAddress)
        return std::nullopt;
    return quint8(p.value);
}

QString unitAddressError(const QString &text, const QLocale &locale)
{
    if (parseUnitAddress(text, locale))
        return {};
    const QString hint =
        QStringLiteral("设备地址应为 0 到 %1 之间的整数（0 为广播地址，总线上所有设备都会响应）。")
            .arg(MaxUnitAddress);
    if (text.trimmed().isEmpty())
        return QStringLiteral("没有填写设备地址。\n") + hint;
    return QStringLiteral("设备地址") + quoted(text.trimmed()) + QStringLiteral("无效。\n") + hint;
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
    return QStringLiteral("%1年%2月%3日%4时%5分%6秒")
        .arg(QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')), two(d.month()), two(d.day()),
             two(t.hour()), two(t.minute()), two(t.second()));
}

Request buildClockWrite(const Clock &clock, quint8 unit)
{
    // Each register takes its own reading, in register order (year, month, day, hour, minute,
    // weekday, second), so a press at the turn of a minute may straddle it; the device accepts that.
    QDateTime at[7];
    for (QDateTime &reading : at) {
        reading = clock.now();
        if (!reading.isValid())
            return refused(QStringLiteral("无法读取电脑的当前时间，没有设置设备时钟。"));
    }
    const int year = at[0].date().year();
    const quint8 fields[] = {
        bcd(year < 0 ? -year % 100 : year % 100),
        bcd(at[1].date().month()),
        bcd(at[2].date().day()),
        bcd(at[3].time().hour()),
        bcd(at[4].time().minute()),
        quint8(at[5].date().dayOfWeek()), // Monday 1 .. Sunday 7, the plain number
        bcd(at[6].time().second()),
    };
    Request r;
    r.frame = rtu::header(unit, rtu::WriteMultiple, rtu::ClockRegister, rtu::ClockRegisterCount);
    r.frame.append(char(2 * rtu::ClockRegisterCount));
    for (const quint8 field : fields)
        rtu::appendWord(r.frame, field); // the high byte of every register is 0
    r.frame.append(2, '\0');             // room for the check
    r.replyKind = 0;
    r.monitorCount = 23;
    return r;
}

Request buildServerAddressWrite(const QString &text, quint8 unit)
{
    // The device stores one byte per character; only printable ASCII is the same byte in every code
    // page, and a control character would end up inside the device's connect string.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (c < 0x20 || c > 0x7E) {
            const QString shown =
                QChar::isPrint(c) ? QChar(0x201C) + QString::fromUcs4(&c, 1) + QChar(0x201D)
                                  : QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
            return refused(QStringLiteral("服务器地址中的字符%1无法写入设备。\n"
                                          "只能使用英文字母、数字、空格和半角符号。")
                               .arg(shown));
        }
    }
    if (text.size() > MaxServerAddressLength)
        return refused(QStringLiteral("服务器地址太长：共 %1 个字符，设备最多保存 %2 个字符。")
                           .arg(text.size())
                           .arg(MaxServerAddressLength));

    // Two characters a register: 29 character bytes, then the length in the last byte of the block.
    QByteArray request =
        rtu::header(unit, rtu::WriteMultiple, rtu::ServerAddressRegister, rtu::ServerAddressRegisterCount);
    request.append(char(2 * rtu::ServerAddressRegisterCount));
    for (const QChar c : text)
        request.append(char(c.unicode()));
    request.append(MaxServerAddressLength - text.size(), '\0');
    request.append(char(text.size()));
    // The request proper is the first 39 bytes with its own CRC; the device ignores the twelve zero
    // bytes after it, whose last two the link fills (with 00 00, since a CRC over a valid frame is 0).
    Request r;
    r.frame = rtu::withCrc(request) + QByteArray(12, '\0');
    r.replyKind = 0;
    r.monitorCount = 39;
    return r;
}

} // namespace commands
