// Encodings of the register map's contents.
#include "codec.h"

#include "rtuframe.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringDecoder>
#include <QTime>

void byte_to_Integer(float &target, quint8 hi, quint8 lo)
{
    // hi and lo form one word, high byte first, decoded as signed tenths: for example, hi 0xFF and
    // lo 0xF6 give 0xFFF6, so target is -10, the raw count not divided by ten.
    target = static_cast<float>(device::decodeWord(device::Encoding::Tenths, quint16(hi << 8 | lo)));
}

namespace device {

namespace {

// A read reply's text block: unit, function, byte count, the 30 data bytes; byte 32 is the length.
constexpr qsizetype TextReplyHeader = 3;
// The length is the last byte of the block's data: 3 + 2·count − 1, so 32 for fifteen registers.
constexpr qsizetype TextReplyLengthAt = TextReplyHeader + 2 * ServerAddressRegisterCount - 1;

quint8 bcd(int value)
{
    // Tens digit in the high nibble, units in the low; only the last two decimal digits are kept:
    // 59 gives 0x59, 123 gives 0x23.
    return quint8(((value / 10) % 10) << 4 | (value % 10));
}

// Each byte as one character: the device stores one byte per character, so a lead byte of a double-byte
// code never pairs with its neighbour.
QString charactersOf(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        // Bytes below 0x80 map straight to their character; each other byte is decoded alone with
        // the system codec, and the result is U+FFFD unless it gives exactly one character without
        // error.
        if (byte < 0x80) {
            out += QChar(byte);
            continue;
        }
        // A fresh decoder for each byte, so no state from an earlier lead byte carries into this
        // one.
        QStringDecoder decoder(QStringConverter::System);
        const QString one = decoder(QByteArrayView(&c, 1));
        out += (one.size() == 1 && !decoder.hasError()) ? one.at(0) : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace

Range rangeOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::OnOff:
        return OnOffRange;
    case Encoding::Byte:
        return ByteRange;
    case Encoding::Unsigned:
        return UnsignedRange;
    case Encoding::Tenths:
        return TenthsRange;
    case Encoding::Text:
    case Encoding::Clock:
        break;
    }
    // Text and Clock have no numeric range and get {0, 0}.
    return {0, 0};
}

std::optional<quint16> encodeWord(Encoding encoding, int value)
{
    if (encoding == Encoding::Text || encoding == Encoding::Clock)
        return std::nullopt;
    const Range r = rangeOf(encoding);
    // The range is checked on the signed value before masking: for example, tenths −1 becomes
    // 0xFFFF.
    if (value < r.low || value > r.high)
        return std::nullopt;
    return quint16(value & 0xFFFF);
}

int decodeWord(Encoding encoding, quint16 word)
{
    switch (encoding) {
    case Encoding::OnOff:
        return word != 0 ? 1 : 0;
    case Encoding::Byte:
        return word & 0xFF;
    case Encoding::Tenths:
        // Sign-extended: 0xFFF6 gives −10.
        return qint16(word);
    default:
        return word;
    }
}

QString tenthsText(int raw)
{
    // Integer arithmetic: the text is exact for every register value, with no float rounding.
    const bool negative = raw < 0;
    const int magnitude = negative ? -raw : raw;
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    // For example, −5 gives "-0.5", 125 gives "12.5" and 120 gives "12", with no trailing ".0".
    if (magnitude % 10 != 0) {
        text += QLatin1Char('.');
        text += QString::number(magnitude % 10);
    }
    return text;
}

quint32 onOffColour(int content)
{
    // The content's low byte times 255: 1 gives 255 and 0 gives 0.
    return quint32(content & 0xFF) * 255;
}

QString serverAddressRefusal(const QString &text)
{
    // A control character would end up inside the device's connect string.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is read as one code point, so the message shows the whole character;
        // any code point outside printable ASCII (0x20 to 0x7E) refuses the text.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (c < 0x20 || c > 0x7E) {
            const QString shown =
                QChar::isPrint(c) ? QChar(0x201C) + QString::fromUcs4(&c, 1) + QChar(0x201D)
                                  : QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
            return QCoreApplication::translate("device", "服务器地址中的字符%1无法写入设备。\n"
                                                         "只能使用英文字母、数字、空格和半角符号。")
                .arg(shown);
        }
    }
    // The length is checked only after every character passed, so here each UTF-16 unit is one
    // ASCII character.
    if (text.size() > MaxServerAddressLength)
        return QCoreApplication::translate("device", "服务器地址太长：共 %1 个字符，设备最多保存 %2 个字符。")
            .arg(text.size())
            .arg(MaxServerAddressLength);
    return {};
}

QList<quint16> encodeText(const QString &text)
{
    QByteArray bytes(2 * ServerAddressRegisterCount, '\0');
    // Text past MaxServerAddressLength is cut, and each character's low byte is stored; refusing
    // other text is serverAddressRefusal's job, not this one's.
    const qsizetype length = std::min<qsizetype>(text.size(), MaxServerAddressLength);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(text.at(i).unicode());
    // The byte after the character bytes holds the length; unused character bytes stay zero.
    bytes[MaxServerAddressLength] = char(length);
    QList<quint16> words;
    for (int k = 0; k < ServerAddressRegisterCount; ++k)
        words << rtu::wordAt(bytes, 2 * k);
    return words;
}

QString decodeText(const QList<quint16> &words)
{
    QByteArray bytes;
    for (int k = 0; k < ServerAddressRegisterCount; ++k)
        rtu::appendWord(bytes, words.value(k));
    // A length past the character bytes names no more than the block holds.
    const int length = std::min<int>(rtu::byteAt(bytes, MaxServerAddressLength), MaxServerAddressLength);
    return charactersOf(QByteArrayView(bytes).first(length));
}

bool textBlock(const QByteArray &block, QString *text)
{
    // The block must reach the length byte, and the characters that byte counts must fit in it: a
    // count of 40 in a 35-byte reply is refused with *text untouched.
    if (block.size() <= TextReplyLengthAt)
        return false;
    const int count = rtu::byteAt(block, TextReplyLengthAt);
    if (TextReplyHeader + count > block.size())
        return false;
    *text = charactersOf(QByteArrayView(block).sliced(TextReplyHeader, count));
    return true;
}

QList<quint16> clockWords(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const int year = d.year();
    // Only the last two digits of the year are sent: 2024 gives 0x24.
    return {
        bcd(year < 0 ? -year % 100 : year % 100),
        bcd(d.month()),
        bcd(d.day()),
        bcd(t.hour()),
        bcd(t.minute()),
        quint16(d.dayOfWeek()), // Monday 1 .. Sunday 7, the plain number
        bcd(t.second()),
    };
}

QByteArray writeRequest(quint8 unit, const Register &row, int channel, quint16 word)
{
    // The channel picks which register of the row is written.
    return rtu::header(unit, rtu::WriteSingle, row.at(channel), word);
}

QByteArray readRequest(quint8 unit, const Register &row, int channel)
{
    return rtu::header(unit, rtu::ReadHolding, row.at(channel), row.count);
}

QByteArray writeBlockRequest(quint8 unit, quint16 reg, const QList<quint16> &words)
{
    // A function-16 header with the start register and register count, then the byte count (two
    // per word) and the words; no CRC is appended here.
    QByteArray frame = rtu::header(unit, rtu::WriteMultiple, reg, quint16(words.size()));
    frame.append(char(2 * words.size()));
    for (const quint16 word : words)
        rtu::appendWord(frame, word);
    return frame;
}

QByteArray serverAddressRequest(quint8 unit, const QString &text)
{
    // Refused text gives an empty frame.
    if (!serverAddressRefusal(text).isEmpty())
        return {};
    // Unlike the other request builders here, this one appends its own CRC.
    return rtu::withCrc(writeBlockRequest(unit, ServerAddressRegister, encodeText(text)));
}

} // namespace device
