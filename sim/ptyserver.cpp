// Pseudo-terminal transport of qm27-sim.
#include "ptyserver.h"

#include <QSocketNotifier>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int RetryAfterHangupMs = 100;
constexpr qsizetype MaxReadPerWakeup = 64 * 1024;

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// No echo, no line editing, no character translation: the bytes on the bus are binary.
bool makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

PtyServer::PtyServer(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_device(options.address, 0)
{
    m_clock.start();
    m_gapTimer.setSingleShot(true);
    m_gapTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_gapTimer, &QTimer::timeout, this, &PtyServer::gapElapsed);
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &PtyServer::flushDue);
}

PtyServer::~PtyServer()
{
    delete m_readNotifier;
    if (m_client >= 0)
        ::close(m_client);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyServer::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = systemError("grantpt/unlockpt");
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        *error = systemError("ptsname");
        return false;
    }
    m_clientPath = QString::fromLocal8Bit(name);
    m_client = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_client < 0) {
        *error = systemError("open");
        return false;
    }
    // Raw on both sides before anyone can attach, or the line discipline would echo requests back.
    if (!makeRaw(m_client) || !makeRaw(m_master)) {
        *error = systemError("tcsetattr");
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = systemError("fcntl");
        return false;
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyServer::readAvailable);
    return true;
}

void PtyServer::readAvailable()
{
    QByteArray got;
    char buf[4096];
    while (got.size() < MaxReadPerWakeup) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file or EIO: nobody holds the other side. The descriptor stays readable in that
        // state, so look again a little later instead of waking up in a busy loop.
        m_readNotifier->setEnabled(false);
        QTimer::singleShot(RetryAfterHangupMs, this, [this] { m_readNotifier->setEnabled(true); });
        break;
    }
    if (got.isEmpty())
        return;
    m_framer.receive(got, nowMs());
    m_gapTimer.start(int(*m_framer.deadline() - nowMs()) + 1);
}

void PtyServer::gapElapsed()
{
    // Bytes already waiting mean we were slow, not that the line fell silent: they join the block.
    if (m_readNotifier->isEnabled())
        readAvailable();
    if (auto block = m_framer.poll(nowMs())) {
        serveBlock(*block);
        return;
    }
    if (auto deadline = m_framer.deadline())
        m_gapTimer.start(int(std::max<qint64>(0, *deadline - nowMs())) + 1);
}

void PtyServer::serveBlock(const QByteArray &block)
{
    if (block.isEmpty()) {
        logLine("rx", {}, QStringLiteral("超过 %1 字节，整块丢弃").arg(RtuFramer::MaxBlock));
        return;
    }
    const SimDevice::Outcome outcome = m_device.serve(block, nowMs());
    if (outcome.reply.isEmpty()) {
        logLine("rx", block, outcome.note);
        return;
    }
    if (m_options.silent) {
        logLine("rx", block, QStringLiteral("静默模式，不应答"));
        return;
    }
    logLine("rx", block, {});
    queueReply(outcome.reply, outcome.note);
}

void PtyServer::queueReply(const QByteArray &reply, const QString &note)
{
    const QList<TimedChunk> chunks = shapeReply(reply, m_options.shape, m_replies++);
    QByteArray wire;
    // A reply waits for the one before it to leave: a real transmitter sends one frame at a time.
    const qint64 startNs = std::max(m_clock.nsecsElapsed(), m_lastDueNs);
    for (const TimedChunk &chunk : chunks) {
        m_pending.push_back({startNs + chunk.dueUs * 1000, chunk.bytes});
        wire.append(chunk.bytes);
    }
    m_lastDueNs = m_pending.back().dueNs;
    logLine("tx", wire, note);
    flushDue();
}

void PtyServer::flushDue()
{
    const qint64 now = m_clock.nsecsElapsed();
    QByteArray out;
    while (!m_pending.empty() && m_pending.front().dueNs <= now) {
        out.append(m_pending.front().bytes);
        m_pending.pop_front();
    }
    if (!out.isEmpty())
        writeOut(out);
    if (!m_pending.empty()) {
        const qint64 waitNs = m_pending.front().dueNs - now;
        m_sendTimer.start(int((waitNs + 999999) / 1000000));
    }
}

void PtyServer::writeOut(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The client's receive buffer is full (nobody reads): the rest is lost, as on a real line.
        if (m_options.log) {
            logLine("tx", {}, QStringLiteral("对端没有接收，丢失 %1 字节").arg(bytes.size() - done));
        }
        return;
    }
}

void PtyServer::logLine(const char *direction, const QByteArray &bytes, const QString &note) const
{
    if (!m_options.log)
        return;
    QString line =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + QLatin1String(direction);
    if (!bytes.isEmpty())
        line += u' ' + hex(bytes);
    if (!note.isEmpty())
        line += QStringLiteral("  (%1)").arg(note);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
