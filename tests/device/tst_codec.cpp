// Register contents to typed values and back: single registers of each encoding, signed tenths and their
// text, the text block and its write request.
#include "device/codec.h"
#include "device/rtuframe.h"

#include <QTest>

namespace {

// Drops the spaces before decoding, so "05 10" gives the two bytes 0x05 and 0x10, which keeps the
// expected frames readable.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The text block's registers holding bytes (zeros after them) with length in the last byte.
QList<quint16> blockOf(const QByteArray &bytes, int length)
{
    // With truncation on, shorter input is padded with zero bytes and longer input is cut to the
    // block's size, so the block always ends up with exactly ServerAddressRegisterCount words.
    QByteArray data = bytes.leftJustified(2 * device::ServerAddressRegisterCount, '\0', true);
    // The length byte overwrites whatever sits at that offset, so 29 'x' bytes are followed
    // directly by the length.
    data[device::MaxServerAddressLength] = char(length);
    QList<quint16> words;
    for (int k = 0; k < device::ServerAddressRegisterCount; ++k)
        words << rtu::wordAt(data, 2 * k);
    return words;
}

} // namespace

// Each *_data slot fills a table whose rows the slot of the same name reads back with QFETCH.
class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void tenths_data();
    void tenths();
    void words_data();
    void words();
    void textBlock_data();
    void textBlock();
    void serverAddressRequest();
};

void TestCodec::tenths_data()
{
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("lo");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // hi and lo form one signed 16-bit register in tenths; for example 0x00FF is 255, which reads
    // as 25.5, and 0x03E8 is 1000, which shows as "100" with no ".0".
    QTest::newRow("00 FF") << 0x00 << 0xFF << 255.f << "25.5";
    QTest::newRow("03 E8") << 0x03 << 0xE8 << 1000.f << "100";
    // 0xFFCE is 65486, and 65486 - 65536 = -50, which reads as -5.0 and is shown as "-5".
    QTest::newRow("FF CE") << 0xFF << 0xCE << -50.f << "-5";
    QTest::newRow("00 05") << 0x00 << 0x05 << 5.f << "0.5";
    QTest::newRow("FF FF") << 0xFF << 0xFF << -1.f << "-0.1";
    QTest::newRow("FF FB") << 0xFF << 0xFB << -5.f << "-0.5";
    QTest::newRow("80 00") << 0x80 << 0x00 << -32768.f << "-3276.8";
    QTest::newRow("7F FF") << 0x7F << 0xFF << 32767.f << "3276.7";
    QTest::newRow("00 00") << 0x00 << 0x00 << 0.f << "0";
    QTest::newRow("FF F6") << 0xFF << 0xF6 << -10.f << "-1";
    QTest::newRow("01 2D") << 0x01 << 0x2D << 301.f << "30.1";
}

void TestCodec::tenths()
{
    QFETCH(int, hi);
    QFETCH(int, lo);
    QFETCH(float, value);
    QFETCH(QString, text);
    // The non-zero starting value makes the comparison fail if byte_to_Integer leaves target
    // unwritten.
    float target = 12345;
    byte_to_Integer(target, quint8(hi), quint8(lo));
    QCOMPARE(target, value);
    // Every value in the table is a whole number within 16 bits, so int(value) recovers the
    // register count exactly.
    QCOMPARE(device::tenthsText(int(value)), text);
}

void TestCodec::words_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("word"); // -1: refused

    using device::Encoding;
    QTest::newRow("on") << int(Encoding::OnOff) << 1 << 0x0001;
    QTest::newRow("off") << int(Encoding::OnOff) << 0 << 0x0000;
    // OnOff takes only 0 and 1, so 2 gets no word.
    QTest::newRow("on/off 2") << int(Encoding::OnOff) << 2 << -1;
    QTest::newRow("byte 255") << int(Encoding::Byte) << 255 << 0x00FF;
    QTest::newRow("byte 256") << int(Encoding::Byte) << 256 << -1;
    QTest::newRow("byte -1") << int(Encoding::Byte) << -1 << -1;
    QTest::newRow("unsigned 65535") << int(Encoding::Unsigned) << 65535 << 0xFFFF;
    QTest::newRow("unsigned 65536") << int(Encoding::Unsigned) << 65536 << -1;
    // A negative value comes out as its two's-complement word, so -50 becomes 0xFFCE.
    QTest::newRow("tenths -50") << int(Encoding::Tenths) << -50 << 0xFFCE;
    QTest::newRow("tenths 32767") << int(Encoding::Tenths) << 32767 << 0x7FFF;
    QTest::newRow("tenths -32768") << int(Encoding::Tenths) << -32768 << 0x8000;
    QTest::newRow("tenths 32768") << int(Encoding::Tenths) << 32768 << -1;
    QTest::newRow("tenths -32769") << int(Encoding::Tenths) << -32769 << -1;
    // Block encodings have no single-word form, so encodeWord refuses them whatever the value.
    QTest::newRow("text block") << int(Encoding::Text) << 0 << -1;
    QTest::newRow("clock block") << int(Encoding::Clock) << 0 << -1;
}

void TestCodec::words()
{
    QFETCH(int, encoding);
    QFETCH(int, value);
    QFETCH(int, word);
    const auto e = device::Encoding(encoding);
    const std::optional<quint16> encoded = device::encodeWord(e, value);
    if (word < 0) {
        QVERIFY(!encoded);
        return;
    }
    QCOMPARE(encoded, std::optional<quint16>(quint16(word)));
    // Decoding the word must give back the value that was encoded, for example 0xFFCE back to -50.
    QCOMPARE(device::decodeWord(e, *encoded), value);
}

void TestCodec::textBlock_data()
{
    QTest::addColumn<QList<quint16>>("words");
    QTest::addColumn<QString>("text");

    QTest::newRow("example") << blockOf("\"example.com\",6023", 18) << QStringLiteral("\"example.com\",6023");
    QTest::newRow("length shorter than text") << blockOf("abcdef", 3) << QStringLiteral("abc");
    QTest::newRow("empty") << blockOf("", 0) << QString();
    // 0xB0 does not form a valid character here and decodes to U+FFFD.
    QTest::newRow("high bytes") << blockOf("a\xB0", 2) << QStringLiteral("a\uFFFD");
    // A length past the character bytes reads the 29 the block holds.
    QTest::newRow("length past the block") << blockOf(QByteArray(29, 'x'), 200) << QString(29, u'x');
    // With only one word supplied, the length byte reads as 0, which gives empty text.
    QTest::newRow("missing words read as 0") << QList<quint16>{0x4142} << QString();
}

void TestCodec::textBlock()
{
    QFETCH(QList<quint16>, words);
    QFETCH(QString, text);
    QCOMPARE(device::decodeText(words), text);
    // The round trip runs only for text that serverAddressRefusal accepts, which it signals with
    // an empty string.
    if (device::serverAddressRefusal(text).isEmpty())
        QCOMPARE(device::decodeText(device::encodeText(text)), text);
}

// The header is address 5, function 0x10, start 0x0046 (70), count 0x000F (15) and 0x1E (30) data
// bytes, which is 15 registers of two bytes each.
void TestCodec::serverAddressRequest()
{
    // The function-16 request of registers 70 to 84 with its own check, and nothing after it.
    QCOMPARE(device::serverAddressRequest(5, QStringLiteral("AB")),
             rtu::withCrc(hex("05 10 00 46 00 0F 1E 41 42") + QByteArray(27, '\0') + hex("02")));
    // 30 characters leave no room for the length byte, so no request is built.
    QVERIFY(device::serverAddressRequest(5, QString(30, u'a')).isEmpty());
    // Four characters would fit, so the é alone is enough to get the request refused.
    QVERIFY(device::serverAddressRequest(5, QStringLiteral("caf\u00e9")).isEmpty());
}

// This runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
