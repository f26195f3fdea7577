// Decoding an accepted reply by reply kind into the window's control.
#include "link/rtuframe.h"
#include "ui/replytable.h"

#include <QTest>

using replies::Decoded;
// Lets Decoded::Shape be a QTest data column and be read back with QFETCH in decode().
Q_DECLARE_METATYPE(Decoded::Shape)

namespace {

// A block as the device sends it: the bytes, then their check, low byte first.

QByteArray registerReply(int hi, int lo)
{
    // Unit 0, function 3 and a count of 2 data bytes; hi is appended before lo, so
    // registerReply(0x03, 0xE8) carries the register value 1000.
    QByteArray body = QByteArray::fromHex("000302");
    body.append(char(hi));
    body.append(char(lo));
    return rtu::withCrc(body);
}

// The 15-register read of the server address: 30 data bytes, the last one holding the length.
QByteArray textReply(const QByteArray &text, int length)
{
    // leftJustified with truncation pads short text with zero bytes and cuts long text, so the
    // data is always 30 bytes; byte 29 is then overwritten by the length, so a 30-character text
    // loses its last character.
    QByteArray data = text.leftJustified(30, '\0', true);
    data[29] = char(length);
    // The count byte 0x1E is 30, matching the data bytes, so a well-formed block is 3 + 30 + 2 =
    // 35 bytes.
    return rtu::withCrc(QByteArray::fromHex("00031E") + data);
}

} // namespace

class TestReplyTable : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void tenthsKindLeavesNums();
};

// Each row gives the reply kind, the whole block with its check and the shape expected; for Text
// or Colour it also gives the control name and the text or the colour, and decode() checks only
// the column that matches the shape.
void TestReplyTable::decode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<Decoded::Shape>("shape");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("colour");
    const auto text = Decoded::Shape::Text;
    const auto colour = Decoded::Shape::Colour;
    const auto none = Decoded::Shape::None;

    QTest::newRow("1 address") << 1 << QByteArray::fromHex("00030200054587") << text << "addrbok"
                               << "5" << 0u;
    // Kind 1 takes only the low byte: 0x12FF gives 255, not 4863.
    QTest::newRow("1 byte ignores high") << 1 << registerReply(0x12, 0xFF) << text << "addrbok"
                                         << "255" << 0u;
    // In these colour rows the expected colour is the register value times 255: 1 gives 255, 0
    // gives 0, 2 gives 0x1FE and 0xFF gives 0xFF * 255.
    QTest::newRow("3 on") << 3 << registerReply(0, 1) << colour << "Shape3"
                          << "" << 255u;
    QTest::newRow("7 off") << 7 << registerReply(0, 0) << colour << "Shape2"
                           << "" << 0u;
    QTest::newRow("37 two") << 37 << registerReply(0, 2) << colour << "slten"
                            << "" << 0x1FEu;
    QTest::newRow("41 on") << 41 << registerReply(0, 1) << colour << "Shape_relay_t"
                           << "" << 255u;
    QTest::newRow("51 ff") << 51 << registerReply(0, 0xFF) << colour << "rc_en"
                           << "" << 0xFF * 255u;
    // These kinds read the register unsigned, so 0xFFFF is 65535 and 0x8000 is 32768, not a
    // negative number.
    QTest::newRow("30 unsigned") << 30 << registerReply(0xFF, 0xFF) << text << "baocuntime"
                                 << "65535" << 0u;
    QTest::newRow("45 unsigned") << 45 << registerReply(0x01, 0x00) << text << "bgsj"
                                 << "256" << 0u;
    QTest::newRow("46 unsigned") << 46 << registerReply(0, 10) << text << "gxsd"
                                 << "10" << 0u;
    QTest::newRow("52 unsigned") << 52 << registerReply(0x80, 0x00) << text << "listnum"
                                 << "32768" << 0u;
    // Tenths kinds read the register as signed 16 bits and divide by ten: 0xFFCE is -50, shown as
    // -5; 0xFFFF is -1, shown as -0.1; 0x03E8 is 1000, shown as 100 with no decimal point.
    QTest::newRow("15 tenths") << 15 << registerReply(0, 0xFF) << text << "relayth"
                               << "25.5" << 0u;
    QTest::newRow("16 tenths") << 16 << registerReply(0xFF, 0xCE) << text << "relaytl"
                               << "-5" << 0u;
    QTest::newRow("31 tenths") << 31 << registerReply(0xFF, 0xFF) << text << "tadjust"
                               << "-0.1" << 0u;
    QTest::newRow("33 tenths") << 33 << registerReply(0x80, 0) << text << "slth"
                               << "-3276.8" << 0u;
    QTest::newRow("34 tenths") << 34 << registerReply(0, 5) << text << "sltl"
                               << "0.5" << 0u;
    QTest::newRow("47 tenths") << 47 << registerReply(0x03, 0xE8) << text << "T_H_HC"
                               << "100" << 0u;
    QTest::newRow("48 tenths") << 48 << registerReply(0x7F, 0xFF) << text << "T_L_HC"
                               << "3276.7" << 0u;

    QTest::newRow("8 text") << 8 << textReply("www.example.cn", 14) << text << "wwwread"
                            << "www.example.cn" << 0u;
    // A length of 0 still yields the Text shape, with empty text; a length below the text's size
    // cuts the text.
    QTest::newRow("8 length 0") << 8 << textReply("abc", 0) << text << "wwwread"
                                << "" << 0u;
    QTest::newRow("8 length shorter than text") << 8 << textReply("abcdef", 3) << text << "wwwread"
                                                << "abc" << 0u;
    // A length of 32 reaches the last byte of the block: the check bytes are read as text too.
    const QByteArray reachesEnd = textReply("abc", 32);
    // The 32 characters are the 29 bytes of padded text, the length byte itself (32), then the two
    // check bytes at indices 33 and 34, each mapped the way the decoder maps any byte.
    QString expected = QStringLiteral("abc") + QString(26, QChar(0)) + QChar(32);
    for (qsizetype i = 33; i < 35; ++i)
        expected +=
            quint8(reachesEnd[i]) < 0x80 ? QChar(quint8(reachesEnd[i])) : QChar(QChar::ReplacementCharacter);
    QTest::newRow("8 length up to the last byte") << 8 << reachesEnd << text << "wwwread" << expected << 0u;
    // A length of 33 would need a byte past the 35-byte block, so nothing is decoded.
    QTest::newRow("8 length past the block") << 8 << textReply("abc", 33) << none << ""
                                             << "" << 0u;
    // Thirty bytes plus the check make a 32-byte block, three short of a full 30-byte read.
    QTest::newRow("8 too short") << 8 << rtu::withCrc(QByteArray(30, 'a')) << none << ""
                                 << "" << 0u;
    // Bytes of 0x80 or more each become U+FFFD; the literal is split so that \xB0 is not read
    // together with the following b as one longer hex escape.
    QTest::newRow("8 high bytes") << 8
                                  << textReply("a\xB0"
                                               "b\xC3",
                                               4)
                                  << text << "wwwread" << QStringLiteral("a\uFFFDb\uFFFD") << 0u;

    QTest::newRow("0 write echo") << 0 << QByteArray::fromHex("00060014000109DF") << none << ""
                                  << "" << 0u;
    // Kinds without a table entry give None even for a well-formed register reply.
    QTest::newRow("2 not in the table") << 2 << registerReply(0, 1) << none << ""
                                        << "" << 0u;
    QTest::newRow("255 not in the table") << 255 << registerReply(0, 1) << none << ""
                                          << "" << 0u;
    // Exception replies, whose function byte has its high bit set, give None for text, colour and
    // tenths kinds alike.
    QTest::newRow("exception reply") << 1 << rtu::withCrc(QByteArray::fromHex("008302")) << none << ""
                                     << "" << 0u;
    QTest::newRow("exception reply colour") << 3 << rtu::withCrc(QByteArray::fromHex("008602")) << none << ""
                                            << "" << 0u;
    QTest::newRow("exception reply tenths") << 15 << rtu::withCrc(QByteArray::fromHex("008304")) << none << ""
                                            << "" << 0u;
    // Blocks of 4 and 3 bytes are too short to hold a byte count, so they give None whatever the
    // kind.
    QTest::newRow("4 bytes") << 1 << rtu::withCrc(QByteArray::fromHex("0003")) << none << ""
                             << "" << 0u;
    QTest::newRow("3 bytes") << 15 << QByteArray::fromHex("00BF40") << none << ""
                             << "" << 0u;
}

void TestReplyTable::decode()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, block);
    QFETCH(Decoded::Shape, shape);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(quint32, colour);
    const Decoded d = ui::decodeReply(quint8(kind), block);
    QCOMPARE(d.shape, shape);
    // For None rows the control, text and colour columns are not compared.
    if (shape == Decoded::Shape::None)
        return;
    QCOMPARE(d.control, control);
    if (shape == Decoded::Shape::Text)
        QCOMPARE(d.text, text);
    else
        QCOMPARE(d.colour, colour);
}

void TestReplyTable::tenthsKindLeavesNums()
{
    float nums = 0;
    // The optional third argument receives the signed register value before division: 0xFFCE gives
    // -50, while the text shows -5.
    ui::decodeReply(15, registerReply(0xFF, 0xCE), &nums);
    QCOMPARE(nums, -50.f);
    // Other kinds leave it alone.
    ui::decodeReply(30, registerReply(0x12, 0x34), &nums);
    QCOMPARE(nums, -50.f);
}

QTEST_APPLESS_MAIN(TestReplyTable)
#include "tst_replytable.moc"
