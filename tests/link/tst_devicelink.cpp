// The link over a fake port and a recording window: sending, waiting, reply acceptance and decoding,
// nested requests, opening, closing and a lost port.
#include "fakes.h"
#include "link/crc.h"
#include "link/devicelink.h"
#include "link/replydecoder.h"
#include "support/frames.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

namespace {

const QByteArray kReadAddress = QByteArray::fromHex("0003000100010000");
const QByteArray kAddressReply = QByteArray::fromHex("00030200054587");
const QString kReadAddressLine = QStringLiteral("发送:\t00\t03\t00\t01\t00\t01\tD4\t1B\t\r\n");

} // namespace

class TestDeviceLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sendFrameCompletesTransmitsAndShows();
    void closedPortOnlyWritesTheCheck();
    void countBelowFrameLength();
    void monitorOffStillSends();
    void noWaitProcessesNoEvents_data();
    void noWaitProcessesNoEvents();
    void replyEndsTheWait();
    void unansweredWaitLastsItsTime();
    void replySplitOverEvents();
    void writeEchoIsLoggedOnly();
    void otherEventCodesChangeNothing();
    void strayBytesSpoilTheReply();
    void lateReplyStillDecoded();
    void exceptionReplyEndsWaitUndecoded();
    void shortReplyAcceptedUndecoded();
    void accumulatorStaysBounded();
    void repeatedReplyDecodedAgain();
    void nestedRequestAnswered();
    void nestedRequestUnanswered();
    void closeDuringWait();
    void linkDestroyedDuringWait();

    void portNumber_data();
    void portNumber();
    void openByName();
    void openByDevicePath();
    void openFailures_data();
    void openFailures();
    void openFailureSwitchesMonitorOff();
    void closePort();
    void closeFailure();
    void lostPort();

private:
    FakeSerialPort *m_port = nullptr;
    RecordingView *m_view = nullptr;
    DeviceLink *m_link = nullptr;

    void openLink()
    {
        m_link->OpenPort(QStringLiteral("COM3"));
        QVERIFY(m_link->isOpen());
        m_view->portControls.clear();
        m_view->calls.clear();
    }
    // The device answers every request with `reply` after delayMs, from the event queue.
    void answerWith(const QByteArray &reply, int delayMs = 0)
    {
        m_port->onWrite = [this, reply, delayMs](const QByteArray &) { m_port->injectLater(reply, delayMs); };
    }
};

void TestDeviceLink::init()
{
    m_port = new FakeSerialPort;
    m_view = new RecordingView;
    m_link = new DeviceLink(m_port, m_view);
}

void TestDeviceLink::cleanup()
{
    delete m_link;
    delete m_view;
    delete m_port;
    m_link = nullptr;
}

void TestDeviceLink::sendFrameCompletesTransmitsAndShows()
{
    openLink();
    m_link->RevData = "old";
    m_link->ReplyArrived = true;
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, 0);
    QCOMPARE(frame, QByteArray::fromHex("000300010001D41B"));
    QCOMPARE(m_port->writes, QList<QByteArray>{frame});
    QCOMPARE(m_view->monitor, kReadAddressLine);
    QVERIFY(m_link->RevData.isEmpty());
    QVERIFY(!m_link->ReplyArrived);
}

void TestDeviceLink::closedPortOnlyWritesTheCheck()
{
    m_view->monitor = QStringLiteral("earlier exchange");
    m_link->RevData = "\x01\x02";
    m_link->ReplyArrived = true;
    QByteArray frame = QByteArray::fromHex("000300010001EEEE");
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(frame, 8, 60000);
    QVERIFY(clock.elapsed() < 30000); // returned without waiting out the 60 s
    QCOMPARE(frame, QByteArray::fromHex("000300010001D41B"));
    QVERIFY(m_port->writes.isEmpty());
    QCOMPARE(m_view->monitor, QStringLiteral("earlier exchange"));
    QCOMPARE(m_link->RevData, QByteArray("\x01\x02"));
    QVERIFY(m_link->ReplyArrived);
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::countBelowFrameLength()
{
    openLink();
    QByteArray frame(51, '\0');
    for (int i = 0; i < 37; ++i)
        frame[i] = char(i + 1);
    m_link->SendFrame(frame, 39, 0);
    QCOMPARE(m_port->written().size(), 51);
    QVERIFY(CheckCrc(frame, 51));
    const QString line = m_view->monitor;
    QCOMPARE(line.count(QLatin1Char('\t')), 1 + 39);
    QVERIFY(line.startsWith(QStringLiteral("发送:\t01\t02\t")));
    QVERIFY(line.endsWith(QStringLiteral("\t25\t00\t00\t\r\n"))); // byte 36 is 0x25, then 37 and 38
}

void TestDeviceLink::monitorOffStillSends()
{
    openLink();
    m_link->AllowMonitor = false;
    m_view->monitor = QStringLiteral("earlier exchange");
    answerWith(kAddressReply);
    m_link->ReplyKind = 1;
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, 5000);
    QCOMPARE(m_port->writes.size(), 1);
    QCOMPARE(m_view->monitor, QString()); // emptied, and the reply line is not written either
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::noWaitProcessesNoEvents_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -100;
}

void TestDeviceLink::noWaitProcessesNoEvents()
{
    QFETCH(int, waitMs);
    openLink();
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, waitMs);
    QCOMPARE(m_port->writes.size(), 1);
    QVERIFY(!ran);
    QTRY_VERIFY(ran); // the queue is intact for the caller's own loop
}

void TestDeviceLink::replyEndsTheWait()
{
    openLink();
    answerWith(kAddressReply, 10);
    m_link->ReplyKind = 1;
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(frame, 8, 60000);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(m_link->ReplyArrived);
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
    QCOMPARE(m_view->monitor, kReadAddressLine + QStringLiteral("接收: 00 03 02 00 05 45 87 \r\n"));
}

void TestDeviceLink::unansweredWaitLastsItsTime()
{
    openLink();
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(frame, 8, 150);
    QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_link->ReplyArrived);
    QVERIFY(m_view->texts.isEmpty());
}

void TestDeviceLink::replySplitOverEvents()
{
    openLink();
    m_link->ReplyKind = 15;
    const QByteArray reply = withCrc(QByteArray::fromHex("000302FFCE"));
    m_port->inject(reply.left(1));
    m_port->inject(reply.mid(1, 3));
    QCOMPARE(m_link->RevData, reply.left(4));
    QVERIFY(!m_link->ReplyArrived);
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_view->monitor, QString());
    m_port->inject(reply.mid(4));
    QVERIFY(m_link->ReplyArrived);
    QVERIFY(m_link->RevData.isEmpty());
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"relayth", "-5"}}));
    QCOMPARE(m_link->Nums, -50.f);
}

void TestDeviceLink::writeEchoIsLoggedOnly()
{
    openLink();
    m_link->ReplyKind = 0;
    m_port->inject(QByteArray::fromHex("00060014000109DF"));
    QVERIFY(m_link->ReplyArrived);
    QCOMPARE(m_view->monitor, QStringLiteral("接收: 00 06 00 14 00 01 09 DF \r\n"));
    QVERIFY(m_view->texts.isEmpty());
    QVERIFY(m_view->colours.isEmpty());
}

void TestDeviceLink::otherEventCodesChangeNothing()
{
    openLink();
    m_link->ReplyKind = 1;
    m_port->inject(kAddressReply, 3);
    QVERIFY(m_link->RevData.isEmpty());
    QVERIFY(!m_link->ReplyArrived);
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_port->pending(), kAddressReply); // not read: the next receive event takes them
    m_port->inject({});
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::strayBytesSpoilTheReply()
{
    openLink();
    m_link->ReplyKind = 1;
    m_port->inject(QByteArray::fromHex("FF"));
    m_port->inject(kAddressReply);
    QCOMPARE(m_link->RevData, QByteArray::fromHex("FF") + kAddressReply);
    QVERIFY(!m_link->ReplyArrived);
    QVERIFY(m_view->texts.isEmpty());
    // The next request discards them, and its reply is taken.
    answerWith(kAddressReply);
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, 5000);
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::lateReplyStillDecoded()
{
    openLink();
    m_link->ReplyKind = 1;
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, 20);
    QVERIFY(!m_link->ReplyArrived);
    m_port->inject(kAddressReply);
    QVERIFY(m_link->ReplyArrived);
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::exceptionReplyEndsWaitUndecoded()
{
    openLink();
    const QByteArray exception = withCrc(QByteArray::fromHex("008302"));
    answerWith(exception, 5);
    m_link->ReplyKind = 15;
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(frame, 8, 60000);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(m_link->ReplyArrived);
    QVERIFY(m_link->RevData.isEmpty());
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_view->monitor, kReadAddressLine + replies::replyLine(exception));
}

void TestDeviceLink::shortReplyAcceptedUndecoded()
{
    openLink();
    m_link->ReplyKind = 3;
    m_port->inject(QByteArray::fromHex("00BF40"));
    QVERIFY(m_link->ReplyArrived);
    QVERIFY(m_view->colours.isEmpty());
    QCOMPARE(m_view->monitor, QStringLiteral("接收: 00 BF 40 \r\n"));
}

void TestDeviceLink::accumulatorStaysBounded()
{
    openLink();
    m_link->ReplyKind = 1;
    const QByteArray garbage(1000, '\x55');
    for (int i = 0; i < 100; ++i) {
        m_port->inject(garbage);
        QVERIFY(m_link->RevData.size() <= DeviceLink::MaxRevData);
    }
    // Garbage gone, a reply after it is taken again.
    m_link->RevData.clear();
    m_link->ReplyArrived = false;
    m_port->inject(kAddressReply);
    QVERIFY(m_link->ReplyArrived);
}

void TestDeviceLink::repeatedReplyDecodedAgain()
{
    openLink();
    m_link->ReplyKind = 3;
    const QByteArray on = withCrc(QByteArray::fromHex("0003020001"));
    m_port->inject(on);
    m_port->inject(on);
    QCOMPARE(m_view->colours, (QList<QPair<QString, quint32>>{{"Shape3", 255u}, {"Shape3", 255u}}));
}

void TestDeviceLink::nestedRequestAnswered()
{
    // A second button pressed while the first waits: its request clears the accumulator, goes out and
    // is answered; the outer wait then sees the reply flag and ends long before its deadline.
    openLink();
    const QByteArray readInterval = QByteArray::fromHex("0003000200010000");
    const QByteArray intervalReply = withCrc(QByteArray::fromHex("000302012C"));
    m_link->ReplyKind = 1;
    QTimer::singleShot(0, this, [&] {
        m_port->inject(QByteArray::fromHex("0003")); // half an answer to the first request
        answerWith(intervalReply, 5);
        m_link->ReplyKind = 30;
        QByteArray inner = readInterval;
        m_link->SendFrame(inner, 8, 60000);
    });
    QByteArray outer = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(outer, 8, 60000);
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(m_port->writes.size(), 2);
    QVERIFY(CheckCrc(m_port->writes.at(1), 8));
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"baocuntime", "300"}}));
    QCOMPARE(m_view->monitor, replies::sendLine(m_port->writes.at(1), 8) + replies::replyLine(intervalReply));
}

void TestDeviceLink::nestedRequestUnanswered()
{
    // The nested request gets no answer within its own wait; the outer wait goes on and the reply
    // that then arrives is decoded by the kind the latest command set.
    openLink();
    m_link->ReplyKind = 1;
    bool innerReturned = false;
    QTimer::singleShot(0, this, [&] {
        m_link->ReplyKind = 30;
        QByteArray inner = QByteArray::fromHex("0003000200010000");
        m_link->SendFrame(inner, 8, 30);
        innerReturned = true;
        m_port->injectLater(withCrc(QByteArray::fromHex("0003020064")), 10);
    });
    QByteArray outer = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    m_link->SendFrame(outer, 8, 60000);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(innerReturned);
    QVERIFY(m_link->ReplyArrived);
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"baocuntime", "100"}}));
}

void TestDeviceLink::closeDuringWait()
{
    openLink();
    QTimer::singleShot(10, this, [this] { m_link->ClosePort(); });
    QByteArray frame = kReadAddress;
    m_link->SendFrame(frame, 8, 300);
    QVERIFY(!m_link->isOpen());
    QCOMPARE(m_view->portControls, QList<bool>{false});
    QVERIFY(m_view->messages.isEmpty());
    // Nothing more goes out while closed.
    m_link->SendFrame(frame, 8, 300);
    QCOMPARE(m_port->writes.size(), 1);
}

void TestDeviceLink::linkDestroyedDuringWait()
{
    openLink();
    QPointer<DeviceLink> link = m_link;
    QTimer::singleShot(10, this, [this] {
        delete m_link;
        m_link = nullptr;
    });
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    link->SendFrame(frame, 8, 60000);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(link.isNull());
}

void TestDeviceLink::portNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << "COM1" << true << 1;
    QTest::newRow("COM3") << "COM3" << true << 3;
    QTest::newRow("COM10") << "COM10" << true << 10;
    QTest::newRow("COM12") << "COM12" << true << 12;
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("COM") << "COM" << true << 0;
    QTest::newRow("two characters") << "CO" << true << 0;
    QTest::newRow("first three not examined") << "1234" << true << 4;
    QTest::newRow("lower case") << "com5" << true << 5;
    QTest::newRow("blanks skipped") << "COM 1 2" << true << 12;
    QTest::newRow("stops at a letter") << "COM7abc9" << true << 7;
    QTest::newRow("no digits") << "COMx" << true << 0;
    QTest::newRow("point only") << "COM." << true << 0;
    QTest::newRow("half to even down") << "COM2.5" << true << 2;
    QTest::newRow("half to even up") << "COM3.5" << true << 4;
    QTest::newRow("above half") << "COM2.51" << true << 3;
    QTest::newRow("below half") << "COM2.49999" << true << 2;
    QTest::newRow("second point stops") << "COM1.2.9" << true << 1;
    QTest::newRow("negative") << "COM-3" << true << -3;
    QTest::newRow("negative half") << "COM-2.5" << true << -2;
    QTest::newRow("plus") << "COM+4" << true << 4;
    QTest::newRow("leading zeros") << "COM0000009" << true << 9;
    QTest::newRow("largest") << "COM32767" << true << 32767;
    QTest::newRow("smallest") << "COM-32768" << true << -32768;
    QTest::newRow("rounds past the top") << "COM32767.5" << false << 0;
    QTest::newRow("too large") << "COM40000" << false << 0;
    QTest::newRow("too small") << "COM-32769" << false << 0;
    QTest::newRow("very long") << "COM" + QString(400, QLatin1Char('9')) << false << 0;
    QTest::newRow("full-width digits") << QStringLiteral("COM３") << true << 0;
}

void TestDeviceLink::portNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, number);
    int n = -999;
    QCOMPARE(DeviceLink::portNumberFromText(text, &n), ok);
    QCOMPARE(n, number);
}

void TestDeviceLink::openByName()
{
    m_link->OpenPort(QStringLiteral("COM3"));
    QCOMPARE(m_port->commPort, 3);
    QVERIFY(m_link->isOpen());
    QVERIFY(m_link->AllowMonitor);
    QCOMPARE(m_view->portControls, QList<bool>{true});
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::openByDevicePath()
{
    m_link->OpenPort(QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(m_port->devicePath, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(m_link->isOpen());
    QVERIFY(m_link->AllowMonitor);
}

void TestDeviceLink::openFailures_data()
{
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QString>("openError");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty box") << ""
                               << "" << QStringLiteral("打开串口出错\r\n串口号：\r\n\r\n无效的串口号");
    QTest::newRow("COM only") << "COM"
                              << "" << QStringLiteral("打开串口出错\r\n串口号：COM\r\n\r\n无效的串口号");
    QTest::newRow("negative") << "COM-1"
                              << "" << QStringLiteral("打开串口出错\r\n串口号：COM-1\r\n\r\n无效的串口号");
    QTest::newRow("out of range") << "COM99999"
                                  << ""
                                  << QStringLiteral("打开串口出错\r\n串口号：COM99999\r\n\r\n串口号超出范围");
    QTest::newRow("port refuses") << "COM7" << QStringLiteral("找不到该串口")
                                  << QStringLiteral("打开串口出错\r\n串口号：COM7\r\n\r\n找不到该串口");
    QTest::newRow("device path refuses") << "/dev/ttyUSB9" << QStringLiteral("串口被占用或没有访问权限")
                                         << QStringLiteral("打开串口出错\r\n串口号：/dev/ttyUSB9\r\n\r\n"
                                                           "串口被占用或没有访问权限");
}

void TestDeviceLink::openFailures()
{
    QFETCH(QString, portText);
    QFETCH(QString, openError);
    QFETCH(QString, message);
    m_port->openError = openError;
    // The buttons already match the closed port while the message box is up.
    QList<bool> controlsWhenShown;
    m_view->onMessage = [&](const QString &) { controlsWhenShown = m_view->portControls; };
    m_link->OpenPort(portText);
    QVERIFY(!m_link->isOpen());
    QCOMPARE(m_view->messages, QStringList{message});
    QCOMPARE(m_view->calls, (QStringList{"controls", "message"}));
    QCOMPARE(controlsWhenShown, QList<bool>{false});
    QVERIFY(!m_link->AllowMonitor);
}

void TestDeviceLink::openFailureSwitchesMonitorOff()
{
    openLink();
    m_link->ClosePort();
    m_port->openError = QStringLiteral("找不到该串口");
    m_link->OpenPort(QStringLiteral("COM4"));
    QVERIFY(!m_link->AllowMonitor);
    m_port->openError.clear();
    m_link->OpenPort(QStringLiteral("COM4"));
    QVERIFY(m_link->AllowMonitor);
}

void TestDeviceLink::closePort()
{
    openLink();
    m_link->ClosePort();
    QVERIFY(!m_link->isOpen());
    QVERIFY(m_link->AllowMonitor); // left alone by a close
    QCOMPARE(m_view->portControls, QList<bool>{false});
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::closeFailure()
{
    openLink();
    m_port->closeError = QStringLiteral("whatever the port says");
    m_link->ClosePort();
    QVERIFY(m_link->isOpen());
    QCOMPARE(m_view->calls, (QStringList{"controls", "message"}));
    QCOMPARE(m_view->portControls, QList<bool>{true});
    QCOMPARE(m_view->messages, QStringList{QStringLiteral("关闭串口出错")});
}

void TestDeviceLink::lostPort()
{
    openLink();
    m_port->loseDevice(QStringLiteral("串口设备已不可用"));
    m_port->loseDevice(QStringLiteral("串口设备已不可用"));
    QCOMPARE(m_view->calls.first(), QStringLiteral("controls"));
    QVERIFY(m_view->portControls.count(true) == 0);
    QCOMPARE(m_view->messages, QStringList{QStringLiteral("串口已断开：串口设备已不可用")});
    // It can be opened again, and a later loss is reported again.
    m_link->OpenPort(QStringLiteral("COM3"));
    QVERIFY(m_link->isOpen());
    QCOMPARE(m_view->portControls.last(), true);
    m_port->loseDevice(QStringLiteral("again"));
    QCOMPARE(m_view->messages.size(), 2);
    QCOMPARE(m_view->portControls.last(), false);
}

QTEST_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
