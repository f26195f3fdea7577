// The one driver of multi-request operations (read all, write, verify): runs requests one at a time on
// an exchange runner, counts them for a progress display and stops between requests once cancelled. It
// knows nothing of who shows the progress: the window's dialog and qm27ctl's bar both listen to it.
#pragma once

#include "link/exchange.h"
#include "link/task.h"

#include <QObject>
#include <optional>

class Batch : public QObject
{
    Q_OBJECT
public:
    // Every request runs with options: the reply wait of the link, and one retry after a silent wait or
    // a damaged reply.
    Batch(ExchangeRunner &runner, const RequestOptions &options, QObject *parent = nullptr);

    // Requests still expected; an operation adds to it as it learns (a block read falling back to
    // single registers adds the rest of them).
    void addToTotal(int requests);
    // Runs one request (without check bytes) unless the batch was cancelled, in which case nothing is
    // sent and nothing comes back: `std::optional<Exchange> e = co_await batch.run(request);`
    Task<std::optional<Exchange>> run(QByteArray request);

    int done() const { return m_done; }
    int total() const { return m_total; }
    bool isCancelled() const { return m_cancelled; }
    ExchangeRunner &runner() const { return m_runner; }
    const RequestOptions &options() const { return m_options; }
    void setOptions(const RequestOptions &options) { m_options = options; }

public slots:
    // Takes effect after the request in flight.
    void cancel();

signals:
    void progress(int done, int total);
    void exchanged(const Exchange &exchange);

private:
    ExchangeRunner &m_runner;
    RequestOptions m_options;
    int m_done = 0;
    int m_total = 0;
    bool m_cancelled = false;
};
