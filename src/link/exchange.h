// One request on the bus and what came of it, as a value. The link fills one per request it sends (or
// refuses to send); the window's status line, the traffic log, the --log file, batches (read all, write,
// scan) and qm27ctl's messages all read the same value.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <coroutine>
#include <functional>
#include <optional>

// What came of a request, named once by the link.
enum class Outcome {
    Ok,         // a valid reply that answers the request (for a write: the echo equals the request)
    NoReply,    // nothing arrived within the wait
    BadCheck,   // bytes arrived but never formed a block with a valid check within the wait
    Incomplete, // the start of a reply arrived, but the wait ended before the rest of it
    Exception,  // the device refused: an exception reply; Exchange::exceptionCode holds its code
    Unexpected, // a valid block that does not answer this request (other unit, other function, other echo)
    Refused,    // the program refused the input; nothing was sent
    NotOpen,    // the port was closed; nothing was sent
};

struct Exchange
{
    quint64 seq = 0;       // numbers every request the link handles, from 1; a late reply names its exchange by it
    QDateTime time;        // local time the request was handed to the port (or refused)
    QString port;          // the port text the link was opened with
    QByteArray request;    // the request as sent, check bytes included; may be empty for Refused
    QByteArray reply;      // the accepted block; for BadCheck the bytes that came; empty for NoReply
    Outcome outcome = Outcome::NoReply;
    quint8 exceptionCode = 0; // for Outcome::Exception
    qint64 elapsedMs = -1;    // last request byte written to reply accepted; for NoReply/BadCheck the wait
    bool late = false;        // Ok from a reply that came after the wait had ended
    bool silenceExpected = false; // silence is an answer here (a scan asking an address), not a failure

    // Nobody answered where silence is an answer: a scan's empty address.
    static bool isScanMiss(Outcome outcome, bool silenceExpected)
    {
        return silenceExpected && outcome == Outcome::NoReply;
    }
    // Anything but Ok, and but a scan's empty address.
    static bool isFailure(Outcome outcome, bool silenceExpected)
    {
        return outcome != Outcome::Ok && !isScanMiss(outcome, silenceExpected);
    }
    bool failed() const { return isFailure(outcome, silenceExpected); }
    QString caption;          // what the user asked for, in the window's words ("读取通信地址"); may be empty

    // Fields of the request: unit, function, first register and register count (for a function 6 write,
    // count is 1). 0 when the request is too short to hold them.
    quint8 unit() const;
    quint8 function() const;
    quint16 reg() const;
    quint16 count() const;
};

// What a command hands the link: the request complete but for its last two bytes, which are room for the
// check; the decoder of its reply (0 for writes: nothing decoded); how many bytes of it the monitor's
// send line shows; and the caption of what the user asked for.
struct Outgoing
{
    QByteArray frame;
    quint8 replyKind = 0;
    int monitorCount = 0;
    QString caption;
};

// Classifies a block that passed its check against the request it follows (both with check bytes):
// Ok, Exception (code in *exceptionCode) or Unexpected. A request to unit 0 is answered by any unit.
Outcome classifyReply(const QByteArray &request, const QByteArray &block, quint8 *exceptionCode = nullptr);

// The outcome as the log file and scripts name it: "ok", "no_reply", "bad_check", "exception:02",
// "unexpected", "refused", "not_open".
QString outcomeCode(const Exchange &exchange);

// How a queued request is run.
struct RequestOptions
{
    // How long the reply may take, from the request handed to the port. Bytes of a reply that are still
    // arriving when it runs out extend it until the line falls silent.
    int waitMs = 100;
    // Further tries after a silent wait or a damaged reply (batches take one; a button takes none).
    int retries = 0;
    // Whether a silent wait is tried again too. A scan sets it off: silence is how an empty address
    // answers.
    bool retrySilence = true;
    // What the user asked for, carried to the exchange for the traffic log ("查找设备", "读取配置").
    QString caption;
};

class ExchangeAwaiter;

// Runs queued requests one at a time on an open link: batches (read all, write, scan) and qm27ctl are
// driven through this. Implemented by the request engine; tests use scripted fakes.
class ExchangeRunner
{
public:
    using Done = std::function<void(const Exchange &)>;
    virtual ~ExchangeRunner() = default;

    // Queues request (unit, function and data, without check bytes). done is called once with what came
    // of it: from the event loop, or before start returns when nothing can be sent (port closed). Returns
    // a ticket for abandon; 0 when done has already been called. An empty request sends nothing: it is a
    // pause of options.waitMs during which late replies to earlier requests are still taken, and ends
    // NoReply (a runner without a line ends it at once).
    virtual quint64 start(const QByteArray &request, const RequestOptions &options, Done done) = 0;
    // The caller has gone: done is not called, and a request still queued is not sent.
    virtual void abandon(quint64 ticket) = 0;

    // `co_await runner.exchange(request, options)` inside a Task.
    ExchangeAwaiter exchange(const QByteArray &request, const RequestOptions &options);

    // Called when the reply to an exchange that ended without one comes later, while the next request is
    // under way or after it: that exchange again, now Ok and late. One handler at a time; empty for none.
    void setLateReplyHandler(Done handler) { m_lateHandler = std::move(handler); }

protected:
    void reportLate(const Exchange &exchange)
    {
        if (m_lateHandler)
            m_lateHandler(exchange);
    }

private:
    Done m_lateHandler;
};

// Awaits one queued request. Destroyed while suspended (its task dropped), it abandons the request.
class ExchangeAwaiter
{
public:
    ExchangeAwaiter(ExchangeRunner &runner, QByteArray request, RequestOptions options)
        : m_runner(runner), m_request(std::move(request)), m_options(options)
    {
    }
    ExchangeAwaiter(const ExchangeAwaiter &) = delete;
    ExchangeAwaiter &operator=(const ExchangeAwaiter &) = delete;
    ~ExchangeAwaiter()
    {
        if (m_ticket)
            m_runner.abandon(m_ticket);
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_starting = true;
        const quint64 ticket = m_runner.start(m_request, m_options, [this](const Exchange &e) {
            m_result = e;
            m_ticket = 0;
            if (!m_starting)
                m_handle.resume();
        });
        m_starting = false;
        if (m_result)
            return false; // finished at once: go on without suspending
        m_ticket = ticket;
        return true;
    }
    Exchange await_resume() { return std::move(*m_result); }

private:
    ExchangeRunner &m_runner;
    QByteArray m_request;
    RequestOptions m_options;
    std::coroutine_handle<> m_handle;
    std::optional<Exchange> m_result;
    quint64 m_ticket = 0;
    bool m_starting = false;
};

inline ExchangeAwaiter ExchangeRunner::exchange(const QByteArray &request, const RequestOptions &options)
{
    return ExchangeAwaiter(*this, request, options);
}
