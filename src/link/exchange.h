// One request on the bus and what came of it, as a value. The link fills one per request it sends (or
// refuses to send); the window's status line, the traffic log, the --log file, batches (read all, write,
// scan) and qm27ctl's messages all read the same value.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// What came of a request, named once by the link.
enum class Outcome {
    Ok,         // a valid reply that answers the request (for a write: the echo equals the request)
    NoReply,    // nothing arrived within the wait
    BadCheck,   // bytes arrived but never formed a block with a valid check within the wait
    Exception,  // the device refused: an exception reply; Exchange::exceptionCode holds its code
    Unexpected, // a valid block that does not answer this request (other unit, other function, other echo)
    Refused,    // the program refused the input; nothing was sent
    NotOpen,    // the port was closed; nothing was sent
};

struct Exchange
{
    QDateTime time;        // local time the request was handed to the port (or refused)
    QString port;          // the port text the link was opened with
    QByteArray request;    // the request as sent, check bytes included; may be empty for Refused
    QByteArray reply;      // the accepted block; for BadCheck the bytes that came; empty for NoReply
    Outcome outcome = Outcome::NoReply;
    quint8 exceptionCode = 0; // for Outcome::Exception
    qint64 elapsedMs = -1;    // last request byte written to reply accepted; for NoReply/BadCheck the wait
    bool late = false;        // Ok from a reply that came after the wait had ended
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
// The outcome in the window's words: "成功（13 ms）", "成功（迟到，130 ms）", "无应答（100 ms）",
// "设备拒绝——非法数据地址（02）", ...
QString outcomeText(const Exchange &exchange);
// The standard name of a Modbus exception code ("非法功能" for 01, ...); a code without one as its number.
QString exceptionName(quint8 code);

// Runs one request at a time on an open link: batches (read all, write, scan) and qm27ctl are driven
// through this, the window's buttons too. Implemented by the device link; tests use fakes.
class ExchangeRunner
{
public:
    virtual ~ExchangeRunner() = default;
    // Appends the check to request (unit, function and data, without check bytes), sends it, waits up to
    // the runner's reply wait and returns what came of it. Never decodes into the window.
    virtual Exchange transact(const QByteArray &request) = 0;
    // How long transact waits for a reply, in ms. A batch that needs another wait (a fast bus scan) sets
    // it and puts the old one back afterwards. A runner whose wait is fixed keeps these: -1, and a new
    // wait is ignored.
    virtual int replyWait() const { return -1; }
    virtual void setReplyWait(int ms) { Q_UNUSED(ms); }
};
