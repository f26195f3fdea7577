// The simulated device's register model and Modbus RTU answers, driven with request bytes.
#include "link/crc.h"
#include "simdevice.h"

#include <QTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The frame with its CRC-16/MODBUS appended, low byte first.
QByteArray framed(const QByteArray &body)
{
    const quint16 crc = crc16(body.constData(), body.size());
    return body + char(crc & 0xFF) + char(crc >> 8);
}

QByteArray framed(const char *text)
{
    return framed(hex(text));
}

// The server-address write as the program sends it: the 39-byte request, then twelve zero bytes.
QByteArray serverAddressWrite(const QByteArray &text)
{
    // This is the Modbus function 16 header: unit 0, start register 0x46 (70), 15 registers and
    // byte count 0x1E (30).
    QByteArray body = hex("00 10 00 46 00 0F 1E");
    QByteArray block(30, '\0');
    // The text sits at the start of the 30-byte field, padded with zeros, and its length goes in
    // the last byte. For "AB" that gives 41 42, then 27 zeros, then 02.
    block.replace(0, text.size(), text);
    block[29] = char(text.size());
    // 7 header bytes + 30 data bytes + 2 check bytes = 39, and the 12 zeros make 51. The block as
    // a whole still passes the check, because the CRC register is zero after a frame's own check
    // and zero bytes keep it zero.
    return framed(body + block) + QByteArray(12, '\0');
}

} // namespace

class TestSimDevice : public QObject
{
    Q_OBJECT
private slots:
    void serve_data();
    void serve();
    void writesAreReadBack_data();
    void writesAreReadBack();
    void serverAddressBlock();
    void serverAddressBlockWithBadTail();
    void factoryServerAddress();
    void ownAddressFollowsRegister1();
    void refusedBlockChangesNothing();
    void recordCountGrowsWhileStoring();
    void splitBlock_data();
    void splitBlock();
    void singleRegisterReads_data();
    void singleRegisterReads();
};

void TestSimDevice::serve_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: silence

    // A device of unit 1 answers unit 0 too, and replies as unit 0. Register 1 reads back its own
    // address, 1.
    QTest::newRow("read address, unit 0") << hex("00 03 00 01 00 01 D4 1B") << hex("00 03 02 00 01 44 44");
    QTest::newRow("read address, own unit 1") << framed("01 03 00 01 00 01") << framed("01 03 02 00 01");
    QTest::newRow("other unit 7 gets silence") << framed("07 03 00 01 00 01") << QByteArray();
    QTest::newRow("read storage interval") << hex("00 03 00 15 00 01 94 1F") << framed("00 03 02 00 3C");
    // Eight registers from 0xB4 (180) each read 0x03E8 (1000); the byte count 0x10 is 2 × 8.
    QTest::newRow("read upper actions T1..SRH")
        << framed("00 03 00 B4 00 08") << framed("00 03 10 03E8 03E8 03E8 03E8 03E8 03E8 03E8 03E8");
    QTest::newRow("read last register 257") << hex("00 03 01 01 00 01 D5 E7") << framed("00 03 02 00 C8");
    QTest::newRow("write echo") << hex("00 06 00 15 01 2C 99 92") << hex("00 06 00 15 01 2C 99 92");
    // A function 16 write is answered with its first six bytes (unit, function, start and count)
    // plus a fresh check.
    QTest::newRow("write clock block, 16")
        << hex("00 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09 18 15")
        << framed("00 10 00 3C 00 07");

    // Exception replies set the top bit of the function and carry one code. The code is 01 for an
    // unknown function, 02 for an address outside the map or not writable, and 03 for a bad count,
    // byte count or value.
    QTest::newRow("01 unknown function 4") << framed("00 04 00 01 00 01") << framed("00 84 01");
    QTest::newRow("01 unknown function, own unit") << framed("01 2B 0E 01 00") << framed("01 AB 01");
    QTest::newRow("02 read register 2") << framed("00 03 00 02 00 01") << framed("00 83 02");
    QTest::newRow("02 read below block, 169") << framed("00 03 00 A9 00 01") << framed("00 83 02");
    QTest::newRow("02 read 258") << framed("00 03 01 02 00 01") << framed("00 83 02");
    // A range is refused when any register in it is unmapped, even though its last register, 180,
    // is mapped.
    QTest::newRow("02 read across gap 177..180") << framed("00 03 00 B1 00 04") << framed("00 83 02");
    QTest::newRow("02 write read-only 22") << framed("00 06 00 16 00 00") << framed("00 86 02");
    QTest::newRow("02 write unmapped 94") << framed("00 06 00 5E 00 01") << framed("00 86 02");
    QTest::newRow("02 block over 22") << framed("00 10 00 14 00 03 06 0001 003C 0000") << framed("00 90 02");
    QTest::newRow("03 read count 0") << framed("00 03 00 01 00 00") << framed("00 83 03");
    QTest::newRow("03 read count 126") << framed("00 03 00 AA 00 7E") << framed("00 83 03");
    QTest::newRow("03 block count 0") << framed("00 10 00 3C 00 00 00") << framed("00 90 03");
    QTest::newRow("03 byte count != 2*count")
        << framed("00 10 00 3C 00 02 03 00 24 00") << framed("00 90 03");
    // Register 1 takes only values that fit in a byte, so 0x0100 is refused with 03.
    QTest::newRow("03 address wider than a byte") << framed("00 06 00 01 01 00") << framed("00 86 03");
    // Register 2 is unmapped, yet count 0 gives 03, because the count is checked before the
    // address.
    QTest::newRow("02 checked after count") << framed("00 03 00 02 00 00") << framed("00 83 03");

    // Any frame that fails its check, or has bytes before or after a valid request, gets silence
    // plus a note.
    QTest::newRow("bad check") << hex("00 03 00 01 00 01 D4 1C") << QByteArray();
    QTest::newRow("stray byte in front") << hex("FF 00 03 00 01 00 01 D4 1B") << QByteArray();
    QTest::newRow("request with a tail that breaks the check")
        << hex("00 03 00 01 00 01 D4 1B 55") << QByteArray();
    // The eight bytes end in 00 00, so the request's own check fails even though the check
    // appended over all of them passes.
    QTest::newRow("whole check valid, request check not")
        << framed("00 03 00 01 00 01 00 00") << QByteArray();
    QTest::newRow("short block with valid check") << hex("00 BF 40") << QByteArray();
    // The check is valid, but the byte count 0x0E announces more data than the frame holds.
    QTest::newRow("incomplete 16 request") << framed("00 10 00 3C 00 07 0E 00 24") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSimDevice::serve()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimDevice device(1);
    // serve takes the request and a time in milliseconds, and returns the reply bytes together
    // with a note for the log.
    const SimDevice::Outcome out = device.serve(request, 0);
    QCOMPARE(out.reply.toHex(' '), reply.toHex(' '));
    if (reply.isEmpty())
        QVERIFY(!out.note.isEmpty()); // the log says why nothing was sent
}

void TestSimDevice::writesAreReadBack_data()
{
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("storage interval 300, 6")
        << hex("00 06 00 15 01 2C 99 92") << hex("00 03 00 15 00 01 94 1F") << framed("00 03 02 01 2C");
    // Register 257 keeps the raw value 0xFFCE, which as signed 16 bits is -50, the row's -5.0 in
    // tenths.
    QTest::newRow("lower limit SRH -5.0, 6")
        << hex("00 06 01 01 FF CE 18 43") << hex("00 03 01 01 00 01 D5 E7") << hex("00 03 02 FF CE 45 E0");
    QTest::newRow("calibration T3 -12.7, 6")
        << hex("00 06 00 DE FF 81 69 B1") << framed("00 03 00 DE 00 01") << framed("00 03 02 FF 81");
    QTest::newRow("clock block, 16")
        << hex("00 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09 18 15")
        << framed("00 03 00 3C 00 07") << framed("00 03 0E 0024 0003 0005 0014 0007 0002 0009");
    // Register 0x5C (92), set to 1, reads back beside register 93, which is still 0.
    QTest::newRow("relay test RYH on, own unit")
        << framed("01 06 00 5C 00 01") << framed("01 03 00 5C 00 02") << framed("01 03 04 0001 0000");
}

void TestSimDevice::writesAreReadBack()
{
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, reply);
    SimDevice device(1);
    // The write must be answered before the read-back is compared.
    QVERIFY(!device.serve(write, 0).reply.isEmpty());
    QCOMPARE(device.serve(read, 0).reply.toHex(' '), reply.toHex(' '));
}

void TestSimDevice::serverAddressBlock()
{
    SimDevice device(1);
    const QByteArray block = serverAddressWrite("AB");
    QCOMPARE(block.size(), 51);
    // Bytes 37 and 38 are the check of the 39-byte request, placed in front of the zeros.
    QCOMPARE(block.mid(37, 2), hex("9F 8A"));
    QCOMPARE(device.serve(block, 0).reply.toHex(' '), framed("00 10 00 46 00 0F").toHex(' '));
    QCOMPARE(device.serverAddressText(), QByteArray("AB"));
    // The read-back returns 30 data bytes (0x1E): the text, 27 zeros and the length 02.
    const QByteArray expected = hex("00 03 1E 41 42") + QByteArray(27, '\0') + hex("02 C5 98");
    QCOMPARE(device.serve(hex("00 03 00 46 00 0F E5 CA"), 0).reply.toHex(' '), expected.toHex(' '));

    // The bare 39-byte request is a complete block too.
    QVERIFY(!device.serve(serverAddressWrite("x.cn").left(39), 0).reply.isEmpty());
    // The later write replaces "AB" entirely with the new text.
    QCOMPARE(device.serverAddressText(), QByteArray("x.cn"));
}

void TestSimDevice::serverAddressBlockWithBadTail()
{
    SimDevice device(1);
    QByteArray block = serverAddressWrite("AB");
    block[45] = 0x01; // a corrupted byte in the zero tail breaks the whole block's check
    QVERIFY(device.serve(block, 0).reply.isEmpty());
    // The refused block leaves the factory address in place.
    QCOMPARE(device.serverAddressText(), QByteArray("\"example.com\",6023"));
}

void TestSimDevice::factoryServerAddress()
{
    SimDevice device(1);
    const QByteArray reply = device.serve(hex("00 03 00 46 00 0F E5 CA"), 0).reply;
    // The reply is 35 bytes: 3 header, 30 data and 2 check. The 18-character factory text fills
    // bytes 3 to 20, zeros pad up to byte 31, and byte 32 holds the length 18.
    QCOMPARE(reply.size(), 35);
    QCOMPARE(reply.mid(3, 18), QByteArray("\"example.com\",6023"));
    QCOMPARE(reply.mid(21, 11), QByteArray(11, '\0'));
    QCOMPARE(quint8(reply[32]), quint8(18));
}

void TestSimDevice::ownAddressFollowsRegister1()
{
    SimDevice device(1);
    // A unit-0 write of 5 to register 1 is echoed and moves the device to unit 5.
    QCOMPARE(device.serve(hex("00 06 00 01 00 05 19 D8"), 0).reply, hex("00 06 00 01 00 05 19 D8"));
    QCOMPARE(device.address(), quint8(5));
    // Unit 1 now gets silence and unit 5 gets an answer. Unit 0 still reaches the device and reads
    // 5.
    QVERIFY(device.serve(framed("01 03 00 01 00 01"), 0).reply.isEmpty());
    QCOMPARE(device.serve(framed("05 03 00 01 00 01"), 0).reply, framed("05 03 02 00 05"));
    QCOMPARE(device.serve(hex("00 03 00 01 00 01 D4 1B"), 0).reply, hex("00 03 02 00 05 45 87"));
}

void TestSimDevice::refusedBlockChangesNothing()
{
    SimDevice device(1);
    // 21 is writable, 22 is not: the whole block is refused, 21 included.
    QCOMPARE(device.serve(framed("00 10 00 15 00 02 04 0001 0002"), 0).reply, framed("00 90 02"));
    QCOMPARE(device.registerValue(21, 0), quint16(60));
    // A block over registers 0 and 1 is refused with 02 too, and the address stays 1.
    QCOMPARE(device.serve(framed("00 10 00 00 00 02 04 0001 0100"), 0).reply, framed("00 90 02"));
    QCOMPARE(device.address(), quint8(1));
}

void TestSimDevice::recordCountGrowsWhileStoring()
{
    // The device is created at 1000 ms. registerValue and serve take the current time in ms, and
    // register 22 counts one record for each full interval that has elapsed.
    SimDevice device(1, 1000);
    const quint16 start = device.registerValue(22, 1000);
    QCOMPARE(device.registerValue(20, 1000), quint16(1)); // storing from the start, every 60 s
    // The first record is due 60000 ms after 1000. At 60999 there is none yet, at 61000 there is
    // one, and at 181000 there are three.
    QCOMPARE(device.registerValue(22, 60999), start);
    QCOMPARE(device.registerValue(22, 61000), quint16(start + 1));
    QCOMPARE(device.registerValue(22, 181000), quint16(start + 3));

    // Storing off: no growth; on again: a fresh interval starts at that moment.
    QVERIFY(!device.serve(hex("00 06 00 14 00 00 C8 1F"), 200000).reply.isEmpty());
    // Storing stopped at 200000, so 700 s later the count has not moved.
    QCOMPARE(device.registerValue(22, 900000), quint16(start + 3));
    QVERIFY(!device.serve(hex("00 06 00 14 00 01 09 DF"), 1000000).reply.isEmpty());
    QCOMPARE(device.registerValue(22, 1059999), quint16(start + 3));
    // The count is read high byte first. At 1060000 ms, 60 s after storing resumed, it is start +
    // 4.
    QCOMPARE(device.serve(hex("00 03 00 16 00 01 64 1F"), 1060000).reply,
             framed(QByteArray::fromHex("000302") + char((start + 4) >> 8) + char((start + 4) & 0xFF)));

    // A shorter interval takes effect at once; interval 0 stores nothing; the count stops at 65535.
    QVERIFY(!device.serve(framed("00 06 00 15 00 0A"), 1060000).reply.isEmpty());
    // With interval 10 s from 1060000, three more records follow in the next 30 s, giving start +
    // 7.
    QCOMPARE(device.registerValue(22, 1090000), quint16(start + 7));
    QVERIFY(device.setRegister(22, 65534, 1090000));
    // Forced to 65534, the count grows once more and then stays at 65535 however much time passes.
    QCOMPARE(device.registerValue(22, 9000000), quint16(65535));
    QVERIFY(!device.serve(framed("00 06 00 15 00 00"), 9000000).reply.isEmpty());
    QVERIFY(device.setRegister(22, 7, 9000000));
    // With interval 0, a count set to 7 stays 7.
    QCOMPARE(device.registerValue(22, 99000000), quint16(7));
}

void TestSimDevice::splitBlock_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QList<QByteArray>>("pieces");
    const QByteArray a = hex("00 03 00 01 00 01 D4 1B");
    const QByteArray b = framed("05 06 00 15 01 2C");
    const QByteArray write = serverAddressWrite("AB");
    QTest::newRow("one request") << a << QList<QByteArray>{a};
    QTest::newRow("two back to back") << a + b << QList<QByteArray>{a, b};
    // The server-address write keeps its twelve zeros in its own piece.
    QTest::newRow("read, then the write with its zeros") << a + write << QList<QByteArray>{a, write};
    QTest::newRow("write with its zeros alone") << write << QList<QByteArray>{write};
    // A block whose bytes do not divide into valid requests is kept whole, junk and all.
    QTest::newRow("request and junk stay whole") << a + hex("55 AA") << QList<QByteArray>{a + hex("55 AA")};
    QTest::newRow("junk in front stays whole") << hex("FF") + a << QList<QByteArray>{hex("FF") + a};
    // An empty block still gives one empty piece.
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{QByteArray()};
}

void TestSimDevice::splitBlock()
{
    QFETCH(QByteArray, block);
    QFETCH(QList<QByteArray>, pieces);
    QCOMPARE(SimDevice::splitBlock(block), pieces);
}

void TestSimDevice::singleRegisterReads_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one register") << framed("01 03 00 15 00 01") << framed("01 03 02 00 3C");
    // With single-register reads, any read of more than one register is refused with 03, even when
    // none of the registers is mapped.
    QTest::newRow("two registers: 03") << framed("01 03 00 14 00 02") << framed("01 83 03");
    QTest::newRow("clock block: 03") << framed("01 03 00 3C 00 07") << framed("01 83 03");
    QTest::newRow("part of the server-address block: 03")
        << framed("01 03 00 46 00 0E") << framed("01 83 03");
    QTest::newRow("two registers, none mapped: 03") << framed("01 03 00 02 00 02") << framed("01 83 03");
    // A single unmapped register still gives 02.
    QTest::newRow("one unmapped register: 02") << framed("01 03 00 02 00 01") << framed("01 83 02");
    QTest::newRow("writes of several registers go on")
        << framed("01 10 00 3C 00 02 04 0024 0003") << framed("01 10 00 3C 00 02");
}

// A device without multi-register reads: the server-address block is still read whole.
void TestSimDevice::singleRegisterReads()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimDevice device(1);
    device.setSingleRegisterReads(true);
    QCOMPARE(device.serve(request, 0).reply.toHex(' '), reply.toHex(' '));
    // The 15-register server-address read is the exception: it still returns 35 bytes.
    QCOMPARE(device.serve(hex("00 03 00 46 00 0F E5 CA"), 0).reply.size(), 35);
}

QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_simdevice.moc"
