// qm27-config as a process: with its port open on qm27-sim, ended by a signal as logging out or Ctrl+C
// ends it, it closes as its window's own close does, so the port's lock file goes and the exit is clean;
// and its --help answers where no display is.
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
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestEndOnSignal::signalClosesThePortAndExits()
{
    QFETCH(int, signal);
    SimProcess sim(QStringLiteral(QM27_SIM_PATH));
    QVERIFY(sim.start(m_dir.filePath(QStringLiteral("qm27.tty"))));

    QProcess config;
    config.setProcessChannelMode(QProcess::ForwardedChannels);
    config.start(m_program, {QStringLiteral("--port"), sim.linkPath(), QStringLiteral("--open")});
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

void TestEndOnSignal::helpNeedsNoDisplay()
{
    QProcess config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    config.setProcessEnvironment(env);
    config.start(m_program, {QStringLiteral("--help")});
    QVERIFY(config.waitForFinished(20000));
    QCOMPARE(config.exitStatus(), QProcess::NormalExit);
    QCOMPARE(config.exitCode(), 0);
    const QString help = QString::fromUtf8(config.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("--port")) && help.contains(QStringLiteral("--log")),
             qPrintable(help));
}

QTEST_GUILESS_MAIN(TestEndOnSignal)
#include "tst_endonsignal.moc"
