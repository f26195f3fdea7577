// Several simulated devices on one bus: each answers its own unit from its own registers, unit 0 acts
// on all of them and their replies collide, and a device moves when its register 1 is written.
#include "link/rtuframe.h"
#include "simbus.h"

#include <QTest>

namespace {

QByteArray framed(const char *text)
{
    return rtu::withCrc(QByteArray::fromHex(text));
}

bool checkValid(const QByteArray &bytes)
{
    return bytes.size() >= 4 && CheckCrc(bytes, int(bytes.size()));
}

// The one answer a block holding one request gets.
SimBus::Answer answer(SimBus &bus, const QByteArray &request)
{
    const QList<SimBus::Answer> answers = bus.serve(request, 0);
    return answers.size() == 1 ? answers.first() : SimBus::Answer{};
}

} // namespace

class TestSimBus : public QObject
{
    Q_OBJECT
private slots:
    void eachDeviceAnswersItsOwnUnit_data();
    void eachDeviceAnswersItsOwnUnit();
    void eachDeviceHasItsOwnRegisters();
    void unitZeroReachesAllAndRepliesCollide_data();
    void unitZeroReachesAllAndRepliesCollide();
    void oneDeviceAnswersUnitZero();
    void writingRegister1MovesTheDevice();
    void collide_data();
    void collide();
};

void TestSimBus::eachDeviceAnswersItsOwnUnit_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<quint8>>("answering");
    QTest::newRow("unit 1") << framed("01 03 00 01 00 01") << framed("01 03 02 00 01") << QList<quint8>{1};
    QTest::newRow("unit 5") << framed("05 03 00 01 00 01") << framed("05 03 02 00 05") << QList<quint8>{5};
    QTest::newRow("unit 9, exception")
        << framed("09 03 00 02 00 01") << framed("09 83 02") << QList<quint8>{9};
    QTest::newRow("unit 7, nobody") << framed("07 03 00 01 00 01") << QByteArray() << QList<quint8>{};
    QTest::newRow("damaged") << QByteArray::fromHex("05 03 00 01 00 01 00 00") << QByteArray()
                             << QList<quint8>{};
}

void TestSimBus::eachDeviceAnswersItsOwnUnit()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QList<quint8>, answering);
    SimBus bus({1, 5, 9});
    const SimBus::Answer got = answer(bus, request);
    QCOMPARE(got.request, request);
    QCOMPARE(got.reply.toHex(' '), reply.toHex(' '));
    QCOMPARE(got.answering, answering);
    if (reply.isEmpty())
        QVERIFY(!got.note.isEmpty());
}

void TestSimBus::eachDeviceHasItsOwnRegisters()
{
    SimBus bus({1, 5, 9});
    QCOMPARE(answer(bus, framed("05 06 00 15 01 2C")).reply, framed("05 06 00 15 01 2C"));
    QCOMPARE(answer(bus, framed("05 03 00 15 00 01")).reply, framed("05 03 02 01 2C"));
    QCOMPARE(answer(bus, framed("01 03 00 15 00 01")).reply, framed("01 03 02 00 3C"));
    QCOMPARE(bus.device(2).registerValue(21, 0), quint16(60));
}

// Every device acts on a request to unit 0 and answers it at the same moment: what reaches the program
// fails the check, even when the devices send the very same bytes.
void TestSimBus::unitZeroReachesAllAndRepliesCollide_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("read of the addresses, replies differ") << framed("00 03 00 01 00 01");
    QTest::newRow("read of storage on, replies alike") << framed("00 03 00 14 00 01");
    QTest::newRow("write, every echo alike") << framed("00 06 00 15 01 2C");
    QTest::newRow("exception from each") << framed("00 03 00 02 00 01");
}

void TestSimBus::unitZeroReachesAllAndRepliesCollide()
{
    QFETCH(QByteArray, request);
    SimBus bus({1, 5, 9});
    const SimBus::Answer got = answer(bus, request);
    QCOMPARE(got.answering, (QList<quint8>{1, 5, 9}));
    QVERIFY(!got.reply.isEmpty());
    QVERIFY2(!checkValid(got.reply), got.reply.toHex(' ').constData());
    QVERIFY(!got.note.isEmpty());
}

void TestSimBus::oneDeviceAnswersUnitZero()
{
    SimBus bus({5});
    const SimBus::Answer got = answer(bus, framed("00 03 00 01 00 01"));
    QCOMPARE(got.reply, framed("00 03 02 00 05"));
    QCOMPARE(got.answering, QList<quint8>{5});
    QVERIFY(got.note.isEmpty());
}

void TestSimBus::writingRegister1MovesTheDevice()
{
    SimBus bus({1, 5, 9});
    const SimBus::Answer moved = answer(bus, framed("05 06 00 01 00 06"));
    QCOMPARE(moved.reply, framed("05 06 00 01 00 06"));
    QCOMPARE(moved.answering, QList<quint8>{5});
    QVERIFY(answer(bus, framed("05 03 00 01 00 01")).reply.isEmpty());
    QCOMPARE(answer(bus, framed("06 03 00 01 00 01")).reply, framed("06 03 02 00 06"));
    // Unit 0 writes register 1 of every device: all of them share one address from then on.
    QVERIFY(!answer(bus, framed("00 06 00 01 00 03")).reply.isEmpty());
    const SimBus::Answer clash = answer(bus, framed("03 03 00 15 00 01"));
    QCOMPARE(clash.answering, (QList<quint8>{3, 3, 3}));
    QVERIFY(!checkValid(clash.reply));
}

void TestSimBus::collide_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("one reply passes unchanged")
        << QList<QByteArray>{framed("01 03 02 00 01")} << framed("01 03 02 00 01");
    // The second FF's start bit falls on the first one's lowest data bit, which reads 0: FE.
    QTest::newRow("two FF one bit apart")
        << QList<QByteArray>{QByteArray(1, char(0xFF)), QByteArray(1, char(0xFF))}
        << QByteArray(1, char(0xFE));
    QTest::newRow("00 and FF: the 0 bits win")
        << QList<QByteArray>{QByteArray(1, '\0'), QByteArray(1, char(0xFF))} << QByteArray(1, '\0');
}

void TestSimBus::collide()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QByteArray, line);
    QCOMPARE(SimBus::collide(replies).toHex(' '), line.toHex(' '));
}

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_simbus.moc"
