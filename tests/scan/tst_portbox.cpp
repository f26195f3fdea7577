// The port box's list from hand-made port infos: order, tooltips, width, the whole name on hover, and
// the list read again as it opens.
#include "ui/controls.h"
#include "ui/portbox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kLong =
    QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                   "9c1f2a7e4b3d-if00-port0");

// Builds a port with a stable name, a location, a description, a maker, a serial number and both
// USB ids, so its tooltip has every line. The list shows it under its stable name, kLong, and not
// under /dev/ttyUSB0.
PortInfo usbAdapter()
{
    PortInfo port;
    port.location = QStringLiteral("/dev/ttyUSB0");
    port.stableName = kLong;
    port.description = QStringLiteral("CP2102N USB to UART Bridge Controller");
    port.manufacturer = QStringLiteral("Silicon Labs");
    port.serialNumber = QStringLiteral("9c1f2a7e4b3d");
    port.vendorId = 0x10c4;
    port.productId = 0xea60;
    return port;
}

// Returns the box's item texts in index order, so a whole list can be compared in one step.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Returns COM1 to COM12. These twelve entries stay in the box even when the system reports no
// port, as the count of 12 after an empty fill shows.
QStringList comNames()
{
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

} // namespace

class TestPortBox : public QObject
{
    Q_OBJECT
private slots:
    void listOrderAndTooltips();
    void listAsWideAsItsLongestEntry();
    void boxTooltipShowsTheWholeName();
    void listReadAgainAsItOpens();
};

void TestPortBox::listOrderAndTooltips()
{
    // The expected list is the twelve COM names plus kLong. COM3, and ttyS0 once it is renamed
    // COM1, land on entries already there and are not added, so the adapter sits at index 12. The
    // COM7 typed beforehand matches the seventh entry, which is index 6.
    EditableCombo box;
    box.setEditText(QStringLiteral("COM7"));
    PortInfo com3;
    com3.location = QStringLiteral("COM3");
    // The PC's first serial port as the system's list gives it: COM1, the entry already there.
    QList<PortInfo> ttyS0{PortInfo()};
    ttyS0[0].location = QStringLiteral("/dev/ttyS0");
    ttyS0[0].description = QStringLiteral("16550A");
    // Renames /dev/ttyS0 to COM1, so the port merges into the existing COM1 entry and that entry's
    // tooltip gains the device and description lines.
    applyComNames(ttyS0);
    ui::fillPortList(&box, {usbAdapter(), com3, ttyS0[0]});

    QCOMPARE(items(&box), (comNames() + QStringList{kLong}));
    QCOMPARE(box.currentText(), QStringLiteral("COM7"));
    QCOMPARE(box.currentIndex(), 6);
    QCOMPARE(box.itemData(12, Qt::ToolTipRole).toString(), portTooltip(usbAdapter()));
    QVERIFY(box.itemData(12, Qt::ToolTipRole).toString().contains(QStringLiteral("USB：10c4:ea60")));
    QCOMPARE(box.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("COM1\n设备：/dev/ttyS0\n描述：16550A"));
    // COM3 has nothing but a location, so its tooltip is just its name.
    QCOMPARE(box.itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("COM3"));

    // A name no longer listed stays in the box, with no entry chosen.
    box.setCurrentIndex(12);
    // An empty refill drops index 12. kLong stays as text, but no entry matches it, so the index
    // is -1 and the count falls back to the twelve COM names.
    ui::fillPortList(&box, {});
    QCOMPARE(box.currentText(), kLong);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.count(), 12);
}

void TestPortBox::listAsWideAsItsLongestEntry()
{
    QWidget window;
    auto *box = new EditableCombo(&window);
    // The box is 120 pixels wide, far narrower than kLong, so the popup has to widen beyond the
    // box to show the whole name.
    box->setGeometry(10, 10, 120, 24);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui::fillPortList(box, {usbAdapter()});

    box->showPopup();
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    // This is the pixel width of kLong in the view's own font. A viewport at least this wide shows
    // the name without clipping.
    const int needed = view->fontMetrics().horizontalAdvance(kLong);
    QVERIFY2(view->viewport()->width() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(view->viewport()->width()).arg(needed)));
    box->hidePopup();

    // Back to short names: the list shrinks to the box again.
    ui::fillPortList(box, {});
    // The widening is not kept: once the list holds only short names again, the view's minimum
    // width drops below what kLong needed.
    QVERIFY(view->minimumWidth() < needed);
}

void TestPortBox::boxTooltipShowsTheWholeName()
{
    EditableCombo box;
    // The keeper fills the box from the query as it is built. The box tooltip shows typed text
    // that matches no entry as the text itself, a chosen entry as that port's tooltip, and empty
    // text as an empty tooltip.
    PortListKeeper keeper(&box, [] { return QList<PortInfo>{usbAdapter()}; });
    box.setEditText(QStringLiteral("/dev/serial/by-id/usb-some-other-very-long-adapter-name-if00-port0"));
    QCOMPARE(box.toolTip(),
             QStringLiteral("/dev/serial/by-id/usb-some-other-very-long-adapter-name-if00-port0"));
    // Index 12 is the adapter, placed after the twelve COM names.
    box.setCurrentIndex(12);
    QCOMPARE(box.toolTip(), portTooltip(usbAdapter()));
    box.setEditText(QString());
    QCOMPARE(box.toolTip(), QString());
}

void TestPortBox::listReadAgainAsItOpens()
{
    QWidget window;
    auto *box = new EditableCombo(&window);
    box->setGeometry(10, 10, 120, 24);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<PortInfo> system;
    int queries = 0;
    // The lambda captures system by reference and counts each call, so a port appended later shows
    // up in the next query, and the test can see when a query happens.
    PortListKeeper keeper(box, [&] {
        ++queries;
        return system;
    });
    // Construction queries once. With no system ports the box still holds the twelve COM names.
    QCOMPARE(queries, 1);
    QCOMPARE(box->count(), 12);

    // An adapter plugged in while the user types a name: opening the list shows it, the text stays.
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("/dev/tty"));
    // The left key moves the cursor from 8 to 7, so the test checks that the cursor position
    // survives the refill, not only the text.
    QTest::keyClick(box->lineEdit(), Qt::Key_Left);
    system << usbAdapter();
    box->showPopup();
    // Opening the popup queries a second time. The new adapter is appended last, while the typed
    // text and the cursor stay as they were.
    QCOMPARE(queries, 2);
    QCOMPARE(items(box).last(), kLong);
    QCOMPARE(box->currentText(), QStringLiteral("/dev/tty"));
    QCOMPARE(box->lineEdit()->cursorPosition(), 7);
    box->hidePopup();
}

QTEST_MAIN(TestPortBox)
#include "tst_portbox.moc"
