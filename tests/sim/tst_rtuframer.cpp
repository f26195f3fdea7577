// Silence framing of the simulated device's receiver, with the device answering what it frames.
#include "link/crc.h"
#include "rtuframer.h"
#include "simdevice.h"

#include <QTest>

namespace {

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
    void latePollJoinsBytes();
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
    QTest::newRow("partial block dropped after silence")
        << QList<Arrival>{{0, ReadAddress.left(3)}, {10, ReadAddress.mid(3)}, {30, ReadInterval}}
        << QList<QByteArray>{IntervalReply};
    QTest::newRow("39 + 12 block") << QList<Arrival>{{0, WriteAB + QByteArray(12, '\0')}}
                                   << QList<QByteArray>{WriteABEcho};
    QTest::newRow("39 + 12 block in two writes")
        << QList<Arrival>{{0, WriteAB}, {1, QByteArray(12, '\0')}} << QList<QByteArray>{WriteABEcho};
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
    for (qint64 t = 0; t <= arrivals.last().atMs + 10; ++t) {
        if (auto block = framer.poll(t)) {
            const QByteArray reply = device.serve(*block, t).reply;
            if (!reply.isEmpty())
                got.append(reply);
        }
        while (next < arrivals.size() && arrivals[next].atMs == t)
            framer.receive(arrivals[next++].bytes, t);
    }
    QCOMPARE(got, replies);
    QVERIFY(!framer.deadline());
}

void TestRtuFramer::blockEndsOnlyAfterTheGap()
{
    RtuFramer framer;
    QVERIFY(!framer.poll(100));
    QVERIFY(!framer.deadline());
    framer.receive(ReadAddress.left(4), 100);
    framer.receive(ReadAddress.mid(4), 102);
    QCOMPARE(framer.deadline(), std::optional<qint64>(102 + RtuFramer::DefaultGapMs));
    QVERIFY(!framer.poll(105));
    QCOMPARE(framer.poll(106), std::optional<QByteArray>(ReadAddress));
    QVERIFY(!framer.poll(200));
}

// Bytes taken in without a poll between them were not seen apart: they stay one block.
void TestRtuFramer::latePollJoinsBytes()
{
    RtuFramer framer;
    framer.receive(WriteAB, 0);
    framer.receive(QByteArray(12, '\0'), 50);
    QCOMPARE(framer.poll(60)->size(), 51);
}

void TestRtuFramer::endlessStreamIsDropped()
{
    RtuFramer framer;
    for (int t = 0; t < 200; ++t)
        framer.receive(QByteArray(10, char(0x55)), t);
    QCOMPARE(framer.poll(300), std::optional<QByteArray>(QByteArray()));
    framer.receive(ReadAddress, 400);
    QCOMPARE(framer.poll(404), std::optional<QByteArray>(ReadAddress));
}

QTEST_GUILESS_MAIN(TestRtuFramer)
#include "tst_rtuframer.moc"
