// One line of the simulated bus driven with controlled times: blocks ended by silence however late
// the caller looks, requests back to back answered in turn, replies one at a time on a half-duplex
// line, and memory that stays bounded whatever the other side sends.
#include "link/rtuframe.h"
#include "simline.h"

#include <QTest>

namespace {

constexpr qint64 Ms = 1000; // the line counts microseconds

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray ReadAddress = hex("00 03 00 01 00 01 D4 1B");
const QByteArray AddressReply = hex("00 03 02 00 01 44 44");
const QByteArray ReadInterval = hex("00 03 00 15 00 01 94 1F");
const QByteArray IntervalReply = hex("00 03 02 00 3C 85 95");
const QByteArray ReadServerAddress = hex("00 03 00 46 00 0F E5 CA"); // its reply is 35 bytes

// A line on a bus of one device at address 1, with every event kept.
struct Rig
{
    explicit Rig(const SimLine::Options &options = {})
        : line(bus, options, [this](const SimLine::Event &e) { events.append(e); })
    {
    }
    QList<SimLine::Event> received() const
    {
        QList<SimLine::Event> out;
        for (const SimLine::Event &e : events) {
            if (e.kind == SimLine::Event::Received)
                out.append(e);
        }
        return out;
    }

    SimBus bus{{1}};
    QList<SimLine::Event> events;
    SimLine line;
};

SimLine::Options paced()
{
    SimLine::Options options;
    options.shape.pace = true;
    return options;
}

} // namespace

class TestSimLine : public QObject
{
    Q_OBJECT
private slots:
    void timerNeverNegative_data();
    void timerNeverNegative();
    void lateLookStillAnswers();
    void everyRequestAnswered_data();
    void everyRequestAnswered();
    void backToBackRequestsAnsweredInTurn_data();
    void backToBackRequestsAnsweredInTurn();
    void deafWhileSending();
    void pacedFloodStaysBounded();
    void resetDropsWhatIsUnsent();
    void overlongBlockIsDropped();
};

void TestSimLine::timerNeverNegative_data()
{
    QTest::addColumn<qint64>("dueUs");
    QTest::addColumn<qint64>("nowUs");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("due 6 ms ago (a stalled machine)") << qint64(4000) << qint64(10000) << 0;
    QTest::newRow("due now") << qint64(4000) << qint64(4000) << 0;
    QTest::newRow("due in 0.2 ms, not before") << qint64(4000) << qint64(3800) << 1;
    QTest::newRow("due in 3.001 ms") << qint64(4001) << qint64(1000) << 4;
    QTest::newRow("due in 4 ms") << qint64(4000) << qint64(0) << 4;
}

void TestSimLine::timerNeverNegative()
{
    QFETCH(qint64, dueUs);
    QFETCH(qint64, nowUs);
    QFETCH(int, intervalMs);
    QCOMPARE(timerIntervalMs(dueUs, nowUs), intervalMs);
}

// The request's block ends 4 ms after it arrived; a caller that looks only 10 ms later still gets the
// reply then, and does not need another request to push it out.
void TestSimLine::lateLookStillAnswers()
{
    Rig rig;
    rig.line.receive(ReadAddress, 0);
    QCOMPARE(rig.line.nextEventUs(), std::optional<qint64>(4 * Ms));
    QCOMPARE(rig.line.take(10 * Ms), AddressReply);
    QVERIFY(!rig.line.nextEventUs());
}

// Requests sent start to start without waiting for replies, the other side looking at the line either
// only when bytes arrive (the worst a busy machine can do) or every millisecond: each one is answered.
void TestSimLine::everyRequestAnswered_data()
{
    QTest::addColumn<qint64>("apartUs");
    QTest::addColumn<bool>("lookOnlyOnArrival");
    for (const qint64 apart : {4500, 5000, 5500, 6000, 20000}) {
        for (const bool onArrival : {true, false}) {
            QTest::addRow("%.1f ms apart, looking %s", double(apart) / Ms,
                          onArrival ? "only on arrival" : "every ms")
                << apart << onArrival;
        }
    }
}

void TestSimLine::everyRequestAnswered()
{
    QFETCH(qint64, apartUs);
    QFETCH(bool, lookOnlyOnArrival);
    Rig rig;
    constexpr int Requests = 200;
    QByteArray got;
    QByteArray expected;
    qint64 lastLook = 0;
    for (int i = 0; i < Requests; ++i) {
        const qint64 at = i * apartUs;
        if (!lookOnlyOnArrival) {
            for (qint64 t = lastLook + Ms; t < at; t += Ms)
                got += rig.line.take(t);
        }
        rig.line.receive(i % 2 ? ReadInterval : ReadAddress, at);
        got += rig.line.take(at);
        lastLook = at;
        expected += i % 2 ? IntervalReply : AddressReply;
    }
    got += rig.line.take(lastLook + 100 * Ms);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
}

// Requests read in one go (the machine stalled while they arrived) are answered one after another,
// in order and whole, at line pace when paced; a tail of zeros stays with the server-address write.
void TestSimLine::backToBackRequestsAnsweredInTurn_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("replies");
    const QByteArray writeAB = hex("00 10 00 46 00 0F 1E 41 42") + QByteArray(27, '\0') + hex("02 9F 8A");
    QTest::newRow("two reads") << ReadAddress + ReadInterval << AddressReply + IntervalReply;
    QTest::newRow("read, then server-address write and its zeros")
        << ReadAddress + writeAB + QByteArray(12, '\0')
        << AddressReply + rtu::withCrc(hex("00 10 00 46 00 0F"));
    QTest::newRow("three reads") << ReadAddress + ReadInterval + ReadAddress
                                 << AddressReply + IntervalReply + AddressReply;
    QTest::newRow("one for another unit between")
        << ReadAddress + rtu::withCrc(hex("07 03 00 01 00 01")) + ReadInterval
        << AddressReply + IntervalReply;
}

void TestSimLine::backToBackRequestsAnsweredInTurn()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, replies);
    for (const bool pace : {false, true}) {
        SimLine::Options options;
        options.shape.pace = pace;
        Rig rig(options);
        rig.line.receive(block, 0);
        QByteArray got;
        qint64 lastByteUs = 0;
        for (qint64 t = 0; t < 200 * Ms; t += 100) {
            const QByteArray bytes = rig.line.take(t);
            got += bytes;
            if (!bytes.isEmpty())
                lastByteUs = t;
        }
        QCOMPARE(got, replies);
        // Unpaced all at once when the block ends; paced, byte after byte with no overlap.
        const qint64 lineUs = pace ? replies.size() * LineShape::ByteTimeUs : 0;
        QVERIFY(lastByteUs >= RtuFramer::DefaultGapUs + lineUs);
        QVERIFY(lastByteUs < RtuFramer::DefaultGapUs + lineUs + 100);
    }
}

// While a paced reply is on the line the device hears nothing: a request sent into it is lost, the
// next one after it is answered.
void TestSimLine::deafWhileSending()
{
    Rig rig(paced());
    rig.line.receive(ReadAddress, 0); // reply from 4 ms to 4 + 7 × 1.042 ms
    QCOMPARE(rig.line.take(6 * Ms), AddressReply.left(1));
    QVERIFY(rig.line.transmitting(6 * Ms));
    rig.line.receive(ReadInterval, 6 * Ms);
    rig.line.receive(ReadInterval, 20 * Ms);
    QByteArray got = AddressReply.left(1);
    for (qint64 t = 6 * Ms; t < 100 * Ms; t += 100)
        got += rig.line.take(t);
    QCOMPARE(got, AddressReply + IntervalReply);
    const QList<SimLine::Event> rx = rig.received();
    QCOMPARE(rx.size(), 3);
    QVERIFY(!rx[1].note.isEmpty());
    QVERIFY(rx[2].note.isEmpty());
}

// A 15-register read every 10 ms for 30 s against a device that needs 36 ms to send each reply: the
// device answers what it hears, nothing piles up, and it falls silent as soon as the requests stop.
void TestSimLine::pacedFloodStaysBounded()
{
    Rig rig(paced());
    const QByteArray reply = rig.bus.device(0).serve(ReadServerAddress, 0).reply;
    QCOMPARE(reply.size(), 35);
    QByteArray got;
    qsizetype mostPending = 0;
    constexpr qint64 StopUs = 30000 * Ms;
    for (qint64 t = 0; t < StopUs; t += Ms) {
        if (t % (10 * Ms) == 0)
            rig.line.receive(ReadServerAddress, t);
        got += rig.line.take(t);
        mostPending = std::max(mostPending, rig.line.pendingBytes());
    }
    QVERIFY2(mostPending <= reply.size(), qPrintable(QString::number(mostPending)));
    got += rig.line.take(StopUs + 50 * Ms);
    QVERIFY(!rig.line.nextEventUs());
    QVERIFY(got.size() >= 500 * reply.size()); // about one request in five is heard
    QCOMPARE(got, reply.repeated(got.size() / reply.size()));
}

// A new client on the line: the block it did not finish and the reply not yet sent are gone.
void TestSimLine::resetDropsWhatIsUnsent()
{
    Rig rig(paced());
    rig.line.receive(ReadServerAddress, 0);
    QVERIFY(!rig.line.take(10 * Ms).isEmpty());
    rig.line.reset();
    QVERIFY(!rig.line.transmitting(10 * Ms));
    QCOMPARE(rig.line.pendingBytes(), 0);
    rig.line.receive(ReadAddress.left(3), 11 * Ms);
    rig.line.reset();
    rig.line.receive(ReadAddress, 12 * Ms);
    QByteArray got;
    for (qint64 t = 12 * Ms; t < 100 * Ms; t += Ms)
        got += rig.line.take(t);
    QCOMPARE(got, AddressReply);
}

void TestSimLine::overlongBlockIsDropped()
{
    Rig rig;
    for (qint64 t = 0; t < 100 * Ms; t += Ms)
        rig.line.receive(QByteArray(64, char(0x55)), t);
    QCOMPARE(rig.line.take(200 * Ms), QByteArray());
    QCOMPARE(rig.received().size(), 1);
    QVERIFY(rig.received().first().bytes.isEmpty());
    rig.line.receive(ReadAddress, 300 * Ms);
    QCOMPARE(rig.line.take(304 * Ms), AddressReply);
}

QTEST_GUILESS_MAIN(TestSimLine)
#include "tst_simline.moc"
