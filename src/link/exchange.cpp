// Naming what came of a request: classification of a valid block against its request, and the
// outcome's code and Chinese text.
#include "exchange.h"

#include "rtuframe.h"

namespace {

// A request as sent: at least unit, function and the check.
bool holds(const QByteArray &frame, qsizetype bytes)
{
    return frame.size() >= bytes;
}

// Two upper-case hex digits, as exception codes are written.
QString hexByte(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

quint8 Exchange::unit() const
{
    return holds(request, 1) ? rtu::byteAt(request, 0) : 0;
}

quint8 Exchange::function() const
{
    return holds(request, 2) ? rtu::byteAt(request, 1) : 0;
}

quint16 Exchange::reg() const
{
    return holds(request, 4) ? rtu::wordAt(request, 2) : 0;
}

quint16 Exchange::count() const
{
    if (function() == rtu::WriteSingle)
        return 1;
    return holds(request, 6) ? rtu::wordAt(request, 4) : 0;
}

Outcome classifyReply(const QByteArray &request, const QByteArray &block, quint8 *exceptionCode)
{
    if (request.size() < 4 || block.size() < 4)
        return Outcome::Unexpected;
    const quint8 unit = rtu::byteAt(request, 0);
    const quint8 function = rtu::byteAt(request, 1);
    // A request to unit 0 reaches every device, so any unit may answer it.
    if (unit != 0 && rtu::byteAt(block, 0) != unit)
        return Outcome::Unexpected;

    const quint8 answered = rtu::byteAt(block, 1);
    if (answered == (function | rtu::ExceptionBit)) {
        if (block.size() != 5)
            return Outcome::Unexpected;
        if (exceptionCode)
            *exceptionCode = rtu::byteAt(block, 2);
        return Outcome::Exception;
    }
    if (answered != function)
        return Outcome::Unexpected;

    const qsizetype body = block.size() - 2; // without the check
    switch (function) {
    case rtu::ReadHolding: {
        // unit, function, byte count, two bytes a register
        if (request.size() < 6)
            return Outcome::Unexpected;
        const int registers = rtu::wordAt(request, 4);
        const int bytes = rtu::byteAt(block, 2);
        return bytes == 2 * registers && body == 3 + bytes ? Outcome::Ok : Outcome::Unexpected;
    }
    case rtu::WriteSingle:
        // The echo of the request: the write may not have been applied when it differs.
        return body == 6 && request.size() >= 6 && block.left(6) == request.left(6) ? Outcome::Ok
                                                                                     : Outcome::Unexpected;
    case rtu::WriteMultiple:
        // unit, function, first register and count, as requested
        return body == 6 && request.size() >= 6 && block.mid(1, 5) == request.mid(1, 5) ? Outcome::Ok
                                                                                         : Outcome::Unexpected;
    default:
        return Outcome::Ok;
    }
}

QString exceptionName(quint8 code)
{
    switch (code) {
    case 0x01:
        return QStringLiteral("非法功能");
    case 0x02:
        return QStringLiteral("非法数据地址");
    case 0x03:
        return QStringLiteral("非法数据值");
    case 0x04:
        return QStringLiteral("从站设备故障");
    case 0x05:
        return QStringLiteral("确认（处理中）");
    case 0x06:
        return QStringLiteral("从站设备忙");
    case 0x08:
        return QStringLiteral("存储奇偶性差错");
    case 0x0A:
        return QStringLiteral("网关路径不可用");
    case 0x0B:
        return QStringLiteral("网关目标设备无响应");
    default:
        return QStringLiteral("异常码 ") + hexByte(code);
    }
}

QString outcomeCode(const Exchange &exchange)
{
    switch (exchange.outcome) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::NoReply:
        return QStringLiteral("no_reply");
    case Outcome::BadCheck:
        return QStringLiteral("bad_check");
    case Outcome::Incomplete:
        return QStringLiteral("incomplete");
    case Outcome::Exception:
        return QStringLiteral("exception:") + hexByte(exchange.exceptionCode);
    case Outcome::Unexpected:
        return QStringLiteral("unexpected");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::NotOpen:
        return QStringLiteral("not_open");
    }
    return QString();
}

QString outcomeText(const Exchange &exchange)
{
    switch (exchange.outcome) {
    case Outcome::Ok:
        return exchange.late ? QStringLiteral("成功（迟到，%1 ms）").arg(exchange.elapsedMs)
                             : QStringLiteral("成功（%1 ms）").arg(exchange.elapsedMs);
    case Outcome::NoReply:
        return QStringLiteral("无应答（%1 ms）").arg(exchange.elapsedMs);
    case Outcome::BadCheck:
        return QStringLiteral("校验错误（收到 %1 字节）").arg(exchange.reply.size());
    case Outcome::Incomplete:
        return QStringLiteral("应答未收完（收到 %1 字节）").arg(exchange.reply.size());
    case Outcome::Exception:
        return QStringLiteral("设备拒绝——%1（%2）").arg(exceptionName(exchange.exceptionCode), hexByte(exchange.exceptionCode));
    case Outcome::Unexpected:
        return QStringLiteral("应答不符（写入可能未生效）");
    case Outcome::Refused:
        return QStringLiteral("输入有误，未发送");
    case Outcome::NotOpen:
        return QStringLiteral("串口未打开，未发送");
    }
    return QString();
}
