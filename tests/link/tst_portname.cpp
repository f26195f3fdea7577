// Port box text to port: the number the box has always read from "COMn", device paths, TCP addresses
// and the refusals, and the fixed list of COM names.
#include "link/portname.h"

#include <QTest>

// Data-driven tests: each *_data slot fills a table, and the slot of the same name without the
// suffix runs once per row, reading its columns back with QFETCH.
class TestPortName : public QObject
{
    Q_OBJECT
private slots:
    void portNumber_data();
    void portNumber();
    void parse_data();
    void parse();
    void comNames();
};

void TestPortName::portNumber_data()
{
    // ok is the expected return value and number the value expected in the out argument, which a
    // refusal also sets, to 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << "COM1" << true << 1;
    QTest::newRow("COM3") << "COM3" << true << 3;
    QTest::newRow("COM10") << "COM10" << true << 10;
    QTest::newRow("COM12") << "COM12" << true << 12;
    // Text of three characters or fewer still succeeds with 0, so success alone does not mean a
    // usable port; parsePortName refuses 0 itself, as the COM0 row of parse_data shows.
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("COM") << "COM" << true << 0;
    QTest::newRow("two characters") << "CO" << true << 0;
    // The first three characters are skipped whatever they are, so "1234" is read from "4".
    QTest::newRow("first three not examined") << "1234" << true << 4;
    QTest::newRow("lower case") << "com5" << true << 5;
    // Blanks anywhere after the first three characters are skipped, so "COM 1 2" reads 12, while
    // the first other non-digit ends the number and what follows it is ignored.
    QTest::newRow("blanks skipped") << "COM 1 2" << true << 12;
    QTest::newRow("stops at a letter") << "COM7abc9" << true << 7;
    QTest::newRow("no digits") << "COMx" << true << 0;
    QTest::newRow("point only") << "COM." << true << 0;
    // A fraction rounds half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.51 gives
    // 3.
    QTest::newRow("half to even down") << "COM2.5" << true << 2;
    QTest::newRow("half to even up") << "COM3.5" << true << 4;
    QTest::newRow("above half") << "COM2.51" << true << 3;
    QTest::newRow("below half") << "COM2.49999" << true << 2;
    QTest::newRow("second point stops") << "COM1.2.9" << true << 1;
    QTest::newRow("negative") << "COM-3" << true << -3;
    QTest::newRow("negative half") << "COM-2.5" << true << -2;
    QTest::newRow("plus") << "COM+4" << true << 4;
    QTest::newRow("leading zeros") << "COM0000009" << true << 9;
    // The rows set the accepted range at -32768 to 32767; 32767.5 rounds to 32768 and is refused
    // like 40000 and -32769.
    QTest::newRow("largest") << "COM32767" << true << 32767;
    QTest::newRow("smallest") << "COM-32768" << true << -32768;
    QTest::newRow("rounds past the top") << "COM32767.5" << false << 0;
    QTest::newRow("too large") << "COM40000" << false << 0;
    QTest::newRow("too small") << "COM-32769" << false << 0;
    // Four hundred nines is far past the range and must be refused with 0 rather than overflow
    // into some other value.
    QTest::newRow("very long") << "COM" + QString(400, QLatin1Char('9')) << false << 0;
    // A full-width digit is not taken as a digit: nothing is read and the result is 0 with
    // success.
    QTest::newRow("full-width digits") << QStringLiteral("COM３") << true << 0;
}

void TestPortName::portNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, number);
    // -999 appears in no row, so the second compare proves that the out argument is written on
    // every path, refusals included.
    int n = -999;
    QCOMPARE(portNumberFromText(text, &n), ok);
    QCOMPARE(n, number);
}

void TestPortName::parse_data()
{
    using Kind = PortName::Kind;
    QTest::addColumn<QString>("text");
    // Kind is held as an int in the table and compared as an int in parse.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where"); // number, path, or host:port
    QTest::addColumn<QString>("error"); // a part of the refusal
    QTest::newRow("COM3") << "COM3" << int(Kind::Number) << "3"
                          << "";
    QTest::newRow("COM 1 2") << "COM 1 2" << int(Kind::Number) << "12"
                             << "";
    QTest::newRow("device path") << "/dev/ttyUSB0" << int(Kind::Path) << "/dev/ttyUSB0"
                                 << "";
    // Empty text, COM0 and COM-1 share one refusal; only a number outside the range gets its own.
    QTest::newRow("empty") << "" << int(Kind::Invalid) << ""
                           << "无效的串口号";
    QTest::newRow("COM0") << "COM0" << int(Kind::Invalid) << ""
                          << "无效的串口号";
    QTest::newRow("negative") << "COM-1" << int(Kind::Invalid) << ""
                              << "无效的串口号";
    QTest::newRow("out of range") << "COM99999" << int(Kind::Invalid) << ""
                                  << "串口号超出范围";
    QTest::newRow("tcp host") << "tcp://plc.local:502" << int(Kind::Tcp) << "plc.local:502"
                              << "";
    QTest::newRow("tcp address") << "tcp://192.168.1.10:6023" << int(Kind::Tcp) << "192.168.1.10:6023"
                                 << "";
    // The scheme is matched without regard to case.
    QTest::newRow("tcp scheme in capitals") << "TCP://h:1" << int(Kind::Tcp) << "h:1"
                                            << "";
    QTest::newRow("tcp highest port") << "tcp://h:65535" << int(Kind::Tcp) << "h:65535"
                                      << "";
    // Brackets around an IPv6 host are removed from host, so host:port reads ::1:502; without
    // brackets the extra colons are refused.
    QTest::newRow("tcp IPv6") << "tcp://[::1]:502" << int(Kind::Tcp) << "::1:502"
                              << "";
    QTest::newRow("tcp IPv6 unbracketed") << "tcp://::1:502" << int(Kind::Invalid) << ""
                                          << "方括号";
    QTest::newRow("tcp empty brackets") << "tcp://[]:502" << int(Kind::Invalid) << ""
                                        << "IPv6";
    QTest::newRow("tcp no host") << "tcp://:502" << int(Kind::Invalid) << ""
                                 << "主机";
    QTest::newRow("tcp no port") << "tcp://host" << int(Kind::Invalid) << ""
                                 << "端口";
    QTest::newRow("tcp empty port") << "tcp://host:" << int(Kind::Invalid) << ""
                                    << "端口";
    QTest::newRow("tcp port 0") << "tcp://host:0" << int(Kind::Invalid) << ""
                                << "端口";
    QTest::newRow("tcp port too large") << "tcp://host:65536" << int(Kind::Invalid) << ""
                                        << "端口";
    QTest::newRow("tcp port not a number") << "tcp://host:50x" << int(Kind::Invalid) << ""
                                           << "端口";
    QTest::newRow("tcp blank in host") << "tcp://a b:502" << int(Kind::Invalid) << ""
                                       << "主机";
    // Anything after the port, even a path, is refused with the port message.
    QTest::newRow("tcp path after port") << "tcp://host:502/x" << int(Kind::Invalid) << ""
                                         << "端口";
}

void TestPortName::parse()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, where);
    QFETCH(QString, error);
    const PortName name = parsePortName(text);
    QCOMPARE(int(name.kind), kind);
    // text keeps the input unchanged for every kind, refusals included.
    QCOMPARE(name.text, text);
    // Each kind fills only its own fields, so only those are compared; for Tcp the expected text
    // is rebuilt as host:port.
    switch (name.kind) {
    case PortName::Kind::Number:
        QCOMPARE(QString::number(name.number), where);
        break;
    case PortName::Kind::Path:
        QCOMPARE(name.path, where);
        break;
    case PortName::Kind::Tcp:
        QCOMPARE(name.host + u':' + QString::number(name.tcpPort), where);
        break;
    case PortName::Kind::Invalid:
        // Only a part of the refusal must appear, so extra detail in the message does not break
        // the rows; the whole message is printed on failure.
        QVERIFY2(name.error.contains(error), qPrintable(name.error));
        break;
    }
    // error is empty exactly when the kind is not Invalid.
    QCOMPARE(name.error.isEmpty(), name.kind != PortName::Kind::Invalid);
}

void TestPortName::comNames()
{
    const QStringList names = comPortNames();
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.first(), QStringLiteral("COM1"));
    QCOMPARE(names.last(), QStringLiteral("COM12"));
    // Each name must parse back to the number after its first three characters, which ties the
    // list to parsePortName.
    for (const QString &name : names)
        QCOMPARE(parsePortName(name).number, name.mid(3).toInt());
}

QTEST_MAIN(TestPortName)
#include "tst_portname.moc"
