// CRC-16/MODBUS: the check every frame on the bus ends with.
#include "link/crc.h"

#include <QTest>

#include <algorithm>

// Checks CalcCrc, which yields the CRC as low and high bytes, against crc16's 16-bit value, and
// CheckCrc, which tests a frame whose last two bytes are its check.
class TestCrc : public QObject
{
    Q_OBJECT
private slots:
    void calcCrc_data();
    void calcCrc();
    void calcCrcLeavesTheRestAlone();
    void checkCrc_data();
    void checkCrc();
    void anyChangedByteFailsTheCheck();
};

void TestCrc::calcCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::newRow("read address request") << QByteArray::fromHex("000300010001") << 6 << 0xD4 << 0x1B;
    // The published check value of CRC-16/MODBUS over "123456789" is 0x4B37, so the low byte is
    // 0x37 and the high byte 0x4B.
    QTest::newRow("standard check 123456789") << QByteArray("123456789") << 9 << 0x37 << 0x4B;
    QTest::newRow("prefix of a longer array")
        << QByteArray::fromHex("000300010001ABCD99") << 6 << 0xD4 << 0x1B;
    // A count of zero or less covers no bytes and leaves the starting value 0xFFFF.
    QTest::newRow("count 0 covers nothing") << QByteArray::fromHex("0003") << 0 << 0xFF << 0xFF;
    QTest::newRow("negative count covers nothing") << QByteArray::fromHex("0003") << -5 << 0xFF << 0xFF;
    QTest::newRow("one byte") << QByteArray::fromHex("00") << 1 << 0xBF << 0x40;
}

void TestCrc::calcCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(int, lo);
    QFETCH(int, hi);
    quint8 l = 0, h = 0;
    CalcCrc(data, count, l, h);
    QCOMPARE(int(l), lo);
    QCOMPARE(int(h), hi);
    // The two bytes combine as high * 256 + low, e.g. 0x1B * 256 + 0xD4 = 0x1BD4; a negative count
    // is clamped to 0 for crc16.
    QCOMPARE(int(crc16(data.constData(), std::max(count, 0))), hi * 256 + lo);
}

void TestCrc::calcCrcLeavesTheRestAlone()
{
    const QByteArray before = QByteArray::fromHex("000300010001FFEE");
    QByteArray data = before;
    quint8 lo = 0, hi = 0;
    CalcCrc(data, 6, lo, hi);
    QCOMPARE(data, before);
}

void TestCrc::checkCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("valid");
    const QByteArray reply = QByteArray::fromHex("00030200014444");
    QTest::newRow("reply") << reply << 7 << true;
    // The check goes on the wire low byte first: D4 then 1B after the six data bytes.
    QTest::newRow("request on the wire") << QByteArray::fromHex("000300010001D41B") << 8 << true;
    // The one data byte 00 has check bytes BF 40, matching the "one byte" row of calcCrc_data.
    QTest::newRow("three bytes") << QByteArray::fromHex("00BF40") << 3 << true;
    // FF FF is the check of zero data bytes, yet a count of 2 fails, so a frame needs at least one
    // data byte.
    QTest::newRow("count 2") << QByteArray::fromHex("FFFF") << 2 << false;
    QTest::newRow("count 1") << QByteArray::fromHex("00BF40") << 1 << false;
    QTest::newRow("count 0") << QByteArray::fromHex("00BF40") << 0 << false;
    QTest::newRow("count past the array") << reply << 9 << false;
    QTest::newRow("check bytes swapped") << QByteArray::fromHex("0003000100011BD4") << 8 << false;
}

void TestCrc::checkCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(bool, valid);
    QCOMPARE(CheckCrc(data, count), valid);
}

void TestCrc::anyChangedByteFailsTheCheck()
{
    const QByteArray reply = QByteArray::fromHex("00030200014444");
    for (qsizetype i = 0; i < reply.size(); ++i) {
        // Each of the 7 bytes, check bytes included, is changed three ways, and all 21 changed
        // frames must fail.
        for (int flip : {0x01, 0x80, 0xFF}) {
            QByteArray changed = reply;
            changed[i] = char(changed[i] ^ flip);
            QVERIFY2(!CheckCrc(changed, 7), qPrintable(changed.toHex(' ')));
        }
    }
}

QTEST_APPLESS_MAIN(TestCrc)
#include "tst_crc.moc"
