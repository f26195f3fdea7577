// The scan dialog over a scripted bus: results listed lowest unit first, odd answers shown but not
// offered, a chosen device's address handed on, stopping, closing and deleting the dialog mid-scan, and
// its menu item.
#include "fakerunner.h"
#include "ui/scandialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Looks a widget up by object name, so these tests rely on the dialog's objectName values;
// Q_ASSERT stops a debug build at once when a name does not match.
template <class T> T *child(QWidget *dialog, const char *name)
{
    auto *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

// Sets the scan's first unit, last unit and per-unit wait in milliseconds through the dialog's own
// spin boxes, so a scan started afterwards reads them as a user would have entered them.
void setRange(ScanDialog &dialog, int from, int to, int wait)
{
    child<QSpinBox>(&dialog, "scanFrom")->setValue(from);
    child<QSpinBox>(&dialog, "scanTo")->setValue(to);
    child<QSpinBox>(&dialog, "scanWait")->setValue(wait);
}

// Flattens each result row to "unit|address|outcome"; an answer with no usable address leaves the
// middle column empty, which is why odd answers read as "7||…".
QStringList rows(ScanDialog &dialog)
{
    auto *list = child<QTreeWidget>(&dialog, "scanResults");
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        texts << QStringLiteral("%1|%2|%3").arg(item->text(0), item->text(1), item->text(2));
    }
    return texts;
}

QString status(ScanDialog &dialog)
{
    return child<QLabel>(&dialog, "scanStatus")->text();
}

} // namespace

// Each slot builds its own ScriptedBus and dialog, so no test depends on state left by another.
class TestScanDialog : public QObject
{
    Q_OBJECT
private slots:
    void listsWhatAnswered();
    void choosingAFoundDevice();
    void oddAnswersAreNotOffered();
    void stopButtonStopsTheScan();
    void closingWhileScanningWaitsForTheRequest();
    void deletedWhileScanning();
    void closedPort();
    void menuItemFillsDeviceAddress();
};

void TestScanDialog::listsWhatAnswered()
{
    // Units are scripted out of order (9 before 5) to show that rows come out sorted by unit
    // regardless of the order the script names them; unit 7 answers with bad data.
    ScriptedBus bus(QStringLiteral("1=ok 9=ok 5=late,silent 7=bad"));
    bus.deferred = true;
    ScanDialog dialog(&bus);
    setRange(dialog, 1, 12, 30);
    QVERIFY(child<QPushButton>(&dialog, "scanStart")->isEnabled());
    QVERIFY(!child<QPushButton>(&dialog, "scanStop")->isEnabled());
    bool stopEnabledWhileScanning = false;
    // Runs while a request is outstanding, which is the only moment the stop button's enabled
    // state can be sampled mid-scan.
    bus.duringWait = [&] { stopEnabledWhileScanning = child<QPushButton>(&dialog, "scanStop")->isEnabled(); };
    QTest::mouseClick(child<QPushButton>(&dialog, "scanStart"), Qt::LeftButton);
    QTRY_VERIFY(!dialog.scanning());

    QVERIFY(stopEnabledWhileScanning);
    QCOMPARE(rows(dialog),
             (QStringList{QStringLiteral("1|1|成功（3 ms）"), QStringLiteral("5|5|成功（应答迟到）"),
                          QStringLiteral("7||校验错误（收到 2 字节）"), QStringLiteral("9|9|成功（3 ms）")}));
    // Twelve units asked (1 to 12) means the bar ends full at 12 of 12.
    QCOMPARE(child<QProgressBar>(&dialog, "scanProgress")->value(), 12);
    QCOMPARE(child<QProgressBar>(&dialog, "scanProgress")->maximum(), 12);
    QVERIFY2(status(dialog).startsWith(QStringLiteral("查找完毕：地址 1 到 12")), qPrintable(status(dialog)));
    // Three found (1, 5, 9) and one address, unit 7, with bad data counted apart from them.
    QVERIFY2(status(dialog).contains(QStringLiteral("找到 3 台设备，1 个地址收到异常数据")),
             qPrintable(status(dialog)));
    // The wait entered in the spin box, 30 ms, is the one the bus was asked to use.
    QCOMPARE(bus.waitsSeen.first(), 30);
    QVERIFY(!child<QPushButton>(&dialog, "scanStop")->isEnabled());
    QCOMPARE(dialog.scanResult().foundCount(), 3);
}

void TestScanDialog::choosingAFoundDevice()
{
    ScriptedBus bus(QStringLiteral("3=ok 4=ok"));
    bus.deferred = true;
    ScanDialog dialog(&bus);
    QSignalSpy chosen(&dialog, &ScanDialog::unitChosen);
    setRange(dialog, 1, 5, 20);
    dialog.show();
    dialog.start();
    QTRY_VERIFY(!dialog.scanning());
    auto *list = child<QTreeWidget>(&dialog, "scanResults");
    // The first found device, unit 3, is selected already, so a user can simply press Use; the
    // test then picks row 1, unit 4, and expects that value in the signal.
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("3")); // the first found is chosen already
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(child<QPushButton>(&dialog, "scanUse"), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 4);
    QCOMPARE(dialog.result(), QDialog::Accepted);
    QVERIFY(!dialog.isVisible());
}

void TestScanDialog::oddAnswersAreNotOffered()
{
    // Unit 0 reaches every device: their replies collide, and what comes is listed, never chosen.
    ScriptedBus bus(QStringLiteral("0=bad"));
    bus.deferred = true;
    ScanDialog dialog(&bus);
    QSignalSpy chosen(&dialog, &ScanDialog::unitChosen);
    setRange(dialog, 0, 0, 50);
    dialog.start();
    QTRY_VERIFY(!dialog.scanning());
    auto *list = child<QTreeWidget>(&dialog, "scanResults");
    // The collided reply is listed with an empty address column and its byte count.
    QCOMPARE(rows(dialog), QStringList{QStringLiteral("0||校验错误（收到 2 字节）")});
    list->setCurrentItem(list->topLevelItem(0));
    // Neither the Use button nor a double click can hand an odd answer on.
    QVERIFY(!child<QPushButton>(&dialog, "scanUse")->isEnabled());
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(status(dialog).contains(QStringLiteral("没有设备应答")));
}

void TestScanDialog::stopButtonStopsTheScan()
{
    ScriptedBus bus(QStringLiteral("2=ok"));
    bus.deferred = true;
    ScanDialog dialog(&bus);
    // Clicking stop during the third request's wait must end the scan with exactly three requests
    // sent.
    bus.duringWait = [&] {
        if (bus.requests.size() == 3)
            QTest::mouseClick(child<QPushButton>(&dialog, "scanStop"), Qt::LeftButton);
    };
    dialog.start();
    QTRY_VERIFY(!dialog.scanning());
    QCOMPARE(bus.requests.size(), 3);
    QVERIFY(dialog.scanResult().cancelled);
    // No range was set, so the dialog's default range of 247 addresses applies; unit 2 was among
    // the three asked, giving one device.
    QVERIFY2(status(dialog).startsWith(QStringLiteral("已停止：查找了 3/247 个地址，找到 1 台设备")),
             qPrintable(status(dialog)));
    QVERIFY(child<QPushButton>(&dialog, "scanStart")->isEnabled());
}

void TestScanDialog::closingWhileScanningWaitsForTheRequest()
{
    ScriptedBus bus;
    bus.deferred = true;
    ScanDialog dialog(&bus);
    dialog.show();
    bool visibleAfterClose = false;
    bus.duringWait = [&] {
        if (bus.requests.size() == 2) {
            // Rejecting mid-request does not hide the dialog at once: it stays visible until the
            // pending request finishes, and no further request follows.
            dialog.reject();
            visibleAfterClose = dialog.isVisible();
        }
    };
    dialog.start();
    QTRY_VERIFY(!dialog.scanning());
    QVERIFY(visibleAfterClose);
    QCOMPARE(bus.requests.size(), 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), QDialog::Rejected);
}

void TestScanDialog::deletedWhileScanning()
{
    ScriptedBus bus(QStringLiteral("1=ok"));
    bus.deferred = true;
    // QPointer turns null when the dialog is deleted, which lets QTRY_VERIFY below wait for the
    // deletion.
    QPointer<ScanDialog> dialog = new ScanDialog(&bus);
    bus.duringWait = [&] {
        if (bus.requests.size() == 2)
            delete dialog;
    };
    dialog->start();
    QTRY_VERIFY(!dialog);
    // Deleting the dialog during the second wait leaves the request count at two, so nothing is
    // sent for a dialog that no longer exists.
    QCOMPARE(bus.requests.size(), 2);
}

void TestScanDialog::closedPort()
{
    ScriptedBus bus;
    bus.deferred = true;
    bus.open = false;
    ScanDialog dialog(&bus);
    dialog.start();
    QTRY_VERIFY(!dialog.scanning());
    // With the port closed nothing is sent: 0 of the default 247 addresses, and the start button
    // is usable again.
    QCOMPARE(status(dialog),
             QStringLiteral("查找中断：串口未打开，未发送（已查找 0/247 个地址），没有设备应答。"));
    QVERIFY(child<QPushButton>(&dialog, "scanStart")->isEnabled());
}

void TestScanDialog::menuItemFillsDeviceAddress()
{
    QMainWindow window;
    QAction *help = window.menuBar()->addAction(QStringLiteral("说明"));
    help->setObjectName(QStringLiteral("SM"));
    auto *address = new QLineEdit(QStringLiteral("0"), &window);
    window.setCentralWidget(address);
    ScriptedBus bus(QStringLiteral("6=ok"));
    bus.deferred = true;
    QAction *scan = ui::addScanMenu(&window, &bus, address);
    QCOMPARE(scan->text(), QStringLiteral("查找设备"));
    // The scan action is placed before the existing help action in the menu bar.
    QCOMPARE(window.menuBar()->actions(), (QList<QAction *>{scan, help}));

    window.show();
    scan->trigger();
    auto *dialog = window.findChild<ScanDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    setRange(*dialog, 5, 8, 20);
    dialog->start();
    QTRY_VERIFY(!dialog->scanning());
    emit child<QTreeWidget>(dialog, "scanResults")
        ->itemDoubleClicked(child<QTreeWidget>(dialog, "scanResults")->topLevelItem(0), 0);
    // Double-clicking the found unit 6 writes it into the window's address field.
    QCOMPARE(address->text(), QStringLiteral("6"));
    QTRY_VERIFY(!window.findChild<ScanDialog *>()); // deleted once closed
}

// QTEST_MAIN creates a full widget application, which this file's dialogs and main window need.
QTEST_MAIN(TestScanDialog)
#include "tst_scandialog.moc"
