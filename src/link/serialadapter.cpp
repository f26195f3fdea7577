// The serial adapter over QSerialPort: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control,
// raw bytes, a receive event for every arrival, and a lost signal when the device goes away.
#include "serialadapter.h"

#include "linklog.h"

#include "files/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

// The device a port opens: QSerialPort's port name drops the "/dev/" of a device path.
QString deviceOf(const QSerialPort &port)
{
    const QString name = port.portName();
#ifdef Q_OS_UNIX
    if (!name.isEmpty() && !name.startsWith(QLatin1Char('/')))
        return QStringLiteral("/dev/") + name;
#endif
    return name;
}

// The device a path names, through any symbolic links (a USB adapter's /dev/serial/by-id/... name, a
// link to a pseudo-terminal). QSerialPort names its lock file after the path it opens, so two programs
// opening one device under two names would both get it; opened by its own name, it has one lock.
QString resolvedPath(const QString &path)
{
#ifdef Q_OS_UNIX
    const QString device = QFileInfo(path).canonicalFilePath();
    if (!device.isEmpty())
        return device;
#endif
    return path; // not there (yet): opening it says so
}

} // namespace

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

QString SerialAdapter::permissionText(const QString &group)
{
#ifdef Q_OS_LINUX
    // Serial devices belong to a group whose members may open them (dialout on Debian); adding the user
    // to root's group is no fix anyone should be told to make.
    if (!group.isEmpty() && group != QLatin1String("root"))
        return QCoreApplication::translate("serialport", "没有访问该串口的权限。将当前用户加入 %1 组"
                                                         "（sudo usermod -aG %1 $USER），然后重新登录")
            .arg(group);
#else
    Q_UNUSED(group);
#endif
    return QCoreApplication::translate("serialport", "没有访问该串口的权限");
}

QString SerialAdapter::owningGroup(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // getgrgid_r: the lookup may run beside other threads' user-database lookups.
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct group entry;
    struct group *found = nullptr;
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->gr_name);
#else
    Q_UNUSED(path);
    return QString();
#endif
}

QString SerialAdapter::errorText(QSerialPort::SerialPortError error, const QString &portText,
                                 const QString &device)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QCoreApplication::translate("serialport", "找不到该串口");
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // QSerialPort says PermissionError both for a device this user may not open and for one that
        // another program holds (its lock); the device's own permissions tell which.
        if (!device.isEmpty()) {
            const QByteArray path = QFile::encodeName(device);
            if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)
                return permissionText(owningGroup(device));
            if (::access(path.constData(), F_OK) == 0)
                return QCoreApplication::translate("serialport", "串口已被其他程序占用");
        }
#endif
        return QCoreApplication::translate("serialport", "串口被占用或没有访问权限");
    case QSerialPort::OpenError:
        return QCoreApplication::translate("serialport", "串口已经打开");
    case QSerialPort::NotOpenError:
        return QCoreApplication::translate("serialport", "串口没有打开");
    case QSerialPort::ResourceError:
        return QCoreApplication::translate("serialport", "串口设备已不可用（可能已被拔出或关闭）");
    case QSerialPort::ReadError:
        return QCoreApplication::translate("serialport", "读取串口数据出错");
    case QSerialPort::WriteError:
        return QCoreApplication::translate("serialport", "向串口发送数据出错");
    case QSerialPort::UnsupportedOperationError:
        return QCoreApplication::translate("serialport", "串口不支持所需的通信参数");
    case QSerialPort::TimeoutError:
        return QCoreApplication::translate("serialport", "串口操作超时");
    case QSerialPort::NoError:
    case QSerialPort::UnknownError:
        break;
    }
    // The system's own reason ("Inappropriate ioctl for device" for a path that is no serial port).
    const QString reason = files::reasonText(portText);
    return reason.isEmpty() ? QCoreApplication::translate("serialport", "串口出错，原因不明") : reason;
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
        refusal = QCoreApplication::translate("serialport", "无效的串口号");
        break;
    case PortName::Kind::Path:
        m_port->setPortName(resolvedPath(name.path));
        return true;
    case PortName::Kind::Tcp:
        refusal = QCoreApplication::translate("serialport", "串口不能打开 TCP 地址：%1").arg(name.text);
        break;
    case PortName::Kind::Invalid:
        refusal = name.error;
        break;
    }
    if (error)
        *error = refusal;
    return false;
}

void SerialAdapter::open(Opened done)
{
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->clearError();
    if (!m_port->open(QIODevice::ReadWrite))
        return done(false, errorText(m_port->error(), m_port->errorString(), deviceOf(*m_port)));
    m_losing = false;
    ++m_openCount;
    done(true, {});
}

void SerialAdapter::discardInput()
{
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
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
