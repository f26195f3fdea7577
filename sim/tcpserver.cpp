// TCP transport of qm27-sim.
#include "tcpserver.h"

#include <QCoreApplication>

#include <QTcpSocket>

namespace {

// What a client that stops reading may leave queued before replies are dropped, as on a full line.
constexpr qint64 MaxUnsentBytes = 64 * 1024;
// Caps how much the socket buffers on its side; once full, further bytes wait in the operating
// system until readClient() reads.
constexpr qint64 ReadBufferBytes = 64 * 1024;

// IPv6 hosts are bracketed so the port's colon stays unambiguous, as in [::1]:5020.
QString peerText(const QTcpSocket *socket)
{
    const QHostAddress address = socket->peerAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(socket->peerPort());
}

} // namespace

// The driver's write callback is writeOut(), so every reply byte passes the unsent-bytes cap
// below.
TcpServer::TcpServer(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
                     QObject *parent)
    : QObject(parent), m_log(log),
      m_driver(bus, options, clock, log, [this](const QByteArray &bytes) { writeOut(bytes); })
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServer::acceptPending);
}

TcpServer::~TcpServer()
{
    // The client closing as it goes must not call back into this half-destroyed server.
    if (m_client) {
        m_client->disconnect(this);
        delete m_client;
    }
}

bool TcpServer::listen(const QHostAddress &host, quint16 port, QString *error)
{
    // error must point to a string; it is written only when listening fails.
    if (m_server.listen(host, port))
        return true;
    *error = m_server.errorString();
    return false;
}

QString TcpServer::endpoint() const
{
    const QHostAddress address = m_server.serverAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(m_server.serverPort());
}

void TcpServer::acceptPending()
{
    // Drains every pending connection; while a client is held, each newcomer is aborted, which
    // resets it at once and discards anything queued for it.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_client) {
            if (m_log)
                printLogLine(QCoreApplication::translate("qm27-sim", "tcp %1 已有连接，关闭新连接")
                                 .arg(peerText(socket)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        m_peer = peerText(socket);
        socket->setReadBufferSize(ReadBufferBytes);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &TcpServer::readClient);
        connect(socket, &QTcpSocket::disconnected, this, &TcpServer::clientGone);
        if (m_log)
            printLogLine(QCoreApplication::translate("qm27-sim", "tcp %1 已连接").arg(m_peer));
        m_driver.reset();
        readClient(); // bytes that came with the connection
    }
}

void TcpServer::readClient()
{
    if (!m_client)
        return;
    // Can be empty when called from acceptPending() before any byte has arrived, hence the check
    // below.
    const QByteArray bytes = m_client->readAll();
    if (!bytes.isEmpty())
        m_driver.received(bytes);
}

void TcpServer::clientGone()
{
    if (!m_client)
        return;
    if (m_log)
        printLogLine(QCoreApplication::translate("qm27-sim", "tcp %1 已断开").arg(m_peer));
    // deleteLater(), not delete: this runs inside the socket's own disconnected signal, and
    // destroying the sender mid-emission is not allowed.
    m_client->deleteLater();
    // With no client held, the next connection is accepted, and writeOut() drops replies still
    // due.
    m_client = nullptr;
    m_driver.reset();
}

void TcpServer::writeOut(const QByteArray &bytes)
{
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState)
        return;
    // A reply goes whole or not at all: with 65,530 bytes queued, an 8-byte reply makes 65,538,
    // above 65,536, so all eight bytes are dropped.
    if (m_client->bytesToWrite() + bytes.size() > MaxUnsentBytes) {
        if (m_log)
            printLogLine(QCoreApplication::translate("qm27-sim", "tx  (对端没有接收，丢失 %1 字节)")
                             .arg(bytes.size()));
        return;
    }
    m_client->write(bytes);
}
