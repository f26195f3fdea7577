// Test support for the batch code: an exchange runner that answers in the caller's stack, so a batch
// task runs to its end inside start() with no event loop; and finish(), which runs a task that way.
// With `deferred` set it answers from the event loop instead, as the request engine does, so that a
// test may close or delete what waits for the answer in between.
#pragma once

#include "link/exchange.h"
#include "link/task.h"

#include <QEventLoop>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QtGlobal>
#include <optional>

class SyncRunner : public ExchangeRunner
{
public:
    // What the device does with request (unit, function and data, without check bytes).
    virtual Exchange transact(const QByteArray &request) = 0;

    quint64 start(const QByteArray &request, const RequestOptions &options, Done done) override
    {
        if (request.isEmpty()) { // a pause: no line here to listen to
            if (done)
                done(Exchange{});
            return 0;
        }
        lastOptions = options;
        if (!deferred) {
            const Exchange e = transact(request);
            if (done)
                done(e);
            return 0;
        }
        const quint64 ticket = ++m_tickets;
        m_live.insert(ticket);
        QTimer::singleShot(0, [this, ticket, request, done] {
            if (!m_live.contains(ticket))
                return;
            const Exchange e = transact(request);
            if (m_live.remove(ticket) && done) // not abandoned while the device answered
                done(e);
        });
        return ticket;
    }
    void abandon(quint64 ticket) override { m_live.remove(ticket); }
    using ExchangeRunner::reportLate;

    RequestOptions lastOptions; // of the latest request
    bool deferred = false;

private:
    quint64 m_tickets = 0;
    QSet<quint64> m_live;
};

// Runs a task whose requests all go to a SyncRunner: it has ended when start() returns.
template <typename T>
T finish(Task<T> task)
{
    std::optional<T> result;
    task.start([&result](T value) { result = std::move(value); });
    if (!result)
        qFatal("a batch task did not finish on a runner that answers at once");
    return std::move(*result);
}

// Runs a task on the event loop until it ends (requests on a real link), at most timeoutMs.
template <typename T>
T awaitTask(Task<T> task, int timeoutMs = 60000)
{
    // A loop of its own rather than QTest::qWaitFor, which sleeps between its looks and so would add
    // up to 10 ms to every step of a task that benchmarks time.
    std::optional<T> result;
    QEventLoop loop;
    task.start([&result, &loop](T value) {
        result = std::move(value);
        loop.quit();
    });
    if (!result) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!result)
        qFatal("a task did not end within %d ms", timeoutMs);
    return std::move(*result);
}
