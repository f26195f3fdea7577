// The qm27-sim program on a real pseudo-terminal, reached through the program's own serial adapter
// or a plain descriptor, and on TCP: start on a chosen link, exchange requests, options, several
// devices on one bus, stop by signal, refuse bad command lines.
#include "link/crc.h"
#include "link/serialadapter.h"
#include "support/simprocess.h"
#include "support/openport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 10000;

// QByteArray::fromHex skips characters that are not hex digits, so the spaced byte listings used
// throughout become raw bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a whole frame from its body: the crc16 of the body is appended low byte first, then high
// byte, so tests never spell out the two check bytes.
QByteArray framed(const char *text)
{
    const QByteArray body = hex(text);
    const quint16 crc = crc16(body.constData(), body.size());
    return body + char(crc & 0xFF) + char(crc >> 8);
}

// lstat examines the path itself, not its target, so a dangling link still counts; false when the
// path is missing or is anything but a link.
bool isSymLink(const QString &path)
{
    // Value-initialised so no field is indeterminate if lstat fails.
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// One qm27-sim child on a link inside a temporary directory, stopped by its own handle at the end.
struct Sim
{
    // Declared first so it is destroyed last, after the destructor body has stopped the child that
    // keeps its link inside it.
    QTemporaryDir dir;
    QProcess process;
    // Path of the symbolic link the child is told to create; tty receives the device path the
    // child prints as its first line of output.
    QString link;
    QString tty;
    // Standard error gathered so far by logHas and logCapture; it only grows, so each pattern is
    // matched against the whole history of the run.
    QByteArray log;

    // A child still running gets terminate first, kill only if it has not finished within the
    // timeout, and then another wait so it is reaped before QProcess goes away.
    ~Sim()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(TimeoutMs))
            process.kill();
        process.waitForFinished(TimeoutMs);
    }

    bool start(const QStringList &options)
    {
        // --link goes ahead of the caller's options, so every start names the same path inside the
        // temporary directory.
        link = dir.filePath(QStringLiteral("qm27.tty"));
        process.start(QStringLiteral(QM27_SIM_PATH), QStringList{QStringLiteral("--link"), link} + options);
        // An empty first line means the child printed nothing in time or exited first, and start
        // reports failure.
        tty = readLine();
        return !tty.isEmpty();
    }

    // Starts without a link (for --no-pty) and returns at once.
    void startBare(const QStringList &options) { process.start(QStringLiteral(QM27_SIM_PATH), options); }

    // The next line of standard output; empty when none comes.
    QString readLine()
    {
        // Waits until a whole line is buffered or the child has exited; the second canReadLine
        // check turns an exit without a complete line, like a timeout, into an empty result.
        if (!QTest::qWaitFor(
                [this] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
                TimeoutMs) ||
            !process.canReadLine()) {
            return {};
        }
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    // The port of a "tcp 127.0.0.1:PORT" line of standard output; 0 when the next line is not one.
    quint16 tcpPort()
    {
        // Static so it is compiled once; anchored at both ends, so any other first line gives port
        // 0, which the callers treat as failure.
        static const QRegularExpression re(QStringLiteral(R"(^tcp 127\.0\.0\.1:(\d+)$)"));
        const auto m = re.match(readLine());
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }

    // The text captured by the first group of pattern in the log, once it is there.
    QString logCapture(const QString &pattern)
    {
        // MultilineOption lets ^ and $ match at each log line rather than only at the ends of the
        // whole log.
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        QString captured;
        (void)QTest::qWaitFor(
            [&] {
                // Each poll appends whatever new standard error is available before matching
                // again.
                log += process.readAllStandardError();
                const auto m = re.match(QString::fromLocal8Bit(log));
                captured = m.captured(1);
                return m.hasMatch();
            },
            TimeoutMs);
        // Stays empty when the pattern never matched within the timeout.
        return captured;
    }

    // True as soon as the pattern appears anywhere in the accumulated log; false only after the
    // whole timeout has passed.
    bool logHas(const QString &pattern)
    {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        return QTest::qWaitFor(
            [&] {
                log += process.readAllStandardError();
                return re.match(QString::fromLocal8Bit(log)).hasMatch();
            },
            TimeoutMs);
    }
};

// Sends a request and gathers the answer until it has n bytes (or the wait runs out).
QByteArray exchange(SerialAdapter &port, const QByteArray &request, qsizetype n)
{
    // Drops bytes already buffered so leftovers from an earlier exchange are not counted as this
    // answer.
    port.readAll();
    port.write(request);
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += port.readAll();
            // Stops once at least n bytes are in; more than n can come back if they arrive in one
            // read, fewer on a timeout, and either way the caller's comparison fails.
            return got.size() >= n;
        },
        TimeoutMs);
    return got;
}

// A client of the pseudo-terminal that leaves its settings alone, as a script would.
struct PlainClient
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal; O_NONBLOCK
    // lets receive poll without blocking. No terminal settings are changed. fd is negative when
    // open fails, which the tests check.
    explicit PlainClient(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~PlainClient()
    {
        // Only a descriptor that actually opened is closed.
        if (fd >= 0)
            ::close(fd);
    }
    void send(const QByteArray &bytes)
    {
        // Inside this void member a failing QCOMPARE records the failure and returns from send
        // only; the calling test carries on.
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Gathers what arrives until there are n bytes (or the wait runs out).
    QByteArray receive(qsizetype n)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                char buf[256];
                // With O_NONBLOCK the read returns -1 at once when nothing has arrived, so only
                // positive counts are appended and the wait keeps polling.
                const ssize_t k = ::read(fd, buf, sizeof buf);
                if (k > 0)
                    got.append(buf, k);
                return got.size() >= n;
            },
            TimeoutMs);
        return got;
    }
    QByteArray exchange(const QByteArray &request, qsizetype n)
    {
        send(request);
        return receive(n);
    }

    int fd;
};

// The same pattern as exchange over a TCP socket: stale bytes discarded, request written, answer
// gathered up to n bytes or the timeout.
QByteArray tcpExchange(QTcpSocket &socket, const QByteArray &request, qsizetype n)
{
    socket.readAll();
    socket.write(request);
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += socket.readAll();
            return got.size() >= n;
        },
        TimeoutMs);
    return got;
}

// 9 + 27 + 3 = 39 bytes with the check bytes already in place, then 12 zeros, 51 bytes in one
// array, so a single write sends them as one block.
QByteArray serverAddressWriteAB()
{
    return hex("00 10 00 46 00 0F 1E 41 42") + QByteArray(27, '\0') + hex("02 9F 8A") + QByteArray(12, '\0');
}

} // namespace

class TestSimProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void servesTheProgramsPort_data();
    void servesTheProgramsPort();
    void plainClientSeesNoEcho();
    void answersItsOwnAddressOnly();
    void severalDevicesOnOneBus();
    void singleRegisterReads();
    void tcpOneClientAtATime();
    void tcpBesidesThePty();
    void noiseBeforeEveryThirdReply();
    void silentReceivesButNeverAnswers();
    void stopsOnSignal_data();
    void stopsOnSignal();
    void replacesAnOldLinkButNotAFile();
    void rejectsBadCommandLines_data();
    void rejectsBadCommandLines();
    void help();
};

void TestSimProcess::initTestCase()
{
    // The binary path is fixed at build time and doubles as the failure message; a missing
    // executable fails the run before any test starts.
    QVERIFY2(QFileInfo(QStringLiteral(QM27_SIM_PATH)).isExecutable(), QM27_SIM_PATH);
}

void TestSimProcess::servesTheProgramsPort_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("at once") << QStringList{};
    QTest::newRow("9600-baud pace") << QStringList{QStringLiteral("--pace")};
    QTest::newRow("pieces of 3") << QStringList{QStringLiteral("--split"), QStringLiteral("3")};
}

void TestSimProcess::servesTheProgramsPort()
{
    QFETCH(QStringList, options);
    Sim sim;
    QVERIFY(sim.dir.isValid());
    // --log is added to every row so the rx and tx lines below can be matched.
    QVERIFY(sim.start(options + QStringList{QStringLiteral("--log")}));
    QVERIFY(sim.tty.startsWith(QLatin1String("/dev/")));
    // The link must resolve to exactly the device path the child printed.
    QCOMPARE(QFileInfo(sim.link).symLinkTarget(), sim.tty);

    SerialAdapter port;
    port.select(parsePortName(sim.link), nullptr);
    QString error;
    QVERIFY2(openPort(port, &error), qPrintable(error));

    QCOMPARE(exchange(port, hex("00 03 00 01 00 01 D4 1B"), 7), hex("00 03 02 00 01 44 44"));
    // Each log line starts with the time of day to the millisecond, then rx or tx and the bytes in
    // spaced upper-case hex.
    QVERIFY(sim.logHas(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3} rx 00 03 00 01 00 01 D4 1B$)")));
    QVERIFY(sim.logHas(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3} tx 00 03 02 00 01 44 44$)")));

    // The 8-byte request is expected back unchanged, and the read that follows returns the two
    // value bytes it carried.
    QCOMPARE(exchange(port, hex("00 06 00 15 01 2C 99 92"), 8), hex("00 06 00 15 01 2C 99 92"));
    QCOMPARE(exchange(port, hex("00 03 00 15 00 01 94 1F"), 7), hex("00 03 02 01 2C 85 C9"));

    // The server-address write: 39 bytes and twelve zeros in one block, answered like a 16 request.
    QCOMPARE(exchange(port, serverAddressWriteAB(), 8), framed("00 10 00 46 00 0F"));
    // 5 + 27 + 3 = 35 bytes: the text written just before, read back with its own check bytes.
    const QByteArray textReply = hex("00 03 1E 41 42") + QByteArray(27, '\0') + hex("02 C5 98");
    QCOMPARE(exchange(port, hex("00 03 00 46 00 0F E5 CA"), 35), textReply);

    // A client that closes and opens the port again finds the device still there.
    QVERIFY(port.close(&error));
    QVERIFY2(openPort(port, &error), qPrintable(error));
    QCOMPARE(exchange(port, hex("00 03 00 15 00 01 94 1F"), 7), hex("00 03 02 01 2C 85 C9"));
    QVERIFY(port.close(&error));

    // On Unix terminate sends SIGTERM; a clean stop must exit normally with code 0 and remove the
    // link.
    sim.process.terminate();
    QVERIFY(sim.process.waitForFinished(TimeoutMs));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(!isSymLink(sim.link));
}

// A client that leaves the terminal settings alone (a script, a terminal program) gets the reply only.
void TestSimProcess::plainClientSeesNoEcho()
{
    Sim sim;
    QVERIFY(sim.start({}));
    // A raw open with no terminal settings changed, the case where an echoing line discipline
    // would matter.
    const int fd = ::open(QFile::encodeName(sim.link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    const QByteArray request = hex("00 03 00 01 00 01 D4 1B");
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            char buf[64];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            return got.size() >= 7;
        },
        TimeoutMs);
    ::close(fd);
    // An exact comparison, so any echo of the eight request bytes ahead of the reply would fail
    // it.
    QCOMPARE(got, hex("00 03 02 00 01 44 44"));
}

void TestSimProcess::answersItsOwnAddressOnly()
{
    Sim sim;
    QVERIFY(sim.start({QStringLiteral("--address"), QStringLiteral("7"), QStringLiteral("--log")}));
    SerialAdapter port;
    port.select(parsePortName(sim.link), nullptr);
    QString error;
    QVERIFY2(openPort(port, &error), qPrintable(error));

    // A plain write with no wait for bytes: a request for unit 1 is only received, and the log
    // shows it with a note in parentheses after two spaces.
    port.write(framed("01 03 00 01 00 01"));
    QVERIFY(sim.logHas(QStringLiteral(R"(rx 01 03 00 01 00 01 \w\w \w\w  \(.+\)$)")));
    QCOMPARE(exchange(port, framed("07 03 00 01 00 01"), 7), framed("07 03 02 00 07"));
    // A request for unit 0 is still answered by the unit-7 device, with the same value bytes as
    // the unit-7 read.
    QCOMPARE(exchange(port, hex("00 03 00 01 00 01 D4 1B"), 7), framed("00 03 02 00 07"));
}

// Each device answers its own unit and says so in the log; unit 0 makes them all answer at once, and
// what arrives is the overlay the log shows, which fails the check.
void TestSimProcess::severalDevicesOnOneBus()
{
    Sim sim;
    // A comma list puts three devices on the one bus.
    QVERIFY(sim.start({QStringLiteral("--address"), QStringLiteral("1,5,9"), QStringLiteral("--log")}));
    PlainClient client(sim.link);
    QVERIFY(client.fd >= 0);
    QCOMPARE(client.exchange(framed("05 03 00 01 00 01"), 7), framed("05 03 02 00 05"));
    // The tx tag names the unit that answered.
    QVERIFY(sim.logHas(QStringLiteral(R"(^\S+ tx\[unit 5\] 05 03 02 00 05 \w\w \w\w$)")));
    QCOMPARE(client.exchange(framed("09 06 00 15 01 2C"), 8), framed("09 06 00 15 01 2C"));
    QCOMPARE(client.exchange(framed("09 03 00 15 00 01"), 7), framed("09 03 02 01 2C"));
    QCOMPARE(client.exchange(framed("01 03 00 15 00 01"), 7), framed("01 03 02 00 3C"));

    client.send(framed("00 03 00 01 00 01"));
    // The capture group takes the hex bytes logged for the transmission of all three units;
    // fromHex then drops the spaces between them.
    const QString logged = sim.logCapture(QStringLiteral(R"(^\S+ tx\[unit 1,5,9\] ((?:[0-9A-F]{2} ?)+))"));
    QVERIFY(!logged.isEmpty());
    const QByteArray overlay = QByteArray::fromHex(logged.toLatin1());
    const QByteArray got = client.receive(overlay.size());
    QCOMPARE(got, overlay);
    // The overlay is either too short to carry a check or one the CRC check rejects.
    QVERIFY(got.size() < 4 || !CheckCrc(got, int(got.size())));

    // Unit 7 is nobody: silence, with the reason in the log.
    client.send(framed("07 03 00 01 00 01"));
    QVERIFY(sim.logHas(QStringLiteral(R"(rx 07 03 00 01 00 01 \w\w \w\w  \(.+\)$)")));
}

void TestSimProcess::singleRegisterReads()
{
    Sim sim;
    QVERIFY(sim.start({QStringLiteral("--single")}));
    PlainClient client(sim.link);
    // The seven-register read gets a 5-byte exception reply, while the one-register read and the
    // 35-byte read still work.
    QCOMPARE(client.exchange(framed("01 03 00 3C 00 07"), 5), framed("01 83 03"));
    QCOMPARE(client.exchange(framed("01 03 00 3C 00 01"), 7), framed("01 03 02 00 24"));
    QCOMPARE(client.exchange(hex("00 03 00 46 00 0F E5 CA"), 35).size(), 35);
}

// A TCP client reads and writes; a second one that comes meanwhile is closed at once; after the first
// leaves, the next one finds the same device.
void TestSimProcess::tcpOneClientAtATime()
{
    Sim sim;
    // Port 0 lets the system choose a free port; with --no-pty no link is made, so the port is
    // read from the first line of output.
    sim.startBare(
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--no-pty"), QStringLiteral("--log")});
    const quint16 port = sim.tcpPort();
    QVERIFY(port != 0);

    QTcpSocket first;
    first.connectToHost(QStringLiteral("127.0.0.1"), port);
    QVERIFY(first.waitForConnected(TimeoutMs));
    QCOMPARE(tcpExchange(first, hex("00 03 00 01 00 01 D4 1B"), 7), hex("00 03 02 00 01 44 44"));
    QCOMPARE(tcpExchange(first, hex("00 06 00 15 01 2C 99 92"), 8), hex("00 06 00 15 01 2C 99 92"));

    QTcpSocket second;
    second.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The second connection is closed from the simulator's side; the first is still served
    // afterwards.
    QVERIFY(QTest::qWaitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }, TimeoutMs));
    QCOMPARE(tcpExchange(first, framed("01 03 00 15 00 01"), 7), framed("01 03 02 01 2C"));

    first.disconnectFromHost();
    // The log records the first client going away before the third one connects.
    QVERIFY(sim.logHas(QStringLiteral("tcp 127\\.0\\.0\\.1:\\d+ 已断开")));
    QTcpSocket third;
    third.connectToHost(QStringLiteral("127.0.0.1"), port);
    QVERIFY(third.waitForConnected(TimeoutMs));
    QCOMPARE(tcpExchange(third, framed("01 03 00 15 00 01"), 7), framed("01 03 02 01 2C"));
    QCOMPARE(third.state(), QAbstractSocket::ConnectedState);

    sim.process.terminate();
    QVERIFY(sim.process.waitForFinished(TimeoutMs));
    QCOMPARE(sim.process.exitCode(), 0);
}

// With the pseudo-terminal and TCP both served, the first line stays the port's path and both reach
// the same device.
void TestSimProcess::tcpBesidesThePty()
{
    QTemporaryDir dir;
    // The SimProcess helper is used here instead of the local Sim.
    SimProcess sim(QStringLiteral(QM27_SIM_PATH));
    QVERIFY(sim.start(dir.filePath(QStringLiteral("qm27.tty")),
                      {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")}));
    QVERIFY(sim.ttyPath().startsWith(QLatin1String("/dev/")));
    QVERIFY(sim.tcpPort() != 0);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), sim.tcpPort());
    QVERIFY(socket.waitForConnected(TimeoutMs));
    // The value written over TCP is the one read back over the pseudo-terminal, so both reach one
    // device.
    QCOMPARE(tcpExchange(socket, framed("01 06 00 15 00 0A"), 8), framed("01 06 00 15 00 0A"));
    PlainClient client(sim.linkPath());
    QCOMPARE(client.exchange(framed("01 03 00 15 00 01"), 7), framed("01 03 02 00 0A"));
    // Exactly one log line names the TCP address.
    QVERIFY(sim.logLines().filter(QStringLiteral(" tcp 127.0.0.1:")).size() == 1);
}

void TestSimProcess::noiseBeforeEveryThirdReply()
{
    Sim sim;
    QVERIFY(sim.start({QStringLiteral("--noise")}));
    SerialAdapter port;
    port.select(parsePortName(sim.link), nullptr);
    QString error;
    QVERIFY2(openPort(port, &error), qPrintable(error));
    const QByteArray request = hex("00 03 00 01 00 01 D4 1B");
    const QByteArray reply = hex("00 03 02 00 01 44 44");
    QCOMPARE(exchange(port, request, 7), reply);
    QCOMPARE(exchange(port, request, 7), reply);
    // The third exchange expects one 0xFF byte ahead of the reply, hence 8 bytes; the fourth is
    // clean again.
    QCOMPARE(exchange(port, request, 8), QByteArray(1, char(0xFF)) + reply);
    QCOMPARE(exchange(port, request, 7), reply);
}

void TestSimProcess::silentReceivesButNeverAnswers()
{
    Sim sim;
    QVERIFY(sim.start({QStringLiteral("--silent"), QStringLiteral("--log")}));
    SerialAdapter port;
    port.select(parsePortName(sim.link), nullptr);
    QString error;
    QVERIFY2(openPort(port, &error), qPrintable(error));
    QByteArray got;
    port.write(hex("00 03 00 01 00 01 D4 1B"));
    QVERIFY(sim.logHas(QStringLiteral(R"(rx 00 03 00 01 00 01 D4 1B  \(.+\)$)")));
    port.write(hex("00 03 00 15 00 01 94 1F"));
    QVERIFY(sim.logHas(QStringLiteral(R"(rx 00 03 00 15 00 01 94 1F  \(.+\)$)")));
    // Read once after both requests were logged as received, by which time any reply would already
    // have been written.
    got += port.readAll();
    QVERIFY(!sim.log.contains(" tx "));
    QCOMPARE(got, QByteArray());
}

void TestSimProcess::stopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSimProcess::stopsOnSignal()
{
    QFETCH(int, signal);
    Sim sim;
    QVERIFY(sim.start({}));
    QVERIFY(isSymLink(sim.link));
    // SIGTERM goes through QProcess::terminate, SIGINT through kill on the child's pid; both must
    // lead to the same clean exit.
    if (signal == SIGTERM)
        sim.process.terminate();
    else
        QCOMPARE(::kill(pid_t(sim.process.processId()), signal), 0);
    QVERIFY(sim.process.waitForFinished(TimeoutMs));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(!isSymLink(sim.link));
}

void TestSimProcess::replacesAnOldLinkButNotAFile()
{
    Sim sim;
    const QString link = sim.dir.filePath(QStringLiteral("qm27.tty"));
    // A dangling link to a path that does not exist, as a previous run might leave behind.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/old-port"), link));
    QVERIFY(sim.start({}));
    // The old link has been replaced by one pointing at the new device.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.tty);
    sim.process.terminate();
    QVERIFY(sim.process.waitForFinished(TimeoutMs));
    QVERIFY(!isSymLink(link));

    // A file that is not a link is somebody's data: left alone, and the device does not start.
    QFile file(link);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QProcess refused;
    refused.start(QStringLiteral(QM27_SIM_PATH), {QStringLiteral("--link"), link});
    QVERIFY(refused.waitForFinished(TimeoutMs));
    // Exit code 1 for this refusal, unlike code 2 for a bad command line.
    QCOMPARE(refused.exitCode(), 1);
    QCOMPARE(refused.readAllStandardOutput(), QByteArray());
    QVERIFY(refused.readAllStandardError().startsWith("qm27-sim: "));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSimProcess::rejectsBadCommandLines_data()
{
    // Each row must be refused before the simulator starts serving anything.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
    QTest::newRow("missing address") << QStringList{QStringLiteral("--address")};
    QTest::newRow("address 256") << QStringList{QStringLiteral("--address"), QStringLiteral("256")};
    QTest::newRow("address not a number") << QStringList{QStringLiteral("--address=x1")};
    QTest::newRow("split 0") << QStringList{QStringLiteral("--split"), QStringLiteral("0")};
    QTest::newRow("value on a switch") << QStringList{QStringLiteral("--pace=1")};
    QTest::newRow("empty link") << QStringList{QStringLiteral("--link=")};
    QTest::newRow("stray argument") << QStringList{QStringLiteral("/dev/ttyS0")};
    QTest::newRow("duplicate address") << QStringList{QStringLiteral("--address"), QStringLiteral("1,5,1")};
    QTest::newRow("empty address in a list") << QStringList{QStringLiteral("--address=1,,5")};
    QTest::newRow("address 256 in a list") << QStringList{QStringLiteral("--address=1,256")};
    QTest::newRow("tcp port 70000") << QStringList{QStringLiteral("--tcp"), QStringLiteral("70000")};
    QTest::newRow("tcp host a name") << QStringList{QStringLiteral("--tcp=example.com:5020")};
    QTest::newRow("tcp IPv6 without brackets") << QStringList{QStringLiteral("--tcp=::1:5020")};
    QTest::newRow("no pty, no tcp") << QStringList{QStringLiteral("--no-pty")};
    QTest::newRow("no pty with a link") << QStringList{QStringLiteral("--no-pty"), QStringLiteral("--tcp=0"),
                                                       QStringLiteral("--link=/tmp/x")};
}

void TestSimProcess::rejectsBadCommandLines()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(QStringLiteral(QM27_SIM_PATH), arguments);
    QVERIFY(process.waitForFinished(TimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Usage errors exit with code 2, print nothing on standard output and put a message prefixed
    // with the program name on standard error.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY(process.readAllStandardError().startsWith("qm27-sim: "));
}

void TestSimProcess::help()
{
    QProcess process;
    process.start(QStringLiteral(QM27_SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(TimeoutMs));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray text = process.readAllStandardOutput();
    // Only a substring check: each option must be named somewhere in the help text.
    for (const char *option : {"--address", "--link", "--pace", "--split", "--silent", "--noise", "--log",
                               "--single", "--tcp", "--no-pty"})
        QVERIFY2(text.contains(option), option);
}

// A core application without a GUI is enough for QProcess and sockets; qWaitFor processes its
// events while polling.
QTEST_GUILESS_MAIN(TestSimProcess)
#include "tst_simprocess.moc"
