// Monitor lines and reply decoding by reply kind; the table below maps each kind to its control.
#include "replydecoder.h"

#include "rtuframe.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

// Each byte is 0 to 255, so v spans 0 to 65535; hi 0x80, lo 0x00 gives 32768, which becomes
// -32768.
void byte_to_Integer(float &target, quint8 hi, quint8 lo)
{
    int v = hi * 256 + lo;
    if (v > 32767)
        v -= 65536;
    target = static_cast<float>(v);
}

namespace replies {
namespace {

// Each table row picks one of these; decode switches on it to shape the reply.
enum class Decoder { Colour, Byte, Unsigned, Tenths, Text };

// One reply kind, the objectName of the control it fills, and how its bytes become text or colour.
struct KindRow
{
    quint8 kind;
    const char *control;
    Decoder decoder;
};

// Reply kinds the commands set before they read; every other kind decodes nothing.
constexpr std::array<KindRow, 18> kKinds{{
    {1, "addrbok", Decoder::Byte},
    {3, "Shape3", Decoder::Colour},
    {7, "Shape2", Decoder::Colour},
    {8, "wwwread", Decoder::Text},
    {15, "relayth", Decoder::Tenths},
    {16, "relaytl", Decoder::Tenths},
    {30, "baocuntime", Decoder::Unsigned},
    {31, "tadjust", Decoder::Tenths},
    {33, "slth", Decoder::Tenths},
    {34, "sltl", Decoder::Tenths},
    {37, "slten", Decoder::Colour},
    {41, "Shape_relay_t", Decoder::Colour},
    {45, "bgsj", Decoder::Unsigned},
    {46, "gxsd", Decoder::Unsigned},
    {47, "T_H_HC", Decoder::Tenths},
    {48, "T_L_HC", Decoder::Tenths},
    {51, "rc_en", Decoder::Colour},
    {52, "listnum", Decoder::Unsigned},
}};

// Bytes a read reply must hold before its first register (b[3], b[4]) can be read.
constexpr qsizetype kRegisterReplyMin = 5;
// Kind 8 reads its length from b[32].
constexpr qsizetype kTextReplyMin = 33;

// Indexed by a nibble, 0 to 15, to give one upper-case hex digit.
const char kHex[] = "0123456789ABCDEF";

// Appends the high nibble then the low one, then the separator: 0x3A gives "3A" followed by the
// separator.
void appendHex(QString &out, quint8 byte, QChar separator)
{
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0xF]);
    out += separator;
}

} // namespace

bool isExceptionReply(const QByteArray &block)
{
    // Byte 1 is the function byte, so a block needs two bytes before it can be tested.
    return block.size() >= 2 && (rtu::byteAt(block, 1) & rtu::ExceptionBit) != 0;
}

QString tenthsText(int raw)
{
    // Integer arithmetic: the text is exact for every register value, with no float rounding.
    const bool negative = raw < 0;
    // Tenths are split off the magnitude so the sign is written once: -15 gives "-", "1", ".5",
    // that is "-1.5".
    const int magnitude = negative ? -raw : raw;
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    if (magnitude % 10 != 0) {
        text += QLatin1Char('.');
        text += QString::number(magnitude % 10);
    }
    return text;
}

bool textBlock(const QByteArray &block, QString *text)
{
    if (block.size() < kTextReplyMin)
        return false;
    // Characters run from byte 3 to byte count + 2, which must be no further than the block's last
    // index.
    const int count = rtu::byteAt(block, 32);
    // A 40-byte block allows a count of up to 37; a count of 38 would read past the end.
    if (count + 2 > block.size() - 1)
        return false;
    QString out;
    out.reserve(count);
    for (int i = 3; i <= count + 2; ++i) {
        const quint8 byte = rtu::byteAt(block, i);
        // Bytes below 0x80 become the character of the same code without a decoder.
        if (byte < 0x80) {
            out += QChar(byte);
            continue;
        }
        // A fresh decoder per byte: the device stores one byte per character, so a lead byte of a
        // double-byte code never pairs with its neighbour.
        QStringDecoder decoder(QStringConverter::System);
        const char c = static_cast<char>(byte);
        const QString one = decoder(QByteArrayView(&c, 1));
        // Anything other than exactly one clean character from the decoder becomes U+FFFD.
        out += (one.size() == 1 && !decoder.hasError()) ? one.at(0) : QChar(QChar::ReplacementCharacter);
    }
    *text = out;
    return true;
}

Decoded decode(quint8 kind, const QByteArray &block, float *nums)
{
    Decoded result;
    const auto row =
        std::find_if(kKinds.begin(), kKinds.end(), [kind](const KindRow &r) { return r.kind == kind; });
    // An exception reply decodes nothing even for a kind in the table.
    if (row == kKinds.end() || isExceptionReply(block))
        return result;

    // Kind 8 has its own length rule in textBlock, so the register minimum does not apply to it.
    if (row->decoder == Decoder::Text) {
        if (!textBlock(block, &result.text))
            return result;
        result.shape = Decoded::Shape::Text;
        result.control = QLatin1String(row->control);
        return result;
    }

    if (block.size() < kRegisterReplyMin)
        return result;
    const quint8 hi = rtu::byteAt(block, 3);
    const quint8 lo = rtu::byteAt(block, 4);
    // The control is set only once the block is long enough, so every None result leaves it empty.
    result.control = QLatin1String(row->control);
    switch (row->decoder) {
    case Decoder::Colour:
        result.shape = Decoded::Shape::Colour;
        // Only the low byte counts: 1 gives 255, 0x0000FF, pure red in 0x00BBGGRR; 0 gives black.
        result.colour = quint32(lo) * 255;
        break;
    case Decoder::Byte:
        result.shape = Decoded::Shape::Text;
        // The high byte is ignored: bytes 0x01 0x2C give "44".
        result.text = QString::number(lo);
        break;
    case Decoder::Unsigned:
        result.shape = Decoded::Shape::Text;
        result.text = QString::number(rtu::wordAt(block, 3));
        break;
    case Decoder::Tenths: {
        float value = 0;
        // Read as signed, so 0xFF 0xCE gives -50, shown as "-5".
        byte_to_Integer(value, hi, lo);
        if (nums)
            *nums = value;
        result.shape = Decoded::Shape::Text;
        result.text = tenthsText(static_cast<int>(value));
        break;
    }
    // Never reached: text kinds returned above.
    case Decoder::Text:
        break;
    }
    return result;
}

QString sendLine(const QByteArray &frame, int count)
{
    // A negative count gives no bytes, only the prefix and CR LF; a count past the frame stops at
    // its end.
    const qsizetype n = std::clamp<qsizetype>(count, 0, frame.size());
    QString line = QStringLiteral("发送:\t");
    // Two hex digits and a separator per byte, plus CR LF.
    line.reserve(line.size() + 3 * n + 2);
    for (qsizetype i = 0; i < n; ++i)
        appendHex(line, rtu::byteAt(frame, i), QLatin1Char('\t'));
    line += QLatin1String("\r\n");
    return line;
}

QString replyLine(const QByteArray &block)
{
    QString line = QStringLiteral("接收: ");
    line.reserve(line.size() + 3 * block.size() + 2);
    for (qsizetype i = 0; i < block.size(); ++i)
        appendHex(line, rtu::byteAt(block, i), QLatin1Char(' '));
    line += QLatin1String("\r\n");
    return line;
}

} // namespace replies
