// The device link: send and WaitReply, the receive handler that accepts and decodes replies, the naming
// of each exchange's outcome, and opening and closing the port. Everything runs on the user-interface
// thread.
#include "devicelink.h"

#include "link/crc.h"
#include "link/framing.h"
#include "link/linklog.h"
#include "linkview.h"
#include "link/portname.h"
#include "replydecoder.h"
#include "link/requestengine.h"
#include "device/rtuframe.h"
#include "link/serialport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

DeviceLink::DeviceLink(SerialPortInterface *port, LinkView *view, QObject *parent)
    : QObject(parent), m_engine(new RequestEngine(port, this)), m_view(view)
{
    connect(m_engine, &RequestEngine::received, this, &DeviceLink::onReceived);
    connect(m_engine, &RequestEngine::blockAccepted, this, &DeviceLink::accept);
    connect(m_engine, &RequestEngine::lost, this, &DeviceLink::onPortLost);
    connect(m_engine, &RequestEngine::sent, this, &DeviceLink::onQueuedSent);
    connect(m_engine, &RequestEngine::exchanged, this, &DeviceLink::onQueuedExchanged);
    connect(m_engine, &RequestEngine::exchangeUpdated, this, &DeviceLink::exchangeUpdated);
}

DeviceLink::~DeviceLink()
{
    // A command still waiting inside a nested loop returns as soon as control gets back to it.
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

Exchange DeviceLink::send(const Outgoing &outgoing)
{
    m_replyKind = outgoing.replyKind;
    Exchange exchange;
    exchange.time = QDateTime::currentDateTime();
    exchange.port = m_portText;
    exchange.caption = outgoing.caption;
    exchange.request = outgoing.frame;
    if (exchange.request.size() < 2) {
        exchange.seq = m_engine->nextSeq();
        // No room for the check bytes: nothing a device could take as a request.
        exchange.outcome = Outcome::Refused;
        emit exchanged(exchange);
        return exchange;
    }
    rtu::fillCrc(exchange.request);
    if (!isOpen()) {
        exchange.seq = m_engine->nextSeq();
        exchange.outcome = Outcome::NotOpen;
        emit exchanged(exchange);
        return exchange;
    }

    m_replyArrived = false;
    Waiting waiting;
    waiting.request = exchange.request;
    m_waiting.append(&waiting);
    waiting.sent.start();
    exchange.seq = m_engine->transmit(exchange.request);
    m_view->setMonitorText(m_allowMonitor ? replies::sendLine(exchange.request, outgoing.monitorCount)
                                          : QString());

    QPointer<DeviceLink> self(this);
    const int waitMs = m_replyWait;
    WaitReply(waitMs);
    exchange.elapsedMs = std::max(0, waitMs);
    classify(exchange, waiting);
    if (!self)
        return exchange;
    m_waiting.removeOne(&waiting);
    m_last = exchange;
    m_lastSent = waiting.sent;
    emit exchanged(exchange);
    return exchange;
}

Exchange DeviceLink::transact(const QByteArray &request)
{
    Outgoing outgoing;
    outgoing.frame = request + QByteArray(2, '\0');
    outgoing.monitorCount = static_cast<int>(outgoing.frame.size());
    return send(outgoing);
}

void DeviceLink::reportRefused(const QString &caption)
{
    Exchange exchange;
    exchange.seq = m_engine->nextSeq();
    exchange.time = QDateTime::currentDateTime();
    exchange.port = m_portText;
    exchange.caption = caption;
    exchange.outcome = Outcome::Refused;
    emit exchanged(exchange);
}

void DeviceLink::classify(Exchange &exchange, const Waiting &waiting)
{
    if (waiting.replyMs >= 0) {
        exchange.reply = waiting.reply;
        exchange.elapsedMs = waiting.replyMs;
        exchange.outcome = classifyReply(exchange.request, waiting.reply, &exchange.exceptionCode);
        if (exchange.outcome == Outcome::Unexpected)
            qCDebug(lcLink) << "reply does not answer" << exchange.request.toHex(' ') << ":"
                            << waiting.reply.toHex(' ');
    } else if (!waiting.received.isEmpty()) {
        exchange.reply = waiting.received;
        // The start of the reply came but not the rest: the wait ended while it was still arriving.
        exchange.outcome = framing::findReply(exchange.request, waiting.received).kind ==
                                   framing::Found::Kind::Partial
                               ? Outcome::Incomplete
                               : Outcome::BadCheck;
        qCDebug(lcLink) << "no block with a valid check within the wait, received:"
                        << waiting.received.toHex(' ');
    } else {
        exchange.outcome = Outcome::NoReply;
    }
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
    while (self && !m_replyArrived && !deadline.hasExpired()) {
        timer.start(std::max<qint64>(1, deadline.remainingTime()));
        loop.exec();
    }
    if (self)
        m_waits.removeOne(&loop);
}

void DeviceLink::onReceived(const QByteArray &bytes)
{
    for (Waiting *waiting : std::as_const(m_waiting)) {
        if (waiting->received.size() <= MaxRevData)
            waiting->received += bytes;
    }
}

void DeviceLink::accept(const QByteArray &block)
{
    m_replyArrived = true;
    if (replies::isExceptionReply(block))
        qCDebug(lcLink) << "exception reply, not decoded:" << block.toHex(' ');
    const replies::Decoded decoded = replies::decode(m_replyKind, block, &m_nums);
    if (decoded.shape == replies::Decoded::Shape::Text)
        m_view->showText(decoded.control, decoded.text);
    else if (decoded.shape == replies::Decoded::Shape::Colour)
        m_view->showColour(decoded.control, decoded.colour);
    if (m_allowMonitor)
        m_view->appendMonitorText(replies::replyLine(block));

    // Every request still waiting takes the first block it sees: a nested click's reply ends the outer
    // wait too, and the outer request is named by whether that block answers it.
    bool taken = false;
    for (Waiting *waiting : std::as_const(m_waiting)) {
        if (waiting->replyMs < 0) {
            waiting->reply = block;
            waiting->replyMs = waiting->sent.elapsed();
            taken = true;
        }
    }
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
    if (taken || !m_waiting.isEmpty())
        return;

    // After the wait: the unanswered last request gets its answer late.
    if (m_lastSent.isValid() && m_last.outcome == Outcome::NoReply &&
        classifyReply(m_last.request, block) == Outcome::Ok) {
        m_last.outcome = Outcome::Ok;
        m_last.late = true;
        m_last.reply = block;
        m_last.elapsedMs = m_lastSent.elapsed();
        emit exchangeUpdated(m_last);
    } else {
        qCDebug(lcLink) << "block outside any wait answers no unanswered request:" << block.toHex(' ');
    }
}

void DeviceLink::onQueuedSent(const Exchange &exchange)
{
    m_view->setMonitorText(m_allowMonitor ? replies::sendLine(exchange.request, int(exchange.request.size()))
                                          : QString());
}

void DeviceLink::onQueuedExchanged(const Exchange &exchange)
{
    if (m_allowMonitor && !exchange.reply.isEmpty() &&
        (exchange.outcome == Outcome::Ok || exchange.outcome == Outcome::Exception ||
         exchange.outcome == Outcome::Unexpected))
        m_view->appendMonitorText(replies::replyLine(exchange.reply));
    emit exchanged(exchange);
}

RequestOptions DeviceLink::queuedOptions(int retries) const
{
    RequestOptions options;
    options.waitMs = m_replyWait;
    options.retries = retries;
    return options;
}

void DeviceLink::setReplyWait(int ms)
{
    m_replyWait = ms;
}

int DeviceLink::replyWait() const
{
    return m_replyWait;
}

void DeviceLink::OpenPort(const QString &portText)
{
    m_allowMonitor = false;
    // A serial port answers at once; a network connection once it is made, the window live meanwhile.
    m_engine->open(parsePortName(portText), portText,
                   [self = QPointer<DeviceLink>(this), portText](bool ok, const QString &error) {
                       if (self)
                           self->portOpened(portText, ok, error);
                   });
}

void DeviceLink::portOpened(const QString &portText, bool ok, const QString &error)
{
    if (ok) {
        m_allowMonitor = true;
        m_lostReported = false;
        m_portText = portText;
    }
    SetButtonState();
    if (!ok)
        // Its lines end in CR LF, as the window's messages do.
        m_view->showMessage(tr("打开串口出错\n串口号：%1\n\n%2")
                                .replace(QLatin1String("\n"), QLatin1String("\r\n"))
                                .arg(portText, error));
}

void DeviceLink::ClosePort()
{
    QString error;
    const bool ok = m_engine->close(&error);
    SetButtonState();
    if (!ok)
        m_view->showMessage(tr("关闭串口出错"));
}

void DeviceLink::SetButtonState()
{
    const bool open = isOpen();
    m_view->setPortControls(open);
    if (open != m_reportedOpen) {
        m_reportedOpen = open;
        emit portStateChanged(open);
    }
}

bool DeviceLink::isOpen() const
{
    return m_engine->isOpen();
}

QString DeviceLink::portText() const
{
    return m_portText;
}

quint8 DeviceLink::replyKind() const
{
    return m_replyKind;
}

bool DeviceLink::allowMonitor() const
{
    return m_allowMonitor;
}

bool DeviceLink::replyArrived() const
{
    return m_replyArrived;
}

const QByteArray &DeviceLink::revData() const
{
    return m_engine->accumulated();
}

float DeviceLink::nums() const
{
    return m_nums;
}

void DeviceLink::onPortLost(const QString &description)
{
    SetButtonState();
    if (m_lostReported)
        return;
    m_lostReported = true;
    m_view->showMessage(tr("串口已断开：%1").arg(description));
}
