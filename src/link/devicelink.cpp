// The device link: sending, waiting, reply reception and port control (stub bodies for now).
#include "devicelink.h"

#include "linkview.h"
#include "serialport.h"

#include <QEventLoop>

DeviceLink::DeviceLink(SerialPortInterface *port, LinkView *view, QObject *parent)
    : QObject(parent), m_port(port), m_view(view)
{
}

DeviceLink::~DeviceLink() = default;

void DeviceLink::SendFrame(QByteArray &frame, int count, int waitMs)
{
    Q_UNUSED(frame);
    Q_UNUSED(count);
    Q_UNUSED(waitMs);
}

void DeviceLink::WaitReply(int ms)
{
    Q_UNUSED(ms);
}

void DeviceLink::OpenPort(const QString &portText)
{
    Q_UNUSED(portText);
}

void DeviceLink::ClosePort() {}

void DeviceLink::SetButtonState()
{
    if (m_view)
        m_view->setPortControls(isOpen());
}

bool DeviceLink::isOpen() const
{
    return m_port && m_port->isOpen();
}

bool DeviceLink::portNumberFromText(const QString &portText, int *number)
{
    Q_UNUSED(portText);
    if (number)
        *number = 0;
    return true;
}

void DeviceLink::onCommEvent(int code)
{
    Q_UNUSED(code);
}

void DeviceLink::onPortLost(const QString &description)
{
    Q_UNUSED(description);
}
