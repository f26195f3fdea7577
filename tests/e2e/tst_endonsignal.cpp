// qm27-config as a process: with its port open on qm27-sim, ended by a signal as logging out or Ctrl+C
// ends it, it closes as its window's own close does, so the port's lock file goes and the exit is clean,
// also while a message box of its start is shown; and --help and --version of all three programs answer
// where no display is.
#include "support/simprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Where QSerialPort puts "LCK..<port>" (the first it can write), holding the owner's process id.
QStringList lockFilesOf(qint64 pid)
{
    QStringList found;
    const QStringList dirs = {QStringLiteral("/var/lock"),
                              QStringLiteral("/run/lock"),
                              QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"),
                              QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/var/lock/lockdev"),
                              QDir::tempPath()};
    for (const QString &path : dirs) {
        const QDir dir(path);
        for (const QString &name : dir.entryList({QStringLiteral("LCK..*")}, QDir::Files | QDir::Hidden)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == QByteArray::number(pid))
                found << file.fileName();
        }
    }
    return found;
}

} // namespace

class TestEndOnSignal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signalClosesThePortAndExits_data();
    void signalClosesThePortAndExits();
    void helpNeedsNoDisplay_data();
    void helpNeedsNoDisplay();

private:
    QTemporaryDir m_dir;
    QString m_program;
};

void TestEndOnSignal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A copy beside which its Configure.txt lands, not in the build tree.
    m_program = m_dir.filePath(QStringLiteral("qm27-config"));
    QVERIFY(QFile::copy(QStringLiteral(QM27_CONFIG_PATH), m_program));
}

void TestEndOnSignal::signalClosesThePortAndExits_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("SIGTERM") << SIGTERM << QStringList();
    QTest::newRow("SIGINT") << SIGINT << QStringList();
    QTest::newRow("SIGHUP") << SIGHUP << QStringList();
    // A log file that can't be opened (a folder) is told in a message box before the main loop runs; the
    // port opens meanwhile.
    QTest::newRow("SIGTERM over a message box at start")
        << SIGTERM << QStringList{QStringLiteral("--log"), m_dir.path()};
}

void TestEndOnSignal::signalClosesThePortAndExits()
{
    QFETCH(int, signal);
    QFETCH(QStringList, options);
    SimProcess sim(QStringLiteral(QM27_SIM_PATH));
    QVERIFY(sim.start(m_dir.filePath(QStringLiteral("qm27.tty"))));

    QProcess config;
    config.setProcessChannelMode(QProcess::ForwardedChannels);
    config.start(m_program, QStringList{QStringLiteral("--port"), sim.linkPath(), QStringLiteral("--open")} + options);
    QVERIFY(config.waitForStarted(10000));
    const qint64 pid = config.processId();
    // The lock file appears once the port is open, inside the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!lockFilesOf(pid).isEmpty(), 20000);

    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QVERIFY(config.waitForFinished(20000));
    QCOMPARE(config.exitStatus(), QProcess::NormalExit);
    QCOMPARE(config.exitCode(), 0);
    QCOMPARE(lockFilesOf(pid), QStringList());
    // The device is untouched by the program's end.
    QVERIFY(sim.running());
}

void TestEndOnSignal::helpNeedsNoDisplay_data()
{
    QTest::addColumn<QString>("program"); // empty: qm27-config
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("said");
    const QString sim = QStringLiteral(QM27_SIM_PATH);
    const QString ctl = QStringLiteral(QM27CTL_PATH);
    const QString version = QStringLiteral(QM27_VERSION);
    QTest::newRow("qm27-config --help") << QString() << "--help" << QStringList{"--port", "--log", "--version"};
    QTest::newRow("qm27-config --version") << QString() << "--version" << QStringList{"qm27-config " + version};
    QTest::newRow("qm27-sim --version") << sim << "--version" << QStringList{"qm27-sim " + version};
    QTest::newRow("qm27ctl --version") << ctl << "--version" << QStringList{"qm27ctl " + version};
}

void TestEndOnSignal::helpNeedsNoDisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QStringList, said);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program.isEmpty() ? m_program : program, {option});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &text : said)
        QVERIFY2(out.contains(text), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestEndOnSignal)
#include "tst_endonsignal.moc"
