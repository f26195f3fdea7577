// The reply kinds of the window's read buttons, and the decoding of a reply into the control it fills.
#include "replytable.h"

#include "commandtable.h"
#include "device/codec.h"
#include "device/rtuframe.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {

// clang-format off
constexpr std::array<ReplyKindRow, 18> Kinds{{
    {1, "addrbok"},
    {3, "Shape3"},
    {7, "Shape2"},
    {8, "wwwread"},
    {15, "relayth"},
    {16, "relaytl"},
    {30, "baocuntime"},
    {31, "tadjust"},
    {33, "slth"},
    {34, "sltl"},
    {37, "slten"},
    {41, "Shape_relay_t"},
    {45, "bgsj"},
    {46, "gxsd"},
    {47, "T_H_HC"},
    {48, "T_L_HC"},
    {51, "rc_en"},
    {52, "listnum"},
}};
// clang-format on

// Bytes a read reply must hold before its first register (b[3], b[4]) can be read.
constexpr qsizetype RegisterReplyMin = 5;

// The register a reply kind decodes: the one its read button reads.
const CommandRow *readOf(quint8 kind)
{
    const auto rows = commandTable();
    const auto row = std::find_if(rows.begin(), rows.end(), [kind](const CommandRow &r) {
        return r.function == rtu::ReadHolding && r.replyKind == kind;
    });
    return row == rows.end() ? nullptr : &*row;
}

const ReplyKindRow *kindRow(quint8 kind)
{
    const auto row = std::find_if(Kinds.begin(), Kinds.end(), [kind](const ReplyKindRow &r) { return r.kind == kind; });
    return row == Kinds.end() || !readOf(kind) ? nullptr : &*row;
}

replies::Decoded text(const ReplyKindRow &row, const QString &text)
{
    return {replies::Decoded::Shape::Text, QLatin1String(row.control), text, 0};
}

replies::Decoded colour(const ReplyKindRow &row, quint32 colour)
{
    return {replies::Decoded::Shape::Colour, QLatin1String(row.control), {}, colour};
}

// The shown form of a register's typed value, for every encoding but the text block.
replies::Decoded shown(const ReplyKindRow &row, device::Encoding encoding, int value)
{
    switch (encoding) {
    case device::Encoding::OnOff:
        return colour(row, device::onOffColour(value));
    case device::Encoding::Tenths:
        return text(row, device::tenthsText(value));
    default:
        return text(row, QString::number(value));
    }
}

} // namespace

std::span<const ReplyKindRow> replyKinds()
{
    return Kinds;
}

replies::Decoded decodeReply(quint8 kind, const QByteArray &block, float *nums)
{
    const ReplyKindRow *row = kindRow(kind);
    if (!row || replies::isExceptionReply(block))
        return {};
    const device::Encoding encoding = readOf(kind)->entry().encoding;
    if (encoding == device::Encoding::Text) {
        QString t;
        return device::textBlock(block, &t) ? text(*row, t) : replies::Decoded{};
    }
    if (block.size() < RegisterReplyMin)
        return {};
    const quint16 word = rtu::wordAt(block, 3);
    switch (encoding) {
    case device::Encoding::OnOff:
        // The indicator takes the low byte as it comes, 2 included.
        return shown(*row, encoding, rtu::byteAt(block, 4));
    case device::Encoding::Tenths: {
        float value = 0;
        byte_to_Integer(value, rtu::byteAt(block, 3), rtu::byteAt(block, 4));
        if (nums)
            *nums = value;
        return shown(*row, encoding, int(value));
    }
    default:
        return shown(*row, encoding, device::decodeWord(encoding, word));
    }
}

replies::Decoded showValue(device::Meaning meaning, int number, const QString &value)
{
    const auto rows = commandTable();
    const auto read = std::find_if(rows.begin(), rows.end(), [meaning](const CommandRow &r) {
        return r.meaning == meaning && r.function == rtu::ReadHolding;
    });
    const ReplyKindRow *row = read == rows.end() ? nullptr : kindRow(read->replyKind);
    if (!row)
        return {};
    const device::Encoding encoding = device::entry(meaning).encoding;
    if (encoding == device::Encoding::Text)
        return text(*row, value);
    return shown(*row, encoding, number);
}

} // namespace ui
