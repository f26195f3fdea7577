// The device link: SendFrame and WaitReply, the receive handler that accepts and decodes replies, and
// opening and closing the port. Everything runs on the user-interface thread.
#include "devicelink.h"

#include "crc.h"
#include "linkview.h"
#include "replydecoder.h"
#include "serialport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

DeviceLink::DeviceLink(SerialPortInterface *port, LinkView *view, QObject *parent)
    : QObject(parent), m_port(port), m_view(view)
{
    connect(m_port, &SerialPortInterface::commEvent, this, &DeviceLink::onCommEvent);
    connect(m_port, &SerialPortInterface::lost, this, &DeviceLink::onPortLost);
}

DeviceLink::~DeviceLink()
{
    // A command still waiting inside a nested loop returns as soon as control gets back to it.
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

void DeviceLink::SendFrame(QByteArray &frame, int count, int waitMs)
{
    const qsizetype n = frame.size();
    if (n < 2)
        return; // no room for the check bytes: nothing a device could take as a request
    quint8 lo = 0, hi = 0;
    CalcCrc(frame, static_cast<int>(n - 2), lo, hi);
    frame[n - 2] = static_cast<char>(lo);
    frame[n - 1] = static_cast<char>(hi);

    if (!isOpen())
        return;

    RevData.clear();
    ReplyArrived = false;
    m_port->write(frame);
    m_view->setMonitorText(AllowMonitor ? replies::sendLine(frame, count) : QString());
    WaitReply(waitMs);
}

void DeviceLink::WaitReply(int ms)
{
    if (ms <= 0 || !QCoreApplication::instance())
        return;

    // A monotonic 64-bit deadline: no tick-count wrap can end the wait early or stretch it.
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QPointer<DeviceLink> self(this);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_waits.append(&loop);

    // The pump runs at least once, even when a reply was taken before the wait began.
    QCoreApplication::processEvents();
    // A nested command inside exec() clears ReplyArrived and waits for its own reply; when it returns,
    // this wait goes on until a reply is in or its own deadline has passed.
    while (self && !ReplyArrived && !deadline.hasExpired()) {
        timer.start(std::max<qint64>(1, deadline.remainingTime()));
        loop.exec();
    }
    if (self)
        m_waits.removeOne(&loop);
}

void DeviceLink::onCommEvent(int code)
{
    if (code != SerialPortInterface::EvReceive)
        return;
    RevData += m_port->readAll();
    if (RevData.isEmpty())
        return;
    if (RevData.size() > MaxRevData) {
        RevData.clear();
        return;
    }
    if (!CheckCrc(RevData, static_cast<int>(RevData.size())))
        return; // a partial or damaged reply: later bytes may still complete it

    const QByteArray reply = std::exchange(RevData, {});
    ReplyArrived = true;
    const replies::Decoded decoded = replies::decode(ReplyKind, reply, &Nums);
    if (decoded.shape == replies::Decoded::Shape::Text)
        m_view->showText(decoded.control, decoded.text);
    else if (decoded.shape == replies::Decoded::Shape::Colour)
        m_view->showColour(decoded.control, decoded.colour);
    if (AllowMonitor)
        m_view->appendMonitorText(replies::replyLine(reply));

    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
    emit replyAccepted(reply);
}

bool DeviceLink::portNumberFromText(const QString &portText, int *number)
{
    // The text from its fourth character on, read as a decimal number the way the port box always
    // has been: blanks anywhere are skipped, reading stops at the first character that can't continue
    // the number, and no digits at all give 0.
    QString whole, fraction;
    bool negative = false, signSeen = false, pointSeen = false;
    for (qsizetype i = 3; i < portText.size(); ++i) {
        const QChar c = portText.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        const bool atStart = !signSeen && !pointSeen && whole.isEmpty();
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && atStart) {
            signSeen = true;
            negative = c == QLatin1Char('-');
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (pointSeen ? fraction : whole) += c;
        } else {
            break;
        }
    }

    // Rounded from the digits themselves, so a long run of digits neither overflows nor loses the
    // exact half: above .5 goes up, exactly .5 goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 6) {
        if (number)
            *number = 0;
        return false;
    }
    qint64 magnitude = whole.isEmpty() ? 0 : whole.toLongLong();
    if (!fraction.isEmpty()) {
        const QChar first = fraction.at(0);
        const bool restZero = QStringView(fraction).mid(1).count(QLatin1Char('0')) == fraction.size() - 1;
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (!restZero || magnitude % 2 != 0)))
            magnitude += 1;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) {
        if (number)
            *number = 0;
        return false;
    }
    if (number)
        *number = static_cast<int>(value);
    return true;
}

void DeviceLink::OpenPort(const QString &portText)
{
    AllowMonitor = false;
    QString error;
    bool ok = true;
    if (portText.startsWith(QLatin1Char('/'))) {
        m_port->setDevicePath(portText);
    } else {
        int number = 0;
        if (!portNumberFromText(portText, &number)) {
            ok = false;
            error = QStringLiteral("串口号超出范围");
        } else {
            ok = m_port->setCommPort(number, &error);
        }
    }
    if (ok)
        ok = m_port->open(&error);
    if (ok) {
        AllowMonitor = true;
        m_lostReported = false;
    }
    SetButtonState();
    if (!ok)
        m_view->showMessage(QStringLiteral("打开串口出错\r\n串口号：") + portText +
                            QStringLiteral("\r\n\r\n") + error);
}

void DeviceLink::ClosePort()
{
    QString error;
    const bool ok = m_port->close(&error);
    SetButtonState();
    if (!ok)
        m_view->showMessage(QStringLiteral("关闭串口出错"));
}

void DeviceLink::SetButtonState()
{
    m_view->setPortControls(isOpen());
}

bool DeviceLink::isOpen() const
{
    return m_port->isOpen();
}

void DeviceLink::onPortLost(const QString &description)
{
    SetButtonState();
    if (m_lostReported)
        return;
    m_lostReported = true;
    m_view->showMessage(QStringLiteral("串口已断开：") + description);
}
