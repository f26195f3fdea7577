// The network adapter against a device server played by a QTcpServer on loopback: requests reach the
// server byte for byte, a reply in pieces is taken and decoded, a server that closes is reported once,
// a server that is not in transparent mode (telnet negotiation, a notice that its port is in use) is
// told as such, and a name that doesn't resolve, a refused connection or a connection abandoned give
// their messages.
#include "fakes.h"
#include "ui/devicelink.h"
#include "link/portname.h"
#include "link/rtuframe.h"
#include "link/tcpadapter.h"
#include "support/openport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

class TestTcpAdapter : public QObject
{
    Q_OBJECT
private slots:
    void requestAndSplitReply();
    void lostWhenServerCloses_data();
    void lostWhenServerCloses();
    void serverNotTransparent_data();
    void serverNotTransparent();
    void openFailures_data();
    void openFailures();
    void closeWhileConnecting();
};

// The device server: takes one connection at a time, sends it greeting at once (and then closes it,
// when told to), collects what arrives and answers each request of 8 bytes with the given pieces, one
// write per piece, 5 ms apart.
class TcpDevice : public QObject
{
public:
    explicit TcpDevice(QList<QByteArray> replyPieces = {}, QByteArray greeting = {}, bool closeAfterGreeting = false)
        : m_pieces(std::move(replyPieces))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, greeting, closeAfterGreeting] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_client = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRequest(s); });
                if (!greeting.isEmpty())
                    s->write(greeting);
                if (closeAfterGreeting)
                    s->disconnectFromHost();
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool connected() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    // Ends the connection with FIN, or with RST as a device server does that restarts or drops a
    // half-dead connection.
    void closeClient(bool reset)
    {
        if (!m_client)
            return;
        if (reset) {
            const linger hard{1, 0};
            setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        m_client->close();
    }
    QByteArray received;

private:
    void onRequest(QTcpSocket *s)
    {
        received += s->readAll();
        if (received.size() < 8 || m_answered)
            return;
        m_answered = true;
        for (int i = 0; i < m_pieces.size(); ++i)
            QTimer::singleShot(5 * (i + 1), s, [s, piece = m_pieces.at(i)] { s->write(piece); });
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QList<QByteArray> m_pieces;
    bool m_answered = false;
};

static QString tcpName(const QString &host, quint16 tcpPort)
{
    return QStringLiteral("tcp://%1:%2").arg(host).arg(tcpPort);
}

void TestTcpAdapter::requestAndSplitReply()
{
    const QByteArray full = rtu::withCrc(QByteArray::fromHex("000302FFCE"));
    TcpDevice device({full.left(2), full.mid(2, 3), full.mid(5)});
    TcpAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    link.OpenPort(tcpName(QStringLiteral("127.0.0.1"), device.port()));
    QTRY_VERIFY2_WITH_TIMEOUT(link.isOpen(), qPrintable(view.messages.join(u'|')), 30000);
    QCOMPARE(view.portControls, QList<bool>{true});

    link.setReplyWait(10000);
    const QByteArray request = rtu::header(0, rtu::ReadHolding, 40, 1);
    const Exchange exchange = link.send({request + QByteArray(2, '\0'), 16, 8, {}});
    QCOMPARE(device.received, rtu::withCrc(request));
    QCOMPARE(exchange.outcome, Outcome::Ok);
    QCOMPARE(exchange.reply, full);
    QCOMPARE(view.texts, (QList<QPair<QString, QString>>{{"relaytl", "-5"}}));
    QVERIFY(view.monitor.endsWith(QStringLiteral("接收: 00 03 02 FF CE %1 \r\n")
                                      .arg(QString::fromLatin1(full.right(2).toHex(' ').toUpper()))));
    link.ClosePort();
    QVERIFY(!port.isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!device.connected(), 10000);
}

void TestTcpAdapter::lostWhenServerCloses_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("message");
    QTest::newRow("closed") << false << QStringLiteral("串口已断开：连接已被服务器关闭");
    QTest::newRow("reset") << true << QStringLiteral("串口已断开：连接已被服务器关闭");
}

void TestTcpAdapter::lostWhenServerCloses()
{
    QFETCH(bool, reset);
    QFETCH(QString, message);
    TcpAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    TcpDevice device;
    const QString name = tcpName(QStringLiteral("127.0.0.1"), device.port());
    link.OpenPort(name);
    QTRY_VERIFY2_WITH_TIMEOUT(link.isOpen(), qPrintable(view.messages.join(u'|')), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(device.connected(), 10000);
    device.closeClient(reset);
    QTRY_VERIFY_WITH_TIMEOUT(!view.messages.isEmpty(), 10000);
    QVERIFY(!port.isOpen());
    QCOMPARE(view.portControls.last(), false);
    QCOMPARE(view.messages.first(), message);
    // No repeats while the event loop runs on.
    QTest::qWait(200);
    QCOMPARE(view.messages.size(), 1);

    // A request now goes nowhere and waits for nothing.
    const QByteArray request = rtu::header(0, rtu::ReadHolding, 1, 1);
    QCOMPARE(link.transact(request).outcome, Outcome::NotOpen);

    // The same server can be reached again.
    link.OpenPort(name);
    QTRY_VERIFY_WITH_TIMEOUT(link.isOpen(), 30000);
    link.setReplyWait(0);
    link.transact(request);
    QTRY_COMPARE_WITH_TIMEOUT(device.received, rtu::withCrc(request), 10000);
}

void TestTcpAdapter::serverNotTransparent_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QList<QByteArray>>("reply");
    QTest::addColumn<QString>("said");
    const QByteArray reply = rtu::withCrc(QByteArray::fromHex("00030200FF"));
    // IAC WILL COM-PORT-OPTION, IAC DO SUPPRESS-GO-AHEAD, ...
    const QByteArray negotiation = QByteArray::fromHex("fffb2cfffd03fffb03fffb01");
    QTest::newRow("telnet negotiation at connect")
        << negotiation << false << QList<QByteArray>{reply} << QStringLiteral("Telnet");
    QTest::newRow("telnet negotiation before the first reply")
        << QByteArray() << false << QList<QByteArray>{negotiation + reply} << QStringLiteral("Telnet");
    QTest::newRow("port in use on the server")
        << QByteArray("Port's device already in use\r\n") << true << QList<QByteArray>{}
        << QStringLiteral("“Port's device already in use”。该串口可能正被其他程序或连接占用");
}

void TestTcpAdapter::serverNotTransparent()
{
    QFETCH(QByteArray, greeting);
    QFETCH(bool, closes);
    QFETCH(QList<QByteArray>, reply);
    QFETCH(QString, said);
    TcpDevice device(reply, greeting, closes);
    TcpAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    link.OpenPort(tcpName(QStringLiteral("127.0.0.1"), device.port()));
    // Opened: the greeting may end it again at once.
    QTRY_VERIFY2_WITH_TIMEOUT(view.portControls.contains(true), qPrintable(view.messages.join(u'|')), 30000);
    link.setReplyWait(1000);
    const Exchange exchange = link.send({rtu::header(0, rtu::ReadHolding, 1, 1) + QByteArray(2, '\0'), 1, 8, {}});
    QVERIFY(exchange.outcome != Outcome::BadCheck && exchange.outcome != Outcome::Ok);
    // Said once, as the loss of the connection, with what to change on the server.
    QTRY_COMPARE_WITH_TIMEOUT(view.messages.size(), 1, 10000);
    QVERIFY2(view.messages.first().startsWith(QStringLiteral("串口已断开：串口服务器")) &&
                 view.messages.first().contains(said),
             qPrintable(view.messages.first()));
    QVERIFY(!port.isOpen());
    QTest::qWait(100);
    QCOMPARE(view.messages.size(), 1);
}

void TestTcpAdapter::openFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("message");
    // A name under .invalid never resolves (RFC 6761).
    QTest::newRow("unresolved") << QStringLiteral("qm27-device-server.invalid") << false
                                << QStringLiteral("无法解析主机名");
    // A loopback port that was just released: nothing listens there.
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << true
                             << QStringLiteral("连接被拒绝（该端口没有服务）");
}

void TestTcpAdapter::openFailures()
{
    QFETCH(QString, host);
    QFETCH(bool, closedPort);
    QFETCH(QString, message);
    quint16 tcpPort = 502;
    if (closedPort) {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        tcpPort = server.serverPort();
    }
    TcpAdapter port;
    // A slow resolver must not turn "no such name" into a timeout here.
    port.setConnectTimeout(30000);
    QString error;
    QVERIFY(port.select(parsePortName(tcpName(host, tcpPort)), &error));
    QVERIFY(!openPort(port, &error));
    QCOMPARE(error, message);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.isConnecting());
}

void TestTcpAdapter::closeWhileConnecting()
{
    // The user presses "关闭" (or the program ends) while the name is still being looked up: the
    // event loop ran during the connect, and open gives up at once.
    TcpAdapter port;
    port.setConnectTimeout(30000);
    QString error;
    QVERIFY(port.select(parsePortName(QStringLiteral("tcp://qm27-device-server.invalid:502")), &error));
    bool refusedMeanwhile = false;
    connect(port.findChild<QTcpSocket *>(), &QTcpSocket::stateChanged, this, [&](auto state) {
        if (state != QAbstractSocket::HostLookupState)
            return;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QString nested;
                port.open([&nested](bool ok, const QString &why) { nested = ok ? QString() : why; });
                refusedMeanwhile = nested == QStringLiteral("正在连接，请稍候") &&
                                   !port.select(parsePortName(QStringLiteral("tcp://127.0.0.1:1")), &nested);
                port.close(nullptr);
            },
            Qt::QueuedConnection);
    });
    QVERIFY(!openPort(port, &error));
    QCOMPARE(error, QStringLiteral("连接已取消"));
    QVERIFY(refusedMeanwhile);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.isConnecting());
}

QTEST_MAIN(TestTcpAdapter)
#include "tst_tcpadapter.moc"
