// The serial adapter over QSerialPort (stub bodies for now).
#include "serialadapter.h"

#include <QSerialPort>
#include <QSerialPortInfo>

SerialAdapter::SerialAdapter(QObject *parent) : SerialPortInterface(parent), m_port(new QSerialPort(this)) {}

SerialAdapter::~SerialAdapter() = default;

bool SerialAdapter::setCommPort(int number, QString *error)
{
    Q_UNUSED(number);
    Q_UNUSED(error);
    return false;
}

void SerialAdapter::setDevicePath(const QString &path)
{
    m_port->setPortName(path);
}

bool SerialAdapter::open(QString *error)
{
    Q_UNUSED(error);
    return false;
}

bool SerialAdapter::close(QString *error)
{
    Q_UNUSED(error);
    return true;
}

bool SerialAdapter::isOpen() const
{
    return m_port->isOpen();
}

void SerialAdapter::write(const QByteArray &bytes)
{
    Q_UNUSED(bytes);
}

QByteArray SerialAdapter::readAll()
{
    return {};
}

QStringList SerialAdapter::systemPorts()
{
    return {};
}
