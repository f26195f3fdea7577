// An exchange runner on the simulated device model itself (SimDevice, no port): requests are served in
// process, by a device that may read one register per request only (its own single-read mode), and the
// faults the profile code must survive are put between them: a device silent to block reads, refusing
// one register, ignoring or refusing a write, losing a write's reply, or vanishing after N requests;
// and other devices on the same bus, answering at their own addresses only.
#pragma once

#include "link/exchange.h"
#include "support/syncrunner.h"
#include "link/rtuframe.h"
#include "simdevice.h"

#include <QList>
#include <QSet>

class SimRunner : public SyncRunner
{
public:
    enum class Blocks { Answer, Refuse, Silent };

    SimDevice device{1};
    Blocks blocks = Blocks::Answer; // reads of several registers outside the server-address block
    QSet<int> unreadable;           // reads that touch these get exception 02
    QSet<int> ignoredWrites;        // writes to these are echoed but not stored
    QSet<int> refusedWrites;        // writes to these get exception 02
    QSet<int> lostWriteReplies;     // writes to these are taken (unless ignored) but their reply is lost,
                                    // even as the device goes away (answerCount)
    QSet<int> others;               // addresses of other devices on the bus: they answer a read at their own
    int answerCount = -1;           // requests answered before the device goes away; -1 for ever
    QList<QByteArray> requests;     // every request, check bytes included

    Exchange transact(const QByteArray &request) override
    {
        Exchange e;
        e.request = rtu::withCrc(request);
        requests << e.request;
        const quint8 fn = e.function();
        const int reg = e.reg(), count = e.count();
        if (fn == rtu::WriteSingle && lostWriteReplies.contains(reg)) {
            if (!ignoredWrites.contains(reg))
                device.serve(e.request, ++m_nowMs);
            return noReply(e);
        }
        if (answerCount >= 0 && requests.size() > answerCount)
            return noReply(e);
        if (others.contains(e.unit()) && fn == rtu::ReadHolding) {
            SimDevice other{quint8(e.unit())};
            e.reply = other.serve(e.request, ++m_nowMs).reply;
            e.outcome = classifyReply(e.request, e.reply, &e.exceptionCode);
            return e;
        }
        if (fn == rtu::ReadHolding && count > 1 && reg != device::ServerAddressRegister) {
            if (blocks == Blocks::Silent)
                return noReply(e);
        }
        for (int r = reg; r < reg + count; ++r) {
            if (fn == rtu::ReadHolding && unreadable.contains(r))
                return exception(e);
            if (fn == rtu::WriteSingle && refusedWrites.contains(r))
                return exception(e);
        }
        if (fn == rtu::WriteSingle && ignoredWrites.contains(reg)) {
            e.reply = e.request;
            e.outcome = Outcome::Ok;
            return e;
        }
        device.setSingleRegisterReads(blocks == Blocks::Refuse); // exception 03 to block reads
        const SimDevice::Outcome out = device.serve(e.request, ++m_nowMs);
        if (out.reply.isEmpty())
            return noReply(e);
        e.reply = out.reply;
        e.outcome = classifyReply(e.request, e.reply, &e.exceptionCode);
        return e;
    }

    // The requests' function codes and first registers, "3:170" style, for asserting sequences.
    QStringList trace() const
    {
        QStringList t;
        for (const QByteArray &r : requests)
            t << QStringLiteral("%1:%2/%3")
                     .arg(rtu::byteAt(r, 0))
                     .arg(rtu::byteAt(r, 1))
                     .arg(rtu::wordAt(r, 2));
        return t;
    }

private:
    static Exchange noReply(Exchange &e)
    {
        e.outcome = Outcome::NoReply;
        e.elapsedMs = 100;
        return e;
    }
    static Exchange exception(Exchange &e)
    {
        QByteArray body;
        body.append(char(e.unit()));
        body.append(char(e.function() | rtu::ExceptionBit));
        body.append(char(0x02));
        e.reply = rtu::withCrc(body);
        e.outcome = classifyReply(e.request, e.reply, &e.exceptionCode);
        return e;
    }
    qint64 m_nowMs = 0;
};
