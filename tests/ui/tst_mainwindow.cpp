// The main window on its own: the controls against their tables, the state right after start, the port
// controls, the channel and port boxes, Configure.txt on start and on focus loss, the monitor and the
// indicators.
#include "harness.h"
#include "ui/controls.h"
#include "ui/controltable.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QtTest>

namespace {

// An unopenable file and an empty file both yield an empty array, so tests that must tell them
// apart also check QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Configure.txt as the program writes it with only the given cells of field 0 filled.
QByteArray configureText(const QString &line0, const QString &line2 = {})
{
    // Builds 17 CRLF-ended lines of four tab-separated fields, then one more CRLF. For
    // configureText("COM7") that is "COM7\t\t\t\r\n", then sixteen "\t\t\t\r\n" lines, then
    // "\r\n". Field 0 is encoded with toLocal8Bit.
    QByteArray text;
    for (int line = 0; line < 17; ++line) {
        const QString field0 = line == 0 ? line0 : line == 2 ? line2 : QString();
        text += field0.toLocal8Bit() + "\t\t\t\r\n";
    }
    return text + "\r\n";
}

// qobject_cast yields null for a widget of any other class, and the pointer converts to the bool
// result.
bool kindMatches(QWidget *w, ui::Kind kind)
{
    switch (kind) {
    case ui::Kind::Label:
        return qobject_cast<QLabel *>(w);
    case ui::Kind::Frame:
        return qobject_cast<QGroupBox *>(w);
    case ui::Kind::Button:
        return qobject_cast<QPushButton *>(w);
    case ui::Kind::TextBox:
        return qobject_cast<QLineEdit *>(w);
    case ui::Kind::PortBox:
    // Port and channel boxes share one check: an editable QComboBox, so text can be typed as well
    // as chosen.
    case ui::Kind::ChannelBox: {
        auto *box = qobject_cast<QComboBox *>(w);
        return box && box->isEditable();
    }
    case ui::Kind::Monitor:
        return qobject_cast<QPlainTextEdit *>(w);
    case ui::Kind::Indicator:
        return qobject_cast<Indicator *>(w);
    case ui::Kind::TabControl:
        return qobject_cast<QTabWidget *>(w);
    }
    // Reached only for a value outside the listed kinds.
    return false;
}

// Pixels a line edit has for its text: frame, QLineEdit's inner margin of 2 a side, the cursor.
int lineEditRoom(const QLineEdit *box)
{
    // Frame width comes from the box's own style. With a contents width of 81 and a frame of 2,
    // the room is 81 - 4 - 4 - 1 = 72 pixels.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return box->contentsRect().width() - 2 * frame - 4 - 1;
}

} // namespace

// Each slot builds its own Harness, so no window, port or settings file carries over from one test
// to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void stateAfterStart();
    void windowFrame();
    void controlsMatchTheirTables();
    void tabStripIsOneRowOfEqualTabs();
    void controlsStayInsideTheirPagesWithoutOverlap();
    void captionsFit();
    void hiddenFramesNeverAppear();

    void portControlsFollowThePort();
    void failedOpenTellsAfterTheButtonsAreRight();
    void portBoxListsSystemPortsAndKeepsTypedNames();

    void channelBoxIndexComesFromTheListOnly();

    // Each _data slot supplies the rows QtTest feeds, one at a time, to the slot of the same name
    // without the suffix.
    void portNameReadAtStart_data();
    void portNameReadAtStart();
    void focusLossRewritesTheFile();
    void failedRewriteIsToldOnce();
    void openWhilePortBoxHasFocusStoresFirst_data();
    void openWhilePortBoxHasFocusStoresFirst();

    void monitorKeepsLinesAndShowsTheEnd();
    void indicatorColours_data();
    void indicatorColours();
};

void TestMainWindow::stateAfterStart()
{
    Harness h;
    QVERIFY(h.show());

    QCOMPARE(h.window->objectName(), QStringLiteral("main"));
    QCOMPARE(h.window->windowTitle(), QStringLiteral("QM27设置系统 www.example.com"));
    QCOMPARE(h.tabs()->currentIndex(), 0);
    QCOMPARE(h.tabs()->tabText(0), QStringLiteral("基本"));

    // No Configure.txt yet: the port box keeps its initial name.
    QCOMPARE(h.combo("ComboPort")->currentText(), QStringLiteral("COM1"));
    // Right after start the port is closed: the box and open button are enabled and the close
    // button is not.
    QVERIFY(h.combo("ComboPort")->isEnabled());
    QVERIFY(h.button("cmdOpenPort")->isEnabled());
    QVERIFY(!h.button("cmdClosePort")->isEnabled());
    // QTRY_VERIFY waits for the focus, which arrives after show. An editable combo box may hand
    // the focus to its inner line edit, so a descendant counts too.
    QTRY_VERIFY(h.combo("ComboPort")->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == h.combo("ComboPort"));

    // All five indicators start dark grey, before the device reports any colour.
    for (const char *name : {"Shape2", "Shape3", "Shape_relay_t", "rc_en", "slten"})
        QCOMPARE(h.find<Indicator>(name)->colour(), QColor(64, 64, 64));
    QVERIFY(h.find<QPlainTextEdit>("txtMonitor")->toPlainText().isEmpty());

    // Index -1 with the placeholder text means no entry is chosen, although the list holds these
    // eight names in this order.
    const QStringList channels = {"T1", "T2", "T3", "T4", "T5", "T6", "ST", "SRH"};
    for (const char *name : {"RYCH", "adjustCH", "slch"}) {
        QComboBox *box = h.combo(name);
        QCOMPARE(box->currentText(), QStringLiteral("请选择"));
        QCOMPARE(box->currentIndex(), -1);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, channels);
    }

    // The initial text of each line edit, compared exactly.
    const QList<QPair<const char *, QString>> texts = {
        {"Text2", "0"},
        {"addrbok", "1"},
        {"shijian", "www.example.com"},
        {"relayth", "100"},
        {"relaytl", "20"},
        {"T_H_HC", "100"},
        {"T_L_HC", "20"},
        {"slth", "100"},
        {"sltl", "20"},
        {"tadjust", "10"},
        {"gxsd", "10"},
        {"bgsj", "10"},
        {"baocuntime", "1"},
        {"listnum", "1"},
        {"wwwread", "域名格式一定要注意"},
        {"wwwText", "\"example.com\",6023"},
    };
    for (const auto &[name, text] : texts)
        QCOMPARE(h.box(name)->text(), text);
}

void TestMainWindow::windowFrame()
{
    Harness h;
    QVERIFY(h.show());
    // The client area has a fixed size. Equal minimum and maximum sizes stop the user from
    // resizing the window.
    QCOMPARE(h.window->centralWidget()->size(), QSize(676, 725));
    QCOMPARE(h.window->minimumSize(), h.window->maximumSize());
    const Qt::WindowFlags flags = h.window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // "说明" acts at once: an action on the bar itself, no menu under it.
    auto *sm = h.window->findChild<QAction *>("SM");
    QVERIFY(sm);
    QCOMPARE(sm->text(), QStringLiteral("说明"));
    QVERIFY(!sm->menu());
    QVERIFY(h.window->menuBar()->actions().contains(sm));
    // Beside it the "设备配置" menu, then the bus scan, the traffic log and the network wait, which act at
    // once; "说明" stays last.
    QStringList items;
    // Only "设备配置" carries a menu. Every other entry is a plain action that acts when clicked.
    for (QAction *action : h.window->menuBar()->actions()) {
        items << action->text();
        QCOMPARE(bool(action->menu()), action->text() == QStringLiteral("设备配置"));
    }
    QCOMPARE(items,
             QStringList({QStringLiteral("设备配置"), QStringLiteral("查找设备"), QStringLiteral("通信记录"),
                          QStringLiteral("网络等待时间"), QStringLiteral("说明")}));
    QCOMPARE(h.window->menuBar()->actions().last(), sm);
}

void TestMainWindow::controlsMatchTheirTables()
{
    Harness h;
    QVERIFY(h.show());
    QWidget *client = h.window->centralWidget();
    QTabWidget *tabs = h.tabs();
    QSet<QString> seen;

    // Checks one table row. Each name may appear once across all tables and must match exactly one
    // widget of the right kind. The widget's rectangle, relative to its frame or else to
    // relativeTo, must equal the row's twips converted to pixels.
    const auto check = [&](const ui::ControlSpec &ctl, QWidget *relativeTo) {
        const QString name = QString::fromUtf8(ctl.name);
        QVERIFY2(!seen.contains(name), qPrintable(name + " twice"));
        seen.insert(name);
        const QList<QWidget *> found = h.window->findChildren<QWidget *>(name);
        QVERIFY2(found.size() == 1, qPrintable(name));
        QWidget *w = found.first();
        QVERIFY2(kindMatches(w, ctl.kind), qPrintable(name));
        // A control placed in a frame is measured from that frame; otherwise it is measured from
        // the container passed in.
        QWidget *anchor = ctl.frame ? h.find(QString::fromUtf8(ctl.frame)) : relativeTo;
        QVERIFY2(anchor && anchor->isAncestorOf(w), qPrintable(name));
        const QRect actual(w->mapTo(anchor, QPoint(0, 0)), w->size());
        QCOMPARE(actual, ui::twipsToPixels(ctl.twips));
    };
    for (const ui::ControlSpec &ctl : ui::windowControls())
        check(ctl, client);
    // The tab control holds one page per page table, in table order, each with its caption.
    QCOMPARE(tabs->count(), int(ui::tabPages().size()));
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->tabText(i), QString::fromUtf8(ui::tabPages()[i].caption));
        QVERIFY(tabs->isTabEnabled(i));
        // A page is laid out when it is first shown.
        tabs->setCurrentIndex(i);
        for (const ui::ControlSpec &ctl : ui::tabPages()[i].controls) {
            check(ctl, tabs);
            // QVERIFY inside the lambda returns only from the lambda, so the loop checks for a
            // failure itself and stops at the first one.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Spot checks in pixels, independent of the tables' arithmetic.
    QCOMPARE(tabs->geometry(), QRect(112, 56, 489, 513));
    QCOMPARE(h.button("Command12")->mapTo(tabs, QPoint()), QPoint(24, 144)); // moved into view
    QCOMPARE(h.find("Shape2")->mapTo(tabs, QPoint()), QPoint(224, 456));
    QCOMPARE(h.box("Text2")->geometry(), QRect(8, 24, 81, 27));
    QCOMPARE(h.box("tadjust")->geometry(), QRect(64, 24, 121, 27));
    QCOMPARE(h.find("txtMonitor")->geometry(), QRect(32, 632, 581, 65));
}

void TestMainWindow::tabStripIsOneRowOfEqualTabs()
{
    Harness h;
    QVERIFY(h.show());
    QTabBar *bar = h.tabs()->tabBar();
    QCOMPARE(bar->count(), 6);
    int left = bar->tabRect(0).left();
    // The first tab's left edge maps to x = 0 in the tab widget, so the strip starts flush with
    // the widget.
    QCOMPARE(h.tabs()->mapFromGlobal(bar->mapToGlobal(QPoint(left, 0))).x(), 0);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QCOMPARE(r.top(), bar->tabRect(0).top());
        QCOMPARE(r.left(), left);
        // Six tabs share 489 pixels, 81.5 each, so widths alternate between 81 and 82; three of
        // each sum to 489.
        QVERIFY2(r.width() == 81 || r.width() == 82, qPrintable(QString::number(r.width())));
        QCOMPARE(r.height(), 27); // 400 twips
        // QRect::right() is left + width - 1, so the next tab must begin one pixel further on,
        // with no gap or overlap.
        left = r.right() + 1;
    }
    // The strip ends exactly at the tab widget's 489-pixel width from the spot check in
    // controlsMatchTheirTables.
    QCOMPARE(left, 489);
}

void TestMainWindow::controlsStayInsideTheirPagesWithoutOverlap()
{
    Harness h;
    QVERIFY(h.show());
    // Only controls named in the tables are checked, so Qt's own children such as tab bars and
    // scroll bars are left out.
    QSet<QString> names;
    for (const ui::ControlSpec &ctl : ui::windowControls())
        names.insert(QString::fromUtf8(ctl.name));
    for (const ui::PageSpec &page : ui::tabPages())
        for (const ui::ControlSpec &ctl : page.controls)
            names.insert(QString::fromUtf8(ctl.name));

    // The containers are the client area, each page (made current so it is laid out) and each
    // group box.
    QList<QWidget *> containers = {h.window->centralWidget()};
    for (int i = 0; i < h.tabs()->count(); ++i) {
        h.tabs()->setCurrentIndex(i);
        containers << h.tabs()->widget(i);
    }
    for (QGroupBox *frame : h.window->findChildren<QGroupBox *>())
        containers << frame;

    for (QWidget *container : containers) {
        QList<QWidget *> shown;
        for (QObject *child : container->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            // isHidden tests the widget's own flag, so controls on a page that is not current
            // still count; isVisible would drop them.
            if (w && !w->isHidden() && names.contains(w->objectName()))
                shown << w;
        }
        for (QWidget *w : shown)
            QVERIFY2(container->rect().contains(w->geometry()),
                     qPrintable(w->objectName() + " outside " + container->objectName()));
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                QWidget *a = shown[i];
                QWidget *b = shown[j];
                // The intersection of two rectangles that only touch at an edge is empty, so
                // neighbours that abut are skipped.
                const QRect common = a->geometry() & b->geometry();
                if (common.isEmpty())
                    continue;
                // A frame drawn behind the controls it surrounds.
                if ((qobject_cast<QGroupBox *>(a) && a->geometry().contains(b->geometry())) ||
                    (qobject_cast<QGroupBox *>(b) && b->geometry().contains(a->geometry())))
                    continue;
                // The reconnect indicator touches its frame's edge by one pixel column, as laid out.
                QVERIFY2(common.width() <= 1 || common.height() <= 1,
                         qPrintable(a->objectName() + " overlaps " + b->objectName()));
            }
        }
    }
}

void TestMainWindow::captionsFit()
{
    Harness h;
    QVERIFY(h.show());
    // Visiting every page lays out all of them before any text is measured.
    for (int i = 0; i < h.tabs()->count(); ++i)
        h.tabs()->setCurrentIndex(i);

    for (QPushButton *button : h.window->findChildren<QPushButton *>()) {
        // The style computes the contents area from the button's own options and text. The
        // caption's width and ascent must fit inside it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics = button->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(button->text()) <= room.width(), qPrintable(button->objectName()));
        QVERIFY2(metrics.ascent() <= room.height(), qPrintable(button->objectName()));
    }
    for (QLabel *label : h.window->findChildren<QLabel *>()) {
        const QFontMetrics metrics = label->fontMetrics();
        // A label's text must fit in both its width and its full font height.
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->objectName()));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(label->objectName()));
    }
    for (QGroupBox *frame : h.window->findChildren<QGroupBox *>())
        QVERIFY2(frame->fontMetrics().horizontalAdvance(frame->title()) + 12 <= frame->width(),
                 qPrintable(frame->objectName()));
    QTabBar *bar = h.tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        QVERIFY2(bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + 4 <= bar->tabRect(i).width(),
                 qPrintable(bar->tabText(i)));
    for (QLineEdit *box : h.window->findChildren<QLineEdit *>()) {
        // Hidden boxes are skipped, and so is the inner line edit of each combo box, which the
        // combo box sizes itself.
        if (box->isHidden() || qobject_cast<QComboBox *>(box->parentWidget()))
            continue;
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= lineEditRoom(box),
                 qPrintable(box->objectName()));
    }

    // The clock command's text, whatever its digits, fits the box it is shown in.
    QLineEdit *shijian = h.box("shijian");
    // Replacing every 0 with one digit at a time covers the font's widest digit. For '8' the text
    // becomes "8888年88月88日88时88分88秒".
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString text = QStringLiteral("0000年00月00日00时00分00秒").replace(u'0', QLatin1Char(digit));
        QVERIFY2(shijian->fontMetrics().horizontalAdvance(text) <= lineEditRoom(shijian), qPrintable(text));
    }
}

void TestMainWindow::hiddenFramesNeverAppear()
{
    Harness h;
    QVERIFY(h.show());
    // These controls must stay hidden whichever page is current, not only when their own page is
    // not shown.
    for (int i = 0; i < h.tabs()->count(); ++i) {
        h.tabs()->setCurrentIndex(i);
        for (const char *name :
             {"Frame8", "Frame9", "Command16", "Command17", "bgsj", "Command18", "Command19", "gxsd"})
            QVERIFY2(!h.find(name)->isVisible(), name);
    }
    QVERIFY(!h.find("Text1")->isVisible());
    // "Tab 1" shows its controls now that they stand inside the tab control.
    h.tabs()->setCurrentIndex(1);
    // Page 1 is made current, because isVisible is false while any ancestor page is hidden.
    for (const char *name : {"Command12", "wwwText", "wwwread", "Command11", "Command9", "Command10",
                             "Command4", "Shape3", "Command1", "Command2", "Command3", "Shape2"})
        QVERIFY2(h.find(name)->isVisible(), name);
}

void TestMainWindow::portControlsFollowThePort()
{
    Harness h;
    QVERIFY(h.show());
    QComboBox *portBox = h.combo("ComboPort");
    QPushButton *open = h.button("cmdOpenPort");
    QPushButton *close = h.button("cmdClosePort");

    // The port number is taken from the name, so "COM3" opens port 3. While the port is open the
    // name box and open button are disabled.
    h.openPort(QStringLiteral("COM3"));
    QCOMPARE(h.port.commPort, 3);
    QVERIFY(h.port.isOpen());
    QVERIFY(!portBox->isEnabled());
    QVERIFY(!open->isEnabled());
    QVERIFY(close->isEnabled());

    // A real mouse click on close puts every control back to the closed-port state.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!h.port.isOpen());
    QVERIFY(portBox->isEnabled());
    QVERIFY(open->isEnabled());
    QVERIFY(!close->isEnabled());

    // A name the list doesn't hold is used as typed; a device path selects that device.
    h.openPort(QStringLiteral("COM15"));
    QCOMPARE(h.port.commPort, 15);
    QTest::mouseClick(close, Qt::LeftButton);
    // A name that is a device path is passed on as a path, not as a port number.
    h.openPort(QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(h.port.devicePath, QStringLiteral("/dev/ttyUSB0"));
    // No opening above produced a message.
    QVERIFY(h.messages.isEmpty());
}

void TestMainWindow::failedOpenTellsAfterTheButtonsAreRight()
{
    Harness h;
    QVERIFY(h.show());
    // Setting openError makes the fake port fail to open. The handler records the three controls'
    // states at the moment the message is shown.
    h.port.openError = QStringLiteral("设备不存在");
    QList<bool> enabledWhenTold;
    h.window->setMessageHandler([&](const QString &text) {
        h.messages << text;
        enabledWhenTold = {h.combo("ComboPort")->isEnabled(), h.button("cmdOpenPort")->isEnabled(),
                           h.button("cmdClosePort")->isEnabled()};
    });
    h.openPort(QStringLiteral("COM3"));
    QCOMPARE(h.messages, QStringList{QStringLiteral("打开串口出错\r\n串口号：COM3\r\n\r\n设备不存在")});
    // true, true, false is the closed-port state, so the controls are restored before the message
    // appears.
    QCOMPARE(enabledWhenTold, (QList<bool>{true, true, false}));
    QVERIFY(!h.window->link()->allowMonitor());
}

void TestMainWindow::portBoxListsSystemPortsAndKeepsTypedNames()
{
    Harness h;
    QVERIFY(h.show());
    QComboBox *portBox = h.combo("ComboPort");
    // The text typed before the list is filled must survive setPortList.
    portBox->setEditText(QStringLiteral("COM7"));
    h.window->setPortList(
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("COM3"), QStringLiteral("/dev/ttyS0")});
    QStringList items;
    for (int i = 0; i < portBox->count(); ++i)
        items << portBox->itemText(i);
    QStringList expected;
    // COM1 to COM12 always come first. System ports not already among them follow in the given
    // order, so the system's COM3 is dropped as a duplicate.
    for (int n = 1; n <= 12; ++n)
        expected << QStringLiteral("COM%1").arg(n);
    expected << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyS0");
    QCOMPARE(items, expected);
    QCOMPARE(portBox->currentText(), QStringLiteral("COM7"));

    // Index 12 is the first entry after COM12, here /dev/ttyUSB0.
    QVERIFY(Harness::chooseFromList(portBox, 12));
    QCOMPARE(portBox->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QTest::mouseClick(h.button("cmdOpenPort"), Qt::LeftButton);
    QCOMPARE(h.port.devicePath, QStringLiteral("/dev/ttyUSB0"));
    QTest::mouseClick(h.button("cmdClosePort"), Qt::LeftButton);

    // Typed text is neither completed nor matched up with an entry when the box is left.
    Harness::typeInto(portBox, QStringLiteral("com"));
    QCOMPARE(portBox->currentText(), QStringLiteral("com"));
    QTest::keyClicks(portBox, QStringLiteral("3"));
    QTest::keyClick(portBox, Qt::Key_Return);
    h.box("Text2")->setFocus();
    QCOMPARE(portBox->currentText(), QStringLiteral("com3"));
}

void TestMainWindow::channelBoxIndexComesFromTheListOnly()
{
    Harness h;
    QVERIFY(h.show());
    // The channel box RYCH lives on page 2.
    h.tabs()->setCurrentIndex(2);
    QComboBox *box = h.combo("RYCH");

    // Typed by hand, even spelling an entry and confirmed with Enter: no channel.
    Harness::typeInto(box, QStringLiteral("T2"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QStringLiteral("T2"));
    h.box("relayth")->setFocus();
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QStringLiteral("T2"));

    // Index 6 of the channel list is "ST".
    QVERIFY(Harness::chooseFromList(box, 6));
    QCOMPARE(box->currentIndex(), 6);
    QCOMPARE(box->currentText(), QStringLiteral("ST"));

    // Typing over a chosen entry leaves the list: the index goes back to -1, the text stays as typed.
    Harness::typeInto(box, QStringLiteral("T"));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QStringLiteral("T"));
    QTest::keyClicks(box, QStringLiteral("1"));
    QCOMPARE(box->currentText(), QStringLiteral("T1"));
    QCOMPARE(box->currentIndex(), -1);
}

void TestMainWindow::portNameReadAtStart_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("portText");

    // The rows cover a stored name, an empty file (which gives empty text), a line with no tab
    // (the whole first line up to CRLF is the name) and a missing file (which keeps COM1).
    QTest::newRow("stored name") << true << configureText(QStringLiteral("COM7")) << "COM7";
    QTest::newRow("empty file") << true << QByteArray() << "";
    QTest::newRow("line without tab") << true << QByteArray("/dev/ttyUSB1 x\r\nmore\r\n") << "/dev/ttyUSB1 x";
    QTest::newRow("no file") << false << QByteArray() << "COM1";
}

void TestMainWindow::portNameReadAtStart()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, file);
    QFETCH(QString, portText);

    // QTemporaryDir removes the directory and the file when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    if (present)
        QVERIFY(writeFile(path, file));
    // The harness is never shown here: the file is read while the window is built.
    Harness h(path);
    QComboBox *portBox = h.combo("ComboPort");
    QCOMPARE(portBox->currentText(), portText);
    // The index must equal an exact, case-sensitive list lookup. That is 6 for "COM7", 0 for
    // "COM1" and -1 for "" or "/dev/ttyUSB1 x".
    QCOMPARE(portBox->currentIndex(), portBox->findText(portText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Reading alone never writes.
    QCOMPARE(QFile::exists(path), present);
    if (present)
        QCOMPARE(readFile(path), file);
}

void TestMainWindow::focusLossRewritesTheFile()
{
    Harness h;
    QVERIFY(h.show());
    const QString path = h.settingsPath();
    QComboBox *portBox = h.combo("ComboPort");

    // Moving the focus from the port box to another control writes the settings file.
    Harness::typeInto(portBox, QStringLiteral("COM5"));
    h.box("Text2")->setFocus();
    QCOMPARE(readFile(path), configureText(QStringLiteral("COM5")));

    // Every focus loss rewrites, changed or not.
    QVERIFY(writeFile(path, "junk"));
    portBox->setFocus();
    h.box("Text2")->setFocus();
    QCOMPARE(readFile(path), configureText(QStringLiteral("COM5")));

    // The server address goes to line 2.
    h.tabs()->setCurrentIndex(1);
    Harness::typeInto(h.box("wwwText"), QStringLiteral("\"host.example\",6023"));
    h.box("Text2")->setFocus();
    QCOMPARE(readFile(path), configureText(QStringLiteral("COM5"), QStringLiteral("\"host.example\",6023")));

    // The port box's own drop-down doesn't take the focus away from it.
    portBox->setFocus();
    QVERIFY(writeFile(path, "junk"));
    portBox->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(portBox->view()->window()));
    portBox->hidePopup();
    QCOMPARE(readFile(path), QByteArray("junk"));

    // Closing the window while a name is being typed takes the focus too: the name is kept.
    Harness::typeInto(portBox, QStringLiteral("COM6"));
    h.window->close();
    QTRY_COMPARE(readFile(path),
                 configureText(QStringLiteral("COM6"), QStringLiteral("\"host.example\",6023")));
    QVERIFY(h.messages.isEmpty());
}

void TestMainWindow::failedRewriteIsToldOnce()
{
    QTemporaryDir dir;
    // A file where the settings' directory should be: no file can be created inside it.
    const QString blocker = dir.filePath(QStringLiteral("blocked"));
    QVERIFY(writeFile(blocker, "x"));
    Harness h(blocker + QStringLiteral("/Configure.txt"));
    QVERIFY(h.show());
    QComboBox *portBox = h.combo("ComboPort");
    QLineEdit *other = h.box("Text2");

    // Each call gives the port box the focus and then takes it away, which is one rewrite attempt.
    const auto leavePortBox = [&] {
        portBox->setFocus();
        other->setFocus();
    };
    // Pumping events a few times lets any queued message arrive before the count is checked.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    leavePortBox();
    // The first failure is reported once, possibly after the event loop runs, and the window stays
    // open.
    QTRY_COMPARE(h.messages.size(), 1);
    QVERIFY(h.messages.first().contains(QStringLiteral("保存设置文件出错")));
    // Further failures in a row add no message.
    leavePortBox();
    leavePortBox();
    settle();
    QCOMPARE(h.messages.size(), 1);
    QVERIFY(h.window->isVisible());

    // A rewrite that works again re-arms the message for the next failure.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    leavePortBox();
    QVERIFY(QFile::exists(blocker + QStringLiteral("/Configure.txt")));
    // The path is blocked again, and the new failure is reported as a second message.
    QVERIFY(QDir(blocker).removeRecursively());
    QVERIFY(writeFile(blocker, "x"));
    leavePortBox();
    QTRY_COMPARE(h.messages.size(), 2);
}

void TestMainWindow::openWhilePortBoxHasFocusStoresFirst_data()
{
    // A mouse click moves the focus onto the button first; QAbstractButton::click() leaves the
    // focus where it is. Both must store the name before opening.
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("mouse click") << true;
    QTest::newRow("click that leaves the focus") << false;
}

void TestMainWindow::openWhilePortBoxHasFocusStoresFirst()
{
    QFETCH(bool, byMouse);
    Harness h;
    QVERIFY(h.show());
    QByteArray fileAtOpen;
    // The onOpen hook captures the file at the moment the port opens, which proves the store
    // happens first.
    h.port.onOpen = [&] { fileAtOpen = readFile(h.settingsPath()); };

    Harness::typeInto(h.combo("ComboPort"), QStringLiteral("COM4"));
    QPushButton *open = h.button("cmdOpenPort");
    if (byMouse)
        QTest::mouseClick(open, Qt::LeftButton);
    else
        open->click();
    QCOMPARE(fileAtOpen, configureText(QStringLiteral("COM4")));
    QCOMPARE(h.port.commPort, 4);
    QVERIFY(h.port.isOpen());
}

void TestMainWindow::monitorKeepsLinesAndShowsTheEnd()
{
    Harness h;
    QVERIFY(h.show());
    // The window itself offers the monitor text calls; the plain text edit is looked up only to
    // inspect its document and scroll bar.
    MainWindow *view = h.window.get(); // the link view, and the monitor text tests read
    auto *monitor = h.find<QPlainTextEdit>("txtMonitor");

    // setMonitorText replaces the text and appendMonitorText adds to its end, so the two lines
    // come out concatenated.
    view->setMonitorText(QStringLiteral("发送:\t00\t03\t\r\n"));
    view->appendMonitorText(QStringLiteral("接收: 00 03 \r\n"));
    QCOMPARE(view->monitorText(), QStringLiteral("发送:\t00\t03\t\r\n接收: 00 03 \r\n"));
    QCOMPARE(monitor->document()->blockCount(), 3); // two lines and the empty one after the last break

    // Forty more lines overflow the view. The scroll bar at its maximum shows that the last line
    // is in view.
    for (int i = 0; i < 40; ++i)
        view->appendMonitorText(QStringLiteral("接收: 00 03 02 00 05 45 87 \r\n"));
    QScrollBar *bar = monitor->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // The user may type in it; the next request line replaces everything.
    monitor->setFocus();
    QTest::keyClicks(monitor, QStringLiteral("abc"));
    view->setMonitorText(QStringLiteral("x\r\n"));
    QCOMPARE(view->monitorText(), QStringLiteral("x\r\n"));
}

void TestMainWindow::indicatorColours_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QColor>("shown");
    // The value is read as 0x00BBGGRR: low byte red, next green, third blue. 510 is 0x1FE, which
    // gives red 254 and green 1. 0x00FF8000 gives red 0, green 128 and blue 255.
    QTest::newRow("1 from the device: red") << quint32(255) << QColor(255, 0, 0);
    QTest::newRow("0: black") << quint32(0) << QColor(0, 0, 0);
    QTest::newRow("2: 0x0001FE") << quint32(510) << QColor(254, 1, 0);
    QTest::newRow("blue byte is the third") << quint32(0x00FF8000) << QColor(0, 128, 255);
}

void TestMainWindow::indicatorColours()
{
    QFETCH(quint32, colour);
    QFETCH(QColor, shown);
    Harness h;
    QVERIFY(h.show());
    // rc_en lives on page 3, which must be current for grab() to paint it.
    h.tabs()->setCurrentIndex(3);
    h.window->showColour(QStringLiteral("rc_en"), colour);
    auto *indicator = h.find<Indicator>("rc_en");
    QCOMPARE(indicator->colour(), shown);
    // The widget's painted centre pixel must show the colour as well as colour() reporting it.
    const QImage image = indicator->grab().toImage();
    QCOMPARE(QColor(image.pixel(image.rect().center())), shown);
    // A name that is no indicator changes nothing and does no harm.
    h.window->showColour(QStringLiteral("addrbok"), 0);
    h.window->showText(QStringLiteral("Shape2"), QStringLiteral("x"));
    h.window->showText(QStringLiteral("no such control"), QStringLiteral("x"));
    QCOMPARE(h.box("addrbok")->text(), QStringLiteral("1"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
