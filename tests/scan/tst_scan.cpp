// The bus scan driver over a scripted bus: what is found and listed, retries, late replies, the wait,
// cancelling and a port that fails.
#include "fakerunner.h"
#include "bus/scan.h"
#include "words/words.h"

#include <QTest>

namespace {

// "5:ok=5", "3:exception:02", "4:bad_check", "6:ok=6:late", joined by blanks, lowest unit first.
QString summary(const scan::Result &result)
{
    QStringList parts;
    for (const scan::Answer &a : result.answers) {
        // The address is added only when the answer carries one. In these rows only replies read
        // as ok do, so an exception or a bad check shows no =address part.
        QString part = QStringLiteral("%1:%2").arg(a.unit).arg(outcomeCode(a.exchange));
        if (a.address)
            part += QStringLiteral("=%1").arg(*a.address);
        if (a.late)
            part += QStringLiteral(":late");
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestScan : public QObject
{
    Q_OBJECT
private slots:
    void scansRange_data();
    void scansRange();
    void requestReadsTheAddressRegister();
    void eachRequestWaitsTheScanWait();
    void cancelStopsBeforeNextRequest();
    void cancelDuringWaitKeepsThatAnswer();
    void closedPortStopsTheScan();
    void progressCountsEveryUnit();
    void options_data();
    void options();
    void answerTexts_data();
    void answerTexts();
};

void TestScan::scansRange_data()
{
    // The asked column shows the retry rule. A bad check or a reply from another unit gets one
    // more request, so its unit appears twice. Silence and exceptions are asked once.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("asked"); // unit of every request, in order

    // The scripted bus puts the unit into the address register of an ok reply, so each address
    // equals its unit.
    QTest::newRow("three devices") << 1 << 10 << "1=ok 5=ok 9=ok"
                                   << "1:ok=1 5:ok=5 9:ok=9"
                                   << "1 2 3 4 5 6 7 8 9 10";
    QTest::newRow("nobody") << 1 << 3 << ""
                            << ""
                            << "1 2 3";
    QTest::newRow("only the range") << 4 << 6 << "1=ok 5=ok 9=ok"
                                    << "5:ok=5"
                                    << "4 5 6";
    QTest::newRow("exception is a device") << 2 << 4 << "3=exc02"
                                           << "3:exception:02"
                                           << "2 3 4";
    QTest::newRow("bad check, retry answers") << 3 << 5 << "4=bad,ok"
                                              << "4:ok=4"
                                              << "3 4 4 5";
    QTest::newRow("bad check twice is listed") << 3 << 5 << "4=bad"
                                               << "4:bad_check"
                                               << "3 4 4 5";
    // A damaged first reply followed by silence on the retry is taken as noise, and the unit is
    // not listed.
    QTest::newRow("bad check, then silence: noise") << 3 << 5 << "4=bad,silent"
                                                    << ""
                                                    << "3 4 4 5";
    // The reply of 5 comes while 6 waits: credited to 5, and 6's own reply still counts for 6.
    QTest::newRow("late reply credited") << 4 << 7 << "5=late,silent 6=ok"
                                         << "5:ok=5:late 6:ok=6"
                                         << "4 5 6 7";
    QTest::newRow("late reply, silent next") << 4 << 7 << "5=late,silent"
                                             << "5:ok=5:late"
                                             << "4 5 6 7";
    // A gateway's "no path" or "no response" stands for an empty address, not for a device.
    QTest::newRow("gateway exceptions are no device") << 1 << 3 << "1=exc0A 2=exc0B 3=ok"
                                                      << "3:ok=3"
                                                      << "1 2 3";
    // Unit 8 is asked again. Because the script's last word repeats, the retry also gets unit
    // 200's reply, and the answer is listed as unexpected.
    QTest::newRow("reply of a stranger is odd") << 7 << 9 << "8=other"
                                                << "8:unexpected"
                                                << "7 8 8 9";
    QTest::newRow("unit 0 reaches everyone") << 0 << 0 << "0=ok"
                                             << "0:ok=0"
                                             << "0";
    QTest::newRow("unit 0 collision") << 0 << 1 << "0=bad 1=ok"
                                      << "0:bad_check 1:ok=1"
                                      << "0 0 1";
    // run scans 250 to 255 and finds 255, even though optionsError rejects units above 247. The
    // range is checked by optionsError, not by run.
    QTest::newRow("top of the range") << 250 << 255 << "255=ok"
                                      << "255:ok=255"
                                      << "250 251 252 253 254 255";
}

void TestScan::scansRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, script);
    QFETCH(QString, answers);
    QFETCH(QString, asked);

    ScriptedBus bus(script);
    scan::Scanner scanner(bus);
    QList<int> told;
    scanner.answered = [&](const scan::Answer &a) { told << a.unit; };
    // The scan waits 50 ms per request.
    const scan::Result result = finish(scanner.run({from, to, 50}));

    QCOMPARE(summary(result), answers);
    QStringList units;
    for (int u : bus.unitsAsked())
        units << QString::number(u);
    QCOMPARE(units.join(QLatin1Char(' ')), asked);
    // requests counts retries, while asked and total count each unit once. For the "bad check,
    // retry answers" row that gives 4 requests against 3 units.
    QCOMPARE(result.requests, bus.requests.size());
    QCOMPARE(result.asked, to - from + 1);
    QCOMPARE(result.total, to - from + 1);
    QVERIFY(!result.cancelled);
    QVERIFY(!result.failure);
    // answered fires once for each listed answer, late ones included.
    QCOMPARE(told.size(), result.answers.size());
}

void TestScan::requestReadsTheAddressRegister()
{
    // The request holds unit 5, function 03, register 0001 and a count of one, without check
    // bytes; withCrc appends those.
    QCOMPARE(scan::addressRequest(5), QByteArray::fromHex("050300010001"));
    QCOMPARE(rtu::withCrc(scan::addressRequest(0)), QByteArray::fromHex("000300010001D41B"));
}

void TestScan::eachRequestWaitsTheScanWait()
{
    ScriptedBus bus;
    scan::Scanner scanner(bus);
    // The bus is silent at all three units, and every request carries the scan's 20 ms as its
    // wait.
    finish(scanner.run({1, 3, 20}));
    QCOMPARE(bus.waitsSeen, (QList<int>{20, 20, 20}));
    // Silence is how an empty address answers: the runner does not ask it again.
    QCOMPARE(bus.lastOptions.retries, 0);
}

void TestScan::cancelStopsBeforeNextRequest()
{
    ScriptedBus bus(QStringLiteral("2=ok 5=ok"));
    scan::Scanner scanner(bus);
    // progress fires after each unit with the count done so far. Cancelling at 3 stops the scan
    // before unit 4 is asked, and the answer from unit 2 is kept.
    scanner.progress = [&](int done, int) {
        if (done == 3)
            scanner.cancel();
    };
    const scan::Result result = finish(scanner.run({1, 247, 100}));
    QCOMPARE(bus.unitsAsked(), (QList<int>{1, 2, 3}));
    QCOMPARE(result.asked, 3);
    QVERIFY(result.cancelled);
    QCOMPARE(summary(result), QStringLiteral("2:ok=2"));
}

void TestScan::cancelDuringWaitKeepsThatAnswer()
{
    // A click on "停止" is handled while the link waits: the reply of that request still counts, and a
    // damaged one is not asked again.
    ScriptedBus bus(QStringLiteral("4=bad,ok"));
    scan::Scanner scanner(bus);
    // The second request is the first one to unit 4. Cancelling inside it keeps that bad reply and
    // skips the retry, which would have answered ok.
    bus.duringWait = [&] {
        if (bus.requests.size() == 2)
            scanner.cancel();
    };
    const scan::Result result = finish(scanner.run({3, 9, 100}));
    QCOMPARE(bus.unitsAsked(), (QList<int>{3, 4}));
    QCOMPARE(summary(result), QStringLiteral("4:bad_check"));
    QVERIFY(result.cancelled);
}

void TestScan::closedPortStopsTheScan()
{
    ScriptedBus bus(QStringLiteral("1=ok"));
    scan::Scanner scanner(bus);
    // Once the port closes after two units, the third request returns NotOpen. That unit does not
    // count as asked, so asked stays 2. The result carries a failure instead of being marked
    // cancelled, and the earlier answer is kept.
    scanner.progress = [&](int done, int) {
        if (done == 2)
            bus.open = false;
    };
    const scan::Result result = finish(scanner.run({1, 10, 100}));
    QCOMPARE(bus.requests.size(), 3);
    QCOMPARE(result.asked, 2);
    QCOMPARE(scan::failureText(result), QStringLiteral("串口未打开，未发送"));
    QVERIFY(!result.cancelled);
    QCOMPARE(summary(result), QStringLiteral("1:ok=1"));
}

void TestScan::progressCountsEveryUnit()
{
    ScriptedBus bus(QStringLiteral("2=bad,ok"));
    scan::Scanner scanner(bus);
    QList<int> done;
    // progress counts units, not requests: unit 2 takes two requests, yet done still goes 1 to 4
    // out of 4.
    scanner.progress = [&](int n, int total) {
        QCOMPARE(total, 4);
        done << n;
    };
    finish(scanner.run({1, 4, 100}));
    QCOMPARE(done, (QList<int>{1, 2, 3, 4}));
}

void TestScan::options_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("error");
    // Both limits are inclusive: units 0 to 247 and waits of 5 to 10000 ms. The rows at 4, 10001,
    // -1 and 248 fall just outside them.
    QTest::newRow("defaults") << 1 << 247 << 100 << "";
    QTest::newRow("one unit") << 0 << 0 << 5 << "";
    QTest::newRow("every unit") << 0 << 247 << 10000 << "";
    QTest::newRow("reversed") << 9 << 3 << 100 << "起始地址 9 大于结束地址 3";
    // The same range as the device address box and --unit: 248..255 are no device's address.
    QTest::newRow("above the unit range") << 1 << 248 << 100 << "设备地址应在 0 到 247 之间";
    QTest::newRow("negative") << -1 << 5 << 100 << "设备地址应在 0 到 247 之间";
    QTest::newRow("wait too short") << 1 << 5 << 4 << "等待时间应在 5 到 10000 毫秒之间";
    QTest::newRow("wait too long") << 1 << 5 << 10001 << "等待时间应在 5 到 10000 毫秒之间";
}

void TestScan::options()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, wait);
    QFETCH(QString, error);
    QCOMPARE(scan::optionsError({from, to, wait}), error);
}

void TestScan::answerTexts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");
    // Each row scans units 1 and 2 and checks the text of the first answer. In "late", unit 1's
    // reply arrives during unit 2's request. The bad block is two bytes long, hence the 2.
    // "stranger" shows the whole reply from unit 200 (C8) in hex.
    QTest::newRow("address") << "1=ok"
                             << "通信地址 1";
    QTest::newRow("late") << "1=late 2=silent"
                          << "通信地址 1（应答迟到）";
    QTest::newRow("exception") << "1=exc02"
                               << "设备拒绝——非法数据地址（02）";
    QTest::newRow("bad check") << "1=bad"
                               << "校验错误（收到 2 字节）";
    QTest::newRow("stranger") << "1=other"
                              << "应答不符：C8 03 02 00 C8 65 C2";
}

void TestScan::answerTexts()
{
    QFETCH(QString, script);
    QFETCH(QString, text);
    ScriptedBus bus(script);
    scan::Scanner scanner(bus);
    const scan::Result result = finish(scanner.run({1, 2, 100}));
    QVERIFY(!result.answers.isEmpty());
    QCOMPARE(scan::answerText(result.answers.first()), text);
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
