// The batch driver: one request at a time, counted, cancellable between requests.
#include "batch.h"

Batch::Batch(ExchangeRunner &runner, const RequestOptions &options, QObject *parent)
    : QObject(parent), m_runner(runner), m_options(options)
{
}

void Batch::addToTotal(int requests)
{
    m_total += requests;
    emit progress(m_done, m_total);
}

Task<std::optional<Exchange>> Batch::run(QByteArray request)
{
    // Cancel is checked only here, before sending, so a cancel during the awaited exchange lets
    // that request finish and be counted.
    if (m_cancelled)
        co_return std::nullopt;
    const Exchange exchange = co_await m_runner.exchange(request, m_options);
    ++m_done;
    // If an operation runs more requests than it announced, say a fourth when the total was 3, the
    // total grows to 4 so progress never shows done above total.
    m_total = std::max(m_total, m_done);
    emit exchanged(exchange);
    emit progress(m_done, m_total);
    co_return exchange;
}

void Batch::cancel()
{
    m_cancelled = true;
}
