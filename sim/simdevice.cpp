// Register model and Modbus RTU server logic of the simulated QM27 device.
#include "simdevice.h"

#include <QCoreApplication>

#include "device/rtuframe.h"

#include <algorithm>

namespace {

using rtu::appendWord;
using rtu::byteAt;
using rtu::withCrc;
using rtu::wordAt;

bool rangeMapped(int start, int count, bool forWrite)
{
    for (int r = start; r < start + count; ++r) {
        if (forWrite ? !SimDevice::isWritable(r) : !SimDevice::isMapped(r))
            return false;
    }
    return true;
}

} // namespace

SimDevice::SimDevice(quint8 address, qint64 nowMs) : m_recordAnchorMs(nowMs), m_nowMs(nowMs)
{
    m_regs[RegAddress] = address;
    m_regs[RegFlashEnable] = 1;
    m_regs[RegStorageInterval] = 60;
    m_regs[RegRecordCount] = 1024;
    m_regs[44] = 1; // reconnect on
    m_regs[51] = 1; // connect by domain name, matching the text below
    // Clock: 2024-01-01 00:00:00, a Monday, in packed BCD.
    const quint16 clock[7] = {0x24, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00};
    std::copy(std::begin(clock), std::end(clock), m_regs.begin() + RegClock);

    const QByteArray text = QByteArrayLiteral("\"example.com\",6023");
    QByteArray block(2 * ServerAddressRegisters, '\0');
    std::copy(text.begin(), text.end(), block.begin());
    block[2 * ServerAddressRegisters - 1] = static_cast<char>(text.size());
    for (int k = 0; k < ServerAddressRegisters; ++k)
        m_regs[RegServerAddress + k] = wordAt(block, 2 * k);

    m_regs[90] = 2;  // measurement update interval, s
    m_regs[91] = 30; // backlight time, s
    for (int c = 0; c < 8; ++c) {
        m_regs[170 + c] = 1;    // relay alarm enabled
        m_regs[180 + c] = 1000; // relay action value, upper: 100.0
        m_regs[190 + c] = 200;  // relay action value, lower: 20.0
        m_regs[200 + c] = 10;   // hysteresis, upper: 1.0
        m_regs[210 + c] = 10;   // hysteresis, lower: 1.0
        m_regs[220 + c] = 0;    // calibration offset
        m_regs[230 + c] = 1;    // sound-and-light alarm enabled
        m_regs[240 + c] = 1000; // alarm limit, upper: 100.0
        m_regs[250 + c] = 200;  // alarm limit, lower: 20.0
    }
}

bool SimDevice::isMapped(int reg)
{
    if (reg == 1 || reg == 20 || reg == 21 || reg == 22 || reg == 44 || reg == 51)
        return true;
    if ((reg >= 60 && reg <= 66) || (reg >= 70 && reg <= 84) || (reg >= 90 && reg <= 93))
        return true;
    return reg >= FirstChannelBlock && reg <= LastRegister && reg % 10 <= 7;
}

bool SimDevice::isWritable(int reg)
{
    return isMapped(reg) && reg != RegRecordCount;
}

bool SimDevice::valueFits(int reg, quint16 value)
{
    // The unit address is one byte on the bus; a wider value would leave the device unreachable.
    return reg != RegAddress || value <= 0xFF;
}

qsizetype SimDevice::requestLength(const QByteArray &buf)
{
    if (buf.size() < 2)
        return 0;
    switch (byteAt(buf, 1)) {
    case rtu::ReadHolding:
    case rtu::WriteSingle:
        return 8;
    case rtu::WriteMultiple:
        return buf.size() < 7 ? 0 : 9 + byteAt(buf, 6);
    default:
        return 0;
    }
}

SimDevice::Outcome SimDevice::serve(const QByteArray &block, qint64 nowMs)
{
    m_nowMs = nowMs;
    advanceRecords(nowMs);
    Outcome out;
    const std::optional<QByteArray> req = requestIn(block, &out.note);
    if (!req)
        return out;
    const quint8 unit = byteAt(*req, 0);
    if (!answers(unit)) {
        out.note = QCoreApplication::translate("qm27-sim", "发给地址 %1，不是本机，不应答").arg(unit);
        return out;
    }
    return handle(*req, nowMs);
}

QList<QByteArray> SimDevice::splitBlock(const QByteArray &block)
{
    // A request at `at` that is complete, has a valid check of its own and is followed by the start
    // of another such request is one piece; anything else ends the splitting.
    const auto validRequestAt = [&block](qsizetype at) -> qsizetype {
        const QByteArray rest = block.mid(at);
        const qsizetype length = requestLength(rest);
        return length > 0 && length <= rest.size() && CheckCrc(rest, int(length)) ? length : 0;
    };
    QList<QByteArray> pieces;
    qsizetype at = 0;
    for (;;) {
        const qsizetype length = validRequestAt(at);
        if (length == 0 || at + length >= block.size() || validRequestAt(at + length) == 0)
            break;
        pieces.append(block.mid(at, length));
        at += length;
    }
    pieces.append(block.mid(at));
    return pieces;
}

std::optional<QByteArray> SimDevice::requestIn(const QByteArray &piece, QString *why)
{
    // Address, function and two check bytes at the least; anything shorter is line noise.
    if (piece.size() < 4 || !CheckCrc(piece, int(piece.size()))) {
        *why = QCoreApplication::translate("qm27-sim", "校验错误，忽略");
        return std::nullopt;
    }
    const quint8 fn = byteAt(piece, 1);
    const bool known = fn == rtu::ReadHolding || fn == rtu::WriteSingle || fn == rtu::WriteMultiple;
    qsizetype length = piece.size();
    if (known) {
        length = requestLength(piece);
        if (length == 0 || length > piece.size()) {
            *why = QCoreApplication::translate("qm27-sim", "请求不完整，忽略");
            return std::nullopt;
        }
        if (length < piece.size() && !CheckCrc(piece, int(length))) {
            *why = QCoreApplication::translate("qm27-sim", "请求校验错误，忽略");
            return std::nullopt;
        }
    }
    return piece.left(length);
}

SimDevice::Outcome SimDevice::handle(const QByteArray &req, qint64 nowMs)
{
    m_nowMs = nowMs;
    advanceRecords(nowMs);
    Outcome out;
    switch (byteAt(req, 1)) {
    case rtu::ReadHolding:
        out.reply = readHolding(req, out);
        break;
    case rtu::WriteSingle:
        out.reply = writeSingle(req, out);
        break;
    case rtu::WriteMultiple:
        out.reply = writeMultiple(req, out);
        break;
    default:
        out.reply = exception(req, rtu::IllegalFunction, out);
        break;
    }
    return out;
}

QByteArray SimDevice::readHolding(const QByteArray &req, Outcome &out)
{
    const int start = wordAt(req, 2);
    const int count = wordAt(req, 4);
    if (count < 1 || count > rtu::MaxReadCount)
        return exception(req, rtu::IllegalDataValue, out);
    // A device without multi-register reads takes a larger count as a quantity it cannot serve.
    const bool wholeServerAddress =
        start == device::ServerAddressRegister && count == device::ServerAddressRegisterCount;
    if (m_singleReads && count > 1 && !wholeServerAddress)
        return exception(req, rtu::IllegalDataValue, out);
    if (!rangeMapped(start, count, false))
        return exception(req, rtu::IllegalDataAddress, out);
    QByteArray reply;
    reply.append(req[0]);
    reply.append(char(rtu::ReadHolding));
    reply.append(static_cast<char>(2 * count));
    for (int r = start; r < start + count; ++r)
        appendWord(reply, m_regs[r]);
    return withCrc(reply);
}

QByteArray SimDevice::writeSingle(const QByteArray &req, Outcome &out)
{
    const int reg = wordAt(req, 2);
    const quint16 value = wordAt(req, 4);
    if (!isWritable(reg))
        return exception(req, rtu::IllegalDataAddress, out);
    if (!valueFits(reg, value))
        return exception(req, rtu::IllegalDataValue, out);
    store(reg, value, m_nowMs);
    return req.left(8); // the echo: the request itself, check included
}

QByteArray SimDevice::writeMultiple(const QByteArray &req, Outcome &out)
{
    const int start = wordAt(req, 2);
    const int count = wordAt(req, 4);
    const int byteCount = byteAt(req, 6);
    if (count < 1 || count > rtu::MaxWriteCount || byteCount != 2 * count)
        return exception(req, rtu::IllegalDataValue, out);
    if (!rangeMapped(start, count, true))
        return exception(req, rtu::IllegalDataAddress, out);
    for (int k = 0; k < count; ++k) {
        if (!valueFits(start + k, wordAt(req, 7 + 2 * k)))
            return exception(req, rtu::IllegalDataValue, out);
    }
    // All checked first, so a refused block changes nothing.
    for (int k = 0; k < count; ++k)
        store(start + k, wordAt(req, 7 + 2 * k), m_nowMs);
    return withCrc(req.left(6));
}

QByteArray SimDevice::exception(const QByteArray &req, Exception code, Outcome &out) const
{
    static const char *const texts[] = {"", QT_TRANSLATE_NOOP("qm27-sim", "不支持的功能码"),
                                        QT_TRANSLATE_NOOP("qm27-sim", "寄存器不存在或只读"),
                                        QT_TRANSLATE_NOOP("qm27-sim", "数量或数值不合法")};
    out.note = QCoreApplication::translate("qm27-sim", "异常 %1：%2")
                   .arg(int(code), 2, 10, QChar('0'))
                   .arg(QCoreApplication::translate("qm27-sim", texts[code]));
    QByteArray reply;
    reply.append(req[0]);
    reply.append(static_cast<char>(byteAt(req, 1) | rtu::ExceptionBit));
    reply.append(static_cast<char>(code));
    return withCrc(reply);
}

void SimDevice::store(int reg, quint16 value, qint64 nowMs)
{
    if (reg == RegFlashEnable || reg == RegStorageInterval) {
        // Records stored under the old setting count; the next interval starts with the change.
        advanceRecords(nowMs);
        if (m_regs[reg] != value)
            m_recordAnchorMs = nowMs;
    }
    m_regs[reg] = value;
}

void SimDevice::advanceRecords(qint64 nowMs)
{
    const qint64 periodMs = qint64(m_regs[RegStorageInterval]) * 1000;
    if (m_regs[RegFlashEnable] == 0 || periodMs == 0 || nowMs < m_recordAnchorMs) {
        m_recordAnchorMs = nowMs;
        return;
    }
    const qint64 stored = (nowMs - m_recordAnchorMs) / periodMs;
    m_recordAnchorMs += stored * periodMs;
    // A full flash keeps its count rather than wrapping to a small number.
    m_regs[RegRecordCount] = static_cast<quint16>(std::min<qint64>(0xFFFF, m_regs[RegRecordCount] + stored));
}

quint16 SimDevice::registerValue(int reg, qint64 nowMs)
{
    if (!isMapped(reg))
        return 0;
    advanceRecords(nowMs);
    return m_regs[reg];
}

bool SimDevice::setRegister(int reg, quint16 value, qint64 nowMs)
{
    if (!isMapped(reg))
        return false;
    store(reg, value, nowMs);
    return true;
}

QByteArray SimDevice::serverAddressText() const
{
    QByteArray block;
    for (int k = 0; k < ServerAddressRegisters; ++k)
        appendWord(block, m_regs[RegServerAddress + k]);
    const qsizetype n = std::min<qsizetype>(byteAt(block, block.size() - 1), block.size() - 1);
    return block.left(n);
}
