// Prints, in one run, what the device configuration costs on a line: a full read against qm27-sim paced
// at 9600 baud beside the floor of what the line carries for the requests it chose, the same read one
// register per request, the write of a profile that differs everywhere, and the write of one that
// changes nothing.
// Runs the real serial adapter and request engine on a pseudo-terminal, the way qm27ctl does.
#include "link/portname.h"
#include "link/requestengine.h"
#include "link/serialadapter.h"
#include "bus/deviceio.h"
#include "support/simprocess.h"
#include "support/syncrunner.h"
#include "support/openport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 5;
constexpr double ByteMs = 10 * 1000.0 / 9600; // 10 bits a byte at 9600 baud
constexpr double DeviceGapMs = 4;             // the simulated device answers after 4 ms of silence

struct Timed
{
    double ms = 0; // best of Rounds
    int requests = 0;
    // What the pseudo-terminal carries, which no run can beat: each reply at 9600 baud after the device's
    // silence. It delivers a request at once, where a real line takes 8.33 ms for its 8 bytes.
    double floor = 0;
};

// The longest paced reply (the 35-byte server-address block) takes 36 ms after the device's 4 ms.
RequestOptions options()
{
    RequestOptions o;
    o.waitMs = 200;
    o.retries = 1;
    return o;
}

template <class Op> Timed timed(ExchangeRunner &runner, Op op)
{
    Timed t;
    t.ms = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        Batch batch(runner, options());
        double floor = 0;
        QObject::connect(&batch, &Batch::exchanged, [&](const Exchange &e) {
            floor += DeviceGapMs + e.reply.size() * ByteMs;
        });
        QElapsedTimer clock;
        clock.start();
        op(batch);
        t.ms = std::min(t.ms, clock.nsecsElapsed() / 1e6);
        t.requests = batch.done();
        t.floor = floor;
    }
    return t;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SimProcess sim(QStringLiteral(QM27_SIM_PATH));
    if (!sim.start(dir.filePath(QStringLiteral("bench.tty")), {QStringLiteral("--pace")})) {
        std::fprintf(stderr, "qm27-sim did not start\n");
        return 1;
    }
    SerialAdapter port;
    RequestEngine engine(&port);
    QString error;
    if (!openEngine(engine, sim.linkPath(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ExchangeRunner &runner = engine;
    using namespace profile;

    BlockMemory blocks;
    const Timed full = timed(runner, [&](Batch &b) { awaitTask(readSettings(b, 1, allSettings(), blocks)); });
    BlockMemory singles;
    for (const Setting &s : settings())
        singles.remember(s.reg);
    const Timed single = timed(runner, [&](Batch &b) { awaitTask(readSettings(b, 1, allSettings(), singles)); });

    Batch reader(runner, options());
    const Profile original = awaitTask(readSettings(reader, 1, allSettings(), blocks)).profile;
    Profile changed = original;
    for (const Setting &s : settings()) {
        Value &v = changed.values[s.key];
        if (s.kind == Kind::Text)
            v.text = QStringLiteral("10.0.0.9,502");
        else if (s.kind == Kind::Switch || s.kind == Kind::Connection)
            v.number = 1 - v.number;
        else
            v.number += 1;
    }
    changed.values.remove(QStringLiteral("address"));
    // Every round writes all settings: it alternates between the changed and the original profile.
    int flip = 0;
    const Timed writeAll =
        timed(runner, [&](Batch &b) { awaitTask(writeProfile(b, 1, flip++ % 2 ? original : changed, {}, blocks)); });
    Batch settle(runner, options());
    awaitTask(writeProfile(settle, 1, changed, {}, blocks));
    const Timed writeNone = timed(runner, [&](Batch &b) { awaitTask(writeProfile(b, 1, changed, {}, blocks)); });

    std::printf("device paced at 9600 baud, best of %d runs:\n", Rounds);
    std::printf("full read: %.1f ms in %d requests; the line's floor %.1f ms (ratio %.2f, goal <= 1.15)\n",
                full.ms, full.requests, full.floor, full.ms / full.floor);
    std::printf("  (the pseudo-terminal delivers requests at once: a real line adds %.1f ms of request bytes)\n",
                full.requests * 8 * ByteMs);
    std::printf("one register per request: %.1f ms in %d requests (block reads %.1f x faster, goal >= 3)\n",
                single.ms, single.requests, single.ms / full.ms);
    // Request bytes cost nothing on the pseudo-terminal; on a real line each request's 8 bytes come first.
    const double requestMs = 8 * ByteMs;
    std::printf("  on a real line, with each request's 8 bytes at 9600 baud added: %.1f ms against %.1f ms "
                "(%.1f x)\n",
                full.ms + full.requests * requestMs, single.ms + single.requests * requestMs,
                (single.ms + single.requests * requestMs) / (full.ms + full.requests * requestMs));
    std::printf("write of a profile that differs everywhere: %.1f ms in %d requests (the line's floor %.1f ms)\n",
                writeAll.ms, writeAll.requests, writeAll.floor);
    std::printf("write with nothing to change: %.1f ms in %d requests (one read: %d)\n", writeNone.ms,
                writeNone.requests, full.requests);
    return 0;
}
