// The network adapter over QTcpSocket: name lookup and connection without freezing the window, no delay
// on small writes (a request is one short frame), a receive event for every arrival, and a lost signal
// when the server closes the connection or the network breaks.
#include "tcpadapter.h"

#include "files/files.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

TcpAdapter::TcpAdapter(QObject *parent)
    : SerialPortInterface(parent), m_socket(new QTcpSocket(this)), m_connectTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this,
            [this] { finishConnect(errorText(QAbstractSocket::SocketTimeoutError, {})); });
    connect(m_socket, &QTcpSocket::connected, this, &TcpAdapter::onConnected);
    // A device server sits on the technician's network; a proxy from the environment would stand
    // between the PC and the bus and rewrite nothing useful.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { emit commEvent(EvReceive); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpAdapter::onErrorOccurred);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpAdapter::onDisconnected);
}

// An open still waiting for its connection is dropped untold: whoever waits is going too.
TcpAdapter::~TcpAdapter() = default;

QString TcpAdapter::errorText(QAbstractSocket::SocketError error, const QString &socketText)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QCoreApplication::translate("tcpadapter", "无法解析主机名");
    case QAbstractSocket::ConnectionRefusedError:
        return QCoreApplication::translate("tcpadapter", "连接被拒绝（该端口没有服务）");
    case QAbstractSocket::SocketTimeoutError:
        return QCoreApplication::translate("tcpadapter", "连接超时");
    case QAbstractSocket::RemoteHostClosedError:
        return QCoreApplication::translate("tcpadapter", "连接已被服务器关闭");
    case QAbstractSocket::NetworkError:
        return QCoreApplication::translate("tcpadapter", "网络出错，连接已断开");
    case QAbstractSocket::SocketAccessError:
        return QCoreApplication::translate("tcpadapter", "没有使用网络的权限");
    case QAbstractSocket::SocketResourceError:
        return QCoreApplication::translate("tcpadapter", "系统网络资源不足");
    case QAbstractSocket::UnsupportedSocketOperationError:
        return QCoreApplication::translate("tcpadapter", "本机不支持该网络地址");
    default:
        break;
    }
    const QString reason = files::reasonText(socketText);
    return reason.isEmpty() ? QCoreApplication::translate("tcpadapter", "网络出错，原因不明") : reason;
}

std::optional<QString> TcpAdapter::greetingProblem(const QByteArray &first)
{
    const auto byte = [&first](int i) { return quint8(first.at(i)); };
    const auto printable = [](quint8 c) { return c >= 0x20 && c < 0x7F; };
    if (first.size() < 2)
        return std::nullopt;
    // IAC and then WILL, WONT, DO, DONT or SB: no unit address is 255, so this is never a reply.
    if (byte(0) == 0xFF && byte(1) >= 0xFA && byte(1) <= 0xFE)
        return QCoreApplication::translate("tcpadapter",
                                           "串口服务器在用 Telnet 方式（RFC 2217）通信，会改动总线上的字节："
                                           "请在服务器上把该端口设为透明传输（TCP Server 或 Raw 模式）");
    // A reply's second byte is its function (3, 6 or 16, or one of them with the exception bit), never
    // printable. Text is taken for text only from four bytes on, so that garbage seldom passes for it.
    if (!printable(byte(0)) || !printable(byte(1)))
        return QString();
    for (int i = 2; i < 4; ++i) {
        if (i >= first.size())
            return std::nullopt;
        if (!printable(byte(i)) && byte(i) != '\r' && byte(i) != '\n' && byte(i) != '\t')
            return QString();
    }
    QString text = QString::fromLatin1(first);
    if (const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]"))); end >= 0)
        text.truncate(end);
    text = text.simplified();
    if (text.size() > 80)
        text = text.left(80) + QChar(0x2026);
    return QCoreApplication::translate(
               "tcpadapter", "串口服务器发来的是文字而不是总线数据：“%1”。该串口可能正被其他程序或连接占用，"
                             "请在服务器上查看；也请确认它处于透明传输模式")
        .arg(text);
}

bool TcpAdapter::select(const PortName &name, QString *error)
{
    QString refusal;
    if (m_connecting)
        refusal = QCoreApplication::translate("tcpadapter", "正在连接，请稍候");
    else if (name.kind != PortName::Kind::Tcp)
        refusal = name.kind == PortName::Kind::Invalid
                      ? name.error
                      : QCoreApplication::translate("tcpadapter", "网络连接不能打开串口：%1").arg(name.text);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    m_host = name.host;
    m_tcpPort = name.tcpPort;
    return true;
}

void TcpAdapter::open(Opened done)
{
    if (m_connecting)
        return done(false, QCoreApplication::translate("tcpadapter", "正在连接，请稍候"));
    if (m_open)
        return done(false, QCoreApplication::translate("tcpadapter", "连接已经打开"));
    if (m_host.isEmpty() || m_tcpPort == 0)
        return done(false, QCoreApplication::translate("tcpadapter", "没有指定服务器地址"));

    // Lookup and connection run from the event loop; the window keeps painting and taking clicks.
    m_socket->abort();
    m_connecting = true;
    m_opened = std::move(done);
    m_connectTimer->start(m_connectTimeoutMs);
    m_socket->connectToHost(m_host, m_tcpPort);
}

void TcpAdapter::onConnected()
{
    if (m_connecting)
        finishConnect({});
}

void TcpAdapter::finishConnect(const QString &failure)
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer->stop();
    const bool ok = failure.isEmpty() && m_socket->state() == QAbstractSocket::ConnectedState;
    if (ok) {
        // One request is a few bytes and the wait for its reply is short: send at once.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        m_open = true;
        m_losing = false;
        m_first.clear();
        m_greetingJudged = false;
        ++m_openCount;
    } else {
        m_socket->abort();
    }
    // Told last: done may close, open again or delete this adapter.
    const Opened done = std::exchange(m_opened, {});
    if (done)
        done(ok, ok                  ? QString()
                 : failure.isEmpty() ? errorText(QAbstractSocket::NetworkError, {})
                                     : failure);
}

bool TcpAdapter::close(QString *)
{
    if (m_connecting) {
        finishConnect(QCoreApplication::translate("tcpadapter", "连接已取消"));
        return true;
    }
    if (!m_open)
        return true;
    m_open = false; // before abort(): the disconnected signal it raises is not a loss
    m_socket->flush();
    m_socket->abort();
    return true;
}

bool TcpAdapter::isOpen() const
{
    return m_open;
}

void TcpAdapter::write(const QByteArray &bytes)
{
    // A failed write raises errorOccurred; a connection that has gone is handled there.
    if (m_open && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

QByteArray TcpAdapter::readAll()
{
    if (!m_socket->isOpen())
        return QByteArray();
    QByteArray bytes = m_socket->readAll();
    if (m_greetingJudged || !m_open)
        return bytes;
    // A server that is not in transparent mode shows it with its first bytes: told as the loss of the
    // connection, with what to change, instead of as replies with a bad check.
    m_first += bytes;
    const std::optional<QString> problem = greetingProblem(m_first);
    if (!problem)
        return QByteArray(); // held until enough have come to tell
    m_greetingJudged = true;
    if (!problem->isEmpty()) {
        connectionGone(*problem);
        return QByteArray();
    }
    return std::exchange(m_first, {});
}

void TcpAdapter::onErrorOccurred(QAbstractSocket::SocketError error)
{
    if (m_connecting)
        finishConnect(errorText(error, m_socket->errorString()));
    else if (m_open)
        connectionGone(errorText(error, m_socket->errorString()));
}

void TcpAdapter::onDisconnected()
{
    if (m_open)
        connectionGone(errorText(QAbstractSocket::RemoteHostClosedError, {}));
}

void TcpAdapter::connectionGone(const QString &description)
{
    if (m_losing)
        return;
    m_losing = true;
    // Closed from the event queue, not from inside the socket's own notification.
    QMetaObject::invokeMethod(
        this,
        [this, description, openCount = m_openCount] {
            // The user may have closed the connection, or closed and opened it again, in the meantime.
            if (openCount != m_openCount || !m_open)
                return;
            m_open = false;
            m_socket->abort();
            emit lost(description);
        },
        Qt::QueuedConnection);
}
