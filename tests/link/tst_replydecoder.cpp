// The traffic-monitor lines.
#include "ui/replydecoder.h"

#include <QTest>

class TestReplyDecoder : public QObject
{
    Q_OBJECT
private slots:
    void sendLine_data();
    void sendLine();
    void replyLine();
};

void TestReplyDecoder::sendLine_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("line");
    // Each of the first count bytes is written as two upper-case hex digits followed by a tab,
    // after the prefix and a tab; the line ends in CR LF.
    QTest::newRow("whole frame") << QByteArray::fromHex("000300010001D41B") << 8
                                 << QStringLiteral("发送:\t00\t03\t00\t01\t00\t01\tD4\t1B\t\r\n");
    QTest::newRow("first bytes only")
        << QByteArray::fromHex("0A0B0CFF") << 2 << QStringLiteral("发送:\t0A\t0B\t\r\n");
    // A count past the end of the frame writes only the bytes there are, and a count of 0 writes
    // the prefix alone.
    QTest::newRow("count past the frame")
        << QByteArray::fromHex("ab") << 5 << QStringLiteral("发送:\tAB\t\r\n");
    QTest::newRow("count 0") << QByteArray::fromHex("ab") << 0 << QStringLiteral("发送:\t\r\n");
}

void TestReplyDecoder::sendLine()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, count);
    QFETCH(QString, line);
    QCOMPARE(replies::sendLine(frame, count), line);
}

void TestReplyDecoder::replyLine()
{
    // Reply lines separate bytes with single spaces where send lines use tabs, and a space also
    // follows the last byte.
    QCOMPARE(replies::replyLine(QByteArray::fromHex("00060014000109DF")),
             QStringLiteral("接收: 00 06 00 14 00 01 09 DF \r\n"));
}

QTEST_APPLESS_MAIN(TestReplyDecoder)
#include "tst_replydecoder.moc"
