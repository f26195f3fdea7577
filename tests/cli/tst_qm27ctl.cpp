// qm27ctl as a script runs it, against qm27-sim on pseudo-terminals: exit codes, what goes to standard
// output and standard error, --help of every command, bad usage that sends nothing (files that are not
// files, too large or not a log among it), copying one device's configuration to another, one setting,
// the clock, a silent device, block-read fallback, and a disk that fills under -o and --log.
#include "support/filesizelimit.h"
#include "support/simprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

// fileSizeLimit, when given, stops qm27ctl's writes to regular files at that size, as a full disk does.
Run qm27ctl(const QStringList &args, const QByteArray &input = {}, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    if (fileSizeLimit > 0)
        p.setChildProcessModifier(FileSizeLimit::childModifier(fileSizeLimit));
    p.start(QStringLiteral(QM27CTL_PATH), args);
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestQm27ctl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void helpOfEveryCommand_data();
    void helpOfEveryCommand();
    void badUsageSendsNothing_data();
    void badUsageSendsNothing();
    void copyConfigurationToAnotherDevice();
    void getSetAndClock();
    void addressChangedOnlyWhenNamed();
    void silentDeviceFails();
    void strayBytesOnTheLine();
    void blockRefusingDevice();
    void overTcp();
    void savedProfileKeptWhenDiskFills();
    void logKeepsWholeLinesWhenDiskFills();

private:
    bool startSim(SimProcess &sim, const QStringList &options = {});
    QStringList port(const SimProcess &sim) const { return {QStringLiteral("--port"), sim.linkPath()}; }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_a, m_b;
    int m_sims = 0;
};

bool TestQm27ctl::startSim(SimProcess &sim, const QStringList &options)
{
    return sim.start(file(QStringLiteral("dev-%1.tty").arg(++m_sims)), options);
}

void TestQm27ctl::init()
{
    m_a = std::make_unique<SimProcess>(QStringLiteral(QM27_SIM_PATH));
    m_b = std::make_unique<SimProcess>(QStringLiteral(QM27_SIM_PATH));
}

void TestQm27ctl::cleanup()
{
    m_a.reset();
    m_b.reset();
}

void TestQm27ctl::helpOfEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    for (const char *c : {"", "read", "write", "diff", "get", "set", "clock"})
        QTest::newRow(*c ? c : "qm27ctl") << QString::fromLatin1(c);
}

void TestQm27ctl::helpOfEveryCommand()
{
    QFETCH(QString, command);
    QStringList args;
    if (!command.isEmpty())
        args << command;
    const Run r = qm27ctl(args << QStringLiteral("--help"));
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.isEmpty());
    QVERIFY2(QString::fromUtf8(r.out).startsWith(QStringLiteral("用法：qm27ctl")), r.out.constData());
    if (!command.isEmpty())
        QVERIFY(QString::fromUtf8(r.out).contains(command + QStringLiteral(" [选项]")));
}

void TestQm27ctl::badUsageSendsNothing_data()
{
    QTest::addColumn<QStringList>("args");   // after --port DEVICE
    QTest::addColumn<QByteArray>("profile"); // written to bad.json when not empty
    QTest::addColumn<QString>("said");
    const QByteArray ok = R"({"format": "qm27-profile", "version": 1, "settings": {"reconnect": false}})";
    QTest::newRow("no command") << QStringList() << QByteArray() << "缺少命令";
    QTest::newRow("unknown command") << QStringList{"fetch"} << QByteArray() << "fetch";
    QTest::newRow("unit out of range") << QStringList{"--unit", "300", "read"} << QByteArray() << "300";
    QTest::newRow("bad timeout") << QStringList{"--timeout", "0", "read"} << QByteArray() << "--timeout";
    QTest::newRow("unknown option") << QStringList{"read", "--fast"} << QByteArray() << "fast";
    QTest::newRow("extra argument") << QStringList{"read", "x"} << QByteArray() << "x";
    QTest::newRow("get unknown key") << QStringList{"get", "T9.relay_upper"} << QByteArray()
                                     << "T9.relay_upper";
    QTest::newRow("set out of range")
        << QStringList{"set", "T1.relay_upper", "4000"} << QByteArray() << "3276.7";
    QTest::newRow("set read only") << QStringList{"set", "stored_records", "0"} << QByteArray() << "只能读取";
    QTest::newRow("set missing value") << QStringList{"set", "reconnect"} << QByteArray() << "缺少参数";
    QTest::newRow("write missing file")
        << QStringList{"write", "/nonexistent/p.json"} << QByteArray() << "/nonexistent/p.json";
    QTest::newRow("write bad value") << QStringList{"write", "@bad.json"}
                                     << QByteArray(R"({"format": "qm27-profile", "version": 1,
                                                    "settings": {"channels": {"T2": {"alarm_upper": "high"}}}})")
                                     << "settings.channels.T2.alarm_upper";
    QTest::newRow("diff newer version")
        << QStringList{"diff", "@bad.json"} << QByteArray(R"({"format": "qm27-profile", "version": 3})")
        << "version";
    QTest::newRow("write unknown key")
        << QStringList{"write", "@bad.json"} << QByteArray(ok).replace("reconnect", "reconect")
        << "settings.reconect";
    QTest::newRow("log not writable")
        << QStringList{"--log", "/nonexistent/x.csv", "read"} << QByteArray() << "/nonexistent/x.csv";
    // @pipe is a named pipe nobody writes to or reads from: nothing may wait on it, nor replace it.
    QTest::newRow("output to a named pipe")
        << QStringList{"read", "-o", "@pipe"} << QByteArray() << "不是普通文件";
    QTest::newRow("profile from a named pipe") << QStringList{"write", "@pipe"} << QByteArray() << "不是普通文件";
    QTest::newRow("log to a named pipe")
        << QStringList{"--log", "@pipe", "get", "reconnect"} << QByteArray() << "不是普通文件";
    QTest::newRow("log into another file") << QStringList{"--log", "@bad.json", "get", "reconnect"}
                                           << QByteArray("name,value\n") << "表头";
    QTest::newRow("profile too large, its start valid")
        << QStringList{"write", "@bad.json"} << ok + QByteArray(4 << 20, ' ') + "GARBAGE" << "文件过大";
}

void TestQm27ctl::badUsageSendsNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, profile);
    QFETCH(QString, said);
    QVERIFY(startSim(*m_a));
    if (!profile.isEmpty()) {
        QFile f(file(QStringLiteral("bad.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(profile);
    }
    const QByteArray pipe = QFile::encodeName(file(QStringLiteral("pipe")));
    QFile::remove(file(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    args.replaceInStrings(QStringLiteral("@"), m_dir.path() + QLatin1Char('/'));
    const Run r = qm27ctl(port(*m_a) + args);
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    struct stat st = {};
    QVERIFY(::stat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));

    // The next request is the first the device has seen.
    QCOMPARE(qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("reconnect")).code, 0);
    QTRY_COMPARE(m_a->received().size(), 1);
}

void TestQm27ctl::copyConfigurationToAnotherDevice()
{
    QVERIFY(startSim(*m_a));
    QVERIFY(startSim(*m_b, {QStringLiteral("--address"), QStringLiteral("5")}));
    for (const QStringList &set :
         {QStringList{"T1.relay_upper", "25.5"}, QStringList{"ST.calibration", "-0.3"},
          QStringList{"server", "\"plant.example\",7000"}, QStringList{"connection", "ip"},
          QStringList{"storage_interval_s", "300"}}) {
        const Run r = qm27ctl(port(*m_a) << QStringLiteral("set") << set);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("已写入并核对"));
    }

    const QString saved = file(QStringLiteral("a.json"));
    Run r = qm27ctl(port(*m_a) << QStringLiteral("read") << QStringLiteral("-o") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject settings = QJsonDocument::fromJson(f.readAll()).object().value("settings").toObject();
    QCOMPARE(settings.value("server").toString(), QStringLiteral("\"plant.example\",7000"));

    r = qm27ctl(port(*m_b) << QStringLiteral("diff") << saved);
    QCOMPARE(r.code, 1);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith("storage_interval_s\t"));
    QVERIFY(r.out.contains("T1.relay_upper\t继电器动作值上限\t100.0\t25.5\n"));

    r = qm27ctl(port(*m_b) << QStringLiteral("write") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("已写入并核对"), 5);
    QVERIFY(r.err.contains(QStringLiteral("通信地址 1 不写入")));

    r = qm27ctl(port(*m_b) << QStringLiteral("diff") << saved);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    r = qm27ctl(port(*m_b) << QStringLiteral("get") << QStringLiteral("address"));
    QCOMPARE(r.out, QByteArray("5\n"));

    // Writing again changes nothing and says so.
    r = qm27ctl(port(*m_b) << QStringLiteral("write") << saved);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
}

void TestQm27ctl::getSetAndClock()
{
    QVERIFY(startSim(*m_a));
    Run r = qm27ctl(port(*m_a) << QStringLiteral("set") << QStringLiteral("SRH.alarm_lower")
                               << QStringLiteral("-5"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("SRH.alarm_lower\t声光报警下限\t20.0 -> -5.0\t已写入并核对\n"));
    r = qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("SRH.alarm_lower"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("-5.0\n"));
    r = qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("stored_records"));
    QCOMPARE(r.out, QByteArray("1024\n"));

    r = qm27ctl(port(*m_a) << QStringLiteral("clock"));
    QCOMPARE(r.code, 0);
    QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("年")));
    // set: read, write, read back; two gets; the clock's one function-16 write.
    QTRY_COMPARE(m_a->received().size(), 3 + 2 + 1);
    QVERIFY(m_a->received().last().startsWith(QStringLiteral("00 10 00 3C 00 07 0E")));
}

void TestQm27ctl::addressChangedOnlyWhenNamed()
{
    QVERIFY(startSim(*m_a));
    const QString profile = file(QStringLiteral("addr.json"));
    QFile f(profile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "qm27-profile", "version": 1, "settings": {"address": 9, "backlight_s": 45}})");
    f.close();

    Run r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("1") << QStringLiteral("write")
                               << profile << QStringLiteral("--with-address"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.endsWith("address\t通信地址\t1 -> 9\t已写入并核对\n"));
    QVERIFY(r.err.contains(QStringLiteral("设备现在的地址为 9")));
    // The device now answers at 9 only.
    r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("1") << QStringLiteral("get")
                           << QStringLiteral("backlight_s"));
    QCOMPARE(r.code, 1);
    r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("9") << QStringLiteral("get")
                           << QStringLiteral("backlight_s"));
    QCOMPARE(r.out, QByteArray("45\n"));
}

void TestQm27ctl::silentDeviceFails()
{
    QVERIFY(startSim(*m_a, {QStringLiteral("--silent")}));
    const Run r =
        qm27ctl(port(*m_a) << QStringLiteral("--timeout") << QStringLiteral("50") << QStringLiteral("read"));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(QStringLiteral("无应答")), qPrintable(r.err));

    const Run missing =
        qm27ctl({QStringLiteral("--port"), file(QStringLiteral("nothing.tty")), QStringLiteral("read")});
    QCOMPARE(missing.code, 1);
    QVERIFY(missing.err.contains(QStringLiteral("打开串口出错")));
}

void TestQm27ctl::strayBytesOnTheLine()
{
    // A stray byte before every third reply: each request still finds its reply behind it.
    QVERIFY(startSim(*m_a, {QStringLiteral("--noise")}));
    const QString saved = file(QStringLiteral("noisy.json"));
    Run r = qm27ctl(port(*m_a) << QStringLiteral("read") << QStringLiteral("-o") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = qm27ctl(port(*m_a) << QStringLiteral("diff") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray changed = f.readAll()
                                   .replace("\"backlight_s\": 30", "\"backlight_s\": 45")
                                   .replace("\"storage_interval_s\": 60", "\"storage_interval_s\": 61");
    QFile out(file(QStringLiteral("changed.json")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(changed);
    out.close();
    r = qm27ctl(port(*m_a) << QStringLiteral("write") << out.fileName());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("已写入并核对"), 2);
}

void TestQm27ctl::blockRefusingDevice()
{
    QVERIFY(startSim(*m_a));
    QVERIFY(startSim(*m_b, {QStringLiteral("--single")}));
    const Run a = qm27ctl(port(*m_a) << QStringLiteral("read"));
    const Run b = qm27ctl(port(*m_b) << QStringLiteral("read"));
    QCOMPARE(b.code, 0);
    const auto settingsOf = [](const QByteArray &json) {
        return QJsonDocument::fromJson(json).object().value("settings");
    };
    QCOMPARE(settingsOf(b.out), settingsOf(a.out));
    QTRY_COMPARE(m_a->received().size(), 15);
    QTRY_COMPARE(m_b->received().size(), 15 + 77);

    // The log holds one CSV line per exchange, the refused blocks as exception 03.
    const QString csv = file(QStringLiteral("b.csv"));
    QCOMPARE(qm27ctl(port(*m_b) << QStringLiteral("--log") << csv << QStringLiteral("read")).code, 0);
    QFile log(csv);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + 15 + 77);
    QVERIFY(lines.first().startsWith("time,"));
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QByteArray &l) { return l.contains("exception:03"); }));
}

void TestQm27ctl::overTcp()
{
    // The device behind a serial device server: the same commands on tcp://HOST:PORT.
    QVERIFY(startSim(*m_a, {QStringLiteral("--tcp"), QStringLiteral("0")}));
    QVERIFY(m_a->tcpPort() != 0);
    const QStringList port = {QStringLiteral("--port"),
                              QStringLiteral("tcp://127.0.0.1:%1").arg(m_a->tcpPort())};
    Run r = qm27ctl(QStringList(port)
                    << QStringLiteral("set") << QStringLiteral("backlight_s") << QStringLiteral("45"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = qm27ctl(QStringList(port) << QStringLiteral("get") << QStringLiteral("backlight_s"));
    QCOMPARE(r.out, QByteArray("45\n"));
    r = qm27ctl(QStringList(port) << QStringLiteral("read"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The whole profile, the server-address block read as one request among them.
    QVERIFY(r.out.contains("\"server\": \"") && r.out.contains("\"channels\""));

    const auto fails = [](const QString &name, const QString &reason) {
        const Run run = qm27ctl({QStringLiteral("--port"), name, QStringLiteral("read")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("打开串口出错")) && run.err.contains(reason),
                 qPrintable(run.err));
    };
    fails(QStringLiteral("tcp://qm27-test-host.invalid:4001"), QStringLiteral("无法解析主机名"));
    fails(QStringLiteral("tcp://127.0.0.1:1"), QStringLiteral("连接被拒绝"));
}

void TestQm27ctl::savedProfileKeptWhenDiskFills()
{
    QVERIFY(startSim(*m_a));
    const QString saved = file(QStringLiteral("kept.json"));
    const QByteArray old = R"({"format": "qm27-profile"})";
    QFile f(saved);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    // A profile is about 2 KB: the new one stops part-way.
    const Run r = qm27ctl(port(*m_a) << QStringLiteral("read") << QStringLiteral("-o") << saved, {}, 1000);
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(saved) && r.err.contains(QStringLiteral("原来的文件保持原样")), qPrintable(r.err));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.json")});
}

void TestQm27ctl::logKeepsWholeLinesWhenDiskFills()
{
    QVERIFY(startSim(*m_a));
    const QString csv = file(QStringLiteral("full.csv"));
    // Room for the header and a few of the read's 15 lines.
    const Run r = qm27ctl(port(*m_a) << QStringLiteral("--log") << csv << QStringLiteral("read"), {}, 700);
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.contains("\"settings\"")); // the device work went on
    QCOMPARE(r.err.count(QStringLiteral("已停止记录")), 1);
    QVERIFY2(r.err.contains(csv) && r.err.contains(QStringLiteral("文件超出了系统允许的大小")), qPrintable(r.err));
    QFile log(csv);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    QVERIFY(bytes.endsWith('\n'));
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    QVERIFY(lines.size() > 1 && lines.size() < 16);
    for (const QByteArray &line : lines)
        QCOMPARE(line.count(','), 9);
}

QTEST_GUILESS_MAIN(TestQm27ctl)
#include "tst_qm27ctl.moc"
