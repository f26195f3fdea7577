// qm27ctl scan and qm27ctl ports as a script runs them: output on standard output, messages on standard
// error, exit codes; the scan against qm27-sim simulating devices 1, 5 and 9 on one bus.
#include "support/simprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run ctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QM27_CTL_PATH), arguments);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCtlScan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void scanLists_data();
    void scanLists();
    void scanJson();
    void waitShorterThanAReply();
    void usageErrors_data();
    void usageErrors();
    void portsJson();

private:
    QTemporaryDir m_dir;
    SimProcess m_sim{QStringLiteral(QM27_SIM_PATH)};
};

void TestCtlScan::initTestCase()
{
    QVERIFY(m_sim.start(m_dir.filePath(QStringLiteral("bus.tty")),
                        {QStringLiteral("--address"), QStringLiteral("1,5,9")}));
}

void TestCtlScan::scanLists_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("found");
    QTest::newRow("three devices") << QStringList{QStringLiteral("--to"), QStringLiteral("12")} << 0
                                   << QByteArray("1\t通信地址 1\n5\t通信地址 5\n9\t通信地址 9\n") << 3;
    QTest::newRow("fast") << QStringList{QStringLiteral("--from"),    QStringLiteral("4"),
                                         QStringLiteral("--to"),      QStringLiteral("6"),
                                         QStringLiteral("--timeout"), QStringLiteral("20")}
                          << 0 << QByteArray("5\t通信地址 5\n") << 1;
    QTest::newRow("nobody there") << QStringList{QStringLiteral("--from"), QStringLiteral("10"),
                                                 QStringLiteral("--to"), QStringLiteral("12")}
                                  << 1 << QByteArray() << 0;
    // All three answer at once: a bad check is listed, yet no device found. The overlaid replies never
    // form a valid one, so the long wait runs out whole: every byte is in by then on a busy machine too.
    QTest::newRow("collision at unit 0") << QStringList{QStringLiteral("--from"), QStringLiteral("0"),
                                                        QStringLiteral("--to"), QStringLiteral("0"),
                                                        QStringLiteral("--timeout"), QStringLiteral("1000")}
                                         << 1 << QByteArray("0\t校验错误（收到 7 字节）\n") << 0;
}

void TestCtlScan::scanLists()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(int, found);
    const Run run =
        ctl(QStringList{QStringLiteral("--port"), m_sim.linkPath(), QStringLiteral("scan")} + options);
    QCOMPARE(run.exitCode, exitCode);
    // On a busy machine a reply may come after its wait, during the next unit's: it is still credited,
    // marked late.
    QCOMPARE(QByteArray(run.out).replace("（应答迟到）", ""), out);
    QVERIFY2(run.err.contains(QStringLiteral("找到 %1 台设备").arg(found)), qPrintable(run.err));
}

void TestCtlScan::scanJson()
{
    const Run run =
        ctl({QStringLiteral("--port"), m_sim.linkPath(), QStringLiteral("scan"), QStringLiteral("--from"),
             QStringLiteral("5"), QStringLiteral("--to"), QStringLiteral("9"), QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value(QStringLiteral("found")).toInt(), 2);
    QCOMPARE(object.value(QStringLiteral("asked")).toInt(), 5);
    const QJsonArray answers = object.value(QStringLiteral("answers")).toArray();
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(1).toObject().value(QStringLiteral("unit")).toInt(), 9);
    QCOMPARE(answers.at(1).toObject().value(QStringLiteral("address")).toInt(), 9);
    QCOMPARE(answers.at(1).toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("ok"));
}

void TestCtlScan::waitShorterThanAReply()
{
    // At 9600 baud a reply takes about 7 ms on the line, after the device's 4 ms of silence: a 5 ms wait
    // ends before or while it comes, and every device is still found, the one at the range's last
    // address too.
    SimProcess paced{QStringLiteral(QM27_SIM_PATH)};
    QVERIFY(paced.start(m_dir.filePath(QStringLiteral("paced.tty")),
                        {QStringLiteral("--address"), QStringLiteral("1,5,9"), QStringLiteral("--pace")}));
    const Run run = ctl({QStringLiteral("--port"), paced.linkPath(), QStringLiteral("scan"), QStringLiteral("--to"),
                         QStringLiteral("9"), QStringLiteral("--timeout"), QStringLiteral("5")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("找到 3 台设备")), qPrintable(run.err + run.out));
}

void TestCtlScan::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("reversed range") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null"),
                                                   QStringLiteral("scan"),   QStringLiteral("--from"),
                                                   QStringLiteral("9"),      QStringLiteral("--to"),
                                                   QStringLiteral("3")}
                                    << "起始地址 9 大于结束地址 3";
    QTest::newRow("not a number") << QStringList{QStringLiteral("scan"), QStringLiteral("--to"),
                                                 QStringLiteral("x")}
                                  << "应为整数";
    QTest::newRow("no port") << QStringList{QStringLiteral("scan")} << "没有指定串口";
    QTest::newRow("ports takes no argument")
        << QStringList{QStringLiteral("ports"), QStringLiteral("x")} << "多余的参数";
}

void TestCtlScan::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = ctl(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestCtlScan::portsJson()
{
    // Whatever ports this machine has: a JSON array of objects that each name a port and its device.
    const Run run = ctl({QStringLiteral("ports"), QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    for (const QJsonValue &port : document.array()) {
        QVERIFY(!port.toObject().value(QStringLiteral("name")).toString().isEmpty());
        QVERIFY(port.toObject().contains(QStringLiteral("vendor_id")));
    }
    const Run plain = ctl({QStringLiteral("ports")});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out.count('\n'), document.array().size());
}

QTEST_GUILESS_MAIN(TestCtlScan)
#include "tst_ctlscan.moc"
