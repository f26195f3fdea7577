// The serial adapter over QSerialPort: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control,
// raw bytes, a receive event for every arrival, and a lost signal when the device goes away.
#include "serialadapter.h"

#include "linklog.h"

#include <QSerialPortInfo>

SerialAdapter::SerialAdapter(QObject *parent) : SerialPortInterface(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, [this] { emit commEvent(EvReceive); });
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialAdapter::onErrorOccurred);
}

SerialAdapter::~SerialAdapter() = default;

QString SerialAdapter::portNameForNumber(int number)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

QString SerialAdapter::errorText(QSerialPort::SerialPortError error, const QString &portText)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("找不到该串口");
    case QSerialPort::PermissionError:
        return QStringLiteral("串口被占用或没有访问权限");
    case QSerialPort::OpenError:
        return QStringLiteral("串口已经打开");
    case QSerialPort::NotOpenError:
        return QStringLiteral("串口没有打开");
    case QSerialPort::ResourceError:
        return QStringLiteral("串口设备已不可用（可能已被拔出或关闭）");
    case QSerialPort::ReadError:
        return QStringLiteral("读取串口数据出错");
    case QSerialPort::WriteError:
        return QStringLiteral("向串口发送数据出错");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("串口不支持所需的通信参数");
    case QSerialPort::TimeoutError:
        return QStringLiteral("串口操作超时");
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
        break;
    }
    return portText;
}

bool SerialAdapter::select(const PortName &name, QString *error)
{
    QString refusal;
    switch (name.kind) {
    case PortName::Kind::Number:
        if (name.number > 0) {
            m_port->setPortName(portNameForNumber(name.number));
            return true;
        }
        refusal = QStringLiteral("无效的串口号");
        break;
    case PortName::Kind::Path:
        m_port->setPortName(name.path);
        return true;
    case PortName::Kind::Tcp:
        refusal = QStringLiteral("串口不能打开 TCP 地址：") + name.text;
        break;
    case PortName::Kind::Invalid:
        refusal = name.error;
        break;
    }
    if (error)
        *error = refusal;
    return false;
}

bool SerialAdapter::open(QString *error)
{
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->clearError();
    if (!m_port->open(QIODevice::ReadWrite)) {
        if (error)
            *error = errorText(m_port->error(), m_port->errorString());
        return false;
    }
    m_losing = false;
    ++m_openCount;
    return true;
}

bool SerialAdapter::close(QString *error)
{
    if (!m_port->isOpen())
        return true;
    m_port->clearError();
    m_port->close();
    if (m_port->isOpen()) {
        if (error)
            *error = errorText(m_port->error(), m_port->errorString());
        return false;
    }
    return true;
}

bool SerialAdapter::isOpen() const
{
    return m_port->isOpen();
}

void SerialAdapter::write(const QByteArray &bytes)
{
    // A failed write raises errorOccurred; a port that has gone is handled there.
    if (m_port->isOpen())
        m_port->write(bytes);
}

QByteArray SerialAdapter::readAll()
{
    return m_port->readAll();
}

QStringList SerialAdapter::systemPorts()
{
    QStringList ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports << info.systemLocation();
    return ports;
}

void SerialAdapter::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // ResourceError is how QSerialPort reports a device that has gone (an unplugged adapter, a
    // pseudo-terminal whose other side closed). Read and write errors on an open port are treated
    // alike: the port can no longer carry requests, and leaving it open would keep failing.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!gone) {
        if (error != QSerialPort::NoError)
            qCDebug(lcLink) << "port error, port kept:" << error << m_port->errorString();
        return;
    }
    if (!m_port->isOpen() || m_losing)
        return;
    m_losing = true;
    const QString description = errorText(error, m_port->errorString());
    // Closed from the event queue, not from inside QSerialPort's own notification.
    QMetaObject::invokeMethod(
        this,
        [this, description, openCount = m_openCount] {
            // The user may have closed the port, or closed and opened it again, in the meantime.
            if (openCount != m_openCount || !m_port->isOpen())
                return;
            m_port->close();
            emit lost(description);
        },
        Qt::QueuedConnection);
}
