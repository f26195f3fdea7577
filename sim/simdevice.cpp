// Register model and Modbus RTU server logic of the simulated QM27 device.
#include "simdevice.h"

#include "link/crc.h"

#include <algorithm>

namespace {

constexpr quint8 FnReadHolding = 0x03;
constexpr quint8 FnWriteSingle = 0x06;
constexpr quint8 FnWriteMultiple = 0x10;
constexpr int MaxReadCount = 125;  // 250 data bytes keep a reply within the 256-byte RTU frame
constexpr int MaxWriteCount = 123; // likewise for the 16 request

quint8 byteAt(const QByteArray &b, qsizetype i)
{
    return static_cast<quint8>(b[i]);
}

quint16 wordAt(const QByteArray &b, qsizetype i)
{
    return static_cast<quint16>(byteAt(b, i) << 8 | byteAt(b, i + 1));
}

void appendWord(QByteArray &b, quint16 v)
{
    b.append(static_cast<char>(v >> 8));
    b.append(static_cast<char>(v & 0xFF));
}

QByteArray withCrc(QByteArray frame)
{
    const quint16 crc = crc16(frame.constData(), frame.size());
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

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
    case FnReadHolding:
    case FnWriteSingle:
        return 8;
    case FnWriteMultiple:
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
    // Address, function and two check bytes at the least; anything shorter is line noise.
    if (block.size() < 4 || !CheckCrc(block, int(block.size()))) {
        out.note = QStringLiteral("校验错误，忽略");
        return out;
    }
    const quint8 fn = byteAt(block, 1);
    const bool known = fn == FnReadHolding || fn == FnWriteSingle || fn == FnWriteMultiple;
    qsizetype length = block.size();
    if (known) {
        length = requestLength(block);
        if (length == 0 || length > block.size()) {
            out.note = QStringLiteral("请求不完整，忽略");
            return out;
        }
        if (length < block.size() && !CheckCrc(block, int(length))) {
            out.note = QStringLiteral("请求校验错误，忽略");
            return out;
        }
    }
    const QByteArray req = block.left(length);

    const quint8 unit = byteAt(req, 0);
    if (unit != 0 && unit != address()) {
        out.note = QStringLiteral("发给地址 %1，不是本机，不应答").arg(unit);
        return out;
    }

    switch (fn) {
    case FnReadHolding:
        out.reply = readHolding(req, out);
        break;
    case FnWriteSingle:
        out.reply = writeSingle(req, out);
        break;
    case FnWriteMultiple:
        out.reply = writeMultiple(req, out);
        break;
    default:
        out.reply = exception(req, IllegalFunction, out);
        break;
    }
    return out;
}

QByteArray SimDevice::readHolding(const QByteArray &req, Outcome &out)
{
    const int start = wordAt(req, 2);
    const int count = wordAt(req, 4);
    if (count < 1 || count > MaxReadCount)
        return exception(req, IllegalDataValue, out);
    if (!rangeMapped(start, count, false))
        return exception(req, IllegalDataAddress, out);
    QByteArray reply;
    reply.append(req[0]);
    reply.append(char(FnReadHolding));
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
        return exception(req, IllegalDataAddress, out);
    if (!valueFits(reg, value))
        return exception(req, IllegalDataValue, out);
    store(reg, value, m_nowMs);
    return req.left(8); // the echo: the request itself, check included
}

QByteArray SimDevice::writeMultiple(const QByteArray &req, Outcome &out)
{
    const int start = wordAt(req, 2);
    const int count = wordAt(req, 4);
    const int byteCount = byteAt(req, 6);
    if (count < 1 || count > MaxWriteCount || byteCount != 2 * count)
        return exception(req, IllegalDataValue, out);
    if (!rangeMapped(start, count, true))
        return exception(req, IllegalDataAddress, out);
    for (int k = 0; k < count; ++k) {
        if (!valueFits(start + k, wordAt(req, 7 + 2 * k)))
            return exception(req, IllegalDataValue, out);
    }
    // All checked first, so a refused block changes nothing.
    for (int k = 0; k < count; ++k)
        store(start + k, wordAt(req, 7 + 2 * k), m_nowMs);
    return withCrc(req.left(6));
}

QByteArray SimDevice::exception(const QByteArray &req, Exception code, Outcome &out) const
{
    static const char *const texts[] = {"", "不支持的功能码", "寄存器不存在或只读", "数量或数值不合法"};
    out.note =
        QStringLiteral("异常 %1：%2").arg(int(code), 2, 10, QChar('0')).arg(QString::fromUtf8(texts[code]));
    QByteArray reply;
    reply.append(req[0]);
    reply.append(static_cast<char>(byteAt(req, 1) | 0x80));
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
