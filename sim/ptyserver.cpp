// Pseudo-terminal transport of qm27-sim.
#include "ptyserver.h"

#include <QCoreApplication>

#include <QSocketNotifier>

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

} // namespace

PtyServer::PtyServer(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
                     QObject *parent)
    : QObject(parent), m_log(log),
      m_driver(bus, options, clock, log, [this](const QByteArray &bytes) { writeOut(bytes); })
{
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
    if (!got.isEmpty())
        m_driver.received(got);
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
        if (m_log)
            printLogLine(QCoreApplication::translate("qm27-sim", "tx  (对端没有接收，丢失 %1 字节)")
                             .arg(bytes.size() - done));
        return;
    }
}
