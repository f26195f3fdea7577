// The traffic log: rows and columns of exchanges, the bound on rows kept, late upgrades of the right row,
// clearing; the window's failures-only filter, live updates, export and its failure messages (a missing
// folder, a disk that fills).
#include "link/exchangelog.h"
#include "support/filesizelimit.h"
#include "ui/trafficlogmodel.h"
#include "ui/trafficlogwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableView>
#include <QtTest>

namespace {

// Base time for exchange(n), which adds n * 50 ms, so each row's time tells which n it came from.
const QDateTime Start(QDate(2024, 3, 5), QTime(14, 7, 9));

// The n-th request of a session: a read of the address, answered or not.
Exchange exchange(int n, Outcome outcome = Outcome::Ok)
{
    Exchange e;
    // seq is n + 1 and the time grows by 50 ms per n, so exchange(60) and exchange(61) differ only
    // in these two fields.
    e.seq = quint64(n) + 1;
    e.time = Start.addMSecs(n * 50);
    e.port = QStringLiteral("/tmp/qm27.tty");
    e.request = QByteArray::fromHex("000300010001D41B");
    // Only Ok exchanges get a reply and 13 ms; every other outcome leaves the reply empty and
    // takes 100 ms.
    if (outcome == Outcome::Ok)
        e.reply = QByteArray::fromHex("00030200014444");
    e.outcome = outcome;
    e.elapsedMs = outcome == Outcome::Ok ? 13 : 100;
    e.caption = QStringLiteral("读取通信地址");
    return e;
}

QString cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    // A row or column outside the model gives an invalid index, whose data converts to an empty
    // string.
    return model.index(row, column).data(role).toString();
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty list; empty lines are dropped, so a trailing
    // newline adds no entry.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestTrafficLog : public QObject
{
    Q_OBJECT
private slots:
    void rowShowsTheExchange()
    {
        TrafficLogModel model;
        Exchange refused = exchange(1, Outcome::Exception);
        // Unit 1, function 3, register 0x003C, which the row shows as 60.
        refused.request = QByteArray::fromHex("0103003C0007");
        refused.reply = QByteArray::fromHex("0183023131");
        refused.exceptionCode = 2;
        refused.elapsedMs = 11;
        model.append(exchange(0));
        model.append(refused);
        QCOMPARE(model.rowCount(), 2);
        // The time shows milliseconds, so exchange(1), 50 ms after exchange(0), reads .050.
        QCOMPARE(cell(model, 0, TrafficLogModel::TimeColumn), QStringLiteral("14:07:09.000"));
        QCOMPARE(cell(model, 1, TrafficLogModel::TimeColumn), QStringLiteral("14:07:09.050"));
        QCOMPARE(cell(model, 0, TrafficLogModel::CaptionColumn), QStringLiteral("读取通信地址"));
        QCOMPARE(cell(model, 1, TrafficLogModel::UnitColumn), QStringLiteral("1"));
        QCOMPARE(cell(model, 1, TrafficLogModel::FunctionColumn), QStringLiteral("3 读"));
        QCOMPARE(cell(model, 1, TrafficLogModel::RegisterColumn), QStringLiteral("60"));
        QCOMPARE(cell(model, 0, TrafficLogModel::RequestColumn), QStringLiteral("00 03 00 01 00 01 D4 1B"));
        QCOMPARE(cell(model, 0, TrafficLogModel::ReplyColumn), QStringLiteral("00 03 02 00 01 44 44"));
        QCOMPARE(cell(model, 0, TrafficLogModel::OutcomeColumn), QStringLiteral("成功（13 ms）"));
        QCOMPARE(cell(model, 1, TrafficLogModel::OutcomeColumn),
                 QStringLiteral("设备拒绝——非法数据地址（02）"));
        // OutcomeCodeRole gives a fixed code rather than the shown text; for an exception it
        // carries the code as two digits.
        QCOMPARE(cell(model, 1, TrafficLogModel::OutcomeColumn, TrafficLogModel::OutcomeCodeRole),
                 QStringLiteral("exception:02"));
        QCOMPARE(cell(model, 1, TrafficLogModel::ElapsedColumn), QStringLiteral("11"));
        QVERIFY(!model.index(0, 0).data(TrafficLogModel::FailedRole).toBool());
        QVERIFY(model.index(1, 0).data(TrafficLogModel::FailedRole).toBool());
        // Failures stand out in the outcome column; successes keep the view's colours.
        QVERIFY(model.index(1, TrafficLogModel::OutcomeColumn).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(0, TrafficLogModel::OutcomeColumn).data(Qt::ForegroundRole).isValid());
        // What the row keeps is what came: the same CSV line as the exchange itself.
        QCOMPARE(exchangelog::csvLine(model.exchangeAt(1)), exchangelog::csvLine(refused));
    }

    void garbageIsCutButItsLengthShown()
    {
        TrafficLogModel model;
        Exchange noisy = exchange(0, Outcome::BadCheck);
        // 5000 bytes of 0xFF, far more than the model keeps per reply.
        noisy.reply = QByteArray(5000, char(0xFF));
        model.append(noisy);
        // exchangeAt returns the cut reply, KeptBytes long, while the shown cell still states the
        // whole length.
        QCOMPARE(model.exchangeAt(0).reply.size(), TrafficLogModel::KeptBytes);
        QVERIFY(cell(model, 0, TrafficLogModel::ReplyColumn).endsWith(QStringLiteral("（共 5000 字节）")));
        // Exported as the window shows it: the kept bytes and the whole length.
        QVERIFY(model.csvLineAt(0).contains(QStringLiteral("FF …（共 5000 字节）,bad_check,")));
    }

    void keepsTheNewest()
    {
        // A capacity of 200 drops 2 rows at a time once full.
        TrafficLogModel model(200);
        // The row count must stay within the capacity after every append, not just at the end.
        for (int n = 0; n < 1000; ++n) {
            model.append(exchange(n));
            QVERIFY(model.rowCount() <= 200);
        }
        // With rows dropped two at a time, the count at the end is 198, 199 or 200.
        QVERIFY(model.rowCount() >= 198);
        const int last = model.rowCount() - 1;
        // The newest row is the last exchange appended, and each row is 50 ms after the one
        // before, so the rows left are consecutive and in order, with the oldest dropped first.
        QCOMPARE(model.exchangeAt(last).time, exchange(999).time);
        for (int row = 0; row < last; ++row)
            QCOMPARE(model.exchangeAt(row + 1).time, model.exchangeAt(row).time.addMSecs(50));
    }

    void lateReplyUpgradesItsOwnRow()
    {
        TrafficLogModel model(50);
        // Rows have dropped, and the same request went out twice without reply.
        for (int n = 0; n < 60; ++n)
            model.append(exchange(n));
        // 62 exchanges into 50 rows, so row numbers no longer match n; the last two share request
        // and caption and are both unanswered.
        model.append(exchange(60, Outcome::NoReply));
        model.append(exchange(61, Outcome::NoReply));
        // The spy is set up after the appends, so it counts only what update() emits.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const int rows = model.rowCount();

        Exchange late = exchange(60);
        late.late = true;
        late.elapsedMs = 130;
        model.update(late);
        // One dataChanged and no new row: the late reply replaces the second-to-last row,
        // exchange(60)'s, while exchange(61) in the last row stays no_reply.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(cell(model, rows - 2, TrafficLogModel::OutcomeColumn),
                 QStringLiteral("成功（迟到，130 ms）"));
        QCOMPARE(cell(model, rows - 2, TrafficLogModel::ElapsedColumn), QStringLiteral("130"));
        QCOMPARE(cell(model, rows - 1, TrafficLogModel::OutcomeColumn, TrafficLogModel::OutcomeCodeRole),
                 QStringLiteral("no_reply"));

        // A request no longer in the log changes nothing.
        Exchange gone = exchange(0);
        gone.late = true;
        model.update(gone);
        // Still one signal: exchange(0) has been dropped, so its late reply neither changes a row
        // nor adds one.
        QCOMPARE(changed.size(), 1);
    }

    void clearEmptiesAndStartsOver()
    {
        TrafficLogModel model(10);
        for (int n = 0; n < 25; ++n)
            model.append(exchange(n));
        // After 25 appends into a capacity of 10, clear() leaves no rows, and the next append
        // becomes row 0 with its own values.
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        model.append(exchange(30, Outcome::NoReply));
        QCOMPARE(model.rowCount(), 1);
        // exchange(30) has the same time whatever its outcome, so it identifies the NoReply row
        // appended above.
        QCOMPARE(model.exchangeAt(0).time, exchange(30).time);
        QCOMPARE(model.exchangeAt(0).caption, QStringLiteral("读取通信地址"));
    }

    // A scan asks every address; silence at most of them is no failure, and has a filter of its own.
    void scanMissesAreNoFailures()
    {
        TrafficLogModel model;
        // The window's view shows the model through its filters, so the view's row count drops as
        // rows are hidden while the model keeps them all.
        TrafficLogWindow window(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Exchange miss = exchange(0, Outcome::NoReply);
        miss.silenceExpected = true;
        miss.caption = QStringLiteral("查找设备");
        model.append(miss);
        model.append(exchange(1, Outcome::NoReply));
        model.append(exchange(2));
        QCOMPARE(cell(model, 0, TrafficLogModel::CaptionColumn), QStringLiteral("查找设备"));
        // The scan miss has its own text, while the plain timeout in the next row keeps the
        // failure text.
        QCOMPARE(cell(model, 0, TrafficLogModel::OutcomeColumn), QStringLiteral("无设备（100 ms 无应答）"));
        QCOMPARE(cell(model, 1, TrafficLogModel::OutcomeColumn), QStringLiteral("无应答（100 ms）"));

        window.findChild<QCheckBox *>(QStringLiteral("failuresOnly"))->setChecked(true);
        QCOMPARE(window.view()->model()->rowCount(), 1); // the unit that should have answered
        window.findChild<QCheckBox *>(QStringLiteral("failuresOnly"))->setChecked(false);
        // With only hideScanMisses on, the miss is hidden and the other two rows, the timeout
        // included, stay.
        window.findChild<QCheckBox *>(QStringLiteral("hideScanMisses"))->setChecked(true);
        QCOMPARE(window.view()->model()->rowCount(), 2);
    }

    void windowFiltersFailuresLive()
    {
        TrafficLogModel model;
        TrafficLogWindow window(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("通信记录"));
        auto *failuresOnly = window.findChild<QCheckBox *>(QStringLiteral("failuresOnly"));
        QVERIFY(failuresOnly);

        model.append(exchange(0));
        model.append(exchange(1, Outcome::NoReply));
        model.append(exchange(2));
        QCOMPARE(window.view()->model()->rowCount(), 3);
        // Clicked 4 pixels from its left edge, halfway down, where the box is drawn.
        QTest::mouseClick(failuresOnly, Qt::LeftButton, {}, QPoint(4, failuresOnly->height() / 2));
        QVERIFY(failuresOnly->isChecked());
        QCOMPARE(window.view()->model()->rowCount(), 1);
        // The count label gives the rows shown and the rows in the model.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("logCount"))->text(),
                 QStringLiteral("显示 1 条，共 3 条"));

        // New failures show as they happen; the late reply turns the failure into a success.
        model.append(exchange(3, Outcome::BadCheck));
        // The appended BadCheck appears in the filtered view without the box being checked again.
        QCOMPARE(window.view()->model()->rowCount(), 2);
        Exchange late = exchange(1);
        late.late = true;
        model.update(late);
        // update() turns exchange(1) into a late success, so the filter drops it and only the
        // BadCheck row remains.
        QCOMPARE(window.view()->model()->rowCount(), 1);
        QCOMPARE(cell(*window.view()->model(), 0, TrafficLogModel::OutcomeColumn,
                      TrafficLogModel::OutcomeCodeRole),
                 QStringLiteral("bad_check"));

        QTest::mouseClick(failuresOnly, Qt::LeftButton, {}, QPoint(4, failuresOnly->height() / 2));
        QCOMPARE(window.view()->model()->rowCount(), 4);
        // The clear button empties the model itself, not just the view.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("clearLog")), Qt::LeftButton);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(window.view()->model()->rowCount(), 0);
    }

    void viewFollowsTheNewestUntilScrolledUp()
    {
        TrafficLogModel model;
        TrafficLogWindow window(&model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *scroll = window.view()->verticalScrollBar();
        for (int n = 0; n < 200; ++n)
            model.append(exchange(n));
        // QTRY waits until the view has laid out the new rows and given the scroll bar a range,
        // then until it has scrolled to the newest.
        QTRY_VERIFY(scroll->maximum() > 0);
        QTRY_COMPARE(scroll->value(), scroll->maximum());

        scroll->setValue(0); // the technician scrolls up to read
        model.append(exchange(200));
        QTRY_VERIFY(scroll->maximum() > 0);
        // Once the user has scrolled away from the bottom, a new row leaves the position where it
        // is.
        QCOMPARE(scroll->value(), 0);
    }

    void exportWritesTheRowsShown()
    {
        QTemporaryDir dir;
        TrafficLogModel model;
        TrafficLogWindow window(&model);
        QStringList messages;
        // The message handler collects what the window would tell the user, and the path provider
        // returns whatever target holds at the time of each click.
        window.setMessageHandler([&messages](const QString &text) { messages << text; });
        // A file name in Chinese checks that a non-ASCII path is written.
        QString target = dir.filePath(QStringLiteral("导出.csv"));
        window.setSavePathProvider([&target] { return target; });
        const QList<Exchange> exchanges = {exchange(0), exchange(1, Outcome::NoReply), exchange(2)};
        for (const Exchange &e : exchanges)
            model.append(e);

        auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportLog"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // The file holds the header, then one CSV line per row shown, in order.
        QCOMPARE(readLines(target),
                 (QStringList{exchangelog::csvHeader(), exchangelog::csvLine(exchanges[0]),
                              exchangelog::csvLine(exchanges[1]), exchangelog::csvLine(exchanges[2])}));

        window.findChild<QCheckBox *>(QStringLiteral("failuresOnly"))->setChecked(true);
        target = dir.filePath(QStringLiteral("failures.csv"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // With failures only, the export holds just the unanswered exchange.
        QCOMPARE(readLines(target),
                 (QStringList{exchangelog::csvHeader(), exchangelog::csvLine(exchanges[1])}));
        QVERIFY(messages.isEmpty());

        // Cancelled: nothing written, nothing said.
        target.clear();
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(messages.isEmpty());

        // A folder that is not there: told once, in Chinese, with the path.
        target = dir.filePath(QStringLiteral("no/such/folder.csv"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        // The message begins with a fixed prefix followed by the target path.
        QVERIFY(messages[0].startsWith(QStringLiteral("导出通信记录出错：") + target));

        // A disk that fills part-way: told, and an earlier export stays as it was.
        target = dir.filePath(QStringLiteral("failures.csv"));
        // The failures-only export from earlier, read before the failed write so it can be
        // compared after.
        const QStringList before = readLines(target);
        {
            // The limit holds only inside this block, so the file is read back after it is lifted;
            // 64 bytes is below the size of the full export.
            FileSizeLimit limit(64);
            // If the limit cannot be set, the test fails here rather than passing without a full
            // disk.
            QVERIFY(limit.isSet());
            window.findChild<QCheckBox *>(QStringLiteral("failuresOnly"))->setChecked(false);
            QTest::mouseClick(exportButton, Qt::LeftButton);
        }
        QCOMPARE(messages.size(), 2);
        // The message must carry the system's text for a file grown past its allowed size;
        // QVERIFY2 prints the message if it does not.
        QVERIFY2(messages[1].contains(QStringLiteral("文件超出了系统允许的大小")), qPrintable(messages[1]));
        QCOMPARE(readLines(target), before);
    }
};

// QTEST_MAIN creates an application object, which the widgets here need.
QTEST_MAIN(TestTrafficLog)
#include "tst_trafficlog.moc"
