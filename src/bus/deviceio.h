// Reading and writing a device's settings through a batch: the plan of block reads (with the fall-back
// to one register per request where the device refuses a block), reading into a profile, and writing
// only what differs, then reading every written register back.
#pragma once

#include "batch.h"
#include "profile/profile.h"

#include <QList>
#include <QSet>

namespace profile {

// Registers whose block the device would not read in one request; they are read one per request until
// the port is closed (the owner clears it then).
class BlockMemory
{
public:
    bool single(quint16 reg) const { return m_single.contains(reg); }
    void remember(quint16 reg) { m_single.insert(reg); }
    void clear() { m_single.clear(); }
    bool isEmpty() const { return m_single.isEmpty(); }

private:
    QSet<quint16> m_single;
};

// One read request: count registers from reg, holding the given settings.
struct Block
{
    quint16 reg = 0;
    quint16 count = 1;
    QList<const Setting *> settings;
    // A block of single-register settings, which may be read one per request instead.
    bool divisible() const { return settings.size() > 1; }
};

// The fewest requests that read the given settings: runs of adjacent registers as one block (the text
// block always whole), except registers the memory holds, which are read alone.
QList<Block> readPlan(const QList<const Setting *> &wanted, const BlockMemory &memory = {});
QList<const Setting *> allSettings();

enum class Status {
    Done,      // every request answered (some settings may still be unreadable)
    Failed,    // the link failed: no reply, damaged or unexpected reply, port closed
    Cancelled, // stopped by the user between requests
};

struct ReadResult
{
    Status status = Status::Done;
    Profile profile;                   // what was read, also when stopped half-way
    QList<const Setting *> unreadable; // refused by the device (exception 02): left out
    QList<Exchange> refusals;          // the exchanges that refused them
    Exchange failure;                  // for Failed: the exchange that failed
};

// Runs on the batch's runner; batch and memory must outlive the task.
Task<ReadResult> readSettings(Batch &batch, quint8 unit, QList<const Setting *> wanted, BlockMemory &memory);

enum class WriteState {
    Planned,    // a dry run: would be written
    Verified,   // written and read back equal
    Mismatch,   // written, read back different
    Unverified, // written (the device echoed it) but not read back: the link failed or the device refused the
                // read
    Unknown,    // sent, but its reply was lost or damaged and the read-back that followed did not answer:
                // the device may hold the new value or the old one
    NotWritten, // not written: refused, or never sent
};

struct WriteItem
{
    const Setting *setting = nullptr;
    Value want;
    std::optional<Value> before;   // the device's value before; empty when it would not give it
    std::optional<Value> readBack; // for Verified and Mismatch (also of a write whose reply was lost)
    WriteState state = WriteState::NotWritten;
    std::optional<Exchange> exchange; // the write, or the request that failed it
};

struct WriteOptions
{
    bool withAddress = false; // write the unit address too (last)
    bool dryRun = false;      // read and list the changes, write nothing
};

struct WriteResult
{
    Status status = Status::Done;
    ReadResult before;      // the read that preceded the writes
    QList<WriteItem> items; // every setting that differed, in the order written (address last)
    Exchange failure;       // for Failed
    quint8 unitAfter = 0;   // the unit address the device answers at now
    // A new unit address that another device already answers at: nothing was written (status Failed,
    // failure the reply from that address).
    std::optional<quint8> addressTaken;
    bool allVerified() const;
};

// Reads the device, writes the settings of target that differ (function 6 one register per request;
// the server address as its function-16 block), then reads every written register back. Stops at the
// first link failure or on cancel; a device's exception to one write leaves that setting not written
// and goes on. A write whose reply was lost may still have been applied: it is read back once more
// with the others, and stays Unknown only when that read does not answer either. A new unit address
// is written only when no device answers there yet: checked before anything is written.
Task<WriteResult> writeProfile(Batch &batch, quint8 unit, Profile target, WriteOptions options,
                               BlockMemory &memory);

} // namespace profile
