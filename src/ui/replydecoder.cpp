// Monitor lines, and the reply decoding that the window sets.
#include "replydecoder.h"

#include "replytable.h"
#include "device/rtuframe.h"

#include <QCoreApplication>
#include <algorithm>

namespace replies {
namespace {

// The upper-case hex digits, indexed by a nibble.
const char kHex[] = "0123456789ABCDEF";

// The high nibble comes first: 0x3A gives "3A" followed by the separator.
void appendHex(QString &out, quint8 byte, QChar separator)
{
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0xF]);
    out += separator;
}

} // namespace

Decoded decode(quint8 kind, const QByteArray &block, float *nums)
{
    // An exception reply gives Shape::None before the reply table is consulted.
    if (isExceptionReply(block))
        return {};
    return ui::decodeReply(kind, block, nums);
}

bool isExceptionReply(const QByteArray &block)
{
    return block.size() >= 2 && (rtu::byteAt(block, 1) & rtu::ExceptionBit) != 0;
}

QString sendLine(const QByteArray &frame, int count)
{
    // A negative count gives just the caption and CR LF. A count past the frame stops at its last
    // byte.
    const qsizetype n = std::clamp<qsizetype>(count, 0, frame.size());
    QString line = QCoreApplication::translate("replies", "发送:\t");
    // Each byte takes three characters, plus two for CR LF.
    line.reserve(line.size() + 3 * n + 2);
    for (qsizetype i = 0; i < n; ++i)
        appendHex(line, rtu::byteAt(frame, i), QLatin1Char('\t'));
    line += QLatin1String("\r\n");
    return line;
}

QString replyLine(const QByteArray &block)
{
    QString line = QCoreApplication::translate("replies", "接收: ");
    line.reserve(line.size() + 3 * block.size() + 2);
    for (qsizetype i = 0; i < block.size(); ++i)
        appendHex(line, rtu::byteAt(block, i), QLatin1Char(' '));
    line += QLatin1String("\r\n");
    return line;
}

} // namespace replies
