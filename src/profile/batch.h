// The one driver of multi-request operations (read all, write, verify): runs requests one at a time on
// an exchange runner, counts them for a progress display and stops between requests once cancelled. It
// knows nothing of who shows the progress: the window's dialog and qm27ctl's bar both listen to it.
#pragma once

#include "link/exchange.h"

#include <QObject>
#include <optional>

class Batch : public QObject
{
    Q_OBJECT
public:
    explicit Batch(ExchangeRunner &runner, QObject *parent = nullptr);

    // Requests still expected; an operation adds to it as it learns (a block read falling back to
    // single registers adds the rest of them).
    void addToTotal(int requests);
    // Runs one request (without check bytes) unless the batch was cancelled, in which case nothing is
    // sent and nothing comes back.
    std::optional<Exchange> run(const QByteArray &request);

    int done() const { return m_done; }
    int total() const { return m_total; }
    bool isCancelled() const { return m_cancelled; }

public slots:
    // Takes effect after the request in flight: the window's cancel button is handled inside its wait.
    void cancel();

signals:
    void progress(int done, int total);
    void exchanged(const Exchange &exchange);

private:
    ExchangeRunner &m_runner;
    int m_done = 0;
    int m_total = 0;
    bool m_cancelled = false;
};
