// Silence framing of the simulated device's receiver, with the device answering what it frames.
#include "rtuframer.h"
#include "simdevice.h"

#include <QTest>

namespace {

// Tests write times in milliseconds and multiply by Ms for the framer's receive, poll and
// deadline. SimDevice::serve is given the plain millisecond value.
constexpr qint64 Ms = 1000; // the framer counts microseconds

// One write reaching the framer: the bytes handed to receive at the given millisecond.
struct Arrival
{
    qint64 atMs;
    QByteArray bytes;
};

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray ReadAddress = hex("00 03 00 01 00 01 D4 1B");
const QByteArray AddressReply = hex("00 03 02 00 01 44 44");
const QByteArray ReadInterval = hex("00 03 00 15 00 01 94 1F");
const QByteArray IntervalReply = hex("00 03 02 00 3C 85 95");
// Server address "AB": the 39-byte request; the program sends twelve zero bytes right behind it.
const QByteArray WriteAB = hex("00 10 00 46 00 0F 1E 41 42") + QByteArray(27, '\0') + hex("02 9F 8A");
// The reply a unit-1 SimDevice gives to WriteAB, with or without the twelve zero bytes behind it.
const QByteArray WriteABEcho = hex("00 10 00 46 00 0F 60 09");

} // namespace

Q_DECLARE_METATYPE(QList<Arrival>)

class TestRtuFramer : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void blockEndsOnlyAfterTheGap();
    void silenceBeforeBytesEndsTheBlock_data();
    void silenceBeforeBytesEndsTheBlock();
    void endlessStreamIsDropped();
};

void TestRtuFramer::frames_data()
{
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<QList<QByteArray>>("replies");

    QTest::newRow("one piece") << QList<Arrival>{{0, ReadAddress}} << QList<QByteArray>{AddressReply};
    QTest::newRow("split request, pieces within the gap")
        << QList<Arrival>{{0, ReadAddress.left(1)}, {3, ReadAddress.mid(1, 4)}, {6, ReadAddress.mid(5)}}
        << QList<QByteArray>{AddressReply};
    // The first three bytes and the rest arrive 10 ms apart, so each becomes its own block.
    // Neither passes the device's check, so only the request at 30 ms is answered.
    QTest::newRow("partial block dropped after silence")
        << QList<Arrival>{{0, ReadAddress.left(3)}, {10, ReadAddress.mid(3)}, {30, ReadInterval}}
        << QList<QByteArray>{IntervalReply};
    QTest::newRow("39 + 12 block") << QList<Arrival>{{0, WriteAB + QByteArray(12, '\0')}}
                                   << QList<QByteArray>{WriteABEcho};
    QTest::newRow("39 + 12 block in two writes")
        << QList<Arrival>{{0, WriteAB}, {1, QByteArray(12, '\0')}} << QList<QByteArray>{WriteABEcho};
    // The zeros 20 ms later form a second block that the device leaves unanswered, so only one
    // echo is collected.
    QTest::newRow("zeros after silence are their own block")
        << QList<Arrival>{{0, WriteAB}, {20, QByteArray(12, '\0')}} << QList<QByteArray>{WriteABEcho};
    QTest::newRow("two requests apart") << QList<Arrival>{{0, ReadAddress}, {10, ReadInterval}}
                                        << QList<QByteArray>{AddressReply, IntervalReply};
    QTest::newRow("noise burst, then a request")
        << QList<Arrival>{{0, hex("FF 00 FF")}, {8, ReadAddress}} << QList<QByteArray>{AddressReply};
}

// Polls every millisecond, as the transport's gap timer does, and serves each block that silence ends.
void TestRtuFramer::frames()
{
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(QList<QByteArray>, replies);
    RtuFramer framer;
    SimDevice device(1);
    QList<QByteArray> got;
    qsizetype next = 0;
    // The loop runs 10 ms past the last arrival so that the final block's silence has elapsed and
    // poll hands the block over.
    for (qint64 t = 0; t <= arrivals.last().atMs + 10; ++t) {
        // Polling before receiving at the same millisecond lets poll deliver any block the silence
        // has ended. That is why receive is then asserted to return nothing.
        if (auto block = framer.poll(t * Ms)) {
            const QByteArray reply = device.serve(*block, t).reply;
            // Blocks the device stays silent on are not counted as replies.
            if (!reply.isEmpty())
                got.append(reply);
        }
        while (next < arrivals.size() && arrivals[next].atMs == t)
            QVERIFY(!framer.receive(arrivals[next++].bytes, t * Ms));
    }
    QCOMPARE(got, replies);
    // Every block was delivered, so no deadline is left pending.
    QVERIFY(!framer.deadline());
}

void TestRtuFramer::blockEndsOnlyAfterTheGap()
{
    RtuFramer framer;
    // An empty framer yields nothing and sets no deadline.
    QVERIFY(!framer.poll(100 * Ms));
    QVERIFY(!framer.deadline());
    QVERIFY(!framer.receive(ReadAddress.left(4), 100 * Ms));
    QVERIFY(!framer.receive(ReadAddress.mid(4), 102 * Ms));
    // The deadline counts from the last byte at 102 ms, not from the first byte at 100 ms.
    QCOMPARE(framer.deadline(), std::optional<qint64>(102 * Ms + RtuFramer::DefaultGapUs));
    // At 105 ms the gap has not yet passed. At 106 ms the two pieces come out joined as the whole
    // request.
    QVERIFY(!framer.poll(105 * Ms));
    QCOMPARE(framer.poll(106 * Ms), std::optional<QByteArray>(ReadAddress));
    // A block that has been delivered is not delivered again.
    QVERIFY(!framer.poll(200 * Ms));
}

// Bytes that come after the gap start a new block even when nobody polled in between (a busy
// machine): requests 4.5 ms apart are two blocks, and so are the server-address write and zeros
// that followed it only after a pause. Within the gap they still join.
void TestRtuFramer::silenceBeforeBytesEndsTheBlock_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<qint64>("apartUs");
    QTest::addColumn<bool>("separate");

    QTest::newRow("requests 4.5 ms apart") << ReadAddress << ReadInterval << qint64(4500) << true;
    QTest::newRow("requests 5 ms apart") << ReadAddress << ReadInterval << qint64(5000) << true;
    QTest::newRow("requests 50 ms apart") << ReadAddress << ReadInterval << qint64(50000) << true;
    // Silence of exactly DefaultGapUs already separates two blocks.
    QTest::newRow("exactly the gap") << ReadAddress << ReadInterval << RtuFramer::DefaultGapUs << true;
    QTest::newRow("request in two pieces 3.9 ms apart")
        << ReadAddress.left(3) << ReadAddress.mid(3) << qint64(3900) << false;
    QTest::newRow("zeros 50 ms after the write") << WriteAB << QByteArray(12, '\0') << qint64(50000) << true;
}

void TestRtuFramer::silenceBeforeBytesEndsTheBlock()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(qint64, apartUs);
    QFETCH(bool, separate);
    RtuFramer framer;
    QVERIFY(!framer.receive(first, 1000));
    // When the silence before second reaches the gap, receive hands back the finished first block
    // at once.
    const std::optional<QByteArray> ended = framer.receive(second, 1000 + apartUs);
    // Polling a full gap after the second piece closes whatever block is still open.
    const std::optional<QByteArray> last = framer.poll(1000 + apartUs + RtuFramer::DefaultGapUs);
    if (separate) {
        QCOMPARE(ended, std::optional<QByteArray>(first));
        QCOMPARE(last, std::optional<QByteArray>(second));
    } else {
        QVERIFY(!ended);
        QCOMPARE(last, std::optional<QByteArray>(first + second));
    }
}

void TestRtuFramer::endlessStreamIsDropped()
{
    RtuFramer framer;
    for (int t = 0; t < 200; ++t)
        QVERIFY(!framer.receive(QByteArray(10, char(0x55)), t * Ms));
    // After the stream the block ends but holds no bytes. Poll returns an engaged optional holding
    // an empty array, not an empty optional.
    QCOMPARE(framer.poll(300 * Ms), std::optional<QByteArray>(QByteArray()));
    QVERIFY(!framer.receive(ReadAddress, 400 * Ms));
    // The framer recovers: a request sent after the stream is framed whole 4 ms after it arrived.
    QCOMPARE(framer.poll(404 * Ms), std::optional<QByteArray>(ReadAddress));
}

QTEST_GUILESS_MAIN(TestRtuFramer)
#include "tst_rtuframer.moc"
