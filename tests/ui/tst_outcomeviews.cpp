// The outcome of each request in the main window, on a fake port: the status line for every outcome
// (a late reply included) below an unchanged client area, the "通信记录" window, and the --log file
// line by line with its failures told once.
#include "harness.h"
#include "link/exchangelog.h"
#include "link/rtuframe.h"
#include "ui/outcomeviews.h"
#include "ui/statusline.h"
#include "ui/trafficlogmodel.h"
#include "ui/trafficlogwindow.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

namespace {

// What the fake device answers to a request (check bytes included), or nothing.
using Device = std::function<QByteArray(const QByteArray &request)>;

// QByteArray::fromHex turns each pair of hex digits into one byte.
QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

// A file that cannot be opened gives an empty list. SkipEmptyParts drops the empty piece after the
// final newline.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Adds access to the window's outcome views and a way to script the fake device's answers.
struct OutcomeHarness : Harness
{
    OutcomeViews *views() const { return OutcomeViews::of(window.get()); }
    StatusLine *statusLine() const { return views()->statusLine(); }

    // The device answers every request after delayMs.
    void answer(Device device, int delayMs = 0)
    {
        // onWrite runs for each request written to the fake port. A non-empty reply is injected
        // after delayMs; an empty one leaves the request unanswered.
        port.onWrite = [this, device, delayMs](const QByteArray &request) {
            const QByteArray reply = device(request);
            if (!reply.isEmpty())
                port.injectLater(reply, delayMs);
        };
    }
};

} // namespace

class TestOutcomeViews : public QObject
{
    Q_OBJECT
private slots:
    void statusLineBelowAnUnchangedClientArea()
    {
        OutcomeHarness h;
        QVERIFY(h.show());
        // The client area keeps the 676 x 725 size tested for the main window on its own.
        QWidget *client = h.find(QStringLiteral("client"));
        QCOMPARE(client->size(), QSize(676, 725));
        // The client area keeps its place under the menu bar; the status bar is added below it and the
        // window grows by its height.
        QCOMPARE(client->geometry().top(), h.window->menuBar()->geometry().bottom() + 1);
        QStatusBar *bar = h.window->statusBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().top(), client->geometry().bottom() + 1);
        QCOMPARE(h.window->height(), bar->geometry().bottom() + 1);
        QCOMPARE(h.window->width(), 676);
        QVERIFY(h.statusLine()->text().isEmpty());
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<Device>("device");
        // Matched against the whole status line through the anchored pattern below, so \\d+ stands
        // for a measured time.
        QTest::addColumn<QString>("status"); // a pattern of the whole line
        QTest::addColumn<bool>("failure");

        // Returns the request unchanged, which is the matching answer for a write.
        const Device echo = [](const QByteArray &request) { return request; };
        QTest::newRow("ok") << QStringLiteral("Command46") << QStringLiteral("0")
                            << Device([](const QByteArray &) { return rtu::withCrc(hexBytes("0003020001")); })
                            << QStringLiteral("读取通信地址：成功（\\d+ ms）") << false;
        QTest::newRow("written") << QStringLiteral("Command47") << QStringLiteral("1") << echo
                                 << QStringLiteral("设置通信地址：成功（\\d+ ms）") << false;
        // An empty reply means no answer; the status reports the 100 ms wait.
        QTest::newRow("no reply") << QStringLiteral("Command47") << QStringLiteral("1")
                                  << Device([](const QByteArray &) { return QByteArray(); })
                                  << QStringLiteral("设置通信地址：无应答（100 ms）") << true;
        QTest::newRow("exception, frame caption")
            << QStringLiteral("Command65") << QStringLiteral("1")
            << Device([](const QByteArray &) { return rtu::withCrc(hexBytes("018302")); })
            << QStringLiteral("保存数据间隔\\(S\\)·读取：设备拒绝——非法数据地址（02）") << true;
        // These bytes carry no valid check, and the status lists all 7 received bytes.
        QTest::newRow("bad check at unit 0")
            << QStringLiteral("Command46") << QStringLiteral("0")
            << Device([](const QByteArray &) { return hexBytes("00030200011234"); })
            << QStringLiteral(
                   "读取通信地址：校验错误（收到 7 字节：00 03 02 00 01 12 34）——总线上可能有多台设备同时"
                   "应答，请在“设备地址”中填入要访问的设备的地址")
            << true;
        // The echo keeps the first six bytes but raises the sixth by one and appends a fresh
        // check, so only the content differs from the write.
        QTest::newRow("write echo differs")
            << QStringLiteral("Command47") << QStringLiteral("1") << Device([](const QByteArray &request) {
                   QByteArray other = request.left(6);
                   other[5] = char(other[5] + 1);
                   return rtu::withCrc(other);
               })
            << QStringLiteral("设置通信地址：应答不符（写入可能未生效）：收到 01 06 00 01 00 .*") << true;
        // Command27 needs a channel; row 800 selects index 0, which the status shows as T1.
        QTest::newRow("channel read of a limit")
            << QStringLiteral("Command27") << QStringLiteral("1")
            << Device([](const QByteArray &) { return rtu::withCrc(hexBytes("010302012C")); })
            << QStringLiteral("动作值设置·上限读取（T1）：成功（\\d+ ms）") << false;
    }
    void outcome()
    {
        QFETCH(QString, button);
        QFETCH(QString, unit);
        QFETCH(Device, device);
        QFETCH(QString, status);
        QFETCH(bool, failure);

        OutcomeHarness h;
        QVERIFY(h.show());
        h.openPort();
        h.box(QStringLiteral("Text2"))->setText(unit);
        h.box(QStringLiteral("addrbok"))->setText(QStringLiteral("1"));
        // Without a selected channel, the channel-based row would not send its request.
        h.combo(QStringLiteral("RYCH"))->setCurrentIndex(0);
        h.answer(device);
        h.button(button)->click();

        // The status is read right after click() returns, so the exchange has finished by then,
        // whether or not a reply came.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(status));
        QVERIFY2(pattern.match(h.statusLine()->text()).hasMatch(), qPrintable(h.statusLine()->text()));
        QCOMPARE(h.statusLine()->showsFailure(), failure);
        QVERIFY(h.messages.isEmpty());
        // The traffic log has the same exchange.
        TrafficLogModel *log = h.views()->trafficLog();
        QCOMPARE(log->rowCount(), 1);
        // The logged request is exactly the first write the fake port saw.
        QCOMPARE(log->exchangeAt(0).request, h.port.writes.value(0));
        QCOMPARE(log->index(0, 0).data(TrafficLogModel::FailedRole).toBool(), failure);
    }

    void refusedInputIsNamedAndTheMessageStays()
    {
        OutcomeHarness h;
        QVERIFY(h.show());
        h.openPort();
        // Invalid input produces one message and a failure status, and nothing is written to the
        // port.
        h.box(QStringLiteral("addrbok"))->setText(QStringLiteral("abc"));
        h.button(QStringLiteral("Command47"))->click();
        QCOMPARE(h.statusLine()->text(), QStringLiteral("设置通信地址：输入有误，未发送"));
        QVERIFY(h.statusLine()->showsFailure());
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.port.writes.isEmpty());
    }

    void closedPortIsNamed()
    {
        OutcomeHarness h;
        QVERIFY(h.show());
        // Even an exchange refused because the port is closed adds a row to the traffic log.
        h.button(QStringLiteral("Command46"))->click();
        QCOMPARE(h.statusLine()->text(), QStringLiteral("读取通信地址：串口未打开，未发送"));
        QVERIFY(h.statusLine()->showsFailure());
        QCOMPARE(h.views()->trafficLog()->rowCount(), 1);
    }

    void lateReplyUpgradesStatusLogAndFile()
    {
        OutcomeHarness h;
        const QString path = h.dir.filePath(QStringLiteral("exchanges.csv"));
        QVERIFY(h.views()->startFileLog(path));
        QVERIFY(h.show());
        h.openPort();
        // The reply comes 150 ms after the request, after the 100 ms wait.
        h.answer([](const QByteArray &) { return rtu::withCrc(hexBytes("0003020001")); }, 150);
        h.button(QStringLiteral("Command46"))->click();
        QCOMPARE(h.statusLine()->text(), QStringLiteral("读取通信地址：无应答（100 ms）"));
        QVERIFY(h.statusLine()->showsFailure());

        // When the late reply arrives, the same status line is upgraded to success. The reported
        // time is at least the 100 ms wait, and the failure look is cleared.
        const QRegularExpression late(QStringLiteral("^读取通信地址：成功（迟到，(\\d+) ms）$"));
        QTRY_VERIFY2(late.match(h.statusLine()->text()).hasMatch(), qPrintable(h.statusLine()->text()));
        QVERIFY(late.match(h.statusLine()->text()).captured(1).toInt() >= 100);
        QVERIFY(!h.statusLine()->showsFailure());
        TrafficLogModel *log = h.views()->trafficLog();
        QCOMPARE(log->rowCount(), 1);
        QVERIFY(log->exchangeAt(0).late);
        QCOMPARE(log->exchangeAt(0).outcome, Outcome::Ok);

        // The file keeps both, as they happened: the request without reply, then its late reply.
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1].section(QLatin1Char(','), 8, 9), QStringLiteral("no_reply,100"));
        QCOMPARE(lines[2].section(QLatin1Char(','), 0, 6), lines[1].section(QLatin1Char(','), 0, 6));
        QCOMPARE(lines[2].section(QLatin1Char(','), 7, 8),
                 exchangelog::hexBytes(rtu::withCrc(hexBytes("0003020001"))) + QStringLiteral(",ok"));
    }

    void fileLogsEveryExchangeLineByLine()
    {
        OutcomeHarness h;
        const QString path = h.dir.filePath(QStringLiteral("exchanges.csv"));
        QVERIFY(h.views()->startFileLog(path));
        // The header is written as soon as logging starts, before any exchange.
        QCOMPARE(readLines(path), QStringList{exchangelog::csvHeader()});
        QVERIFY(h.show());

        h.button(QStringLiteral("Command46"))->click(); // port closed
        h.openPort();
        h.answer([](const QByteArray &request) { return request; });
        h.box(QStringLiteral("Text2"))->setText(QStringLiteral("1"));
        h.box(QStringLiteral("addrbok"))->setText(QStringLiteral("7"));
        h.button(QStringLiteral("Command47"))->click(); // written
        // The written exchange is on disk as soon as it ends, which makes three lines.
        QCOMPARE(readLines(path).size(), 3);            // on disk as soon as the exchange ends
        h.box(QStringLiteral("addrbok"))->setText(QStringLiteral("x"));
        h.button(QStringLiteral("Command47"))->click(); // refused
        // The refusal's message is cleared, since only the file is checked here.
        h.messages.clear();

        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 4);
        // Column 0 is a local time with milliseconds and a UTC offset.
        const QRegularExpression time(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
        for (const QString &line : lines.mid(1))
            QVERIFY2(time.match(line.section(QLatin1Char(','), 0, 0)).hasMatch(), qPrintable(line));
        // The line starts with an empty column 1, as no port was opened yet. The last column runs
        // 1, 2, 3 across the three lines.
        QCOMPARE(lines[1].section(QLatin1Char(','), 1),
                 QStringLiteral(",0,3,1,1,00 03 00 01 00 01 D4 1B,,not_open,,1"));
        const QString written = exchangelog::hexBytes(h.port.writes.value(0));
        QCOMPARE(written, exchangelog::hexBytes(rtu::withCrc(hexBytes("010600010007"))));
        // The echoed write puts the same bytes in both the request and reply columns.
        QVERIFY(QRegularExpression(QStringLiteral("^COM3,1,6,1,1,%1,%1,ok,\\d+,2$").arg(written))
                    .match(lines[2].section(QLatin1Char(','), 1))
                    .hasMatch());
        QVERIFY(lines[3].endsWith(QStringLiteral(",refused,,3")));
        // The model holds the same exchanges: the window's export and the file agree.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(exchangelog::csvLine(h.views()->trafficLog()->exchangeAt(row)), lines[row + 1]);
    }

    void fileThatCannotBeOpenedIsToldOnce()
    {
        OutcomeHarness h;
        // The folder does not exist, so starting the log fails and exactly one message names the
        // path.
        const QString path = h.dir.filePath(QStringLiteral("no/such/folder/exchanges.csv"));
        QVERIFY(!h.views()->startFileLog(path));
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.messages[0].startsWith(QStringLiteral("无法打开通信记录文件：") + path));
        // The program runs on without the log: requests and the status line as ever, nothing more said.
        QVERIFY(h.show());
        h.openPort();
        h.answer([](const QByteArray &) { return rtu::withCrc(hexBytes("0003020001")); });
        // Two later requests work as usual, add no message and create no file.
        h.button(QStringLiteral("Command46"))->click();
        h.button(QStringLiteral("Command46"))->click();
        QCOMPARE(h.messages.size(), 1);
        QVERIFY(h.statusLine()->text().startsWith(QStringLiteral("读取通信地址：成功")));
        QVERIFY(!QFile::exists(path));
    }

    void menuOpensTheLiveTrafficLog()
    {
        OutcomeHarness h;
        QVERIFY(h.show());
        h.openPort();
        h.answer([](const QByteArray &) { return rtu::withCrc(hexBytes("0003020001")); });
        h.button(QStringLiteral("Command46"))->click();

        // The action is found by object name and must sit on the menu bar with the caption "通信记录".
        auto *action = h.window->findChild<QAction *>(QStringLiteral("trafficLogAction"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("通信记录"));
        QVERIFY(h.window->menuBar()->actions().contains(action));
        action->trigger();
        TrafficLogWindow *logWindow = h.views()->trafficLogWindow();
        QVERIFY(logWindow);
        QVERIFY(QTest::qWaitForWindowExposed(logWindow));
        QVERIFY(!logWindow->isModal());
        QCOMPARE(logWindow->view()->model()->rowCount(), 1);

        // Modeless and live: the main window's buttons still work and each request shows at once.
        h.button(QStringLiteral("Command46"))->click();
        QCOMPARE(logWindow->view()->model()->rowCount(), 2);
        // Chosen again, the same window comes to the front.
        action->trigger();
        QCOMPARE(h.views()->trafficLogWindow(), logWindow);
    }
};

QTEST_MAIN(TestOutcomeViews)
#include "tst_outcomeviews.moc"
