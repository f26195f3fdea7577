// The port the program opens: forwards every call to the serial or the network adapter, whichever the
// last selected name asked for, and passes on the chosen adapter's receive events and losses.
#include "anyport.h"

#include "portname.h"
#include "tcpadapter.h"
#ifdef Q_OS_WIN
#include "winserialadapter.h"
#else
#include "serialadapter.h"
#endif

#include <QCoreApplication>

AnyPort::AnyPort(QObject *parent)
    : SerialPortInterface(parent), m_serial(new SerialAdapter(this)), m_tcp(new TcpAdapter(this)),
      m_current(m_serial)
{
    // Only the selected adapter can be open, so whatever either raises belongs to the open port.
    for (SerialPortInterface *port :
         {static_cast<SerialPortInterface *>(m_serial), static_cast<SerialPortInterface *>(m_tcp)}) {
        connect(port, &SerialPortInterface::commEvent, this, &SerialPortInterface::commEvent);
        connect(port, &SerialPortInterface::lost, this, &SerialPortInterface::lost);
    }
}

AnyPort::~AnyPort() = default;

bool AnyPort::select(const PortName &name, QString *error)
{
    if (m_tcp->isConnecting()) {
        if (error)
            *error = QCoreApplication::translate("tcpadapter", "正在连接，请稍候");
        return false;
    }
    SerialPortInterface *chosen = name.kind == PortName::Kind::Tcp
                                      ? static_cast<SerialPortInterface *>(m_tcp)
                                      : static_cast<SerialPortInterface *>(m_serial);
    if (!chosen->select(name, error))
        return false;
    if (chosen != m_current) {
        m_current->close(nullptr);
        m_current = chosen;
    }
    return true;
}

void AnyPort::open(Opened done)
{
    m_current->open(std::move(done));
}

bool AnyPort::close(QString *error)
{
    return m_current->close(error);
}

bool AnyPort::isOpen() const
{
    return m_current->isOpen();
}

void AnyPort::write(const QByteArray &bytes)
{
    m_current->write(bytes);
}

QByteArray AnyPort::readAll()
{
    return m_current->readAll();
}

void AnyPort::discardInput()
{
    m_current->discardInput();
}

int AnyPort::frameSilenceMs() const
{
    return m_current->frameSilenceMs();
}

bool AnyPort::isNetwork() const
{
    return m_current == m_tcp;
}
