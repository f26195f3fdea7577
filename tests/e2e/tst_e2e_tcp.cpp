// End-to-end over the network: the real main window (offscreen) on the port that chooses by name, and
// qm27-sim serving its device on loopback TCP as a serial device server would. Reads, writes and the
// server-address block go out as on a serial line; a split reply, the server going away, a name that
// doesn't resolve, a refused connection and the network reply wait behave as a technician expects.
#include "commands/commands.h"
#include "link/anyport.h"
#include "ui/devicelink.h"
#include "link/rtuframe.h"
#include "link/tcpadapter.h"
#include "settings/cfggrid.h"
#include "support/fixedclock.h"
#include "support/simprocess.h"
#include "ui/mainwindow.h"
#include "ui/networkwait.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString framed(const char *hex)
{
    return QString::fromLatin1(rtu::withCrc(QByteArray::fromHex(hex)).toHex(' ').toUpper());
}

// A device behind a device server, and the window as a user runs it.
class Rig
{
public:
    Rig(const QString &dir, const commands::Clock *clock, const QStringList &simOptions = {})
        : m_dir(dir), m_clock(clock)
    {
        static int rigs = 0;
        m_ok = sim.start(dir + QStringLiteral("/qm27-tcp-%1.tty").arg(++rigs),
                         QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + simOptions) &&
               sim.tcpPort() != 0;
        window = std::make_unique<MainWindow>(&port, dir + QStringLiteral("/Configure.txt"), clock);
        window->setMessageHandler([this](const QString &text) { messages << text; });
        QObject::connect(window->link(), &DeviceLink::exchanged,
                         [this](const Exchange &exchange) { exchanges << exchange; });
        window->show();
    }
    bool started() const { return m_ok; }
    QString tcpName() { return QStringLiteral("tcp://127.0.0.1:%1").arg(sim.tcpPort()); }

    // As a user does it: the name into the port box, then "打开", and wait until the connection is
    // made or a message says why not.
    bool open(const QString &name)
    {
        window->control<QComboBox>(QStringLiteral("ComboPort"))->setEditText(name);
        const qsizetype told = messages.size();
        QTest::mouseClick(button(QStringLiteral("cmdOpenPort")), Qt::LeftButton);
        const auto decided = [&] { return button(QStringLiteral("cmdClosePort"))->isEnabled() || messages.size() > told; };
        return QTest::qWaitFor(decided, 60000) && button(QStringLiteral("cmdClosePort"))->isEnabled();
    }
    QPushButton *button(const QString &name) const { return window->control<QPushButton>(name); }
    void press(const QString &name)
    {
        QPushButton *b = button(name);
        auto *tabs = window->control<QTabWidget>(QStringLiteral("SSTab1"));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(b))
                tabs->setCurrentIndex(i);
        b->click();
    }
    QLineEdit *box(const QString &name) const { return window->control<QLineEdit>(name); }
    NetworkWait *networkWait() const { return window->findChild<NetworkWait *>(); }

    SimProcess sim{QStringLiteral(QM27_SIM_PATH)};
    AnyPort port;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    QList<Exchange> exchanges;

private:
    QString m_dir;
    const commands::Clock *m_clock;
    bool m_ok = false;
};

} // namespace

class TestEndToEndTcp : public QObject
{
    Q_OBJECT

private slots:
    void readsAndWrites_data();
    void readsAndWrites();
    void splitReplyWithinNetworkWait();
    void serverClosesConnection();
    void openFailures_data();
    void openFailures();
    void networkWaitFromMenu();

private:
    QTemporaryDir m_dir;
    FixedClock m_clock;
    std::unique_ptr<Rig> m_table; // the rig the rows of readsAndWrites share, in order
};

void TestEndToEndTcp::readsAndWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("boxName"); // the box the command reads or takes its value from
    QTest::addColumn<QString>("typed");   // put into that box first
    QTest::addColumn<QString>("wire");    // the request the device received
    QTest::addColumn<QString>("shown");   // the box's text afterwards

    const QString server = QStringLiteral("\"qm27.example.net\",6023");
    QByteArray block = QByteArray::fromHex("00100046000F1E") + server.toLatin1();
    block += QByteArray(29 - server.size(), '\0') + char(server.size());
    const QString blockWire =
        QString::fromLatin1(rtu::withCrc(rtu::withCrc(block) + QByteArray(10, '\0')).toHex(' ').toUpper());

    auto row = [](const char *tag, const char *name, const char *box, const QString &typed,
                  const QString &wire, const QString &shown) {
        QTest::newRow(tag) << QString::fromLatin1(name) << QString::fromLatin1(box) << typed << wire << shown;
    };
    const QString unread = QStringLiteral("?");
    row("read address", "Command46", "addrbok", unread, framed("000300010001"), QStringLiteral("1"));
    row("write interval", "Command64", "baocuntime", QStringLiteral("300"), framed("00060015012C"),
        QStringLiteral("300"));
    row("read interval", "Command65", "baocuntime", unread, framed("000300150001"), QStringLiteral("300"));
    row("write server address", "Command12", "wwwText", server, blockWire, server);
    row("read server address", "Command11", "wwwread", unread, framed("00030046000F"), server);
}

void TestEndToEndTcp::readsAndWrites()
{
    QFETCH(QString, name);
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, wire);
    QFETCH(QString, shown);

    if (!m_table) {
        m_table = std::make_unique<Rig>(m_dir.path(), &m_clock);
        QVERIFY(m_table->started());
        QVERIFY2(m_table->open(m_table->tcpName()), qPrintable(m_table->messages.join(u'|')));
    }
    Rig &rig = *m_table;
    rig.box(boxName)->setText(typed);
    rig.sim.clearLog();
    rig.press(name);
    QTRY_COMPARE_WITH_TIMEOUT(rig.sim.received(), QStringList{wire}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.box(boxName)->text(), shown, 5000);
    QCOMPARE(rig.exchanges.last().outcome, Outcome::Ok);
    QCOMPARE(rig.messages, QStringList());
}

// A reply in 2-byte pieces, 20 ms apart (the 35-byte server-address reply takes about 340 ms), is
// taken whole within a longer network wait; a serial port keeps the link's own wait.
void TestEndToEndTcp::splitReplyWithinNetworkWait()
{
    Rig rig(m_dir.path(), &m_clock, {QStringLiteral("--split"), QStringLiteral("2")});
    QVERIFY(rig.started());
    const int serialWait = rig.window->link()->replyWait();
    rig.networkWait()->setWaitMs(2000);
    QVERIFY(rig.open(rig.tcpName()));
    QCOMPARE(rig.window->link()->replyWait(), 2000);

    rig.box(QStringLiteral("wwwread"))->setText(QStringLiteral("?"));
    rig.press(QStringLiteral("Command11"));
    QCOMPARE(rig.box(QStringLiteral("wwwread"))->text(), QStringLiteral("\"example.com\",6023"));
    QCOMPARE(rig.exchanges.last().outcome, Outcome::Ok);
    QVERIFY(!rig.exchanges.last().late);

    // The same device on its pseudo-terminal: a serial line waits as it always has.
    QTest::mouseClick(rig.button(QStringLiteral("cmdClosePort")), Qt::LeftButton);
    QVERIFY(rig.open(rig.sim.linkPath()));
    QCOMPARE(rig.window->link()->replyWait(), serialWait);
    QCOMPARE(rig.messages, QStringList());
}

// The server goes away while the port is open: the window closes the port and says so once, like an
// unplugged adapter, and the port opens again once a server is back.
void TestEndToEndTcp::serverClosesConnection()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY(rig.started());
    QVERIFY(rig.open(rig.tcpName()));
    rig.sim.stop();
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), 1, 10000);
    QCOMPARE(rig.messages.first(), QStringLiteral("串口已断开：连接已被服务器关闭"));
    QVERIFY(!rig.window->link()->isOpen());
    QVERIFY(rig.button(QStringLiteral("cmdOpenPort"))->isEnabled());
    QVERIFY(!rig.button(QStringLiteral("cmdClosePort"))->isEnabled());
    QTest::qWait(200);
    QCOMPARE(rig.messages.size(), 1);

    SimProcess again{QStringLiteral(QM27_SIM_PATH)};
    QVERIFY(again.start(m_dir.path() + QStringLiteral("/qm27-tcp-again.tty"),
                        {QStringLiteral("--tcp"), QStringLiteral("0")}));
    QVERIFY(again.tcpPort() != 0);
    QVERIFY(rig.open(QStringLiteral("tcp://127.0.0.1:%1").arg(again.tcpPort())));
    rig.box(QStringLiteral("addrbok"))->setText(QStringLiteral("?"));
    rig.press(QStringLiteral("Command46"));
    QTRY_COMPARE(rig.box(QStringLiteral("addrbok"))->text(), QStringLiteral("1"));
    QCOMPARE(rig.messages.size(), 1);
}

void TestEndToEndTcp::openFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("reason");
    // A name under .invalid never resolves (RFC 6761); a loopback port just released refuses.
    QTest::newRow("unresolved") << QStringLiteral("qm27-device-server.invalid") << false
                                << QStringLiteral("无法解析主机名");
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << true
                             << QStringLiteral("连接被拒绝（该端口没有服务）");
}

void TestEndToEndTcp::openFailures()
{
    QFETCH(QString, host);
    QFETCH(bool, closedPort);
    QFETCH(QString, reason);
    quint16 tcpPort = 502;
    if (closedPort) {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        tcpPort = server.serverPort();
    }
    Rig rig(m_dir.path(), &m_clock);
    // A slow resolver must not turn "no such name" into a timeout here.
    rig.port.network()->setConnectTimeout(30000);
    const QString name = QStringLiteral("tcp://%1:%2").arg(host).arg(tcpPort);
    QVERIFY(!rig.open(name));
    QCOMPARE(rig.messages,
             QStringList{QStringLiteral("打开串口出错\r\n串口号：%1\r\n\r\n%2").arg(name, reason)});
    QVERIFY(rig.button(QStringLiteral("cmdOpenPort"))->isEnabled());
}

// The menu item asks for the wait; the answer is kept in Configure.txt beside the port name and taken
// again at the next start, and a file from before (that cell empty) leaves the link's own wait.
void TestEndToEndTcp::networkWaitFromMenu()
{
    QTemporaryDir dir;
    {
        SettingsFile file(dir.path() + QStringLiteral("/Configure.txt"));
        QString error;
        QVERIFY2(file.write(0, 0, QStringLiteral("tcp://127.0.0.1:4001"), &error), qPrintable(error));
    }
    {
        Rig rig(dir.path(), &m_clock);
        const int serialWait = rig.window->link()->replyWait();
        QCOMPARE(rig.networkWait()->waitMs(), serialWait);
        QAction *item = rig.window->menuBar()->findChild<QAction *>(QStringLiteral("networkWait"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("网络等待时间"));
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = rig.window->findChild<QInputDialog *>(QStringLiteral("networkWaitDialog"));
            if (!dialog)
                return;
            dialog->setIntValue(500);
            dialog->accept();
            answered = true;
        });
        item->trigger();
        QVERIFY(answered);
        QCOMPARE(rig.networkWait()->waitMs(), 500);
    }
    SettingsFile file(dir.path() + QStringLiteral("/Configure.txt"));
    QVERIFY(file.read());
    QCOMPARE(file.grid().cell(0, 0), QStringLiteral("tcp://127.0.0.1:4001"));
    QCOMPARE(file.grid().cell(1, 0), QStringLiteral("500"));
    Rig again(dir.path(), &m_clock);
    QCOMPARE(again.networkWait()->waitMs(), 500);
}

QTEST_MAIN(TestEndToEndTcp)
#include "tst_e2e_tcp.moc"
