// The real serial adapter on a pseudo-terminal: requests reach the device side byte for byte, a reply
// written in pieces is taken and decoded, and a device that goes away is reported once.
#include "fakes.h"
#include "ui/devicelink.h"
#include "link/rtuframe.h"
#include "link/serialadapter.h"
#include "pty.h"

#include <QSocketNotifier>
#include <QTest>

class TestSerialPty : public QObject
{
    Q_OBJECT
private slots:
    void requestAndSplitReply();
    void lostWhenDeviceCloses();
    void openFailureMessages();
    void commPortNames();
};

// The device side: reads requests off the master and answers each with the given pieces, one write
// per piece, each from the event queue after a short pause.
class PtyDevice : public QObject
{
public:
    PtyDevice(PtyPair &pty, QList<QByteArray> replyPieces)
        : m_pty(pty), m_pieces(std::move(replyPieces)), m_notifier(pty.masterFd(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            received += m_pty.readAvailable();
            if (received.size() >= 8 && !m_answered) {
                m_answered = true;
                for (int i = 0; i < m_pieces.size(); ++i)
                    QTimer::singleShot(5 * (i + 1), this, [this, i] { m_pty.write(m_pieces.at(i)); });
            }
        });
    }
    QByteArray received;

private:
    PtyPair &m_pty;
    QList<QByteArray> m_pieces;
    QSocketNotifier m_notifier;
    bool m_answered = false;
};

void TestSerialPty::requestAndSplitReply()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    link.OpenPort(pty.slavePath());
    QVERIFY2(link.isOpen(), qPrintable(view.messages.join(QLatin1Char('|'))));
    QCOMPARE(view.portControls, QList<bool>{true});

    const QByteArray full = rtu::withCrc(QByteArray::fromHex("000302FFCE"));
    PtyDevice device(pty, {full.left(2), full.mid(2, 3), full.mid(5)});

    link.setReplyWait(10000);
    const QByteArray frame = link.send({QByteArray::fromHex("0003002800010000"), 16, 8, {}}).request;
    QTRY_COMPARE_WITH_TIMEOUT(device.received, frame, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(link.replyArrived(), 10000);
    QCOMPARE(view.texts, (QList<QPair<QString, QString>>{{"relaytl", "-5"}}));
    QVERIFY(view.monitor.endsWith(QStringLiteral("接收: ") + QString::fromLatin1(full.toHex(' ').toUpper()) +
                                  QStringLiteral(" \r\n")));
    link.ClosePort();
    QVERIFY(!port.isOpen());
}

void TestSerialPty::lostWhenDeviceCloses()
{
    SerialAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        link.OpenPort(pty.slavePath());
        QVERIFY(link.isOpen());
        pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!view.messages.isEmpty(), 10000);
    }
    QVERIFY(!port.isOpen());
    QCOMPARE(view.portControls.last(), false);
    QVERIFY2(view.messages.first().startsWith(QStringLiteral("串口已断开：")),
             qPrintable(view.messages.first()));
    // No repeats while the event loop runs on.
    QTest::qWait(200);
    QCOMPARE(view.messages.size(), 1);

    // A request now goes nowhere and waits for nothing.
    const Outgoing request{QByteArray::fromHex("0003000100010000"), 0, 8, {}};
    QCOMPARE(link.send(request).outcome, Outcome::NotOpen);
    QVERIFY(!link.replyArrived());

    // A new device can be opened on the same adapter.
    PtyPair again;
    QVERIFY(again.isValid());
    link.OpenPort(again.slavePath());
    QVERIFY(link.isOpen());
    link.setReplyWait(0);
    const QByteArray frame = link.send(request).request;
    QByteArray seen;
    QTRY_COMPARE_WITH_TIMEOUT((seen += again.readAvailable()), frame, 10000);
}

void TestSerialPty::openFailureMessages()
{
    SerialAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    link.OpenPort(QStringLiteral("/dev/qm27-no-such-port"));
    QVERIFY(!link.isOpen());
    QCOMPARE(view.messages, QStringList{QStringLiteral(
                                "打开串口出错\r\n串口号：/dev/qm27-no-such-port\r\n\r\n找不到该串口")});
    link.OpenPort(QString());
    QCOMPARE(view.messages.last(), QStringLiteral("打开串口出错\r\n串口号：\r\n\r\n无效的串口号"));
    QCOMPARE(view.portControls, (QList<bool>{false, false}));
}

void TestSerialPty::commPortNames()
{
    QCOMPARE(SerialAdapter::portNameForNumber(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(SerialAdapter::portNameForNumber(12), QStringLiteral("/dev/ttyS11"));
    SerialAdapter port;
    QString error;
    PortName zero;
    zero.kind = PortName::Kind::Number;
    QVERIFY(!port.select(zero, &error));
    QCOMPARE(error, QStringLiteral("无效的串口号"));
    QVERIFY(port.select(parsePortName(QStringLiteral("COM3")), &error));
    // A TCP address is not a serial port: refused with a message, nothing selected.
    error.clear();
    QVERIFY(!port.select(parsePortName(QStringLiteral("tcp://127.0.0.1:502")), &error));
    QVERIFY(error.contains(QStringLiteral("TCP")));
}

QTEST_MAIN(TestSerialPty)
#include "tst_serialpty.moc"
