// The link over a fake port and a recording window: sending, waiting, reply acceptance and decoding,
// nested requests, what came of each exchange, opening, closing and a lost port.
#include "fakes.h"
#include "link/crc.h"
#include "ui/devicelink.h"
#include "link/linklog.h"
#include "ui/replydecoder.h"
#include "link/rtuframe.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

// Request with its last two bytes zero as placeholders for the check, which send fills in (they
// become D4 1B, as the first send test shows).
const QByteArray kReadAddress = QByteArray::fromHex("0003000100010000");
// A complete reply block with its check, which reply kind 1 decodes to the "addrbok" text "5".
const QByteArray kAddressReply = QByteArray::fromHex("00030200054587");
// The monitor line for kReadAddress once sent: the label, then each of the eight bytes as two hex
// digits followed by a tab, then CR LF; receive lines use spaces instead of tabs.
const QString kReadAddressLine = QStringLiteral("发送:\t00\t03\t00\t01\t00\t01\tD4\t1B\t\r\n");

} // namespace

// Registers Outcome with Qt's metatype system so that the outcomes data table can carry it through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestDeviceLink : public QObject
{
    Q_OBJECT
private slots:
    // init and cleanup run around every test function, so each one starts with a fresh port, view
    // and link.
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

    void outcomes_data();
    void outcomes();
    void notOpenAndRefusedAreReported();
    void lateReplyUpgradesNoReply();
    void transactDecodesNothing();
    void droppedBytesAreLogged();

    void openByName();
    void openByDevicePath();
    void openFailures_data();
    void openFailures();
    void openFailureSwitchesMonitorOff();
    void closePort();
    void closeFailure();
    void lostPort();

private:
    // The fake port: tests inject received bytes, read what was written, and set openError or
    // closeError to make the next open or close fail.
    FakeSerialPort *m_port = nullptr;
    // Collects what the link shows: monitor text, decoded texts and colours, messages, port
    // control states and the order of calls.
    RecordingView *m_view = nullptr;
    DeviceLink *m_link = nullptr;

    // Opens COM3 and then forgets the control and call records of that open, so a test sees only
    // what follows it.
    void openLink()
    {
        m_link->OpenPort(QStringLiteral("COM3"));
        QVERIFY(m_link->isOpen());
        m_view->portControls.clear();
        m_view->calls.clear();
    }
    // Sends frame with replyKind through the link, waiting up to waitMs for the reply; frame is left
    // as sent, check bytes filled in.
    Exchange sendFrame(QByteArray &frame, int count, int waitMs, quint8 replyKind = 0)
    {
        // The wait is link state, not part of the request, so it is set before every send.
        m_link->setReplyWait(waitMs);
        // The request carries the frame, the reply kind, the count of bytes shown on the monitor
        // and an empty caption.
        const Exchange exchange = m_link->send({frame, replyKind, count, {}});
        // The returned request has its check filled in; copying it back lets callers compare the
        // frame as it went out.
        frame = exchange.request;
        return exchange;
    }
    // The reply kind the next accepted block is decoded by, set as a command sets it: by sending, here
    // on the port while still closed, so that nothing goes out.
    void setReplyKind(quint8 kind)
    {
        // Only valid while closed: the send then returns NotOpen without writing, yet the kind
        // stays in force for the next accepted block.
        QVERIFY(!m_link->isOpen());
        // The frame's contents do not matter here, because nothing goes out on a closed port.
        QCOMPARE(m_link->send({QByteArray(8, '\0'), kind, 8, {}}).outcome, Outcome::NotOpen);
    }
    // The device answers every request with `reply` after delayMs, from the event queue.
    void answerWith(const QByteArray &reply, int delayMs = 0)
    {
        // Each write schedules the reply through injectLater, so even with delay 0 it arrives only
        // when the event queue is processed, as a real reply would during the link's wait.
        m_port->onWrite = [this, reply, delayMs](const QByteArray &) { m_port->injectLater(reply, delayMs); };
    }
};

void TestDeviceLink::init()
{
    m_port = new FakeSerialPort;
    m_view = new RecordingView;
    m_link = new DeviceLink(m_port, m_view);
}

// The link goes first because it was built on the view and port; deleting a null link is harmless,
// which matters after linkDestroyedDuringWait has already deleted it.
void TestDeviceLink::cleanup()
{
    delete m_link;
    delete m_view;
    delete m_port;
    m_link = nullptr;
}

void TestDeviceLink::sendFrameCompletesTransmitsAndShows()
{
    // Leftovers of an earlier exchange: the reply flag set by an accepted block, and "old" still
    // in the accumulator.
    openLink();
    m_port->inject(kAddressReply); // a reply accepted, then bytes that form none
    m_port->inject("old");
    QVERIFY(m_link->replyArrived());
    QCOMPARE(m_link->revData(), QByteArray("old"));
    QByteArray frame = kReadAddress;
    // A wait of 0 returns right after the write, so no reply can be taken here.
    sendFrame(frame, 8, 0);
    QCOMPARE(frame, QByteArray::fromHex("000300010001D41B"));
    QCOMPARE(m_port->writes, QList<QByteArray>{frame});
    // The monitor is replaced by the send line, not appended to.
    QCOMPARE(m_view->monitor, kReadAddressLine);
    QVERIFY(m_link->revData().isEmpty());
    // Sending clears both the accumulator and the reply flag before anything new can arrive.
    QVERIFY(!m_link->replyArrived());
}

// On a closed port send only computes the check: no write, no wait despite 60 s, and the
// accumulator, reply flag, monitor and messages all stay as they were.
void TestDeviceLink::closedPortOnlyWritesTheCheck()
{
    m_port->inject(kAddressReply); // a reply accepted, then bytes that form none
    m_port->inject("\x01\x02");
    m_view->monitor = QStringLiteral("earlier exchange");
    QByteArray frame = QByteArray::fromHex("000300010001EEEE");
    QElapsedTimer clock;
    clock.start();
    sendFrame(frame, 8, 60000);
    QVERIFY(clock.elapsed() < 30000); // returned without waiting out the 60 s
    QCOMPARE(frame, QByteArray::fromHex("000300010001D41B"));
    QVERIFY(m_port->writes.isEmpty());
    QCOMPARE(m_view->monitor, QStringLiteral("earlier exchange"));
    QCOMPARE(m_link->revData(), QByteArray("\x01\x02"));
    QVERIFY(m_link->replyArrived());
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::countBelowFrameLength()
{
    openLink();
    // A 51-byte buffer whose first 37 bytes run 1 to 37 and whose rest is zero, sent with a count
    // of 39.
    QByteArray frame(51, '\0');
    for (int i = 0; i < 37; ++i)
        frame[i] = char(i + 1);
    sendFrame(frame, 39, 0);
    // The count does not shorten what goes out: all 51 bytes are written, and the check covers all
    // 51.
    QCOMPARE(m_port->written().size(), 51);
    QVERIFY(CheckCrc(frame, 51));
    const QString line = m_view->monitor;
    // The count governs only the monitor line: the label's tab plus one tab for each of the 39
    // bytes makes 40.
    QCOMPARE(line.count(QLatin1Char('\t')), 1 + 39);
    QVERIFY(line.startsWith(QStringLiteral("发送:\t01\t02\t")));
    QVERIFY(line.endsWith(QStringLiteral("\t25\t00\t00\t\r\n"))); // byte 36 is 0x25, then 37 and 38
}

void TestDeviceLink::monitorOffStillSends()
{
    openLink();
    // A second open of a port already open fails; the port stays open and only the monitor
    // permission drops.
    m_port->openError = QStringLiteral("串口已经打开"); // opening again fails: the monitor goes off
    m_link->OpenPort(QStringLiteral("COM3"));
    QVERIFY(m_link->isOpen());
    QVERIFY(!m_link->allowMonitor());
    m_view->monitor = QStringLiteral("earlier exchange");
    answerWith(kAddressReply);
    QByteArray frame = kReadAddress;
    sendFrame(frame, 8, 5000, 1);
    QCOMPARE(m_port->writes.size(), 1);
    // With the monitor off the send still empties it, and the accepted reply is still decoded into
    // the texts.
    QCOMPARE(m_view->monitor, QString()); // emptied, and the reply line is not written either
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::noWaitProcessesNoEvents_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::newRow("0") << 0;
    // A negative wait is handled like zero: no waiting at all.
    QTest::newRow("negative") << -100;
}

void TestDeviceLink::noWaitProcessesNoEvents()
{
    QFETCH(int, waitMs);
    openLink();
    bool ran = false;
    // Queued before the send, so any event processing inside send would run it.
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QByteArray frame = kReadAddress;
    sendFrame(frame, 8, waitMs);
    QCOMPARE(m_port->writes.size(), 1);
    // Still false right after send: a wait of zero or less processes no events at all.
    QVERIFY(!ran);
    QTRY_VERIFY(ran); // the queue is intact for the caller's own loop
}

void TestDeviceLink::replyEndsTheWait()
{
    openLink();
    // The device answers 10 ms after the write, long before the 60 s deadline.
    answerWith(kAddressReply, 10);
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    sendFrame(frame, 8, 60000, 1);
    // A loose bound: it shows the wait ended on the reply, not on the deadline.
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(m_link->replyArrived());
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
    // After the reply the monitor holds the send line followed by the receive line.
    QCOMPARE(m_view->monitor, kReadAddressLine + QStringLiteral("接收: 00 03 02 00 05 45 87 \r\n"));
}

void TestDeviceLink::unansweredWaitLastsItsTime()
{
    openLink();
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    // Nothing answers, so the full 150 ms must pass before send returns.
    sendFrame(frame, 8, 150);
    // On failure the message prints the measured time.
    QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_link->replyArrived());
    QVERIFY(m_view->texts.isEmpty());
}

void TestDeviceLink::replySplitOverEvents()
{
    // Kind 15 is set while closed; opening the port keeps it.
    setReplyKind(15);
    openLink();
    // Five bytes plus two check bytes make a seven-byte block, fed as one byte, then three, then
    // the remaining three.
    const QByteArray reply = rtu::withCrc(QByteArray::fromHex("000302FFCE"));
    m_port->inject(reply.left(1));
    m_port->inject(reply.mid(1, 3));
    // A partial block only accumulates: no acceptance, no decoding, no monitor line.
    QCOMPARE(m_link->revData(), reply.left(4));
    QVERIFY(!m_link->replyArrived());
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_view->monitor, QString());
    // The last three bytes complete a block whose check holds: it is accepted, the accumulator
    // emptied and the block decoded under kind 15.
    m_port->inject(reply.mid(4));
    QVERIFY(m_link->replyArrived());
    QVERIFY(m_link->revData().isEmpty());
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"relayth", "-5"}}));
    QCOMPARE(m_link->nums(), -50.f);
}

void TestDeviceLink::writeEchoIsLoggedOnly()
{
    // Kind 0 accepts the block and logs it on the monitor, but decodes nothing into texts or
    // colours.
    setReplyKind(0);
    openLink();
    m_port->inject(QByteArray::fromHex("00060014000109DF"));
    QVERIFY(m_link->replyArrived());
    QCOMPARE(m_view->monitor, QStringLiteral("接收: 00 06 00 14 00 01 09 DF \r\n"));
    QVERIFY(m_view->texts.isEmpty());
    QVERIFY(m_view->colours.isEmpty());
}

void TestDeviceLink::otherEventCodesChangeNothing()
{
    setReplyKind(1);
    openLink();
    // Event code 3 is not a receive event, so the link reads nothing and the bytes stay pending on
    // the port.
    m_port->inject(kAddressReply, 3);
    QVERIFY(m_link->revData().isEmpty());
    QVERIFY(!m_link->replyArrived());
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_port->pending(), kAddressReply); // not read: the next receive event takes them
    // An empty receive event makes the link read what was pending, and the block is then decoded
    // as usual.
    m_port->inject({});
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::strayBytesSpoilTheReply()
{
    setReplyKind(1);
    openLink();
    m_port->inject(QByteArray::fromHex("FF"));
    // The stray byte leads the accumulator, so the bytes taken together fail the check although
    // the valid block sits at their end.
    m_port->inject(kAddressReply);
    QCOMPARE(m_link->revData(), QByteArray::fromHex("FF") + kAddressReply);
    QVERIFY(!m_link->replyArrived());
    QVERIFY(m_view->texts.isEmpty());
    // The next request discards them, and its reply is taken.
    answerWith(kAddressReply);
    QByteArray frame = kReadAddress;
    sendFrame(frame, 8, 5000, 1);
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::lateReplyStillDecoded()
{
    openLink();
    QByteArray frame = kReadAddress;
    // The 20 ms wait ends with no reply, but kind 1 set by this send stays in force.
    sendFrame(frame, 8, 20, 1);
    QVERIFY(!m_link->replyArrived());
    // A reply after the wait is still accepted and decoded.
    m_port->inject(kAddressReply);
    QVERIFY(m_link->replyArrived());
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"addrbok", "5"}}));
}

void TestDeviceLink::exceptionReplyEndsWaitUndecoded()
{
    openLink();
    // An exception block, three bytes plus check, ends the wait like any accepted reply.
    const QByteArray exception = rtu::withCrc(QByteArray::fromHex("008302"));
    answerWith(exception, 5);
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    sendFrame(frame, 8, 60000, 15);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(m_link->replyArrived());
    QVERIFY(m_link->revData().isEmpty());
    // Kind 15 decodes nothing from an exception block; it shows only on the monitor.
    QVERIFY(m_view->texts.isEmpty());
    QCOMPARE(m_view->monitor, kReadAddressLine + replies::replyLine(exception));
}

void TestDeviceLink::shortReplyAcceptedUndecoded()
{
    setReplyKind(3);
    openLink();
    // A three-byte block is accepted and logged, yet kind 3 sets no colour from it.
    m_port->inject(QByteArray::fromHex("00BF40"));
    QVERIFY(m_link->replyArrived());
    QVERIFY(m_view->colours.isEmpty());
    QCOMPARE(m_view->monitor, QStringLiteral("接收: 00 BF 40 \r\n"));
}

void TestDeviceLink::accumulatorStaysBounded()
{
    setReplyKind(1);
    openLink();
    // 100 bursts of 1000 bytes, 100000 in all, none forming a block; the accumulator is trimmed so
    // it never exceeds MaxRevData.
    const QByteArray garbage(1000, '\x55');
    for (int i = 0; i < 100; ++i) {
        m_port->inject(garbage);
        QVERIFY(m_link->revData().size() <= DeviceLink::MaxRevData);
    }
    // Garbage gone with the next request, a reply after it is taken again.
    QByteArray frame = kReadAddress;
    // Wait 0: the send clears the accumulator and flag, and the reply injected afterwards is
    // accepted.
    sendFrame(frame, 8, 0, 1);
    QVERIFY(m_link->revData().isEmpty());
    QVERIFY(!m_link->replyArrived());
    m_port->inject(kAddressReply);
    QVERIFY(m_link->replyArrived());
}

void TestDeviceLink::repeatedReplyDecodedAgain()
{
    setReplyKind(3);
    openLink();
    const QByteArray on = rtu::withCrc(QByteArray::fromHex("0003020001"));
    m_port->inject(on);
    m_port->inject(on);
    // The same block accepted twice is decoded twice: repeats are not suppressed.
    QCOMPARE(m_view->colours, (QList<QPair<QString, quint32>>{{"Shape3", 255u}, {"Shape3", 255u}}));
}

void TestDeviceLink::nestedRequestAnswered()
{
    // A second button pressed while the first waits: its request clears the accumulator, goes out and
    // is answered; the outer wait then sees the reply flag and ends long before its deadline.
    openLink();
    const QByteArray readInterval = QByteArray::fromHex("0003000200010000");
    const QByteArray intervalReply = rtu::withCrc(QByteArray::fromHex("000302012C"));
    // A zero-delay timer runs inside the outer send's wait, standing in for the second button
    // press.
    QTimer::singleShot(0, this, [&] {
        m_port->inject(QByteArray::fromHex("0003")); // half an answer to the first request
        answerWith(intervalReply, 5);
        QByteArray inner = readInterval;
        // The inner send sets kind 30 and clears the two bytes of half an answer before its own
        // reply arrives.
        sendFrame(inner, 8, 60000, 30);
    });
    QByteArray outer = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    sendFrame(outer, 8, 60000, 1);
    QVERIFY(clock.elapsed() < 30000);
    // Two writes went out: the outer request and the inner one.
    QCOMPARE(m_port->writes.size(), 2);
    QVERIFY(CheckCrc(m_port->writes.at(1), 8));
    // Only the inner reply is decoded, under kind 30; nothing is decoded for the outer request.
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"baocuntime", "300"}}));
    // The monitor holds only the inner exchange, because the inner send replaced the outer send
    // line.
    QCOMPARE(m_view->monitor, replies::sendLine(m_port->writes.at(1), 8) + replies::replyLine(intervalReply));
}

void TestDeviceLink::nestedRequestUnanswered()
{
    // The nested request gets no answer within its own wait; the outer wait goes on and the reply
    // that then arrives is decoded by the kind the latest command set.
    openLink();
    bool innerReturned = false;
    QTimer::singleShot(0, this, [&] {
        QByteArray inner = QByteArray::fromHex("0003000200010000");
        // The inner wait is 30 ms, and its reply is scheduled only after it returns, so the inner
        // send ends unanswered.
        sendFrame(inner, 8, 30, 30);
        innerReturned = true;
        m_port->injectLater(rtu::withCrc(QByteArray::fromHex("0003020064")), 10);
    });
    QByteArray outer = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    // The outer wait is still running when the late reply comes and ends on it.
    sendFrame(outer, 8, 60000, 1);
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(innerReturned);
    QVERIFY(m_link->replyArrived());
    // Decoded under kind 30 from the inner send, not kind 1 from the outer one.
    QCOMPARE(m_view->texts, (QList<QPair<QString, QString>>{{"baocuntime", "100"}}));
}

void TestDeviceLink::closeDuringWait()
{
    openLink();
    // Closes the port 10 ms into a 300 ms wait.
    QTimer::singleShot(10, this, [this] { m_link->ClosePort(); });
    QByteArray frame = kReadAddress;
    sendFrame(frame, 8, 300);
    QVERIFY(!m_link->isOpen());
    // The close shows the controls as closed exactly once and no message.
    QCOMPARE(m_view->portControls, QList<bool>{false});
    QVERIFY(m_view->messages.isEmpty());
    // Nothing more goes out while closed.
    sendFrame(frame, 8, 300);
    QCOMPARE(m_port->writes.size(), 1);
}

void TestDeviceLink::linkDestroyedDuringWait()
{
    openLink();
    // The QPointer turns null when the link is deleted, so the test can tell without touching
    // freed memory.
    QPointer<DeviceLink> link = m_link;
    QTimer::singleShot(10, this, [this] {
        delete m_link;
        // Cleared so that cleanup does not delete the link a second time.
        m_link = nullptr;
    });
    QByteArray frame = kReadAddress;
    QElapsedTimer clock;
    clock.start();
    link->setReplyWait(60000);
    // Called through the pointer taken before deletion; the send must return soon after the link
    // is gone, well before 60 s.
    link->send({frame, 0, 8, {}});
    QVERIFY(clock.elapsed() < 30000);
    QVERIFY(link.isNull());
}

void TestDeviceLink::outcomes_data()
{
    QTest::addColumn<QByteArray>("request"); // without its check
    QTest::addColumn<QByteArray>("reply");   // as the device sends it; empty for none
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("exceptionCode");
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    const auto block = [](const char *text) { return rtu::withCrc(QByteArray::fromHex(text)); };
    QTest::newRow("ok") << hex("000300010001") << kAddressReply << Outcome::Ok << 0;
    // A request to unit 0 accepts a reply from another unit.
    QTest::newRow("unit 0 answered by unit 5")
        << hex("000300010001") << block("0503020005") << Outcome::Ok << 0;
    QTest::newRow("write echo") << hex("000600140001") << block("000600140001") << Outcome::Ok << 0;
    QTest::newRow("no reply") << hex("000300010001") << QByteArray() << Outcome::NoReply << 0;
    // The last two bytes do not form the check, so the reply is not a valid block.
    QTest::newRow("bad check") << hex("000300010001") << hex("00030200054500") << Outcome::BadCheck << 0;
    // The expected exception code 2 is carried by the block itself.
    QTest::newRow("exception") << hex("000300010001") << block("008302") << Outcome::Exception << 2;
    // A request to unit 5 answered by unit 7 is Unexpected, unlike a request to unit 0.
    QTest::newRow("other unit") << hex("050300010001") << block("0703020005") << Outcome::Unexpected << 0;
    QTest::newRow("other function") << hex("000300010001") << block("000600010005") << Outcome::Unexpected
                                    << 0;
    // An echo for a write must match the request; one differing byte makes it Unexpected.
    QTest::newRow("differing echo") << hex("000600140001") << block("000600140000") << Outcome::Unexpected
                                    << 0;
}

void TestDeviceLink::outcomes()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(Outcome, outcome);
    QFETCH(int, exceptionCode);
    openLink();
    if (!reply.isEmpty())
        answerWith(reply, 5);
    QList<Exchange> told;
    connect(m_link, &DeviceLink::exchanged, this, [&told](const Exchange &e) { told << e; });
    // A reply that ends the wait ends it long before the deadline; otherwise the wait runs out.
    const bool valid = CheckCrc(reply, int(reply.size()));
    m_link->setReplyWait(valid ? 60000 : 50);
    // Two zero bytes stand in for the check, which the link computes; kind 1, count 8 and a
    // caption ride along.
    const Exchange exchange = m_link->send({request + QByteArray(2, '\0'), 1, 8, QStringLiteral("读取")});

    QCOMPARE(exchange.outcome, outcome);
    QCOMPARE(int(exchange.exceptionCode), exceptionCode);
    QCOMPARE(exchange.request, rtu::withCrc(request));
    // The reply field keeps the bytes as received, bad check included, and stays empty when
    // nothing came.
    QCOMPARE(exchange.reply, reply);
    QCOMPARE(exchange.port, QStringLiteral("COM3"));
    QCOMPARE(exchange.caption, QStringLiteral("读取"));
    QVERIFY(!exchange.late);
    if (valid)
        QVERIFY2(exchange.elapsedMs >= 0 && exchange.elapsedMs < 30000,
                 qPrintable(QString::number(exchange.elapsedMs)));
    else
        QCOMPARE(exchange.elapsedMs, 50);
    // exchanged is emitted once per send, with the same outcome and request that send returned.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().outcome, outcome);
    QCOMPARE(told.first().request, exchange.request);
}

void TestDeviceLink::notOpenAndRefusedAreReported()
{
    QList<Exchange> told;
    connect(m_link, &DeviceLink::exchanged, this, [&told](const Exchange &e) { told << e; });
    // No open call here, so the port is closed and the send reports NotOpen.
    const Exchange notOpen = m_link->send({kReadAddress, 1, 8, QStringLiteral("读取")});
    QCOMPARE(notOpen.outcome, Outcome::NotOpen);
    // Even without a write, the check is filled in.
    QCOMPARE(notOpen.request, QByteArray::fromHex("000300010001D41B"));
    QVERIFY(m_port->writes.isEmpty());
    // reportRefused emits an exchange without sending anything: Refused, the caption, an empty
    // request and a valid time.
    m_link->reportRefused(QStringLiteral("写入"));
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(0).outcome, Outcome::NotOpen);
    QCOMPARE(told.at(1).outcome, Outcome::Refused);
    QCOMPARE(told.at(1).caption, QStringLiteral("写入"));
    QVERIFY(told.at(1).request.isEmpty());
    QVERIFY(told.at(1).time.isValid());
}

void TestDeviceLink::lateReplyUpgradesNoReply()
{
    openLink();
    QList<Exchange> updated;
    connect(m_link, &DeviceLink::exchangeUpdated, this, [&updated](const Exchange &e) { updated << e; });
    QByteArray frame = kReadAddress;
    // The send ends NoReply after its 20 ms wait; a matching block arriving later upgrades it.
    QCOMPARE(sendFrame(frame, 8, 20, 1).outcome, Outcome::NoReply);
    // A block that answers some other request upgrades nothing; the answer does, once.
    m_port->inject(rtu::withCrc(QByteArray::fromHex("000600010005")));
    QVERIFY(updated.isEmpty());
    m_port->inject(kAddressReply);
    // The same reply again after the upgrade emits nothing more.
    m_port->inject(kAddressReply);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().outcome, Outcome::Ok);
    QVERIFY(updated.first().late);
    QCOMPARE(updated.first().reply, kAddressReply);
    QCOMPARE(updated.first().request, frame);
    // A late reply is timed from the send, so it counts at least the 20 ms wait.
    QVERIFY(updated.first().elapsedMs >= 20);
    // Still handled as before: decoded by the reply kind in force.
    QCOMPARE(m_view->texts.last(), (QPair<QString, QString>{"addrbok", "5"}));
}

void TestDeviceLink::transactDecodesNothing()
{
    setReplyKind(1);
    openLink();
    answerWith(kAddressReply, 5);
    m_link->setReplyWait(60000);
    // transact takes the request without its check and appends it, six bytes growing to eight.
    const Exchange exchange = m_link->transact(QByteArray::fromHex("000300010001"));
    QCOMPARE(exchange.outcome, Outcome::Ok);
    QCOMPARE(exchange.request, QByteArray::fromHex("000300010001D41B"));
    // transact resets the reply kind to 0, so the kind 1 set before decodes nothing.
    QCOMPARE(m_link->replyKind(), quint8(0));
    QVERIFY(m_view->texts.isEmpty());
    // Both lines still reach the monitor.
    QCOMPARE(m_view->monitor, kReadAddressLine + replies::replyLine(kAddressReply));
}

void TestDeviceLink::droppedBytesAreLogged()
{
    QVERIFY(!lcLink().isDebugEnabled()); // silent unless asked for
    // Turns on the link's debug category for this test only.
    QLoggingCategory::setFilterRules(QStringLiteral("qm27.link.debug=true"));
    openLink();
    // QTest::ignoreMessage also makes the test fail when the message never comes, so each call
    // here requires that line to be logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^accumulator emptied: 33000 bytes")));
    for (int i = 0; i < 33; ++i)
        m_port->inject(QByteArray(1000, '\x55'));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^exception reply")));
    m_port->inject(rtu::withCrc(QByteArray::fromHex("008302")));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^accumulator emptied by a new request")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^no block with a valid check")));
    // A byte left in the accumulator, which the next request empties and logs.
    m_port->inject("\x01");
    // The reply's last two bytes are not its check, so no valid block is found and the exchange
    // ends BadCheck.
    answerWith(QByteArray::fromHex("0003020005FFFF"));
    QByteArray frame = kReadAddress;
    QCOMPARE(sendFrame(frame, 8, 50).outcome, Outcome::BadCheck);
    // Restores the default rules so later test functions in the same run log nothing.
    QLoggingCategory::setFilterRules(QString());
}

void TestDeviceLink::openByName()
{
    m_link->OpenPort(QStringLiteral("COM3"));
    // The name COM3 is passed to the port as the number 3.
    QCOMPARE(m_port->commPort, 3);
    QVERIFY(m_link->isOpen());
    QVERIFY(m_link->allowMonitor());
    // One control update, showing the port open.
    QCOMPARE(m_view->portControls, QList<bool>{true});
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::openByDevicePath()
{
    m_link->OpenPort(QStringLiteral("/dev/ttyUSB0"));
    // A device path is passed to the port as it stands.
    QCOMPARE(m_port->devicePath, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(m_link->isOpen());
    QVERIFY(m_link->allowMonitor());
}

void TestDeviceLink::openFailures_data()
{
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QString>("openError");
    QTest::addColumn<QString>("message");
    // The empty box, COM alone, a negative number and a number out of range fail without the port
    // being asked, so openError stays empty.
    QTest::newRow("empty box") << ""
                               << "" << QStringLiteral("打开串口出错\r\n串口号：\r\n\r\n无效的串口号");
    QTest::newRow("COM only") << "COM"
                              << "" << QStringLiteral("打开串口出错\r\n串口号：COM\r\n\r\n无效的串口号");
    QTest::newRow("negative") << "COM-1"
                              << "" << QStringLiteral("打开串口出错\r\n串口号：COM-1\r\n\r\n无效的串口号");
    QTest::newRow("out of range") << "COM99999"
                                  << ""
                                  << QStringLiteral("打开串口出错\r\n串口号：COM99999\r\n\r\n串口号超出范围");
    // When the port refuses, its own text becomes the reason in the message.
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
    // Records the control states at the moment the message is shown.
    m_view->onMessage = [&](const QString &) { controlsWhenShown = m_view->portControls; };
    m_link->OpenPort(portText);
    QVERIFY(!m_link->isOpen());
    QCOMPARE(m_view->messages, QStringList{message});
    // The controls are updated first, then the message shown.
    QCOMPARE(m_view->calls, (QStringList{"controls", "message"}));
    QCOMPARE(controlsWhenShown, QList<bool>{false});
    QVERIFY(!m_link->allowMonitor());
}

void TestDeviceLink::openFailureSwitchesMonitorOff()
{
    openLink();
    m_link->ClosePort();
    m_port->openError = QStringLiteral("找不到该串口");
    // A failed open switches the monitor off, and a successful open of the same port switches it
    // back on.
    m_link->OpenPort(QStringLiteral("COM4"));
    QVERIFY(!m_link->allowMonitor());
    m_port->openError.clear();
    m_link->OpenPort(QStringLiteral("COM4"));
    QVERIFY(m_link->allowMonitor());
}

void TestDeviceLink::closePort()
{
    openLink();
    m_link->ClosePort();
    QVERIFY(!m_link->isOpen());
    QVERIFY(m_link->allowMonitor()); // left alone by a close
    QCOMPARE(m_view->portControls, QList<bool>{false});
    QVERIFY(m_view->messages.isEmpty());
}

void TestDeviceLink::closeFailure()
{
    openLink();
    // Any close error text leads to the same fixed message.
    m_port->closeError = QStringLiteral("whatever the port says");
    m_link->ClosePort();
    // After a failed close the port is still open, and the controls are set to open again before
    // the message.
    QVERIFY(m_link->isOpen());
    QCOMPARE(m_view->calls, (QStringList{"controls", "message"}));
    QCOMPARE(m_view->portControls, QList<bool>{true});
    QCOMPARE(m_view->messages, QStringList{QStringLiteral("关闭串口出错")});
}

void TestDeviceLink::lostPort()
{
    openLink();
    m_port->loseDevice(QStringLiteral("串口设备已不可用"));
    // A second loss of the same port shows nothing more: one message only.
    m_port->loseDevice(QStringLiteral("串口设备已不可用"));
    QCOMPARE(m_view->calls.first(), QStringLiteral("controls"));
    // No control update after the loss shows the port as open.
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

// The test class is declared in this file, so the generated moc file must be included here.
QTEST_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
