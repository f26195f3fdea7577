// The batch driver: one request at a time, counted, cancellable between requests.
#include "batch.h"

Batch::Batch(ExchangeRunner &runner, QObject *parent) : QObject(parent), m_runner(runner) {}

void Batch::addToTotal(int requests)
{
    m_total += requests;
    emit progress(m_done, m_total);
}

std::optional<Exchange> Batch::run(const QByteArray &request)
{
    if (m_cancelled)
        return std::nullopt;
    const Exchange exchange = m_runner.transact(request);
    ++m_done;
    m_total = std::max(m_total, m_done);
    emit exchanged(exchange);
    emit progress(m_done, m_total);
    return exchange;
}

void Batch::cancel()
{
    m_cancelled = true;
}
