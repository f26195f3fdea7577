// End-to-end: the real main window (offscreen), the real serial adapter and the real qm27-sim on a
// pseudo-terminal. Every button of every page goes out on the wire as the device expects it, every read
// shows the device's value, and the faults of a real bus leave the window live and the data intact.
#include "commands/commands.h"
#include "link/crc.h"
#include "ui/devicelink.h"
#include "link/pty.h"
#include "link/serialadapter.h"
#include "support/fixedclock.h"
#include "link/rtuframe.h"
#include "support/simprocess.h"
#include "ui/controls.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// "00 03 00 01 00 01" -> the same bytes with their CRC appended, as the device log writes them.
QString withCrc(const QString &hex)
{
    return QString::fromLatin1(rtu::withCrc(QByteArray::fromHex(hex.toLatin1())).toHex(' ').toUpper());
}

// The 51-byte server-address write without its trailing CRC: the request proper, its own CRC and ten
// zero bytes.
QString serverAddressBlock(const QByteArray &text)
{
    QByteArray b = QByteArray::fromHex("00100046000F1E");
    b += text;
    b += QByteArray(29 - text.size(), '\0');
    b += char(text.size());
    return QString::fromLatin1((rtu::withCrc(b) + QByteArray(10, '\0')).toHex(' ').toUpper());
}

qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The program as a user runs it: a device on a pseudo-terminal, the real adapter and the main window.
class Rig
{
public:
    Rig(const QString &dir, const commands::Clock *clock) : m_dir(dir), m_clock(clock) {}

    // Starts the device and the window and opens the port; false with the reason in why().
    bool start(const QStringList &simOptions = {})
    {
        sim = std::make_unique<SimProcess>(QStringLiteral(QM27_SIM_PATH));
        // Each rig has a line of its own: a device of an earlier rig may still be serving its link.
        static int rigs = 0;
        if (!sim->start(m_dir + QStringLiteral("/qm27-%1.tty").arg(++rigs), simOptions))
            return fail("qm27-sim did not start");
        return startWindow(sim->linkPath());
    }

    bool startWindow(const QString &portPath)
    {
        adapter = std::make_unique<SerialAdapter>();
        window =
            std::make_unique<MainWindow>(adapter.get(), m_dir + QStringLiteral("/Configure.txt"), m_clock);
        window->setMessageHandler([this](const QString &text) { messages << text; });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return fail("the window was not shown");
        if (!openPort(portPath))
            return fail(qPrintable(QStringLiteral("the port did not open: ") + messages.join(u'|')));
        return true;
    }

    // As a user does it: the path into the port box, then "打开".
    bool openPort(const QString &path)
    {
        window->findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(path);
        QTest::mouseClick(button(QStringLiteral("cmdOpenPort")), Qt::LeftButton);
        return button(QStringLiteral("cmdClosePort"))->isEnabled();
    }

    QPushButton *button(const QString &name) const
    {
        auto *b = window->findChild<QPushButton *>(name);
        if (!b)
            qFatal("no button %s", qPrintable(name));
        return b;
    }

    // Brings the button's page to the front and clicks it; the buttons of the hidden frames can only be
    // pressed from code. Returns once the command's wait is over.
    void press(const QString &name)
    {
        QPushButton *b = button(name);
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(b))
                tabs->setCurrentIndex(i);
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton);
        else
            b->click();
    }

    QString valueOf(const QString &control) const
    {
        QWidget *w = window->findChild<QWidget *>(control);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return edit->text();
        if (auto *indicator = qobject_cast<Indicator *>(w))
            return indicator->colour().name();
        return QStringLiteral("<no such control %1>").arg(control);
    }

    // Text for boxes, a list index for channel boxes.
    void apply(const QVariantMap &setup)
    {
        for (auto it = setup.cbegin(); it != setup.cend(); ++it) {
            QWidget *w = window->findChild<QWidget *>(it.key());
            if (auto *combo = qobject_cast<QComboBox *>(w))
                combo->setCurrentIndex(it.value().toInt());
            else if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->setText(it.value().toString());
            else
                qFatal("no control %s", qPrintable(it.key()));
        }
    }

    QString monitor() const
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("txtMonitor"))->toPlainText();
    }
    const QString &why() const { return m_why; }

    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<SerialAdapter> adapter;
    std::unique_ptr<MainWindow> window;
    QStringList messages;

private:
    bool fail(const char *why)
    {
        m_why = QString::fromUtf8(why);
        return false;
    }

    QString m_dir;
    const commands::Clock *m_clock;
    QString m_why;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void everyButton_data();
    void everyButton();

    void silentDevice();
    void splitReply();
    void strayByteBeforeReply();
    void nestedClickDuringWait();
    void closeDuringWait();
    void deviceStoppedWhileOpen();
    void garbageFlood();

private:
    QTemporaryDir m_dir;
    FixedClock m_clock;
    std::unique_ptr<Rig> m_table; // the rig that the rows of everyButton share, in order
};

void TestEndToEnd::cleanupTestCase()
{
    m_table.reset();
}

void TestEndToEnd::everyButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("setup");
    QTest::addColumn<QString>("wire");   // bytes before the CRC
    QTest::addColumn<QString>("target"); // control a read fills, empty for a write
    QTest::addColumn<QString>("value");  // its text, or an indicator's colour

    const QString red = QStringLiteral("#ff0000"), black = QStringLiteral("#000000");
    const QString server = QStringLiteral("\"qm27.example.net\",6023");
    using M = QVariantMap;
    auto row = [](const char *tag, const char *name, const M &setup, const QString &wire,
                  const QString &target = {}, const QString &value = {}) {
        QTest::newRow(tag) << QString::fromLatin1(name) << setup << wire << target << value;
    };

    // Page "基本": the address written to the device is read back; the clock block in packed BCD.
    row("set address", "Command47", {{"addrbok", "7"}}, "00 06 00 01 00 07");
    row("read address", "Command46", {{"addrbok", "?"}}, "00 03 00 01 00 01", "addrbok", "7");
    row("set clock", "tiamset", {}, "00 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09",
        "shijian", "2024年03月05日14时07分09秒");
    // Page "Tab 1": server address, connection mode, reconnect.
    row("set server", "Command12", {{"wwwText", server}}, serverAddressBlock(server.toLatin1()));
    row("read server", "Command11", {{"wwwread", "?"}}, "00 03 00 46 00 0F", "wwwread", server);
    row("by IP", "Command10", {}, "00 06 00 33 00 00");
    row("read mode 0", "Command4", {}, "00 03 00 33 00 01", "Shape3", black);
    row("by name", "Command9", {}, "00 06 00 33 00 01");
    row("read mode 1", "Command4", {}, "00 03 00 33 00 01", "Shape3", red);
    row("reconnect off", "Command2", {}, "00 06 00 2C 00 00");
    row("read reconnect 0", "Command3", {}, "00 03 00 2C 00 01", "Shape2", black);
    row("reconnect on", "Command1", {}, "00 06 00 2C 00 01");
    row("read reconnect 1", "Command3", {}, "00 03 00 2C 00 01", "Shape2", red);
    // Page "继电器设置": channel-indexed blocks 170 to 210 and the relay tests.
    row("relay alarm off T2", "Command91", {{"RYCH", 1}}, "00 06 00 AB 00 00");
    row("read relay alarm 0", "Command93", {}, "00 03 00 AB 00 01", "Shape_relay_t", black);
    row("relay alarm on T2", "Command92", {}, "00 06 00 AB 00 01");
    row("read relay alarm 1", "Command93", {}, "00 03 00 AB 00 01", "Shape_relay_t", red);
    row("relay upper T1", "Command26", {{"RYCH", 0}, {"relayth", "25.5"}}, "00 06 00 B4 00 FF");
    row("read relay upper", "Command27", {{"relayth", "?"}}, "00 03 00 B4 00 01", "relayth", "25.5");
    row("relay lower SRH", "Command28", {{"RYCH", 7}, {"relaytl", "-5"}}, "00 06 00 C5 FF CE");
    row("read relay lower", "Command29", {{"relaytl", "?"}}, "00 03 00 C5 00 01", "relaytl", "-5");
    row("hysteresis upper T3", "Command34", {{"RYCH", 2}, {"T_H_HC", "1.5"}}, "00 06 00 CA 00 0F");
    row("read hysteresis upper", "Command33", {{"T_H_HC", "?"}}, "00 03 00 CA 00 01", "T_H_HC", "1.5");
    row("hysteresis lower T4", "Command31", {{"RYCH", 3}, {"T_L_HC", "0.5"}}, "00 06 00 D5 00 05");
    row("read hysteresis lower", "Command30", {{"T_L_HC", "?"}}, "00 03 00 D5 00 01", "T_L_HC", "0.5");
    row("RYH on", "Command97", {}, "00 06 00 5C 00 01");
    row("RYH off", "Command86", {}, "00 06 00 5C 00 00");
    row("RYL on", "Command84", {}, "00 06 00 5D 00 01");
    row("RYL off", "Command85", {}, "00 06 00 5D 00 00");
    // Page "存储".
    row("flash off", "Command38", {}, "00 06 00 14 00 00");
    row("read flash 0", "Command36", {}, "00 03 00 14 00 01", "rc_en", black);
    row("flash on", "Command37", {}, "00 06 00 14 00 01");
    row("read flash 1", "Command36", {}, "00 03 00 14 00 01", "rc_en", red);
    row("interval", "Command64", {{"baocuntime", "300"}}, "00 06 00 15 01 2C");
    row("read interval", "Command65", {{"baocuntime", "?"}}, "00 03 00 15 00 01", "baocuntime", "300");
    row("read record count", "Command39", {{"listnum", "?"}}, "00 03 00 16 00 01", "listnum", "digits");
    // Page "传感器": calibration of block 220, and the hidden update-speed frame.
    row("calibration T3", "Command66", {{"adjustCH", 2}, {"tadjust", "-12.7"}}, "00 06 00 DE FF 81");
    row("read calibration", "Command67", {{"tadjust", "?"}}, "00 03 00 DE 00 01", "tadjust", "-12.7");
    row("update speed", "Command18", {{"gxsd", "5"}}, "00 06 00 5A 00 05");
    row("read update speed", "Command19", {{"gxsd", "?"}}, "00 03 00 5A 00 01", "gxsd", "5");
    // Page "声光": blocks 230 to 250 (256 and 257 carry a high byte) and the hidden backlight frame.
    row("sound alarm off ST", "Command80", {{"slch", 6}}, "00 06 00 EC 00 00");
    row("read sound alarm 0", "Command78", {}, "00 03 00 EC 00 01", "slten", black);
    row("sound alarm on ST", "Command79", {}, "00 06 00 EC 00 01");
    row("read sound alarm 1", "Command78", {}, "00 03 00 EC 00 01", "slten", red);
    row("alarm upper T6", "Command73", {{"slch", 5}, {"slth", "100"}}, "00 06 00 F5 03 E8");
    row("read alarm upper", "Command72", {{"slth", "?"}}, "00 03 00 F5 00 01", "slth", "100");
    row("alarm lower SRH", "Command71", {{"slch", 7}, {"sltl", "-5"}}, "00 06 01 01 FF CE");
    row("read alarm lower", "Command70", {{"sltl", "?"}}, "00 03 01 01 00 01", "sltl", "-5");
    row("backlight", "Command16", {{"bgsj", "0"}}, "00 06 00 5B 00 00");
    row("read backlight", "Command17", {{"bgsj", "?"}}, "00 03 00 5B 00 01", "bgsj", "0");
    // The device address box: the device answers its own address (now 7) and ignores others.
    row("unit 7", "Command46", {{"Text2", "7"}, {"addrbok", "?"}}, "07 03 00 01 00 01", "addrbok", "7");
    row("unit 5", "Command46", {{"Text2", "5"}, {"addrbok", "?"}}, "05 03 00 01 00 01", "addrbok", "?");
}

void TestEndToEnd::everyButton()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, setup);
    QFETCH(QString, wire);
    QFETCH(QString, target);
    QFETCH(QString, value);

    if (!m_table) {
        m_table = std::make_unique<Rig>(m_dir.path(), &m_clock);
        QVERIFY2(m_table->start(), qPrintable(m_table->why()));
    }
    Rig &rig = *m_table;
    rig.apply(setup);
    rig.sim->clearLog();
    rig.press(name);

    // On the wire: exactly the expected request, once.
    const QString expected = withCrc(wire);
    QTRY_COMPARE_WITH_TIMEOUT(rig.sim->received(), QStringList{expected}, 5000);
    // On the monitor: the send line with the bytes the command shows.
    QVERIFY2(rig.monitor().startsWith(QStringLiteral("发送:\t")), qPrintable(rig.monitor()));

    if (target.isEmpty()) {
        // A write: the device's answer is logged under the send line, nothing else changes.
        QTRY_VERIFY_WITH_TIMEOUT(rig.monitor().contains(QStringLiteral("接收: ")), 5000);
    } else if (value == QStringLiteral("digits")) {
        QTRY_VERIFY_WITH_TIMEOUT(
            QRegularExpression(QStringLiteral("^\\d+$")).match(rig.valueOf(target)).hasMatch(), 5000);
    } else if (value == QStringLiteral("?")) {
        // Nobody answers: the wait ends and the box keeps its text.
        QTest::qWait(200);
        QCOMPARE(rig.valueOf(target), value);
        QVERIFY(!rig.monitor().contains(QStringLiteral("接收: ")));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(rig.valueOf(target), value, 5000);
    }
    QCOMPARE(rig.messages, QStringList());
}

// No reply at all: the wait ends at its deadline, nothing changes, nothing is said, and the window
// keeps handling events while it waits.
void TestEndToEnd::silentDevice()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start({QStringLiteral("--silent")}), qPrintable(rig.why()));
    rig.apply({{QStringLiteral("addrbok"), QStringLiteral("1")}});

    bool liveDuringWait = false;
    QTimer::singleShot(20, [&] { liveDuringWait = true; });
    QElapsedTimer clock;
    clock.start();
    rig.press(QStringLiteral("Command46"));
    const qint64 elapsed = clock.elapsed();

    QVERIFY(liveDuringWait);
    QVERIFY2(elapsed >= 95, qPrintable(QString::number(elapsed)));
    QTRY_COMPARE(rig.sim->received(), QStringList{withCrc(QStringLiteral("00 03 00 01 00 01"))});
    QCOMPARE(rig.valueOf(QStringLiteral("addrbok")), QStringLiteral("1"));
    QVERIFY(!rig.monitor().contains(QStringLiteral("接收: ")));
    QCOMPARE(rig.messages, QStringList());
}

// A reply delivered in pieces is taken on the piece that completes it.
void TestEndToEnd::splitReply()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start({QStringLiteral("--split"), QStringLiteral("2")}), qPrintable(rig.why()));
    rig.apply({{QStringLiteral("addrbok"), QStringLiteral("?")}});
    rig.press(QStringLiteral("Command46"));
    QTRY_COMPARE(rig.valueOf(QStringLiteral("addrbok")), QStringLiteral("1"));
    QTRY_VERIFY(rig.monitor().contains(QStringLiteral("接收: 00 03 02 00 01 44 44 ")));

    // The 35-byte server-address reply in 2-byte pieces outlasts the 100 ms wait; it is still decoded
    // when its last piece arrives, since no other request came in between.
    rig.apply({{QStringLiteral("wwwread"), QStringLiteral("?")}});
    rig.press(QStringLiteral("Command11"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.valueOf(QStringLiteral("wwwread")), QStringLiteral("\"example.com\",6023"),
                              5000);
}

// A stray byte in front of a reply spoils the whole accumulation: that reply is not shown. The next
// request starts afresh and works.
void TestEndToEnd::strayByteBeforeReply()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start({QStringLiteral("--noise")}), qPrintable(rig.why()));
    // The device puts its stray byte before every third reply.
    const QString reads[] = {QStringLiteral("Command46"), QStringLiteral("Command65"),
                             QStringLiteral("Command19"), QStringLiteral("Command17")};
    const QString boxes[] = {QStringLiteral("addrbok"), QStringLiteral("baocuntime"), QStringLiteral("gxsd"),
                             QStringLiteral("bgsj")};
    for (int i = 0; i < 4; ++i) {
        rig.apply({{boxes[i], QStringLiteral("?")}});
        rig.press(reads[i]);
        if (i == 2) {
            QTest::qWait(200);
            QCOMPARE(rig.valueOf(boxes[i]), QStringLiteral("?"));
            QVERIFY(!rig.monitor().contains(QStringLiteral("接收: ")));
        } else {
            QTRY_VERIFY(rig.valueOf(boxes[i]) != QStringLiteral("?"));
        }
    }
    QCOMPARE(rig.messages, QStringList());
}

// A second button pressed while the first waits runs at once, inside the first: its request goes out,
// its reply is decoded by its own kind, and both clicks return.
void TestEndToEnd::nestedClickDuringWait()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start(), qPrintable(rig.why()));
    // The first request goes to an address nobody answers, so its wait is still running when the
    // second button is pressed.
    rig.apply({{QStringLiteral("Text2"), QStringLiteral("9")},
               {QStringLiteral("addrbok"), QStringLiteral("?")},
               {QStringLiteral("baocuntime"), QStringLiteral("?")}});
    bool nestedReturned = false;
    QTimer::singleShot(30, [&] {
        rig.apply({{QStringLiteral("Text2"), QStringLiteral("0")}});
        rig.press(QStringLiteral("Command65"));
        nestedReturned = true;
    });
    rig.press(QStringLiteral("Command46"));

    QVERIFY(nestedReturned);
    QCOMPARE(rig.sim->received(), (QStringList{withCrc(QStringLiteral("09 03 00 01 00 01")),
                                               withCrc(QStringLiteral("00 03 00 15 00 01"))}));
    QCOMPARE(rig.valueOf(QStringLiteral("baocuntime")), QStringLiteral("60"));
    QCOMPARE(rig.valueOf(QStringLiteral("addrbok")), QStringLiteral("?"));
    QCOMPARE(rig.messages, QStringList());
}

// "关闭" during a wait closes the port; the wait ends, nothing crashes, and the port opens again.
void TestEndToEnd::closeDuringWait()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start({QStringLiteral("--silent")}), qPrintable(rig.why()));
    QTimer::singleShot(
        20, [&] { QTest::mouseClick(rig.button(QStringLiteral("cmdClosePort")), Qt::LeftButton); });
    rig.press(QStringLiteral("Command46"));

    QVERIFY(!rig.window->link()->isOpen());
    QVERIFY(rig.button(QStringLiteral("cmdOpenPort"))->isEnabled());
    QVERIFY(!rig.button(QStringLiteral("cmdClosePort"))->isEnabled());
    QCOMPARE(rig.messages, QStringList());
    QVERIFY(rig.openPort(rig.sim->linkPath()));
}

// The device goes away while the port is open: the program notices, closes the port, says so once,
// and opens the port again once the device is back.
void TestEndToEnd::deviceStoppedWhileOpen()
{
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.start(), qPrintable(rig.why()));
    rig.sim->stop();

    QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), 1, 5000);
    QVERIFY2(rig.messages.first().startsWith(QStringLiteral("串口已断开")), qPrintable(rig.messages.first()));
    QTRY_VERIFY(rig.button(QStringLiteral("cmdOpenPort"))->isEnabled());
    QVERIFY(!rig.button(QStringLiteral("cmdClosePort"))->isEnabled());
    // A command now sends nothing and says nothing.
    rig.press(QStringLiteral("Command46"));
    QTest::qWait(200);
    QCOMPARE(rig.messages.size(), 1);

    QVERIFY(rig.sim->start(rig.sim->linkPath()));
    QVERIFY(rig.openPort(rig.sim->linkPath()));
    rig.apply({{QStringLiteral("addrbok"), QStringLiteral("?")}});
    rig.press(QStringLiteral("Command46"));
    QTRY_COMPARE(rig.valueOf(QStringLiteral("addrbok")), QStringLiteral("1"));
    QCOMPARE(rig.messages.size(), 1);
}

// Over a megabyte of garbage streams in while the user keeps pressing buttons: every click returns,
// the accumulator stays within its bound and memory stays flat.
void TestEndToEnd::garbageFlood()
{
    PtyPair line;
    QVERIFY(line.isValid());
    Rig rig(m_dir.path(), &m_clock);
    QVERIFY2(rig.startWindow(line.slavePath()), qPrintable(rig.why()));

    const qint64 before = residentKiB();
    QByteArray chunk(4096, '\0');
    quint32 seed = 12345;
    qint64 sent = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        for (char &c : chunk) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        const ssize_t n = ::write(line.masterFd(), chunk.constData(), size_t(chunk.size()));
        if (n > 0)
            sent += n;
        line.readAvailable(); // the requests the window sends
    });
    pump.start(1);

    qint64 longestClick = 0;
    qsizetype largestAccumulation = 0;
    QElapsedTimer clock;
    while (sent < 1024 * 1024) {
        clock.start();
        rig.press(QStringLiteral("Command46"));
        longestClick = std::max(longestClick, clock.elapsed());
        largestAccumulation = std::max(largestAccumulation, rig.window->link()->revData().size());
        QTest::qWait(5);
    }
    pump.stop();

    qInfo("garbage sent: %lld bytes, longest click: %lld ms, RSS growth: %lld KiB", sent, longestClick,
          residentKiB() - before);
    QVERIFY(largestAccumulation <= DeviceLink::MaxRevData);
    QVERIFY2(longestClick < 2000, qPrintable(QString::number(longestClick)));
    QVERIFY2(residentKiB() - before < 64 * 1024, "memory grew with the garbage");
    QVERIFY(rig.window->link()->isOpen());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
