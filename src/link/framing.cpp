// Reply lengths and the reply search.
#include "framing.h"

#include "crc.h"
#include "rtuframe.h"

namespace framing {

namespace {

bool knownFunction(quint8 function)
{
    return function == rtu::ReadHolding || function == rtu::WriteSingle || function == rtu::WriteMultiple;
}

// The block of length bytes starting at `at` passes when its last two bytes are the CRC of the
// bytes before it, low byte first; fewer than 3 bytes leave nothing for the check to cover and are
// refused.
bool validCheck(const QByteArray &bytes, qsizetype at, qsizetype length)
{
    if (length < 3)
        return false;
    const quint16 crc = crc16(bytes.constData() + at, length - 2);
    return rtu::byteAt(bytes, at + length - 2) == (crc & 0xFF) && rtu::byteAt(bytes, at + length - 1) == (crc >> 8);
}

} // namespace

qsizetype announcedLength(const QByteArray &bytes, qsizetype from)
{
    if (bytes.size() < from + 2)
        return -1;
    const quint8 function = rtu::byteAt(bytes, from + 1);
    // An exception reply is 5 bytes only when it answers one of the three known functions. Any
    // other function byte with the exception bit gives 0, the same as an unknown header.
    if (function & rtu::ExceptionBit)
        return knownFunction(function & ~rtu::ExceptionBit) ? 5 : 0;
    if (function == rtu::WriteSingle || function == rtu::WriteMultiple)
        return 8;
    if (function != rtu::ReadHolding)
        return 0;
    // A read reply needs its count byte before its length is known. For example, 01 03 04 gives 5
    // + 4 = 9 bytes.
    if (bytes.size() < from + 3)
        return -1;
    return 5 + rtu::byteAt(bytes, from + 2);
}

bool isCompleteBlock(const QByteArray &bytes)
{
    if (!validCheck(bytes, 0, bytes.size()))
        return false;
    const qsizetype announced = announcedLength(bytes);
    // Since validCheck needs at least 3 bytes, announcedLength cannot return -1 here, so 0 is the
    // only value below 1. A header of unknown length is taken on its check alone.
    return announced <= 0 || announced == bytes.size();
}

Found findReply(const QByteArray &request, const QByteArray &bytes)
{
    Found found;
    if (request.size() < 4)
        return found;
    const quint8 unit = rtu::byteAt(request, 0);
    const quint8 function = rtu::byteAt(request, 1);
    // The reply's length as the request calls for it: a read of n registers gives 2n data bytes.
    qsizetype length = 8;
    quint8 byteCount = 0;
    if (function == rtu::ReadHolding) {
        if (request.size() < 6)
            return found;
        // The register count at bytes 4–5 fixes the reply: 10 registers give byteCount 20 and
        // length 25. A count outside 1..MaxReadCount gives no reply to search for.
        const int registers = rtu::wordAt(request, 4);
        if (registers < 1 || registers > rtu::MaxReadCount)
            return found;
        byteCount = quint8(2 * registers);
        length = 5 + byteCount;
    } else if (!knownFunction(function)) {
        return found;
    }

    const qsizetype n = bytes.size();
    for (qsizetype at = 0; at < n; ++at) {
        // A request to unit 0 accepts a reply from any unit, so every position is a candidate.
        if (unit != 0 && rtu::byteAt(bytes, at) != unit)
            continue;
        if (at + 1 >= n)
            continue; // one byte alone is no sign of a reply
        const quint8 answered = rtu::byteAt(bytes, at + 1);
        qsizetype want = 0;
        if (answered == (function | rtu::ExceptionBit)) {
            want = 5;
        } else if (answered == function) {
            if (function == rtu::ReadHolding) {
                // The count byte has not arrived, so the reply's length is unknown and is recorded
                // as 0.
                if (at + 2 >= n) {
                    if (found.kind == Found::Kind::None)
                        found = {Found::Kind::Partial, at, 0};
                    continue;
                }
                if (rtu::byteAt(bytes, at + 2) != byteCount)
                    continue;
            }
            want = length;
        } else {
            continue;
        }
        // Only the earliest partial start is kept, and the scan goes on, because a later position
        // may already hold a complete reply.
        if (n - at < want) {
            if (found.kind == Found::Kind::None)
                found = {Found::Kind::Partial, at, want};
            continue;
        }
        // A candidate whose check fails is not returned, and the search moves on one byte.
        if (validCheck(bytes, at, want))
            return {Found::Kind::Complete, at, want};
    }
    return found;
}

} // namespace framing
