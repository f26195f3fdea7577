// Naming what came of a request: classification of a valid block against its request, and the
// outcome's code.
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

