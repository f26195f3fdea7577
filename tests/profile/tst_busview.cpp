// The bus view on three simulated devices through the real serial adapter: found by a scan, compared with
// a reference file, the reference written to all three (each keeping its address), compared again, the
// clocks set, and the list forgotten when the port closes; a reference that is no profile file (a named
// pipe, a file over the limit) refused without waiting.
#include "link/serialadapter.h"
#include "support/fixedclock.h"
#include "support/simprocess.h"
#include "support/syncrunner.h"
#include "ui/busview.h"
#include "ui/devicelink.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

class TestBusView : public QObject
{
    Q_OBJECT
private slots:
    void commissionThreeDevices();
    void referenceMustBeAProfileFile_data();
    void referenceMustBeAProfileFile();

private:
    // tools/screenshots.sh takes the README's pictures of the view from this test (QM27_SHOT_DIR).
    static void shoot(QWidget *widget, const char *name)
    {
        const QString dir = qEnvironmentVariable("QM27_SHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    }

    QTemporaryDir m_dir;
    FixedClock m_clock;
};

void TestBusView::commissionThreeDevices()
{
    SimProcess sim{QStringLiteral(QM27_SIM_PATH)};
    QVERIFY(sim.start(m_dir.filePath(QStringLiteral("bus.tty")), {QStringLiteral("--address"), QStringLiteral("1,5,9")}));
    SerialAdapter port;
    MainWindow window(&port, m_dir.filePath(QStringLiteral("Configure.txt")), &m_clock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(sim.linkPath());
    window.findChild<QPushButton *>(QStringLiteral("cmdOpenPort"))->click();
    QVERIFY(window.link()->isOpen());

    window.findChild<QAction *>(QStringLiteral("profileBusView"))->trigger();
    BusView *view = window.findChild<BusView *>();
    QVERIFY(view && view->isVisible());
    view->setMessageHandler([](const QString &text) { QFAIL(qPrintable(text)); });

    QVERIFY(awaitTask(view->scanBus(1, 12)));
    QCOMPARE(view->units(), (QList<quint8>{1, 5, 9}));
    QCOMPARE(view->selectedUnits(), (QList<quint8>{1, 5, 9}));

    // The reference's address is another one: each device keeps its own.
    const QString reference = m_dir.filePath(QStringLiteral("reference.json"));
    QFile f(reference);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "qm27-profile", "version": 1,
                "settings": {"address": 3, "backlight_s": 45, "channels": {"T1": {"relay_upper": 55.5}}}})");
    f.close();
    QVERIFY(view->loadReference(reference));
    QVERIFY(awaitTask(view->compareSelected()));
    for (quint8 unit : view->units()) {
        QCOMPARE(view->state(unit), BusView::State::Differs);
        QVERIFY2(view->verdictText(unit).contains(QStringLiteral("2 项")), qPrintable(view->verdictText(unit)));
    }
    QCOMPARE(view->summary(), QStringLiteral("比较完成。3 台设备：3 台有不同"));
    shoot(view, "bus-view-before.png");

    QString asked;
    view->setConfirmHandler([&asked](const QString &q) {
        asked = q;
        return true;
    });
    sim.clearLog();
    QVERIFY(awaitTask(view->writeSelected()));
    QVERIFY(asked.contains(QStringLiteral("设备地址 1、5、9 的 3 台设备")));
    QCOMPARE(view->summary(), QStringLiteral("写入完成。3 台设备：3 台写入后一致"));
    shoot(view, "bus-view-after.png");
    for (const QString &request : sim.received())
        QVERIFY2(!request.mid(2).startsWith(QStringLiteral(" 06 00 01")), qPrintable(request)); // no address write

    QVERIFY(awaitTask(view->compareSelected()));
    QCOMPARE(view->summary(), QStringLiteral("比较完成。3 台设备：3 台一致"));

    view->select({5, 9});
    QVERIFY(awaitTask(view->setClockSelected()));
    QCOMPARE(view->state(1), BusView::State::Same);
    QCOMPARE(view->state(5), BusView::State::ClockSet);
    QCOMPARE(view->state(9), BusView::State::ClockSet);

    // Kept while the port is open (closing and reopening the view), forgotten when it closes.
    view->close();
    window.findChild<QAction *>(QStringLiteral("profileBusView"))->trigger();
    QCOMPARE(window.findChild<BusView *>()->units(), (QList<quint8>{1, 5, 9}));
    window.findChild<QPushButton *>(QStringLiteral("cmdClosePort"))->click();
    QVERIFY(window.findChild<BusView *>()->units().isEmpty());
}

void TestBusView::referenceMustBeAProfileFile_data()
{
    QTest::addColumn<bool>("pipe"); // else a file one byte over the limit
    QTest::addColumn<QString>("said");
    QTest::newRow("named pipe, nobody writing") << true << QStringLiteral("不是普通文件");
    QTest::newRow("over the limit") << false << QStringLiteral("文件过大（超过 1048576 字节的上限）");
}

void TestBusView::referenceMustBeAProfileFile()
{
    QFETCH(bool, pipe);
    QFETCH(QString, said);
    SerialAdapter port;
    MainWindow window(&port, m_dir.filePath(QStringLiteral("Configure.txt")), &m_clock);
    window.findChild<QAction *>(QStringLiteral("profileBusView"))->trigger();
    BusView *view = window.findChild<BusView *>();
    QVERIFY(view);
    QStringList told;
    view->setMessageHandler([&told](const QString &text) { told << text; });

    const QString path = m_dir.filePath(QStringLiteral("reference-%1").arg(QTest::currentDataTag()));
    if (pipe) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(1024 * 1024 + 1));
    }
    QVERIFY(!view->loadReference(path));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(said), qPrintable(told.first()));
}

QTEST_MAIN(TestBusView)
#include "tst_busview.moc"
