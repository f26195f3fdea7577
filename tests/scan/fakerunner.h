// Test double for a bus: a runner that answers each unit address from a script of what its device does
// per request ("ok", "silent", "bad", "exc02", "late", "other"), records the requests and its reply wait.
#pragma once

#include "link/exchange.h"
#include "support/syncrunner.h"
#include "link/rtuframe.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class ScriptedBus : public SyncRunner
{
public:
    // script: "5=ok 9=ok 3=exc02 4=bad,ok": per unit, what each request gets; the last word repeats.
    // ok: a reply whose address register holds the unit; silent: no reply; bad: bytes with a broken
    // check; excNN: exception NN; late: no reply within the wait, the reply then comes during the
    // next request (told as a late reply); other: a valid reply from unit 200 to this request.
    explicit ScriptedBus(const QString &script = {})
    {
        for (const QString &entry : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char('='));
            m_script.insert(parts.at(0).toInt(), parts.at(1).split(QLatin1Char(',')));
        }
    }

    QList<QByteArray> requests; // as handed over, without check bytes
    bool open = true;
    QList<int> waitsSeen;             // the wait of every request
    std::function<void()> duringWait; // runs inside every request, as events do while a reply is awaited

    Exchange transact(const QByteArray &request) override
    {
        requests << request;
        const int wait = lastOptions.waitMs;
        waitsSeen << wait;
        if (duringWait)
            duringWait();
        Exchange exchange;
        exchange.request = rtu::withCrc(request);
        if (!open) {
            exchange.outcome = Outcome::NotOpen;
            return exchange;
        }
        const int unit = rtu::byteAt(request, 0);
        QStringList &steps = m_script[unit];
        const QString step = steps.isEmpty() ? QStringLiteral("silent")
                                             : (steps.size() > 1 ? steps.takeFirst() : steps.first());
        exchange.elapsedMs = wait;

        // The reply the last unit gave too late comes while this request waits.
        if (m_pendingLate) {
            Exchange late = *std::exchange(m_pendingLate, std::nullopt);
            late.reply = replyFrom(late.unit());
            late.outcome = Outcome::Ok;
            late.late = true;
            reportLate(late);
        }
        QByteArray block;
        if (step == QLatin1String("late")) {
            Exchange late = exchange;
            m_pendingLate = late;
        } else if (step == QLatin1String("ok")) {
            block = replyFrom(unit);
        } else if (step == QLatin1String("other")) {
            block = replyFrom(200);
        } else if (step.startsWith(QLatin1String("exc"))) {
            block =
                rtu::withCrc(QByteArray(1, char(unit)) + char(0x83) + char(step.mid(3).toInt(nullptr, 16)));
        } else if (step == QLatin1String("bad")) {
            block = QByteArray::fromHex("0103");
        }

        if (block.isEmpty()) {
            exchange.outcome = Outcome::NoReply;
        } else if (block == QByteArray::fromHex("0103")) {
            exchange.outcome = Outcome::BadCheck;
            exchange.reply = block;
        } else {
            exchange.reply = block;
            exchange.outcome = classifyReply(exchange.request, block, &exchange.exceptionCode);
            exchange.elapsedMs = 3;
        }
        return exchange;
    }
    QList<int> unitsAsked() const
    {
        QList<int> units;
        for (const QByteArray &r : requests)
            units << rtu::byteAt(r, 0);
        return units;
    }

private:
    static QByteArray replyFrom(int unit)
    {
        QByteArray body(1, char(unit));
        body += char(rtu::ReadHolding);
        body += char(2);
        rtu::appendWord(body, static_cast<quint16>(unit));
        return rtu::withCrc(body);
    }

    QHash<int, QStringList> m_script;
    std::optional<Exchange> m_pendingLate;
};
