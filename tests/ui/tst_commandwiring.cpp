// Buttons of every page pressed on the real main window over a fake port: the bytes on the wire, the
// monitor lines, and the value a reply puts into its box or indicator; refused input sends nothing.
#include "harness.h"
#include "link/rtuframe.h"
#include "ui/commandtable.h"
#include "ui/controls.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

// The monitor lines for a request and its reply, as the user reads them.
QString sendLine(const QByteArray &bytes)
{
    // Each byte becomes two upper-case hex digits followed by a tab, after the send prefix. For
    // the bytes 0x05 0xAB the line is the prefix, then "05\tAB\t", then CR LF.
    QString line = QStringLiteral("发送:\t");
    for (char b : bytes)
        line += QStringLiteral("%1\t").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return line + QStringLiteral("\r\n");
}

// Same layout as sendLine, but with its own prefix and a space after each byte, so a request and
// its reply can be told apart in the monitor text.
QString replyLine(const QByteArray &bytes)
{
    QString line = QStringLiteral("接收: ");
    for (char b : bytes)
        line += QStringLiteral("%1 ").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return line + QStringLiteral("\r\n");
}

// "box=text" types into a box, "combo=#n" picks entry n from a channel box's list, "combo~text" types
// into a channel box by hand.
bool applySetup(Harness &h, const QString &setup)
{
    // Items are separated by ';' and empty ones are skipped, so an empty setup changes nothing and
    // returns true.
    for (const QString &item : setup.split(u';', Qt::SkipEmptyParts)) {
        // The "=#" form is tested before the plain '=' form because an item such as "RYCH=#2" also
        // contains '='.
        if (item.contains(QStringLiteral("=#"))) {
            const QStringList parts = item.split(QStringLiteral("=#"));
            // Only this branch can fail. A pick through the list reports back, and the caller
            // stops on false.
            if (!Harness::chooseFromList(h.combo(parts[0]), parts[1].toInt()))
                return false;
        } else if (item.contains(u'~')) {
            const QStringList parts = item.split(u'~');
            Harness::typeInto(h.combo(parts[0]), parts[1]);
        } else {
            // Everything after the first '=' is the text, so a value may itself hold quotes,
            // commas or '=', as the server address rows need.
            const qsizetype eq = item.indexOf(u'=');
            Harness::typeInto(h.box(item.left(eq)), item.mid(eq + 1));
        }
    }
    return true;
}

// A read reply with function 3 and a byte count of 0x1E, which is thirty data bytes for the
// fifteen registers (0x0F) the server address read asks for. The wwwread box is expected to show
// "AB" from it.
const QByteArray ServerAddressReplyAB =
    hex("00 03 1E 41 42 000000000000000000000000000000000000000000000000000000"
        "02 C5 98");

// The reply kind a command left on the link, set as a command sets it: by a request sent while the port
// is still closed, so that nothing goes out and the monitor is left alone.
void setReplyKind(Harness &h, quint8 kind)
{
    // The port must still be closed, so callers use this before openPort. QVERIFY and QCOMPARE
    // return from this helper only, so a failure is recorded while the calling test goes on.
    QVERIFY(!h.window->link()->isOpen());
    // The NotOpen outcome shows that nothing was written, yet the link keeps the kind. Later
    // checks read that kind back to see whether a button replaced it.
    QCOMPARE(h.window->link()->send({QByteArray(8, '\0'), kind, 8, {}}).outcome, Outcome::NotOpen);
}

} // namespace

class TestCommandWiring : public QObject
{
    Q_OBJECT
private slots:
    void buttonSendsAndShowsTheReply_data();
    void buttonSendsAndShowsTheReply();
    void clockButton_data();
    void clockButton();
    void clockIsReadOnceAtTheTurnOfTheYear();
    void invalidClockReadingChangesNothing();
    void serverAddressWrite();
    void refusedInputSendsNothing_data();
    void refusedInputSendsNothing();
    void closedPortSendsNothing();
    void everyTableButtonSendsItsOwnRegister();
};

// Each row gives the page to show, the setup items for applySetup, the button's object name, and
// the single frame it must write. It also gives the reply the fake port answers with (empty for
// none) and the box or indicator that reply fills.
void TestCommandWiring::buttonSendsAndShowsTheReply_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown"); // a box's text, or an indicator's colour name

    // 基本
    QTest::newRow("read address") << 0 << ""
                                  << "Command46" << hex("00 03 00 01 00 01 D4 1B")
                                  << hex("00 03 02 00 05 45 87") << "addrbok"
                                  << "5";
    // Typing 5 into Text2 changes the first byte of the frame from 00 to 05, and with it the CRC.
    // The reply's value 7 lands in addrbok.
    QTest::newRow("read address of unit 5")
        << 0 << "Text2=5"
        << "Command46" << hex("05 03 00 01 00 01 D4 4E") << hex("05 03 02 00 07 08 46") << "addrbok"
        << "7";
    QTest::newRow("write address") << 0 << "addrbok=5"
                                   << "Command47" << hex("00 06 00 01 00 05 19 D8")
                                   << hex("00 06 00 01 00 05 19 D8") << "addrbok"
                                   << "5";
    // No reply is injected and no target is named, so the row checks the frame and then only that
    // the link's reply kind reads 0.
    QTest::newRow("write address to unit 5")
        << 0 << "Text2=5;addrbok=5"
        << "Command47" << hex("05 06 00 01 00 05 19 8D") << QByteArray() << ""
        << "";
    // Tab 1
    QTest::newRow("connection mode read")
        << 1 << ""
        << "Command4" << hex("00 03 00 33 00 01 75 D4") << hex("00 03 02 00 01 44 44") << "Shape3"
        << "#ff0000";
    // A read of 0 leaves the indicator at #000000, while the read of 1 just above turns it
    // #ff0000.
    QTest::newRow("reconnect read") << 1 << ""
                                    << "Command3" << hex("00 03 00 2C 00 01 44 12")
                                    << hex("00 03 02 00 00 85 84") << "Shape2"
                                    << "#000000";
    QTest::newRow("server address read")
        << 1 << ""
        << "Command11" << hex("00 03 00 46 00 0F E5 CA") << ServerAddressReplyAB << "wwwread"
        << "AB";
    // 继电器设置
    QTest::newRow("relay enable read T1")
        << 2 << "RYCH=#0"
        << "Command93" << hex("00 03 00 AA 00 01 A5 FB") << hex("00 03 02 00 01 44 44") << "Shape_relay_t"
        << "#ff0000";
    // Channel entries add their list index to the register: entry 2 reads 0xB6 here, and entry 0
    // writes 0xB4 below, so 0xB4 + 2. The word 0x00FF, which is 255, shows as 25.5 because this
    // value is shown in tenths.
    QTest::newRow("relay upper read T3")
        << 2 << "RYCH=#2"
        << "Command27" << hex("00 03 00 B6 00 01 64 3D") << hex("00 03 02 00 FF C5 C4") << "relayth"
        << "25.5";
    // Typing 100 sends 0x03E8, which is 1000 tenths.
    QTest::newRow("relay upper write T1")
        << 2 << "RYCH=#0;relayth=100"
        << "Command26" << hex("00 06 00 B4 03 E8 C8 83") << QByteArray() << ""
        << "";
    QTest::newRow("RYH test on") << 2 << ""
                                 << "Command97" << hex("00 06 00 5C 00 01 89 C9") << QByteArray() << ""
                                 << "";
    QTest::newRow("RYL test off") << 2 << ""
                                  << "Command85" << hex("00 06 00 5D 00 00 19 C9") << QByteArray() << ""
                                  << "";
    // 存储
    QTest::newRow("flash enable read")
        << 3 << ""
        << "Command36" << hex("00 03 00 14 00 01 C5 DF") << hex("00 03 02 00 01 44 44") << "rc_en"
        << "#ff0000";
    QTest::newRow("flash enable on") << 3 << ""
                                     << "Command37" << hex("00 06 00 14 00 01 09 DF")
                                     << hex("00 06 00 14 00 01 09 DF") << ""
                                     << "";
    // The interval is not scaled: 300 goes out as 0x012C.
    QTest::newRow("storage interval write")
        << 3 << "baocuntime=300"
        << "Command64" << hex("00 06 00 15 01 2C 99 92") << QByteArray() << ""
        << "";
    // The same word 0x8000 shows here as 32768, read unsigned, and as -3276.8 in the alarm lower
    // row, read as signed tenths.
    QTest::newRow("stored records read")
        << 3 << ""
        << "Command39" << hex("00 03 00 16 00 01 64 1F") << hex("00 03 02 80 00 E4 44") << "listnum"
        << "32768";
    // 传感器
    QTest::newRow("calibration write T1")
        << 4 << "adjustCH=#0;tadjust=-5"
        << "Command66" << hex("00 06 00 DC FF CE 89 85") << QByteArray() << ""
        << "";
    // Entry 1 of adjustCH reads 0xDD, one past the 0xDC the T1 write uses. The word 0xFFCE is -50
    // tenths and shows as -5, the same word that writing -5 sends.
    QTest::newRow("calibration read T2")
        << 4 << "adjustCH=#1"
        << "Command67" << hex("00 03 00 DD 00 01 15 E1") << hex("00 03 02 FF CE 45 E0") << "tadjust"
        << "-5";
    // 声光
    QTest::newRow("alarm enable on T2") << 5 << "slch=#1"
                                        << "Command79" << hex("00 06 00 E7 00 01 F9 EC") << QByteArray() << ""
                                        << "";
    QTest::newRow("alarm enable read T1")
        << 5 << "slch=#0"
        << "Command78" << hex("00 03 00 E6 00 01 64 2C") << hex("00 03 02 00 00 85 84") << "slten"
        << "#000000";
    // Choosing entry 7 of slch gives register 0x0101. The reply is the signed-tenths case of
    // 0x8000.
    QTest::newRow("alarm lower read SRH")
        << 5 << "slch=#7"
        << "Command70" << hex("00 03 01 01 00 01 D5 E7") << hex("00 03 02 80 00 E4 44") << "sltl"
        << "-3276.8";
}

void TestCommandWiring::buttonSendsAndShowsTheReply()
{
    QFETCH(int, page);
    QFETCH(QString, setup);
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    QFETCH(QString, target);
    QFETCH(QString, shown);

    Harness h;
    QVERIFY(h.show());
    // The port is opened before the page switch and the setup, so the press reaches an open link.
    h.openPort();
    QVERIFY(h.port.isOpen());
    // The page is made current so that the button passes the visibility check below.
    h.tabs()->setCurrentIndex(page);
    QVERIFY(applySetup(h, setup));
    // The reply is queued for after the write rather than returned from it. The write list can be
    // checked right after the click, while the reply's effects need the QTRY wait.
    h.port.onWrite = [&](const QByteArray &) {
        if (!reply.isEmpty())
            h.port.injectLater(reply);
    };

    QPushButton *pressed = h.button(button);
    QVERIFY(pressed->isVisible());
    QTest::mouseClick(pressed, Qt::LeftButton);

    // The click itself writes exactly one frame, equal to the row's.
    QCOMPARE(h.port.writes, QList<QByteArray>{sent});
    // Rows without a reply expect only the send line in the monitor.
    const QString monitor = sendLine(sent) + (reply.isEmpty() ? QString() : replyLine(reply));
    QTRY_COMPARE(h.window->monitorText(), monitor);
    // With no target, the reply kind must read 0. Otherwise a target found as an Indicator is
    // checked by colour, and anything else is checked as a box by its text.
    if (target.isEmpty()) {
        QCOMPARE(h.window->link()->replyKind(), quint8(0));
    } else if (auto *indicator = h.find<Indicator>(target)) {
        QCOMPARE(indicator->colour(), QColor(shown));
    } else {
        QCOMPARE(h.box(target)->text(), shown);
    }
    // A valid press raises no message.
    QVERIFY(h.messages.isEmpty());
}

void TestCommandWiring::clockButton_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("sent");
    // The frame writes seven registers from 0x003C, fourteen data bytes, with each word holding a
    // two-digit value written digit for digit in hex. The order is year 24, month 3, day 5, hour
    // 0x14 for 14, minute 7, weekday 2 for Tuesday 2024-03-05, then second 9.
    QTest::newRow("unit 0") << ""
                            << hex("00 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09 18 15");
    // Only the unit byte and the CRC differ from the unit 0 frame.
    QTest::newRow("unit 5") << "Text2=5"
                            << hex("05 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09 4D 40");
}

void TestCommandWiring::clockButton()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, sent);
    Harness h;
    QVERIFY(h.show());
    // Kind 1 is set first, while the port is closed, so the last check shows that the clock button
    // sets the kind back to 0.
    setReplyKind(h, 1);
    h.openPort();
    QVERIFY(applySetup(h, setup));

    QTest::mouseClick(h.button("tiamset"), Qt::LeftButton);
    // The box shows the harness clock's time, the same instant the frame carries.
    QCOMPARE(h.box("shijian")->text(), QStringLiteral("2024年03月05日14时07分09秒"));
    QCOMPARE(h.port.writes, QList<QByteArray>{sent});
    // No reply is injected, so the monitor holds only the send line.
    QCOMPARE(h.window->monitorText(), sendLine(sent));
    QCOMPARE(h.window->link()->replyKind(), quint8(0));
}

void TestCommandWiring::clockIsReadOnceAtTheTurnOfTheYear()
{
    Harness h;
    QVERIFY(h.show());
    h.openPort();
    // The computer's clock turns to 2025 right after the first reading.
    h.clock.before = {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))};
    h.clock.time = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0));

    QTest::mouseClick(h.button("tiamset"), Qt::LeftButton);
    // Box and frame both say Tuesday 2024-12-31 23:59:59.
    QCOMPARE(h.box("shijian")->text(), QStringLiteral("2024年12月31日23时59分59秒"));
    QCOMPARE(h.port.writes.size(), 1);
    // Bytes 7 to 20 are the seven data words that follow the address, function, register, count
    // and byte-count header.
    QCOMPARE(h.port.writes.first().mid(7, 14), hex("00 24 00 12 00 31 00 23 00 59 00 02 00 59"));
    // Because there is a single reading, the box and the frame cannot fall on different sides of
    // the change of year.
    QCOMPARE(h.clock.readings, 1);
}

void TestCommandWiring::invalidClockReadingChangesNothing()
{
    Harness h;
    QVERIFY(h.show());
    setReplyKind(h, 77);
    h.openPort();
    // With a null QDateTime from the clock, the press must raise one message, write nothing, and
    // leave both the box and the reply kind 77 as they were.
    h.clock.time = QDateTime();
    const QString before = h.box("shijian")->text();

    QTest::mouseClick(h.button("tiamset"), Qt::LeftButton);
    QCOMPARE(h.messages.size(), 1);
    QVERIFY(h.port.writes.isEmpty());
    QCOMPARE(h.box("shijian")->text(), before);
    QCOMPARE(h.window->link()->replyKind(), quint8(77));
}

void TestCommandWiring::serverAddressWrite()
{
    Harness h;
    QVERIFY(h.show());
    h.openPort();
    h.tabs()->setCurrentIndex(1);
    QVERIFY(applySetup(h, QStringLiteral("wwwText=AB")));
    // The device's answer to the function 0x10 write carries the address, the function, register
    // 0x0046 and count 0x000F, then the CRC.
    const QByteArray echo = hex("00 10 00 46 00 0F 60 09");
    h.port.onWrite = [&](const QByteArray &) { h.port.injectLater(echo); };

    QTest::mouseClick(h.button("Command12"), Qt::LeftButton);
    // Seven header bytes, thirty data bytes and the CRC make 39. The port receives them followed
    // by 12 zero bytes, 51 bytes in all.
    const QByteArray request =
        hex("00 10 00 46 00 0F 1E 41 42 000000000000000000000000000000000000000000000000000000"
            "02 9F 8A");
    QCOMPARE(h.port.writes, QList<QByteArray>{request + QByteArray(12, '\0')});
    // The monitor shows the 39 bytes of the request proper, then the device's answer.
    QTRY_COMPARE(h.window->monitorText(), sendLine(request) + replyLine(echo));
    // After the echo, the read box holds this literal text rather than the address typed.
    QCOMPARE(h.box("wwwread")->text(), QStringLiteral("域名格式一定要注意"));
}

void TestCommandWiring::refusedInputSendsNothing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message"); // exact, or a part of it after '~'

    // Range and parse errors are matched by a part of the message, so these rows do not depend on
    // its full wording.
    QTest::newRow("address 256") << 0 << "addrbok=256"
                                 << "Command47"
                                 << "~超出范围";
    QTest::newRow("address letters") << 0 << "addrbok=abc"
                                     << "Command47"
                                     << "~不是有效的数值";
    QTest::newRow("address empty") << 0 << "addrbok="
                                   << "Command47"
                                   << "~没有输入数值";
    QTest::newRow("interval 65536") << 3 << "baocuntime=65536"
                                    << "Command64"
                                    << "~超出范围";
    // A channel box left empty, or typed into by hand, is refused with the same exact message, so
    // the channel must come from the list.
    QTest::newRow("no channel chosen") << 2 << ""
                                       << "Command27"
                                       << "请选择通道";
    QTest::newRow("channel typed by hand") << 2 << "RYCH~T2"
                                           << "Command27"
                                           << "请选择通道";
    QTest::newRow("no channel for a switch") << 5 << ""
                                             << "Command79"
                                             << "请选择通道";
    // 3276.8 would be 32768 tenths, one past what a signed 16-bit word holds.
    QTest::newRow("tenths out of range") << 2 << "RYCH=#0;relayth=3276.8"
                                         << "Command26"
                                         << "~超出范围";
    // Bad unit numbers get the exact text commands::unitAddressError builds from the typed value.
    // The value 248 and the value -1 are refused as well as letters, and the check also guards the
    // clock and server buttons.
    QTest::newRow("device address letters") << 0 << "Text2=abc"
                                            << "Command46" << commands::unitAddressError("abc");
    QTest::newRow("device address 248") << 0 << "Text2=248"
                                        << "Command46" << commands::unitAddressError("248");
    QTest::newRow("device address for the clock") << 0 << "Text2=x"
                                                  << "tiamset" << commands::unitAddressError("x");
    QTest::newRow("device address for the server") << 1 << "Text2=-1"
                                                   << "Command12" << commands::unitAddressError("-1");
    // A bare '~' matches any text, and the non-empty check in the test keeps these rows
    // meaningful.
    QTest::newRow("server address too long") << 1 << "wwwText=\"abcdefghijklmnopqrstuvwxyz\",6023"
                                             << "Command12"
                                             << "~";
    QTest::newRow("server address not one byte a character") << 1 << "wwwText=服务器"
                                                             << "Command12"
                                                             << "~";
}

void TestCommandWiring::refusedInputSendsNothing()
{
    QFETCH(int, page);
    QFETCH(QString, setup);
    QFETCH(QString, button);
    QFETCH(QString, message);

    Harness h;
    QVERIFY(h.show());
    // Reply kind 77 is set before opening, the monitor is seeded, and every line edit's text is
    // saved, so any change a refused press made would show.
    setReplyKind(h, 77);
    h.openPort();
    h.tabs()->setCurrentIndex(page);
    QVERIFY(applySetup(h, setup));
    h.window->setMonitorText(QStringLiteral("before\r\n"));
    QList<QPair<QLineEdit *, QString>> boxes;
    for (QLineEdit *box : h.window->findChildren<QLineEdit *>())
        boxes.append({box, box->text()});
    QList<Exchange> told;
    // Collects every exchange the link reports during the press.
    QObject::connect(h.window->link(), &DeviceLink::exchanged, [&told](const Exchange &e) { told << e; });

    QTest::mouseClick(h.button(button), Qt::LeftButton);
    QCOMPARE(h.messages.size(), 1);
    if (message.startsWith(u'~'))
        QVERIFY2(h.messages.first().contains(message.mid(1)), qPrintable(h.messages.first()));
    else
        QCOMPARE(h.messages.first(), message);
    // A bare '~' row would pass the contains check with any text, so the message must at least say
    // something.
    QVERIFY(!h.messages.first().isEmpty());

    // Nothing sent, nothing changed: the boxes keep the user's text, shijian included.
    QVERIFY(h.port.writes.isEmpty());
    QCOMPARE(h.window->monitorText(), QStringLiteral("before\r\n"));
    QCOMPARE(h.window->link()->replyKind(), quint8(77));
    for (const auto &[box, text] : boxes)
        QCOMPARE(box->text(), text);
    // The link is told of the refusal, by the button's caption (with its frame's title and channel when
    // it sits in a frame, as the status line shows it).
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().outcome, Outcome::Refused);
    QVERIFY2(told.first().caption.contains(h.button(button)->text()), qPrintable(told.first().caption));
}

void TestCommandWiring::closedPortSendsNothing()
{
    // The port is never opened in this test.
    Harness h;
    QVERIFY(h.show());
    h.window->setMonitorText(QStringLiteral("typed by the user"));
    // A read press on a closed port writes nothing and raises no message, but the link still takes
    // reply kind 1.
    QTest::mouseClick(h.button("Command46"), Qt::LeftButton);
    QCOMPARE(h.window->link()->replyKind(), quint8(1));
    // With the port closed, the clock button still fills shijian from the harness clock, while its
    // frame goes nowhere.
    QTest::mouseClick(h.button("tiamset"), Qt::LeftButton);
    QCOMPARE(h.box("shijian")->text(), QStringLiteral("2024年03月05日14时07分09秒"));
    QVERIFY(h.port.writes.isEmpty());
    // The user's own monitor text is kept because nothing was sent.
    QCOMPARE(h.window->monitorText(), QStringLiteral("typed by the user"));
    QVERIFY(h.messages.isEmpty());
}

void TestCommandWiring::everyTableButtonSendsItsOwnRegister()
{
    // Each button of the command table, hidden frames' included, sends its own register and function.
    Harness h;
    QVERIFY(h.show());
    h.openPort();
    // Each channel box is set on its own page, to entry 3 in every case, so every row bound to a
    // channel box expects its register plus 3.
    const QList<QPair<int, const char *>> channelBoxes = {{2, "RYCH"}, {4, "adjustCH"}, {5, "slch"}};
    for (const auto &[page, name] : channelBoxes) {
        h.tabs()->setCurrentIndex(page);
        QVERIFY(Harness::chooseFromList(h.combo(name), 3));
    }
    constexpr int channel = 3;
    // Every request answered at once: a write by its echo, a read by the value 1.
    h.port.onWrite = [&](const QByteArray &request) {
        // Function 6 writes get their request echoed back, and every other request gets a read
        // reply of 1.
        h.port.injectLater(request[1] == 6 ? request : hex("00 03 02 00 01 44 44"));
    };

    for (const ui::CommandRow &row : ui::commandTable()) {
        QPushButton *button = h.button(QString::fromLatin1(row.button));
        QVERIFY2(button, row.button);
        // The write list is cleared for each row so each press is checked alone.
        h.port.writes.clear();
        // click() is used rather than a mouse event, so buttons not on screen are pressed as well.
        button->click();
        QVERIFY2(h.port.writes.size() == 1, row.button);
        const QByteArray frame = h.port.writes.first();
        // Byte 1 holds the function, and bytes 2 and 3 hold the register word.
        QCOMPARE(quint8(frame[1]), row.function);
        const int reg = rtu::wordAt(frame, 2);
        QCOMPARE(reg, row.reg() + (row.channelBox ? channel : 0));
        // The reply kind the link holds after the press must match the table row's.
        QCOMPARE(h.window->link()->replyKind(), row.replyKind);
    }
    QVERIFY(h.messages.isEmpty());
}

QTEST_MAIN(TestCommandWiring)
#include "tst_commandwiring.moc"
