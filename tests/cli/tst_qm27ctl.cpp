// qm27ctl as a script runs it, against qm27-sim on pseudo-terminals: exit codes, what goes to standard
// output and standard error, --help of every command, bad usage that sends nothing (files that are not
// files, too large or not a log among it), copying one device's configuration to another, one setting,
// the clock, a silent device and block-read fallback, a disk that fills under -o and --log; on a bus of
// several devices: writes to unit 0, a new address already taken, the JSON report, diff's exit codes, a
// signal during a write and one lock per port.
#include "support/chinese.h"
#include "support/filesizelimit.h"
#include "support/simprocess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// The result of one qm27ctl run; the defaults, code -1 and empty output, are what qm27ctl()
// returns when the process did not start, did not finish in time or did not exit normally.
struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

// fileSizeLimit, when given, stops qm27ctl's writes to regular files at that size, as a full disk does.
Run qm27ctl(const QStringList &args, const QByteArray &input = {}, rlim_t fileSizeLimit = 0)
{
    // A zero limit leaves the child unlimited; a positive one is applied in the child before
    // qm27ctl runs, through FileSizeLimit's modifier.
    QProcess p;
    if (fileSizeLimit > 0)
        p.setChildProcessModifier(FileSizeLimit::childModifier(fileSizeLimit));
    p.start(QStringLiteral(QM27CTL_PATH), args);
    if (!p.waitForStarted(10000))
        return {};
    // Input is written only when given, but the write channel is closed either way, so a program
    // reading standard input sees its end instead of waiting for more.
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // A run hanging past 60 seconds is killed and reported as an empty Run, whose code -1 fails
    // any check on the exit code.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // A crash counts as -1 rather than its exit code; standard output stays bytes for JSON
    // parsing, while standard error is decoded for message checks.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// Every setting of a factory-fresh device changed (the address aside): about 75 writes.
QByteArray changedEverywhere(QByteArray profile)
{
    // The replacements run in order, each over every occurrence, so 100.0 becomes 90.0 before the
    // shorter patterns are tried; only exact ": value" forms, "true" and "domain" are touched,
    // which leaves the integer address alone.
    return profile.replace(": 100.0", ": 90.0")
        .replace(": 20.0", ": 10.0")
        .replace(": 1.0", ": 2.0")
        .replace(": 0.0", ": 0.5")
        .replace("true", "false")
        .replace("\"domain\"", "\"ip\"");
}

// The lock file QSerialPort keeps for the device at ttyPath, in the first lock directory that holds one.
QString lockFileOf(const QString &ttyPath)
{
    // mid(5) drops a leading "/dev/" and the remaining slashes become underscores: "/dev/pts/3"
    // gives "LCK..pts_3".
    const QString name = QStringLiteral("LCK..") + ttyPath.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The directories are tried in order and the first existing file wins; an empty result means
    // no lock was found in any of them.
    for (const char *dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                            "/var/lock/lockdev", "/run/lock"}) {
        const QString path = QDir(QString::fromLatin1(dir)).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

qsizetype writesIn(const QStringList &frames)
{
    // Frames are logged as spaced hex text, so characters 3 and 4 are the second byte, the Modbus
    // function code; 06 is the single-register write.
    return std::count_if(frames.begin(), frames.end(),
                         [](const QString &f) { return f.mid(3, 2) == QLatin1String("06"); });
}

} // namespace

// Each test runs qm27ctl as a separate process against one or two qm27-sim instances and checks
// its exit code, its output and the frames the simulator logged.
class TestQm27ctl : public QObject
{
    Q_OBJECT
private slots:
    // init runs before each test function and each data row, so every case starts with two fresh
    // simulators not yet started; cleanup releases them.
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
    void writeToUnit0NeedsOneDevice_data();
    void writeToUnit0NeedsOneDevice();
    void newAddressAlreadyTaken();
    void diffExitCodes_data();
    void diffExitCodes();
    void jsonReport();
    void signalEndsWriteWithReport_data();
    void signalEndsWriteWithReport();
    void oneLockPerDevice();
    void englishHasNoChinese_data();
    void englishHasNoChinese();
    void jsonSameInBothLanguages_data();
    void jsonSameInBothLanguages();

private:
    // A profile file with every setting changed, from the device at sim (unit 1), whose log is then
    // cleared.
    QString changedProfile(SimProcess &sim);
    // qm27ctl writing a profile that differs everywhere to a paced device: many seconds of requests.
    void startLongWrite(QProcess &p);
    bool startSim(SimProcess &sim, const QStringList &options = {});
    // Commands reach the simulator through its linkPath; oneLockPerDevice opens its ttyPath
    // instead.
    QStringList port(const SimProcess &sim) const { return {QStringLiteral("--port"), sim.linkPath()}; }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // One temporary directory serves the whole run, so files of earlier cases may remain; m_sims
    // is never reset, which keeps each simulator's tty name and changed-profile name unique.
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_a, m_b;
    int m_sims = 0;
};

bool TestQm27ctl::startSim(SimProcess &sim, const QStringList &options)
{
    // The run's first simulator gets dev-1.tty, the next dev-2.tty, and so on.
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
    // The empty command stands for qm27ctl's own help, in a row named "qm27ctl".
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
    // Each command's help must show its own usage line, the command followed by its options.
    if (!command.isEmpty())
        QVERIFY(QString::fromUtf8(r.out).contains(command + QStringLiteral(" [选项]")));
}

void TestQm27ctl::badUsageSendsNothing_data()
{
    QTest::addColumn<QStringList>("args");   // after --port DEVICE
    QTest::addColumn<QByteArray>("profile"); // written to bad.json when not empty
    QTest::addColumn<QString>("said");
    // A minimal valid profile; rows derived from it differ from it only in the fault under test.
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
    // 4 << 20 is 4 MiB of spaces after a valid start, so the refusal must come from the size, not
    // from the GARBAGE at the end.
    QTest::newRow("profile too large, its start valid")
        << QStringList{"write", "@bad.json"} << ok + QByteArray(4 << 20, ' ') + "GARBAGE" << "文件过大";
}

void TestQm27ctl::badUsageSendsNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, profile);
    QFETCH(QString, said);
    QVERIFY(startSim(*m_a));
    // bad.json is written only for rows that give a profile.
    if (!profile.isEmpty()) {
        QFile f(file(QStringLiteral("bad.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(profile);
    }
    const QByteArray pipe = QFile::encodeName(file(QStringLiteral("pipe")));
    // The pipe may remain from an earlier row and mkfifo fails on an existing path, so it is
    // removed first.
    QFile::remove(file(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // Each "@" becomes the temporary directory plus a slash, so "@bad.json" names the file just
    // written.
    args.replaceInStrings(QStringLiteral("@"), m_dir.path() + QLatin1Char('/'));
    const Run r = qm27ctl(port(*m_a) + args);
    // Exit code 2 for bad usage, apart from 1 for device failures, as diffExitCodes also checks.
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    struct stat st = {};
    // The named pipe must still be a FIFO afterwards, not replaced by a regular file.
    QVERIFY(::stat(pipe.constData(), &st) == 0 && S_ISFIFO(st.st_mode));

    // The next request is the first the device has seen.
    QCOMPARE(qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("reconnect")).code, 0);
    // A single request seen by the device means the bad run before it sent nothing.
    QTRY_COMPARE(m_a->received().size(), 1);
}

void TestQm27ctl::copyConfigurationToAnotherDevice()
{
    QVERIFY(startSim(*m_a));
    QVERIFY(startSim(*m_b, {QStringLiteral("--address"), QStringLiteral("5")}));
    // Five settings are changed on A and each is confirmed by read-back, so the saved profile
    // differs from B's defaults in exactly those five.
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
    // The saved profile keeps the server value with its inner quotes.
    QCOMPARE(settings.value("server").toString(), QStringLiteral("\"plant.example\",7000"));

    r = qm27ctl(port(*m_b) << QStringLiteral("diff") << saved);
    // diff exits 1 on differences and prints one tab-separated line per differing setting, giving
    // key, caption, device value and file value; the address, 1 against 5, is not among the five
    // lines.
    QCOMPARE(r.code, 1);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).startsWith("storage_interval_s\t"));
    QVERIFY(r.out.contains("T1.relay_upper\t继电器动作值上限\t100.0\t25.5\n"));

    r = qm27ctl(port(*m_b) << QStringLiteral("write") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.count("已写入并核对"), 5);
    // The address in the file is reported on standard error as not written.
    QVERIFY(r.err.contains(QStringLiteral("通信地址 1 不写入")));

    r = qm27ctl(port(*m_b) << QStringLiteral("diff") << saved);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    r = qm27ctl(port(*m_b) << QStringLiteral("get") << QStringLiteral("address"));
    // B keeps its own address 5 after taking A's configuration.
    QCOMPARE(r.out, QByteArray("5\n"));

    // Writing again changes nothing and says so.
    r = qm27ctl(port(*m_b) << QStringLiteral("write") << saved);
    // A second write has nothing left to change: exit 0 and no output.
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
}

void TestQm27ctl::getSetAndClock()
{
    QVERIFY(startSim(*m_a));
    // No --unit is given, so the request goes to unit 0 and first asks the lone device for its
    // address, as the frame count below reckons.
    Run r = qm27ctl(port(*m_a) << QStringLiteral("set") << QStringLiteral("SRH.alarm_lower")
                               << QStringLiteral("-5"));
    QCOMPARE(r.code, 0);
    // The line gives key, caption, old -> new value and the write state, separated by tabs.
    QCOMPARE(r.out, QByteArray("SRH.alarm_lower\t声光报警下限\t20.0 -> -5.0\t已写入并核对\n"));
    r = qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("SRH.alarm_lower"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("-5.0\n"));
    r = qm27ctl(port(*m_a) << QStringLiteral("get") << QStringLiteral("stored_records"));
    QCOMPARE(r.out, QByteArray("1024\n"));

    r = qm27ctl(port(*m_a) << QStringLiteral("clock"));
    QCOMPARE(r.code, 0);
    QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("年")));
    // set at unit 0: the address asked for, read, write, read back; two gets; the clock at unit 0: the
    // address asked for, its one function-16 write.
    QTRY_COMPARE(m_a->received().size(), 4 + 2 + 2);
    // The first frame logged is the address request; the last begins as the clock's function-16
    // write.
    QCOMPARE(m_a->received().first(), QStringLiteral("00 03 00 01 00 01 D4 1B"));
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

    // --with-address lets the file's address be written; its line comes last in the output.
    Run r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("1") << QStringLiteral("write")
                               << profile << QStringLiteral("--with-address"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.endsWith("address\t通信地址\t1 -> 9\t已写入并核对\n"));
    QVERIFY(r.err.contains(QStringLiteral("设备现在的地址为 9")));
    // The device now answers at 9 only.
    r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("1") << QStringLiteral("get")
                           << QStringLiteral("backlight_s"));
    // Nothing answers at the old address any more, so get exits 1.
    QCOMPARE(r.code, 1);
    r = qm27ctl(port(*m_a) << QStringLiteral("--unit") << QStringLiteral("9") << QStringLiteral("get")
                           << QStringLiteral("backlight_s"));
    QCOMPARE(r.out, QByteArray("45\n"));
}

void TestQm27ctl::silentDeviceFails()
{
    QVERIFY(startSim(*m_a, {QStringLiteral("--silent")}));
    // A 50 ms timeout keeps the silent read short; the error must be exactly one line.
    const Run r =
        qm27ctl(port(*m_a) << QStringLiteral("--timeout") << QStringLiteral("50") << QStringLiteral("read"));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(QStringLiteral("无应答")), qPrintable(r.err));

    // A path with no device behind it fails to open, also with exit code 1.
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
    // Two saved values are edited in place; the search strings must match the saved format
    // exactly, or the write below would find fewer changes.
    const QByteArray changed = f.readAll()
                                   .replace("\"backlight_s\": 30", "\"backlight_s\": 45")
                                   .replace("\"storage_interval_s\": 60", "\"storage_interval_s\": 61");
    QFile out(file(QStringLiteral("changed.json")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(changed);
    out.close();
    r = qm27ctl(port(*m_a) << QStringLiteral("write") << out.fileName());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Only the two edited settings are written and verified, despite the noise.
    QCOMPARE(r.out.count("已写入并核对"), 2);
}

void TestQm27ctl::blockRefusingDevice()
{
    QVERIFY(startSim(*m_a));
    // The second simulator runs with --single; its read must still give the same settings as the
    // plain one.
    QVERIFY(startSim(*m_b, {QStringLiteral("--single")}));
    const Run a = qm27ctl(port(*m_a) << QStringLiteral("read"));
    const Run b = qm27ctl(port(*m_b) << QStringLiteral("read"));
    QCOMPARE(b.code, 0);
    const auto settingsOf = [](const QByteArray &json) {
        return QJsonDocument::fromJson(json).object().value("settings");
    };
    // The settings read are identical either way; only the request counts differ.
    QCOMPARE(settingsOf(b.out), settingsOf(a.out));
    QTRY_COMPARE(m_a->received().size(), 15);
    // The plain device takes 15 requests for a read; the --single one takes 77 more.
    QTRY_COMPARE(m_b->received().size(), 15 + 77);

    // The log holds one CSV line per exchange, the refused blocks as exception 03.
    const QString csv = file(QStringLiteral("b.csv"));
    QCOMPARE(qm27ctl(port(*m_b) << QStringLiteral("--log") << csv << QStringLiteral("read")).code, 0);
    QFile log(csv);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    // A header line plus one line per request the device received.
    QCOMPARE(lines.size(), 1 + 15 + 77);
    QVERIFY(lines.first().startsWith("time,"));
    QVERIFY(std::any_of(lines.begin(), lines.end(),
                        [](const QByteArray &l) { return l.contains("exception:03"); }));
}

void TestQm27ctl::overTcp()
{
    // The device behind a serial device server: the same commands on tcp://HOST:PORT.
    QVERIFY(startSim(*m_a, {QStringLiteral("--tcp"), QStringLiteral("0")}));
    // The simulator is started with --tcp 0 and the port it listens on is read back through
    // tcpPort().
    QVERIFY(m_a->tcpPort() != 0);
    const QStringList port = {QStringLiteral("--port"),
                              QStringLiteral("tcp://127.0.0.1:%1").arg(m_a->tcpPort())};
    // port is const here, so each run appends its arguments to a copy.
    Run r = qm27ctl(QStringList(port)
                    << QStringLiteral("set") << QStringLiteral("backlight_s") << QStringLiteral("45"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = qm27ctl(QStringList(port) << QStringLiteral("get") << QStringLiteral("backlight_s"));
    QCOMPARE(r.out, QByteArray("45\n"));
    r = qm27ctl(QStringList(port) << QStringLiteral("read"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The whole profile, the server-address block read as one request among them.
    QVERIFY(r.out.contains("\"server\": \"") && r.out.contains("\"channels\""));

    // Both failures happen at open time and are reported like a serial port that cannot be opened,
    // with the reason added.
    const auto fails = [](const QString &name, const QString &reason) {
        const Run run = qm27ctl({QStringLiteral("--port"), name, QStringLiteral("read")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("打开串口出错")) && run.err.contains(reason),
                 qPrintable(run.err));
    };
    // .invalid is a reserved top-level domain that never resolves; port 1 on loopback is expected
    // to have no listener.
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
    // With a 1000-byte limit the write of the roughly 2 KB profile fails: exit 1 and nothing on
    // standard output.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    // The error names the file and says the old one is kept.
    QVERIFY2(r.err.contains(saved) && r.err.contains(QStringLiteral("原来的文件保持原样")), qPrintable(r.err));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old contents survive byte for byte.
    QCOMPARE(f.readAll(), old);
    // No leftover partial or temporary file starting with "kept" remains, hidden ones included.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.json")});
}

void TestQm27ctl::logKeepsWholeLinesWhenDiskFills()
{
    QVERIFY(startSim(*m_a));
    const QString csv = file(QStringLiteral("full.csv"));
    // Room for the header and a few of the read's 15 lines.
    const Run r = qm27ctl(port(*m_a) << QStringLiteral("--log") << csv << QStringLiteral("read"), {}, 700);
    // A 700-byte limit leaves room for the header and a few of the read's lines.
    QCOMPARE(r.code, 1);
    // Logging stopped but the read itself finished and printed its profile, though the exit code
    // is 1.
    QVERIFY(r.out.contains("\"settings\"")); // the device work went on
    // The stop is reported once, not again for each later exchange.
    QCOMPARE(r.err.count(QStringLiteral("已停止记录")), 1);
    QVERIFY2(r.err.contains(csv) && r.err.contains(QStringLiteral("文件超出了系统允许的大小")), qPrintable(r.err));
    QFile log(csv);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    // The log ends on a newline and every line has as many commas as the header: no line was cut
    // part-way.
    QVERIFY(bytes.endsWith('\n'));
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    QVERIFY(lines.size() > 1 && lines.size() < 16);
    for (const QByteArray &line : lines)
        QCOMPARE(line.count(','), lines.first().count(','));
}

void TestQm27ctl::startLongWrite(QProcess &p)
{
    // A failing QVERIFY here returns only from this helper, so its callers check
    // QTest::currentTestFailed() after it.
    QVERIFY(startSim(*m_a, {QStringLiteral("--pace")}));
    const QString changed = changedProfile(*m_a);
    QVERIFY(!changed.isEmpty());
    // The simulator runs with --pace, so writing the profile changed everywhere lasts long enough
    // for the signal and lock tests to act during it.
    p.start(QStringLiteral(QM27CTL_PATH), port(*m_a) << QStringLiteral("--unit") << QStringLiteral("1")
                                                     << QStringLiteral("write") << changed);
    QVERIFY(p.waitForStarted(10000));
}

QString TestQm27ctl::changedProfile(SimProcess &sim)
{
    // Any failure returns an empty path, which callers check.
    const Run read = qm27ctl(port(sim) << QStringLiteral("--unit") << QStringLiteral("1") << QStringLiteral("read"));
    if (read.code != 0)
        return {};
    // m_sims in the name gives each simulator's changed profile its own file.
    const QString path = file(QStringLiteral("changed-%1.json").arg(m_sims));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(changedEverywhere(read.out)) < 0)
        return {};
    // The read's 15 requests leave the device's log before the caller looks at it.
    if (!QTest::qWaitFor([&sim] { return sim.received().size() >= 15; }, 30000))
        return {};
    // The log is cleared only after the wait, so the caller's counts of received frames start at
    // zero.
    sim.clearLog();
    return path;
}

void TestQm27ctl::writeToUnit0NeedsOneDevice_data()
{
    QTest::addColumn<QStringList>("args"); // after --port DEVICE, at unit 0
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("clocksSet"); // function-16 writes to the clock each device took
    QTest::newRow("set") << QStringList{"set", "backlight_s", "45"} << 1 << 0;
    QTest::newRow("write") << QStringList{"write", "@changed"} << 1 << 0;
    QTest::newRow("clock") << QStringList{"clock"} << 1 << 0;
    // Every clock on purpose: the collided reply is no failure.
    QTest::newRow("clock --broadcast") << QStringList{"clock", "--broadcast"} << 0 << 1;
}

void TestQm27ctl::writeToUnit0NeedsOneDevice()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(int, clocksSet);
    // Three addresses behind one port, so a request at unit 0 draws colliding replies.
    QVERIFY(startSim(*m_a, {QStringLiteral("--address"), QStringLiteral("1,5,9")}));
    const QString changed = changedProfile(*m_a);
    QVERIFY(!changed.isEmpty());
    // changedProfile has cleared the log, so only this run's frames are counted below.
    args.replaceInStrings(QStringLiteral("@changed"), changed);
    const Run r = qm27ctl(port(*m_a) + args);
    QCOMPARE(r.code, code);
    if (code != 0) {
        QVERIFY(r.out.isEmpty());
        // The refusal names several devices and points to --unit.
        QVERIFY2(r.err.contains(QStringLiteral("多台设备")) && r.err.contains(QStringLiteral("--unit")),
                 qPrintable(r.err));
    } else {
        QVERIFY2(r.err.contains(QStringLiteral("所有设备")), qPrintable(r.err));
        QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("年")));
    }
    // Nothing but the read of the address (tried once more after the collision), or the clock meant
    // for every device.
    const QString asked = QStringLiteral("00 03 00 01 00 01 D4 1B");
    if (clocksSet) {
        // With --broadcast exactly one frame goes out, the clock write, and no address request.
        QTRY_COMPARE(m_a->received().size(), 1);
        QVERIFY(m_a->received().first().startsWith(QStringLiteral("00 10 00 3C")));
    } else {
        // Without it, only the address request arrives, twice, and no write at all.
        QTRY_COMPARE(m_a->received(), (QStringList{asked, asked}));
    }
}

void TestQm27ctl::newAddressAlreadyTaken()
{
    QVERIFY(startSim(*m_a, {QStringLiteral("--address"), QStringLiteral("1,5,9")}));
    const QStringList unit9 = port(*m_a) << QStringLiteral("--unit") << QStringLiteral("9");
    // Moving the device at 9 to address 5 finds a device already answering there and is refused
    // before any change.
    Run r = qm27ctl(QStringList(unit9) << QStringLiteral("set") << QStringLiteral("address") << QStringLiteral("5"));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QStringLiteral("通信地址 5 上已有设备应答")), qPrintable(r.err));
    r = qm27ctl(QStringList(unit9) << QStringLiteral("get") << QStringLiteral("address"));
    // The device still answers at 9, so nothing was written.
    QCOMPARE(r.out, QByteArray("9\n"));

    // A free address is written as before.
    r = qm27ctl(QStringList(unit9) << QStringLiteral("set") << QStringLiteral("address") << QStringLiteral("7"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.endsWith("9 -> 7\t已写入并核对\n"));
}

void TestQm27ctl::diffExitCodes_data()
{
    // The expected codes: 0 when the same, 1 when different, 2 for a bad file, a silent device or
    // a missing port.
    QTest::addColumn<QString>("device"); // "", "silent", or "missing" for a port that is not there
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("code");
    const QByteArray same = R"({"format": "qm27-profile", "version": 1, "settings": {"backlight_s": 30}})";
    QTest::newRow("same") << QString() << same << 0;
    QTest::newRow("different") << QString() << QByteArray(same).replace("30", "45") << 1;
    QTest::newRow("bad file") << QString() << QByteArray("{") << 2;
    QTest::newRow("no device") << QStringLiteral("silent") << same << 2;
    QTest::newRow("port missing") << QStringLiteral("missing") << same << 2;
}

void TestQm27ctl::diffExitCodes()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, profile);
    QFETCH(int, code);
    QStringList options;
    if (device == QLatin1String("silent"))
        options << QStringLiteral("--silent");
    QVERIFY(startSim(*m_a, options));
    QFile f(file(QStringLiteral("diff.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(profile);
    f.close();
    const QStringList where = device == QLatin1String("missing")
                                  ? QStringList{QStringLiteral("--port"), file(QStringLiteral("none.tty"))}
                                  : port(*m_a);
    // A 50 ms timeout keeps the silent case short.
    const Run r = qm27ctl(QStringList(where) << QStringLiteral("--timeout") << QStringLiteral("50")
                                             << QStringLiteral("diff") << f.fileName());
    QCOMPARE(r.code, code);
}

void TestQm27ctl::jsonReport()
{
    QVERIFY(startSim(*m_a));
    QFile f(file(QStringLiteral("some.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file's address 3 appears in none of the reports below, as no --with-address is given;
    // reconnect already matches the device.
    f.write(R"({"format": "qm27-profile", "version": 1,
                "settings": {"address": 3, "reconnect": true, "backlight_s": 45, "storage_interval_s": 61}})");
    f.close();
    // Reports come either as a top-level array or as an object holding a settings array; both fold
    // into a map of key to state.
    const auto states = [](const QByteArray &json) {
        QMap<QString, QString> byKey;
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const QJsonArray list = doc.isArray() ? doc.array() : doc.object().value("settings").toArray();
        for (const QJsonValue &v : list)
            byKey.insert(v.toObject().value("key").toString(), v.toObject().value("state").toString());
        return byKey;
    };
    using States = QMap<QString, QString>;

    Run r = qm27ctl(port(*m_a) << QStringLiteral("diff") << QStringLiteral("--json") << f.fileName());
    QCOMPARE(r.code, 1);
    QCOMPARE(states(r.out), (States{{"reconnect", "unchanged"}, {"backlight_s", "differs"},
                                    {"storage_interval_s", "differs"}}));

    // A dry run writes nothing: the differing settings report not_written, with exit 0.
    r = qm27ctl(port(*m_a) << QStringLiteral("write") << QStringLiteral("--json") << QStringLiteral("--dry-run")
                           << f.fileName());
    QCOMPARE(r.code, 0);
    QCOMPARE(states(r.out), (States{{"reconnect", "unchanged"}, {"backlight_s", "not_written"},
                                    {"storage_interval_s", "not_written"}}));

    r = qm27ctl(port(*m_a) << QStringLiteral("write") << QStringLiteral("--json") << f.fileName());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(report.value("status").toString(), QStringLiteral("done"));
    QCOMPARE(states(r.out), (States{{"reconnect", "unchanged"}, {"backlight_s", "verified"},
                                    {"storage_interval_s", "verified"}}));
    // Index 2 of the settings array must be backlight_s, whose report carries the value before and
    // the one read back.
    const QJsonObject backlight = report.value("settings").toArray().at(2).toObject();
    QCOMPARE(backlight.value("key").toString(), QStringLiteral("backlight_s"));
    QCOMPARE(backlight.value("before").toInt(), 30);
    QCOMPARE(backlight.value("read_back").toInt(), 45);
}

void TestQm27ctl::signalEndsWriteWithReport_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestQm27ctl::signalEndsWriteWithReport()
{
    QFETCH(int, signal);
    QProcess p;
    startLongWrite(p);
    // Stops here when startLongWrite failed.
    if (QTest::currentTestFailed())
        return;
    // Waits for at least three write frames, so the signal lands during the write.
    QTRY_VERIFY_WITH_TIMEOUT(writesIn(m_a->received()) >= 3, 30000);
    const QString lock = lockFileOf(m_a->ttyPath());
    // The lock must exist while the write runs, so that its removal can be checked below.
    QVERIFY2(!lock.isEmpty(), qPrintable(m_a->ttyPath()));
    QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // A normal exit with 128 plus the signal number: the signal was handled, not fatal.
    QCOMPARE(p.exitCode(), 128 + signal);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The report of what was written before the signal, the rest listed as not written.
    const qsizetype writes = out.count(QStringLiteral("设备已应答写入"));
    // Some but not all writes were done; the bound of 70 stays under the roughly 75 writes of the
    // whole profile.
    QVERIFY(writes >= 3 && writes < 70);
    // The report's count of written settings matches the write frames the device received.
    QTRY_COMPARE(writesIn(m_a->received()), writes);
    QVERIFY(out.count(QStringLiteral("\t未写入")) > 0);
    QVERIFY2(err.contains(QStringLiteral("收到信号 %1").arg(signal)), qPrintable(err));
    // The lock file is gone after the run ended by the signal.
    QVERIFY2(!QFileInfo::exists(lock), qPrintable(lock));
}

void TestQm27ctl::oneLockPerDevice()
{
    // One program holds the device under its link's name...
    QProcess p;
    startLongWrite(p);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(writesIn(m_a->received()) >= 1, 30000);
    // ...another, opening it by its own name, is told it is taken.
    const Run r = qm27ctl({QStringLiteral("--port"), m_a->ttyPath(), QStringLiteral("--unit"), QStringLiteral("1"),
                           QStringLiteral("get"), QStringLiteral("backlight_s")});
    // The second program reaches the device through ttyPath while the first used linkPath; it must
    // still fail with exit 1 and be told the port is taken.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("占用")), qPrintable(r.err));
    QVERIFY(p.waitForFinished(60000));
    // The first program's write still completes with exit 0.
    QCOMPARE(p.exitCode(), 0);
}

void TestQm27ctl::englishHasNoChinese_data()
{
    QTest::addColumn<QString>("program");  // "qm27ctl" or "qm27-sim"
    QTest::addColumn<QStringList>("args"); // after --lang en
    QTest::addColumn<int>("code");
    QTest::newRow("qm27ctl --help") << "qm27ctl" << QStringList{"--help"} << 0;
    // Every command's help, scan and ports included, which helpOfEveryCommand does not cover.
    for (const char *c : {"read", "write", "diff", "get", "set", "clock", "scan", "ports"})
        QTest::newRow(qPrintable(QStringLiteral("%1 --help").arg(QLatin1String(c))))
            << "qm27ctl" << QStringList{QString::fromLatin1(c), "--help"} << 0;
    QTest::newRow("bad --unit") << "qm27ctl" << QStringList{"--unit", "300", "read"} << 2;
    QTest::newRow("bad --timeout") << "qm27ctl" << QStringList{"--timeout", "0", "read"} << 2;
    QTest::newRow("missing port") << "qm27ctl" << QStringList{"read"} << 2;
    QTest::newRow("unknown command") << "qm27ctl" << QStringList{"fetch"} << 2;
    QTest::newRow("missing command") << "qm27ctl" << QStringList{} << 2;
    QTest::newRow("get unknown key") << "qm27ctl" << QStringList{"get", "T9.relay_upper"} << 2;
    QTest::newRow("qm27-sim --help") << "qm27-sim" << QStringList{"--help"} << 0;
    // A bad qm27-sim option exits 2 as well.
    QTest::newRow("qm27-sim bad option") << "qm27-sim" << QStringList{"--split", "0"} << 2;
}

void TestQm27ctl::englishHasNoChinese()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QProcess p;
    p.start(program == QLatin1String("qm27ctl") ? QStringLiteral(QM27CTL_PATH)
                                                : QStringLiteral(QM27_SIM_PATH),
            QStringList{QStringLiteral("--lang"), QStringLiteral("en")} + args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), code);
    // Both output channels together must say something and contain no Chinese.
    const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY(!said.isEmpty());
    QVERIFY2(!hasChinese(said), qPrintable(said));
}

void TestQm27ctl::jsonSameInBothLanguages_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("args"); // after --port DEVICE; @ is the temporary directory
    QTest::addColumn<int>("code");
    QTest::newRow("read") << QStringList() << QStringList{"read"} << 0;
    QTest::newRow("diff, different") << QStringList() << QStringList{"diff", "--json", "@some.json"} << 1;
    QTest::newRow("write, dry run") << QStringList()
                                    << QStringList{"write", "--dry-run", "--json", "@some.json"} << 0;
    // A silent simulator with a 30 ms timeout gives a failing write, exit 1, still reported as
    // JSON.
    QTest::newRow("write, no reply") << QStringList{"--silent"}
                                     << QStringList{"--unit", "1",      "--timeout", "30",
                                                    "write",  "--json", "@some.json"}
                                     << 1;
    QTest::newRow("scan") << QStringList()
                          << QStringList{"scan", "--from", "1", "--to", "2", "--timeout", "200", "--json"}
                          << 0;
}

// What the same command says in English and in Chinese: standard output byte for byte (apart from the
// time a read took place and a scan's duration) and the exit code.
void TestQm27ctl::jsonSameInBothLanguages()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QVERIFY(startSim(*m_a, simOptions));
    QFile f(file(QStringLiteral("some.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "qm27-profile", "version": 1,
                "settings": {"reconnect": false, "backlight_s": 45, "channels": {"T1": {"relay_upper": 25.5}}}})");
    f.close();
    args.replaceInStrings(QStringLiteral("@"), m_dir.path() + QLatin1Char('/'));
    // Lines with a read's time or an elapsed_ms differ between runs and are dropped before
    // comparing.
    const auto steady = [](const QByteArray &out) {
        QByteArrayList lines = out.split('\n');
        lines.removeIf(
            [](const QByteArray &l) { return l.contains("\"time\":") || l.contains("\"elapsed_ms\":"); });
        return lines.join('\n');
    };
    QList<Run> runs;
    // zh runs first and en second; each must exit with the expected code and print a JSON object
    // or array.
    for (const char *language : {"zh", "en"}) {
        runs << qm27ctl(QStringList{QStringLiteral("--lang"), QString::fromLatin1(language)} + port(*m_a) +
                        args);
        QVERIFY2(runs.last().code == code, qPrintable(runs.last().err));
        QVERIFY(QJsonDocument::fromJson(runs.last().out).isObject() ||
                QJsonDocument::fromJson(runs.last().out).isArray());
    }
    // Standard output, its steady lines only, must be equal byte for byte.
    QCOMPARE(steady(runs[1].out), steady(runs[0].out));
    // The messages, where there are any, are the translated ones.
    QVERIFY(runs[0].err.isEmpty() || runs[0].err != runs[1].err);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestQm27ctl)
#include "tst_qm27ctl.moc"
