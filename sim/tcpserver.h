// Serves the simulated bus on a TCP listening socket, as a serial device server would: the bytes pass
// unchanged both ways (RTU frames with their check, no Modbus TCP header) and are framed by silence
// like those on the pseudo-terminal. One client at a time: a connection that comes while another is
// open is closed at once, so that client learns straight away that the line is taken, instead of
// waiting on a connection that carries nothing.
#pragma once

#include "linedriver.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

class TcpServer : public QObject
{
    Q_OBJECT
public:
    TcpServer(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
              QObject *parent = nullptr);
    ~TcpServer() override;

    // Starts listening; port 0 takes a free port. False with the system's reason when it cannot.
    bool listen(const QHostAddress &host, quint16 port, QString *error);
    // HOST:PORT the server listens on, the port as the system gave it ([HOST]:PORT for IPv6).
    QString endpoint() const;

private:
    void acceptPending();
    void readClient();
    void clientGone();
    void writeOut(const QByteArray &bytes);

    bool m_log;
    LineDriver m_driver;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QString m_peer; // the client's address, for the log once it has gone
};
