// The outcome of each request against qm27-sim on a pseudo-terminal, through the real serial adapter and
// the main window started with a --log file: success, a silent device, the device's refusal, a bad check
// from a noisy line, a late reply, and two devices answering unit 0 at once; the status line, the traffic
// log and the file line by line.
#include "ui/devicelink.h"
#include "link/exchangelog.h"
#include "link/rtuframe.h"
#include "link/serialadapter.h"
#include "support/fixedclock.h"
#include "support/simprocess.h"
#include "ui/mainwindow.h"
#include "ui/outcomeviews.h"
#include "ui/statusline.h"
#include "ui/trafficlogmodel.h"

#include <QLabel>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The outcome and ms fields of a log line.
QString outcomeOf(const QString &line)
{
    return line.section(QLatin1Char(','), 8, 8);
}

// A device on a pseudo-terminal and the window on it, logging to a file in the rig's folder.
struct Rig
{
    QTemporaryDir dir;
    FixedClock clock;
    SimProcess sim{QStringLiteral(QM27_SIM_PATH)};
    SerialAdapter adapter;
    std::unique_ptr<MainWindow> window;
    QStringList messages;

    QString logPath() const { return dir.filePath(QStringLiteral("exchanges.csv")); }
    OutcomeViews *views() const { return OutcomeViews::of(window.get()); }
    StatusLine *statusLine() const { return views()->statusLine(); }
    QStringList logLines() const { return readLines(logPath()); }

    bool start(const QStringList &simOptions = {})
    {
        if (!sim.start(dir.filePath(QStringLiteral("qm27.tty")), simOptions))
            return false;
        window =
            std::make_unique<MainWindow>(&adapter, dir.filePath(QStringLiteral("Configure.txt")), &clock);
        window->setMessageHandler([this](const QString &text) { messages << text; });
        if (!views()->startFileLog(logPath()))
            return false;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(sim.linkPath());
        QTest::mouseClick(button(QStringLiteral("cmdOpenPort")), Qt::LeftButton);
        return window->link()->isOpen();
    }

    QPushButton *button(const QString &name) const { return window->findChild<QPushButton *>(name); }
    void setUnit(const QString &text) const
    {
        window->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(text);
    }
    // "读取通信地址": returns once its wait is over.
    void readAddress() const { QTest::mouseClick(button(QStringLiteral("Command46")), Qt::LeftButton); }
};

} // namespace

class TestOutcomes : public QObject
{
    Q_OBJECT
private slots:
    void successAndRefusalByTheDevice()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.setUnit(QStringLiteral("1"));
        rig.readAddress();
        QVERIFY2(QRegularExpression(QStringLiteral("^读取通信地址：成功（\\d+ ms）$"))
                     .match(rig.statusLine()->text())
                     .hasMatch(),
                 qPrintable(rig.statusLine()->text()));
        QVERIFY(!rig.statusLine()->showsFailure());

        // A register the device doesn't have: it answers with exception 02.
        const Exchange refused = rig.window->link()->transact(rtu::header(1, rtu::ReadHolding, 999, 1));
        QCOMPARE(refused.outcome, Outcome::Exception);
        QCOMPARE(rig.statusLine()->text(), QStringLiteral("设备拒绝——非法数据地址（02）"));
        QVERIFY(rig.statusLine()->showsFailure());

        const QStringList lines = rig.logLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], exchangelog::csvHeader());
        const QString port = rig.sim.linkPath();
        QVERIFY(lines[1]
                    .section(QLatin1Char(','), 1)
                    .startsWith(port + QStringLiteral(",1,3,1,1,") +
                                exchangelog::hexBytes(rtu::withCrc(rtu::header(1, 3, 1, 1))) +
                                QStringLiteral(",01 03 02 00 01 ")));
        QCOMPARE(outcomeOf(lines[1]), QStringLiteral("ok"));
        QVERIFY(lines[2].section(QLatin1Char(','), 1).startsWith(port + QStringLiteral(",1,3,999,1,")));
        QCOMPARE(lines[2].section(QLatin1Char(','), 7, 8),
                 exchangelog::hexBytes(rtu::withCrc(QByteArray::fromHex("018302"))) +
                     QStringLiteral(",exception:02"));
        QCOMPARE(rig.views()->trafficLog()->rowCount(), 2);
        QVERIFY(rig.messages.isEmpty());
    }

    void silentDevice()
    {
        Rig rig;
        QVERIFY(rig.start({QStringLiteral("--silent")}));
        rig.readAddress();
        QCOMPARE(rig.statusLine()->text(), QStringLiteral("读取通信地址：无应答（100 ms）"));
        QVERIFY(rig.statusLine()->showsFailure());
        QCOMPARE(rig.logLines().value(1).section(QLatin1Char(','), 7, 9), QStringLiteral(",no_reply,100"));
    }

    void badCheckFromANoisyLine()
    {
        // Every third reply comes after a stray byte: the block never ends with a valid check.
        Rig rig;
        QVERIFY(rig.start({QStringLiteral("--noise")}));
        for (int i = 0; i < 3; ++i)
            rig.readAddress();
        const QStringList lines = rig.logLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(outcomeOf(lines[1]), QStringLiteral("ok"));
        QCOMPARE(outcomeOf(lines[2]), QStringLiteral("ok"));
        QCOMPARE(outcomeOf(lines[3]), QStringLiteral("bad_check"));
        QVERIFY(lines[3].section(QLatin1Char(','), 7, 7).startsWith(QStringLiteral("FF 00 03 02 00 01 ")));
        QVERIFY2(rig.statusLine()->text().startsWith(
                     QStringLiteral("读取通信地址：校验错误（收到 8 字节：FF 00 03 02 00 01 ")),
                 qPrintable(rig.statusLine()->text()));
        // Sent to unit 0: several devices may have answered at once.
        QVERIFY(rig.statusLine()->text().contains(QStringLiteral("请在“设备地址”中填入")));
        QVERIFY(rig.statusLine()->showsFailure());
    }

    void lateReply()
    {
        // A device at line speed, and a wait of 1 ms: the device keeps 4 ms of silence before it answers,
        // so the wait ends first and the reply upgrades the request. Should the machine stall the
        // program past the device's answer, the reply is in time; the next request tries again.
        Rig rig;
        QVERIFY(rig.start({QStringLiteral("--pace")}));
        rig.window->link()->setReplyWait(1);
        bool seen = false;
        for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
            rig.readAddress();
            if (!rig.statusLine()->text().contains(QStringLiteral("无应答")))
                continue;
            seen = true;
            const QRegularExpression late(QStringLiteral("^读取通信地址：成功（迟到，\\d+ ms）$"));
            QTRY_VERIFY2(late.match(rig.statusLine()->text()).hasMatch(),
                         qPrintable(rig.statusLine()->text()));
        }
        QVERIFY(seen);
        TrafficLogModel *log = rig.views()->trafficLog();
        const Exchange last = log->exchangeAt(log->rowCount() - 1);
        QCOMPARE(last.outcome, Outcome::Ok);
        QVERIFY(last.late);
        const QStringList lines = rig.logLines();
        QCOMPARE(outcomeOf(lines.value(lines.size() - 2)), QStringLiteral("no_reply"));
        QCOMPARE(outcomeOf(lines.last()), QStringLiteral("ok"));
        QCOMPARE(lines.last().section(QLatin1Char(','), 0, 6),
                 lines.value(lines.size() - 2).section(QLatin1Char(','), 0, 6));
    }

    void twoDevicesAnswerUnitZero()
    {
        Rig rig;
        QVERIFY(rig.start({QStringLiteral("--address"), QStringLiteral("1,5")}));
        // Both replies arrive whole within a long wait however busy the machine is; the wait ends early
        // only on a reply with a valid check, which the overlaid replies never form.
        rig.window->link()->setReplyWait(3000);
        rig.setUnit(QStringLiteral("0"));
        rig.readAddress();
        QVERIFY2(rig.statusLine()->text().contains(QStringLiteral("总线上可能有多台设备同时应答")),
                 qPrintable(rig.statusLine()->text()));
        QVERIFY(rig.statusLine()->showsFailure());
        QCOMPARE(outcomeOf(rig.logLines().value(1)), QStringLiteral("bad_check"));
        // A write at unit 0 reaches both; the status line says so whole, not cut off.
        QTest::mouseClick(rig.button(QStringLiteral("Command1")), Qt::LeftButton); // reconnect on
        QCOMPARE(rig.statusLine()->text().section(QStringLiteral("："), 1),
                 QStringLiteral("已发给总线上的每台设备（地址 0），应答相互碰撞，未能核对"));
        auto *shown = rig.statusLine()->findChild<QLabel *>(QStringLiteral("statusText"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), rig.statusLine()->text());
        // Addressed to one of them, the request succeeds.
        rig.setUnit(QStringLiteral("5"));
        rig.readAddress();
        QVERIFY(rig.statusLine()->text().startsWith(QStringLiteral("读取通信地址：成功")));
    }
};

QTEST_MAIN(TestOutcomes)
#include "tst_outcomes.moc"
