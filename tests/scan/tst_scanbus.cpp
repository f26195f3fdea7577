// The bus scan on the real serial adapter and link against qm27-sim simulating three devices (1, 5, 9)
// on one bus: exactly those found, in order, with the default and with a fast wait; stopping mid-scan;
// and unit 0, where all three answer at once and their replies collide.
#include "ui/devicelink.h"
#include "link/requestengine.h"
#include "ui/linkview.h"
#include "link/rtuframe.h"
#include "link/serialadapter.h"
#include "bus/scan.h"
#include "support/simprocess.h"
#include "support/syncrunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The link's view without a window: remembers what would have been decoded into it.
class QuietView : public LinkView
{
public:
    QStringList shown;
    QStringList messages;
    void setMonitorText(const QString &) override {}
    void appendMonitorText(const QString &) override {}
    void showText(const QString &control, const QString &text) override
    {
        shown << control + QLatin1Char('=') + text;
    }
    void showColour(const QString &control, quint32) override { shown << control; }
    void setPortControls(bool) override {}
    void showMessage(const QString &text) override { messages << text; }
};

QString summary(const scan::Result &result)
{
    QStringList parts;
    for (const scan::Answer &a : result.answers)
        parts << QStringLiteral("%1:%2%3")
                     .arg(a.unit)
                     .arg(outcomeCode(a.exchange))
                     .arg(a.address ? QStringLiteral("=%1").arg(*a.address) : QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestScanBus : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findsTheThreeDevices_data();
    void findsTheThreeDevices();
    void stopMidScan();
    void collisionAtUnitZero();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<SerialAdapter> m_port;
    std::unique_ptr<QuietView> m_view;
    std::unique_ptr<DeviceLink> m_link;
};

void TestScanBus::init()
{
    m_sim = std::make_unique<SimProcess>(QStringLiteral(QM27_SIM_PATH));
    QVERIFY(m_sim->start(m_dir.filePath(QStringLiteral("bus.tty")),
                         {QStringLiteral("--address"), QStringLiteral("1,5,9")}));
    m_port = std::make_unique<SerialAdapter>();
    m_view = std::make_unique<QuietView>();
    m_link = std::make_unique<DeviceLink>(m_port.get(), m_view.get());
    m_link->OpenPort(m_sim->linkPath());
    QVERIFY2(m_link->isOpen(), qPrintable(m_view->messages.join(QLatin1Char('\n'))));
}

void TestScanBus::cleanup()
{
    m_link.reset();
    m_port.reset();
    m_sim.reset();
}

void TestScanBus::findsTheThreeDevices_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("wait");
    QTest::newRow("default wait") << 12 << scan::DefaultWaitMs;
    // At 9600 baud a device answers within about 20 ms; the pseudo-terminal is quicker still.
    QTest::newRow("fast, whole range") << scan::DefaultTo << 20;
}

void TestScanBus::findsTheThreeDevices()
{
    QFETCH(int, to);
    QFETCH(int, wait);
    scan::Scanner scanner(*m_link->engine());
    const scan::Result result = awaitTask(scanner.run({1, to, wait}));
    QCOMPARE(summary(result), QStringLiteral("1:ok=1 5:ok=5 9:ok=9"));
    QCOMPARE(result.asked, to);
    QVERIFY(!result.failure);
    QVERIFY(m_view->shown.isEmpty()); // a scan decodes nothing into the window
    // Every unit asked in order, a retry (after a reply cut short on a busy machine) counted.
    QVERIFY(result.requests >= to);
    QTRY_COMPARE(m_sim->received().size(), result.requests);
    QCOMPARE(m_sim->received().first(), QStringLiteral("01 03 00 01 00 01 D5 CA"));
    int lastUnit = 0;
    for (const QString &request : m_sim->received()) {
        const int unit = request.left(2).toInt(nullptr, 16);
        QVERIFY2(unit == lastUnit || unit == lastUnit + 1, qPrintable(request));
        lastUnit = unit;
    }
    QCOMPARE(lastUnit, to);
}

void TestScanBus::stopMidScan()
{
    // The stop click comes while a request waits; that request is the last.
    scan::Scanner scanner(*m_link->engine());
    QTimer::singleShot(250, [&] { scanner.cancel(); });
    const scan::Result result = awaitTask(scanner.run({1, scan::DefaultTo, 100}));
    QVERIFY(result.cancelled);
    QVERIFY2(result.asked >= 2 && result.asked < 10, qPrintable(QString::number(result.asked)));
    QCOMPARE(result.requests, result.asked);
    QVERIFY(summary(result).startsWith(QStringLiteral("1:ok=1")));
    // Nothing more goes out once stopped.
    QTest::qWait(300);
    QCOMPARE(m_sim->received().size(), result.requests);
}

void TestScanBus::collisionAtUnitZero()
{
    // All three devices answer a request to unit 0 at once: garbled bytes, a bad check, nothing decoded.
    scan::Scanner scanner(*m_link->engine());
    const scan::Result result = awaitTask(scanner.run({0, 0, 100}));
    QCOMPARE(summary(result), QStringLiteral("0:bad_check"));
    QCOMPARE(result.answers.first().attempts, 2);
    QVERIFY(!result.answers.first().exchange.reply.isEmpty());

    // The window's own "读取通信地址" at unit 0: the same bad check, and addrbok is left alone.
    QSignalSpy exchanged(m_link.get(), &DeviceLink::exchanged);
    Outgoing read;
    read.frame = rtu::header(0, rtu::ReadHolding, scan::AddressRegister, 1) + QByteArray(2, '\0');
    read.replyKind = 1;
    read.monitorCount = 8;
    const Exchange exchange = m_link->send(read);
    QCOMPARE(outcomeCode(exchange), QStringLiteral("bad_check"));
    QVERIFY(m_view->shown.isEmpty());
    QCOMPARE(exchanged.size(), 1);
}

QTEST_GUILESS_MAIN(TestScanBus)
#include "tst_scanbus.moc"
