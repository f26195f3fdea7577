// Bus scan: one read of the communication address register (register 1) for each unit address of a
// range, through an ExchangeRunner, listing every unit that answered and anything odd that came back.
// Pure: no widgets, no port; the window's "查找设备" dialog and `qm27ctl scan` both drive it.
//
//   for unit in from..to:  unit 03 0001 0001 -> Ok / Exception: a device is there
//                                            -> Exception 0A/0B (a gateway's): nobody there
//                                            -> BadCheck: asked once more, then listed as odd
//                                            -> NoReply: nobody there
//   a reply that comes after its unit's wait is credited to its unit (the runner's late-reply handler);
//   progress after every unit; cancel() stops it before the next request.
#pragma once

#include "commands/commands.h"
#include "link/exchange.h"
#include "link/task.h"
#include "bus/batch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace scan {

// The device's communication address register: every device answers a read of it with its own address.
// Taken from the settings model, which takes it from the command table.
extern const quint16 AddressRegister;

inline constexpr int DefaultFrom = 1;
inline constexpr int DefaultTo = commands::MaxUnitAddress;
inline constexpr int DefaultWaitMs = 100;
// Unit addresses a request can carry (0 reaches every device on the bus at once), the range of the
// device address box and of --unit.
inline constexpr int LowestUnit = 0;
inline constexpr int HighestUnit = commands::MaxUnitAddress;
// A wait shorter than this ends before a device at 9600 baud can have answered at all.
inline constexpr int ShortestWaitMs = 5;
inline constexpr int LongestWaitMs = 10000;
// After the last request of a scan with a shorter wait, the scan listens this long for a late reply of
// one of the last units (the address range may end at a slow device's).
inline constexpr int LateReplyWindowMs = 250;

struct Options
{
    int from = DefaultFrom;
    int to = DefaultTo;
    int waitMs = DefaultWaitMs; // how long each request waits for its reply
};

// Why options cannot be scanned, in the user's words; empty when they can.
QString optionsError(const Options &options);

// The read of the address register of unit, without check bytes: unit 03 00 01 00 01.
QByteArray addressRequest(quint8 unit);

// One unit address that answered, or at which something odd came back.
struct Answer
{
    quint8 unit = 0;                // the unit address asked
    Outcome outcome = Outcome::Ok;  // Ok, Exception, BadCheck or Unexpected
    std::optional<quint16> address; // the register's value, for Ok only
    quint8 exceptionCode = 0;       // for Exception
    bool late = false;              // the reply came after its wait, during the next unit's
    int attempts = 1;               // requests sent to this unit
    Exchange exchange;              // the exchange the answer was read from

    // A device is there: it answered, even if only with an exception.
    bool found() const { return outcome == Outcome::Ok || outcome == Outcome::Exception; }
};

struct Result
{
    QList<Answer> answers; // by unit address, lowest first
    int asked = 0;         // unit addresses decided (all of the range unless cancelled or failed)
    int total = 0;         // unit addresses in the range
    int requests = 0;      // requests sent, retries included
    bool cancelled = false;
    std::optional<Exchange> failure; // the exchange that stopped the scan early (the port closed)
    qint64 elapsedMs = 0;

    // Units at which a device answered.
    int foundCount() const;
};

class Scanner
{
public:
    explicit Scanner(ExchangeRunner &runner);
    // The requests' caption in the traffic log.
    void setCaption(const QString &caption) { m_caption = caption; }

    // After each unit address is decided: how many of total are done.
    std::function<void(int done, int total)> progress;
    // When an answer is known (a late one may name a unit decided earlier).
    std::function<void(const Answer &answer)> answered;

    // The requests go through this batch: a progress display may follow it (it counts requests,
    // retries included).
    Batch &batch() { return m_batch; }

    // Runs the scan; the task ends once the range is done, cancelled, or the port failed. Each request
    // waits options.waitMs. Options are assumed valid (optionsError empty). A scanner runs once, and
    // must outlive the task.
    Task<Result> run(Options options);
    // Stops the scan before its next request; callable from the callbacks or from an event handled while
    // the runner waits.
    void cancel() { m_batch.cancel(); }
    bool cancelled() const { return m_batch.isCancelled(); }

private:
    QString m_caption;
    ExchangeRunner &m_runner;
    Batch m_batch;
};

} // namespace scan
