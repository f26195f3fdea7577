// Starts qm27-sim as a child process on a pseudo-terminal linked at a path the caller chose, collects
// its --log lines, and stops it by its own process handle. Used by the end-to-end tests and benchmarks.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess
{
public:
    explicit SimProcess(QString program) : m_program(std::move(program)) {}
    ~SimProcess() { stop(); }

    // Starts the device with extra options (say --silent or --split 3) and --link at linkPath, and
    // returns once it printed the pseudo-terminal's path (and, with --tcp, its TCP port).
    bool start(const QString &linkPath, const QStringList &options = {})
    {
        m_linkPath = linkPath;
        m_tcpPort = 0;
        m_log.clear();
        m_process.setProgram(m_program);
        m_process.setArguments(QStringList{QStringLiteral("--link"), linkPath, QStringLiteral("--log")} +
                               options);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        m_ttyPath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        if (options.contains(QStringLiteral("--tcp"))) {
            // "tcp 127.0.0.1:PORT" follows the path.
            while (!m_process.canReadLine() && !deadline.hasExpired())
                m_process.waitForReadyRead(100);
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            m_tcpPort = quint16(line.mid(line.lastIndexOf(u':') + 1).toUInt());
        }
        return !m_ttyPath.isEmpty() && QFileInfo::exists(linkPath);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        collect();
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    const QString &linkPath() const { return m_linkPath; }
    const QString &ttyPath() const { return m_ttyPath; }
    // The TCP port the device listens on when started with --tcp (say --tcp 0); else 0.
    quint16 tcpPort() const { return m_tcpPort; }

    // Every request the device received, as upper-case hex bytes separated by blanks, in order.
    QStringList received()
    {
        collect();
        QStringList frames;
        static const QRegularExpression rx(QStringLiteral(R"(^\S+ rx ((?:[0-9A-F]{2} ?)+))"));
        for (const QString &line : std::as_const(m_log)) {
            const auto m = rx.match(line);
            if (m.hasMatch())
                frames << m.captured(1).trimmed();
        }
        return frames;
    }
    QStringList logLines()
    {
        collect();
        return m_log;
    }
    void clearLog()
    {
        collect();
        m_log.clear();
    }

private:
    void collect()
    {
        m_pending += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_log << QString::fromLocal8Bit(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    QString m_program;
    QProcess m_process;
    QString m_linkPath;
    QString m_ttyPath;
    quint16 m_tcpPort = 0;
    QByteArray m_pending;
    QStringList m_log;
};
