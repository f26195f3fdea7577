// Read plans, reading with the per-block fall-back, and write-then-verify.
#include "deviceio.h"

#include "device/rtuframe.h"

#include <algorithm>

namespace profile {

namespace {

// Registers one read may ask for: 250 data bytes keep the reply within a 256-byte RTU frame.

bool linkFailure(const Exchange &e)
{
    return e.outcome != Outcome::Ok && e.outcome != Outcome::Exception;
}

// Whether the request reached the line: refused input and a closed port send nothing.
bool sent(const Exchange &e)
{
    return e.outcome != Outcome::Refused && e.outcome != Outcome::NotOpen;
}

// The words of a read reply (Outcome::Ok checked by the caller).
QList<quint16> replyWords(const Exchange &e)
{
    QList<quint16> words;
    const int count = rtu::byteAt(e.reply, 2) / 2;
    for (int k = 0; k < count; ++k)
        words << rtu::wordAt(e.reply, 3 + 2 * k);
    return words;
}

} // namespace

QList<const Setting *> allSettings()
{
    QList<const Setting *> all;
    for (const Setting &s : settings())
        all << &s;
    return all;
}

QList<Block> readPlan(const QList<const Setting *> &wanted, const BlockMemory &memory)
{
    QList<const Setting *> sorted = wanted;
    std::sort(sorted.begin(), sorted.end(),
              [](const Setting *a, const Setting *b) { return a->reg < b->reg; });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<Block> plan;
    for (const Setting *s : sorted) {
        const bool alone = s->count > 1 || memory.single(s->reg);
        if (!alone && !plan.isEmpty()) {
            Block &last = plan.last();
            const Setting *tail = last.settings.last();
            if (tail->count == 1 && !memory.single(tail->reg) && last.reg + last.count == s->reg &&
                last.count < rtu::MaxReadCount) {
                ++last.count;
                last.settings << s;
                continue;
            }
        }
        plan << Block{s->reg, s->count, {s}};
    }
    return plan;
}

Task<ReadResult> readSettings(Batch &batch, quint8 unit, QList<const Setting *> wanted, BlockMemory &memory)
{
    ReadResult result;
    const QList<Block> plan = readPlan(wanted, memory);
    batch.addToTotal(int(plan.size()));

    const auto take = [&result](const Block &block, const Exchange &e) {
        const QList<quint16> words = replyWords(e);
        for (const Setting *s : block.settings)
            result.profile.values.insert(s->key, decodeWords(*s, words.mid(s->reg - block.reg, s->count)));
    };
    const auto refuse = [&result](const Block &block, const Exchange &e) {
        result.unreadable << block.settings;
        result.refusals << e;
    };
    const auto request = [unit](const Block &block) {
        return rtu::header(unit, rtu::ReadHolding, block.reg, block.count);
    };

    for (const Block &block : plan) {
        const std::optional<Exchange> e = co_await batch.run(request(block));
        if (!e) {
            result.status = Status::Cancelled;
            co_return result;
        }
        if (e->outcome == Outcome::Ok) {
            take(block, *e);
            continue;
        }
        const bool illegalAddress = e->outcome == Outcome::Exception && e->exceptionCode == 0x02;
        if (!block.divisible()) {
            if (illegalAddress) {
                refuse(block, *e);
                continue;
            }
            result.status = Status::Failed;
            result.failure = *e;
            co_return result;
        }
        // The device would not read this block in one request: one register per request instead, and
        // the same for this block from now on once the device answers a single read.
        batch.addToTotal(int(block.settings.size()) - 1);
        bool answered = false;
        for (const Setting *s : block.settings) {
            const Block one{s->reg, 1, {s}};
            const std::optional<Exchange> single = co_await batch.run(request(one));
            if (!single) {
                result.status = Status::Cancelled;
                co_return result;
            }
            if (single->outcome == Outcome::Ok) {
                answered = true;
                take(one, *single);
            } else if (single->outcome == Outcome::Exception && single->exceptionCode == 0x02) {
                answered = true;
                refuse(one, *single);
            } else {
                result.status = Status::Failed;
                result.failure = *single;
                co_return result;
            }
        }
        if (answered)
            for (const Setting *s : block.settings)
                memory.remember(s->reg);
    }
    co_return result;
}

bool WriteResult::allVerified() const
{
    return status == Status::Done && std::all_of(items.begin(), items.end(), [](const WriteItem &i) {
               return i.state == WriteState::Verified || i.state == WriteState::Planned;
           });
}

Task<WriteResult> writeProfile(Batch &batch, quint8 unit, Profile target, WriteOptions options,
                               BlockMemory &memory)
{
    WriteResult result;
    result.unitAfter = unit;

    QList<const Setting *> wanted;
    for (const Setting *s : target.held())
        if (!s->readOnly() && (s->kind != Kind::Address || options.withAddress))
            wanted << s;
    result.before = co_await readSettings(batch, unit, wanted, memory);

    QList<Difference> changes = compare(target, result.before.profile, options.withAddress);
    // Settings the read never reached are not known to differ; they are not written.
    if (result.before.status != Status::Done) {
        result.status = result.before.status;
        result.failure = result.before.failure;
        for (const Difference &d : std::as_const(changes))
            if (d.device || result.before.unreadable.contains(d.setting))
                result.items << WriteItem{d.setting, d.file, d.device, {}, WriteState::NotWritten, {}};
        co_return result;
    }
    // A new unit address goes last: once it is written the device answers only there.
    std::stable_partition(changes.begin(), changes.end(),
                          [](const Difference &d) { return d.setting->kind != Kind::Address; });
    for (const Difference &d : std::as_const(changes))
        result.items << WriteItem{
            d.setting, d.file, d.device, {}, options.dryRun ? WriteState::Planned : WriteState::NotWritten,
            {}};
    if (options.dryRun || result.items.isEmpty())
        co_return result;

    // Two devices at one address answer every request together and can only be parted by taking one
    // off the bus: a new address is first asked for, and written only when nothing answers there.
    const WriteItem &last = result.items.constLast();
    if (last.setting->kind == Kind::Address && last.want.number != 0) {
        const quint8 newUnit = quint8(last.want.number);
        batch.addToTotal(1);
        const std::optional<Exchange> probe =
            co_await batch.run(rtu::header(newUnit, rtu::ReadHolding, last.setting->reg, 1));
        if (!probe) {
            result.status = Status::Cancelled;
            co_return result;
        }
        if (probe->outcome != Outcome::NoReply) {
            result.status = Status::Failed;
            result.failure = *probe;
            if (sent(*probe))
                result.addressTaken = newUnit;
            co_return result;
        }
    }

    batch.addToTotal(int(result.items.size()));
    quint8 unitNow = unit;
    QList<const Setting *> written;
    for (WriteItem &item : result.items) {
        const commands::Request request = buildWrite(*item.setting, item.want, unitNow);
        const std::optional<Exchange> e = co_await batch.run(request.frame);
        if (!e) {
            result.status = Status::Cancelled;
            break;
        }
        item.exchange = *e;
        const bool lost = linkFailure(*e) && sent(*e);
        if (e->outcome == Outcome::Ok || lost) {
            // A lost reply says nothing about the write itself: the device may well have taken it.
            item.state = lost ? WriteState::Unknown : WriteState::Unverified;
            written << item.setting;
            if (item.setting->kind == Kind::Address && unitNow != 0)
                unitNow = quint8(item.want.number);
        }
        if (linkFailure(*e)) {
            result.status = Status::Failed;
            result.failure = *e;
            break;
        }
    }
    result.unitAfter = unitNow;
    if (written.isEmpty())
        co_return result;

    // After a cancel the user asked for no more requests: what was written stays "not verified". After
    // a lost reply the device is asked once more; if it still does not answer, the written settings
    // stay unverified and the one whose reply was lost unknown.
    if (result.status == Status::Cancelled)
        co_return result;
    const ReadResult back = co_await readSettings(batch, unitNow, written, memory);
    for (WriteItem &item : result.items) {
        if (item.state != WriteState::Unverified && item.state != WriteState::Unknown)
            continue;
        const auto it = back.profile.values.constFind(item.setting->key);
        if (it == back.profile.values.cend())
            continue;
        item.readBack = *it;
        item.state = *it == item.want ? WriteState::Verified : WriteState::Mismatch;
    }
    // An address whose write is still in doubt: the device is not known to have moved.
    if (result.items.constLast().setting->kind == Kind::Address &&
        result.items.constLast().state == WriteState::Unknown)
        result.unitAfter = unit;
    if (back.status != Status::Done && result.status == Status::Done) {
        result.status = back.status;
        result.failure = back.failure;
    }
    co_return result;
}


} // namespace profile
