// The network adapter over QTcpSocket: a serial device server in transparent mode carries the bus bytes
// unchanged, so the link sends the same RTU frames to it as to a serial port. The only code that touches
// QTcpSocket; socket errors become Chinese descriptions here and nowhere else.
#pragma once

#include "serialport.h"

#include <QAbstractSocket>
#include <QString>

#include <optional>

class QTcpSocket;
class QTimer;

class TcpAdapter : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit TcpAdapter(QObject *parent = nullptr);
    ~TcpAdapter() override;

    // Connecting, name lookup included, gives up after this long (a server that never answers).
    static constexpr int DefaultConnectTimeoutMs = 3000;

    // Selects the server of a "tcp://HOST:PORT" name for the next open; any other kind of name is
    // refused, and so is any name while a connection is being made.
    bool select(const PortName &name, QString *error) override;
    // Resolves the host and connects from the event loop; done is told when connected, refused,
    // unresolved, cancelled by close(), or after the connect timeout.
    void open(Opened done) override;
    // Closes the connection; also abandons a connection still being made (its open is told so).
    bool close(QString *error) override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    // Bytes over a network come in packets, often with gaps of several milliseconds inside one reply.
    int frameSilenceMs() const override { return 20; }

    bool isConnecting() const { return m_connecting; }
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }

    // The user's description of a socket error; Qt's own text when there is no better one.
    static QString errorText(QAbstractSocket::SocketError error, const QString &socketText);
    // What the first bytes of a connection say when the server is not passing the bus's bytes through:
    // telnet negotiation (a device server in RFC 2217 mode, which also doubles every FF byte) or a line
    // of text (its notice that the serial port is in use), with what to change there. Empty when they
    // may be bus bytes; nothing while too few have come to tell (at most four are needed).
    static std::optional<QString> greetingProblem(const QByteArray &first);

private:
    void onConnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    // The connection being made is decided: made (empty failure) or not; done is told.
    void finishConnect(const QString &failure);
    void onDisconnected();
    // The open connection went away: closed from the event queue, then one lost signal.
    void connectionGone(const QString &description);

    QTcpSocket *m_socket;
    QString m_host;
    quint16 m_tcpPort = 0;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    bool m_open = false;
    bool m_connecting = false;
    bool m_losing = false; // a lost connection is being closed; later errors of the same loss are ignored
    // The connection's first bytes, held until greetingProblem can tell whether they are bus bytes.
    QByteArray m_first;
    bool m_greetingJudged = false;
    quint64 m_openCount = 0;
    QTimer *m_connectTimer;
    Opened m_opened; // the open waiting for its connection
};
