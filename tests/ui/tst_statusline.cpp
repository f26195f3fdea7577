// The status line: its text for every outcome, failures marked and successes plain, a late reply
// upgrading only the exchange on the line, and a long text that never widens its window.
#include "ui/statusline.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Builds an exchange at a fixed time and port; request and reply are given in hex, an empty string
// gives an empty reply, and passing QString() as the caption tests the uncaptioned text.
Exchange exchange(Outcome outcome, const char *request, const char *reply, qint64 ms,
                  const QString &caption = QStringLiteral("读取通信地址"))
{
    Exchange e;
    e.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    e.port = QStringLiteral("/tmp/qm27.tty");
    e.request = QByteArray::fromHex(request);
    e.reply = QByteArray::fromHex(reply);
    e.outcome = outcome;
    e.elapsedMs = ms;
    e.caption = caption;
    return e;
}

} // namespace

class TestStatusLine : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the exchange, the whole expected text and whether the line should mark it as
    // a failure.
    void text_data()
    {
        QTest::addColumn<Exchange>("exchange");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failure");

        QTest::newRow("ok") << exchange(Outcome::Ok, "000300010001D41B", "00030200014444", 13)
                            << QStringLiteral("读取通信地址：成功（13 ms）") << false;
        // The late flag adds a marker before the milliseconds, and the outcome stays a success.
        Exchange late = exchange(Outcome::Ok, "000300010001D41B", "00030200014444", 130);
        late.late = true;
        QTest::newRow("late") << late << QStringLiteral("读取通信地址：成功（迟到，130 ms）") << false;
        QTest::newRow("no reply") << exchange(Outcome::NoReply, "010600010005", "", 100,
                                              QStringLiteral("设置通信地址"))
                                  << QStringLiteral("设置通信地址：无应答（100 ms）") << true;
        // The text names the exception from exceptionCode, shown as two digits; the reply bytes
        // are not listed.
        Exchange refusedByDevice =
            exchange(Outcome::Exception, "010300200001", "0183023131", 9, QStringLiteral("读取"));
        refusedByDevice.exceptionCode = 2;
        QTest::newRow("exception") << refusedByDevice << QStringLiteral("读取：设备拒绝——非法数据地址（02）")
                                   << true;
        QTest::newRow("bad check: what came")
            << exchange(Outcome::BadCheck, "010300010001D5CA", "FF0103020001", 100)
            << QStringLiteral("读取通信地址：校验错误（收到 6 字节：FF 01 03 02 00 01）") << true;
        // Only the first 12 of the 15 bytes received are listed, then an ellipsis; since the
        // request went to unit 0, a hint is appended that several devices may have answered at
        // once.
        QTest::newRow("bad check at unit 0: several devices, set the address")
            << exchange(Outcome::BadCheck, "000300010001D41B", "000300010203040506070809101112", 100)
            << QStringLiteral("读取通信地址：校验错误（收到 15 字节：00 03 00 01 02 03 04 05 06 07 08 09 …）"
                              "——总线上可能有多台设备同时应答，请在“设备地址”中填入要访问的设备的地址")
            << true;
        // A write to unit 0 reached every device; their echoes collided. Short enough to show whole.
        QTest::newRow("write at unit 0: every device took it")
            << exchange(Outcome::BadCheck, "000600150001", "0006001500000106001500", 100,
                        QStringLiteral("设置背光时间"))
            << QStringLiteral("设置背光时间：已发给总线上的每台设备（地址 0），应答相互碰撞，未能核对") << true;
        // silenceExpected gives a timeout its own wording and no failure mark.
        Exchange scanMiss = exchange(Outcome::NoReply, "070300010001", "", 100, QStringLiteral("查找设备"));
        scanMiss.silenceExpected = true;
        QTest::newRow("scan miss") << scanMiss << QStringLiteral("查找设备：无设备（100 ms 无应答）") << false;
        // A differing echo of a write (function 6) adds a note that the write may not have taken
        // effect; the unexpected reply to a read below gets no such note, and both list the bytes
        // in full.
        QTest::newRow("write echo differs")
            << exchange(Outcome::Unexpected, "010600010005", "010600010006", 12,
                        QStringLiteral("设置通信地址"))
            << QStringLiteral("设置通信地址：应答不符（写入可能未生效）：收到 01 06 00 01 00 06") << true;
        QTest::newRow("read answered by another unit")
            << exchange(Outcome::Unexpected, "010300010001", "05030200054444", 12)
            << QStringLiteral("读取通信地址：应答不符：收到 05 03 02 00 05 44 44") << true;
        // Outcomes where nothing was sent carry elapsedMs -1 and show no time.
        QTest::newRow("refused input")
            << exchange(Outcome::Refused, "", "", -1, QStringLiteral("设置通信地址"))
            << QStringLiteral("设置通信地址：输入有误，未发送") << true;
        QTest::newRow("port not open") << exchange(Outcome::NotOpen, "000300010001", "", -1)
                                       << QStringLiteral("读取通信地址：串口未打开，未发送") << true;
        // With no caption the text begins at the outcome, with no separator.
        QTest::newRow("no caption") << exchange(Outcome::Ok, "000300010001", "00030200014444", 7, QString())
                                    << QStringLiteral("成功（7 ms）") << false;
    }
    void text()
    {
        QFETCH(Exchange, exchange);
        QFETCH(QString, text);
        QFETCH(bool, failure);
        StatusLine line;
        // A 2000-pixel width keeps even the longest row from being elided on screen.
        line.resize(2000, 30);
        line.showExchange(exchange);
        QCOMPARE(line.text(), text);
        QCOMPARE(line.showsFailure(), failure);
        // The icon is visible, and the label's text colour differs from the line's own palette,
        // only for failures.
        auto *icon = line.findChild<QLabel *>(QStringLiteral("statusIcon"));
        auto *label = line.findChild<QLabel *>(QStringLiteral("statusText"));
        QCOMPARE(!icon->isHidden(), failure);
        QCOMPARE(label->palette().color(QPalette::WindowText) != line.palette().color(QPalette::WindowText),
                 failure);
    }

    void lateUpgradeOnlyOfTheShownExchange()
    {
        StatusLine line;
        // The late copy keeps the waited exchange's time, request and caption, and the line
        // replaces its text with the copy's.
        Exchange waited = exchange(Outcome::NoReply, "000300010001D41B", "", 100);
        line.showExchange(waited);
        Exchange late = waited;
        late.outcome = Outcome::Ok;
        late.late = true;
        late.elapsedMs = 130;
        late.reply = QByteArray::fromHex("00030200014444");
        line.updateExchange(late);
        QCOMPARE(line.text(), QStringLiteral("读取通信地址：成功（迟到，130 ms）"));
        QVERIFY(!line.showsFailure());

        // A newer request is on the line: an older request's late reply leaves it there.
        Exchange newer = exchange(Outcome::NoReply, "000300010001D41B", "", 100, QStringLiteral("读取"));
        // Same request as before but 200 ms later, so the late reply of the earlier exchange no
        // longer matches what is shown.
        newer.time = waited.time.addMSecs(200);
        line.showExchange(newer);
        line.updateExchange(late);
        QCOMPARE(line.text(), QStringLiteral("读取：无应答（100 ms）"));
    }

    void longTextNeverWidensTheWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // SetFixedSize makes the window follow its layout's size hint, so a status line whose hint
        // grew with its text would widen the window.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *fixed = new QWidget;
        fixed->setFixedSize(300, 100);
        layout->addWidget(fixed);
        auto *line = new StatusLine;
        layout->addWidget(line);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int width = window.width();
        Exchange e = exchange(Outcome::BadCheck, "000300010001D41B", "000300010203040506070809101112", 100);
        line->showExchange(e);
        // Lets the layout react to the new text before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(window.width(), width);
        // The whole text is in the tooltip; the label shows as much as fits.
        auto *label = line->findChild<QLabel *>(QStringLiteral("statusText"));
        QCOMPARE(label->toolTip(), line->text());
        QVERIFY(label->text().endsWith(QStringLiteral("…")));
        // The elided label text must fit within the label's width.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }
};

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
