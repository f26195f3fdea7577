// The request engine: queue, timers, reply search, retries, late replies and the button accumulation.
#include "requestengine.h"

#include "framing.h"
#include "linklog.h"
#include "portname.h"
#include "rtuframe.h"
#include "serialport.h"

#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLink, "qm27.link", QtWarningMsg)

RequestEngine::RequestEngine(SerialPortInterface *port, QObject *parent) : QObject(parent), m_port(port)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    m_pumpTimer.setSingleShot(true);
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, &RequestEngine::onTimeout);
    connect(&m_pumpTimer, &QTimer::timeout, this, &RequestEngine::pump);
    connect(m_port, &SerialPortInterface::commEvent, this, &RequestEngine::onCommEvent);
    connect(m_port, &SerialPortInterface::lost, this, &RequestEngine::onPortLost);
}

RequestEngine::~RequestEngine() = default;

void RequestEngine::open(const PortName &name, const QString &portText, SerialPortInterface::Opened done)
{
    if (name.kind == PortName::Kind::Invalid)
        return done(false, name.error);
    QString error;
    if (!m_port->select(name, &error))
        return done(false, error);
    m_port->open([self = QPointer<RequestEngine>(this), portText, done](bool ok, const QString &why) {
        if (!self)
            return;
        if (ok)
            self->opened(portText);
        done(ok, why);
    });
}

void RequestEngine::opened(const QString &portText)
{
    m_portText = portText;
    // Whatever the line delivered before this open answers nothing this program asked.
    m_port->discardInput();
    m_front.clear();
    m_rx.clear();
    m_lateRx.clear();
    m_unanswered.clear();
    m_lastByte.invalidate();
    m_buttonMode = true;
}

bool RequestEngine::close(QString *error)
{
    const bool ok = m_port->close(error);
    if (!m_port->isOpen())
        failQueued(Outcome::NotOpen);
    return ok;
}

bool RequestEngine::isOpen() const
{
    return m_port->isOpen();
}

Exchange RequestEngine::newExchange(const QByteArray &request, const RequestOptions &options)
{
    Exchange e;
    e.caption = options.caption;
    e.silenceExpected = !options.retrySilence;
    e.seq = nextSeq();
    e.time = QDateTime::currentDateTime();
    e.port = m_portText;
    e.request = request;
    return e;
}

quint64 RequestEngine::start(const QByteArray &request, const RequestOptions &options, Done done)
{
    if (request.isEmpty())
        return pause(options.waitMs, std::move(done));
    if (!isOpen()) {
        Exchange e = newExchange(rtu::withCrc(request), options);
        e.outcome = Outcome::NotOpen;
        emit exchanged(e);
        if (done)
            done(e);
        return 0;
    }
    Queued q;
    q.ticket = ++m_tickets;
    q.request = rtu::withCrc(request);
    q.options = options;
    q.done = std::move(done);
    q.triesLeft = std::max(0, options.retries);
    m_queue.append(std::move(q));
    if (!m_current && !m_pumpTimer.isActive())
        m_pumpTimer.start(0);
    return m_tickets;
}

void RequestEngine::deliver(quint64 ticket, Done done, const Exchange &exchange)
{
    if (!done)
        return;
    // From the event loop: what the caller does next (often the next request) never runs inside this
    // engine's own handling of the port.
    m_delivering.insert(ticket, std::move(done));
    QMetaObject::invokeMethod(
        this,
        [this, ticket, exchange] {
            const auto it = m_delivering.find(ticket);
            if (it == m_delivering.end())
                return;
            const Done done = std::move(it.value());
            m_delivering.erase(it);
            done(exchange);
        },
        Qt::QueuedConnection);
}

quint64 RequestEngine::pause(int ms, Done done)
{
    const quint64 ticket = ++m_tickets;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    m_pauses.insert(ticket, timer);
    connect(timer, &QTimer::timeout, this, [this, ticket, done = std::move(done)] {
        m_pauses.take(ticket)->deleteLater();
        Exchange e;
        e.outcome = Outcome::NoReply;
        if (done)
            done(e);
    });
    timer->start(std::max(0, ms));
    return ticket;
}

void RequestEngine::abandon(quint64 ticket)
{
    if (ticket == 0)
        return;
    if (QTimer *timer = m_pauses.take(ticket)) {
        delete timer;
        return;
    }
    m_delivering.remove(ticket);
    if (m_current && m_current->ticket == ticket) {
        m_current->done = nullptr; // its outcome is still told to the logs
        return;
    }
    m_queue.removeIf([ticket](const Queued &q) { return q.ticket == ticket; });
}

void RequestEngine::pump()
{
    if (m_current || m_queue.isEmpty())
        return;
    if (!isOpen()) {
        failQueued(Outcome::NotOpen);
        return;
    }
    // The next request never starts on a line that is still talking.
    const int silence = m_port->frameSilenceMs();
    if (m_lastByte.isValid() && m_lastByte.elapsed() < silence) {
        m_pumpTimer.start(int(silence - m_lastByte.elapsed()));
        return;
    }
    m_current = m_queue.takeFirst();
    if (!m_rx.isEmpty())
        qCDebug(lcLink) << "bytes between requests discarded:" << m_rx.toHex(' ');
    m_rx.clear();
    m_buttonMode = false;
    m_extendedMs = 0;
    m_exchange = newExchange(m_current->request, m_current->options);
    m_sentAt.start();
    m_port->write(m_current->request);
    emit sent(m_exchange);
    m_waitTimer.start(std::max(1, m_current->options.waitMs));
}

quint64 RequestEngine::transmit(const QByteArray &frame)
{
    if (!m_front.isEmpty())
        qCDebug(lcLink) << "accumulator emptied by a new request, dropped:" << m_front.toHex(' ');
    m_front.clear();
    m_lateRx.clear();
    m_unanswered.clear();
    m_buttonMode = true;
    m_port->write(frame);
    return nextSeq();
}

void RequestEngine::onCommEvent(int code)
{
    if (code != SerialPortInterface::EvReceive)
        return;
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    m_lastByte.start();
    QPointer<RequestEngine> self(this);
    emit received(bytes);
    if (!self)
        return;

    if (m_current) {
        m_rx += bytes;
        if (m_rx.size() > MaxPending) // garbage: keep the newest bytes, where a reply may still start
            m_rx.remove(0, m_rx.size() - MaxPending);
    }
    if (!m_buttonMode && !m_unanswered.isEmpty()) {
        // The reply to a queued exchange that ended without one may still come; its bytes are no part
        // of the reply in flight.
        m_lateRx += bytes;
        if (m_lateRx.size() > MaxPending)
            m_lateRx.remove(0, m_lateRx.size() - MaxPending);
        checkLate();
        if (!self)
            return;
    }
    if (m_current) {
        tryComplete();
        return;
    }
    if (!m_buttonMode)
        return; // strays between queued requests: the next one discards them

    m_front += bytes;
    if (m_front.size() > MaxPending) {
        qCDebug(lcLink) << "accumulator emptied:" << m_front.size() << "bytes without a valid check";
        m_front.clear();
        return;
    }
    if (!framing::isCompleteBlock(m_front))
        return; // a partial or damaged reply: later bytes may still complete it
    emit blockAccepted(std::exchange(m_front, {}));
}

void RequestEngine::checkLate()
{
    for (qsizetype k = 0; k < m_unanswered.size(); ++k) {
        // A reply to the request in flight is its own, however often it was asked before.
        if (m_current && m_unanswered.at(k).exchange.request == m_exchange.request)
            continue;
        const framing::Found found = framing::findReply(m_unanswered.at(k).exchange.request, m_lateRx);
        if (found.kind != framing::Found::Kind::Complete)
            continue;
        const QByteArray reply = m_lateRx.mid(found.at, found.length);
        // The same bytes are the newest of those the request in flight received: they are not its reply.
        const qsizetype start = m_rx.size() - (m_lateRx.size() - found.at);
        const qsizetype from = std::max<qsizetype>(0, start);
        const qsizetype to = std::clamp<qsizetype>(start + found.length, 0, m_rx.size());
        if (m_current && to > from)
            m_rx.remove(from, to - from);
        m_lateRx.remove(0, found.at + found.length);
        const Unanswered was = m_unanswered.takeAt(k);
        Exchange late = was.exchange;
        if (classifyReply(late.request, reply, &late.exceptionCode) != Outcome::Ok)
            return;
        late.outcome = Outcome::Ok;
        late.late = true;
        late.reply = reply;
        late.elapsedMs = was.sentAt.elapsed();
        QPointer<RequestEngine> self(this);
        emit exchangeUpdated(late);
        if (self)
            reportLate(late);
        return;
    }
}

bool RequestEngine::endsWithUnit(const QByteArray &request, const QByteArray &bytes)
{
    // One byte alone is the start of a reply only as the unit that was asked (never a broadcast's).
    return !request.isEmpty() && !bytes.isEmpty() && request.front() != 0 && bytes.back() == request.front();
}

std::optional<qsizetype> RequestEngine::lateReplyStart() const
{
    std::optional<qsizetype> start;
    for (const Unanswered &u : m_unanswered) {
        const framing::Found found = framing::findReply(u.exchange.request, m_lateRx);
        qsizetype at = -1;
        if (found.kind == framing::Found::Kind::Partial)
            at = found.at;
        else if (endsWithUnit(u.exchange.request, m_lateRx))
            at = m_lateRx.size() - 1;
        if (at >= 0 && (!start || at < *start))
            start = at;
    }
    return start;
}

void RequestEngine::tryComplete()
{
    const framing::Found found = framing::findReply(m_exchange.request, m_rx);
    if (found.kind != framing::Found::Kind::Complete)
        return;
    if (found.at > 0)
        qCDebug(lcLink) << "stray bytes before the reply skipped:" << m_rx.left(found.at).toHex(' ');
    Exchange e = m_exchange;
    e.reply = m_rx.mid(found.at, found.length);
    e.elapsedMs = m_sentAt.elapsed();
    e.outcome = classifyReply(e.request, e.reply, &e.exceptionCode);
    m_rx.remove(0, found.at + found.length);
    finish(e);
}

void RequestEngine::onTimeout()
{
    if (!m_current)
        return;
    const framing::Found found = framing::findReply(m_exchange.request, m_rx);
    const bool ownUnderWay = found.kind == framing::Found::Kind::Partial || endsWithUnit(m_exchange.request, m_rx);
    const std::optional<qsizetype> lateStart = lateReplyStart();
    const bool lateUnderWay = lateStart.has_value();
    const int silence = m_port->frameSilenceMs();
    const bool talking = m_lastByte.isValid() && m_lastByte.elapsed() < silence;
    // The line still talking, or a reply begun and not yet whole (an adapter may hold bytes back for
    // several ms, a busy machine read them late): wait for it before calling it, within a bound.
    if ((talking || ownUnderWay || lateUnderWay) && m_extendedMs < MaxExtensionMs) {
        const int more = talking ? int(silence - m_lastByte.elapsed()) + 1 : silence;
        m_extendedMs += more;
        m_waitTimer.start(more);
        return;
    }
    Exchange e = m_exchange;
    e.elapsedMs = std::max(0, m_current->options.waitMs) + m_extendedMs;
    // m_rx are the newest bytes of m_lateRx: all of them belong to the late reply when it began at or
    // before their start.
    const bool lateHoldsAll = lateUnderWay && *lateStart <= m_lateRx.size() - m_rx.size();
    if (m_rx.isEmpty() || (lateHoldsAll && !ownUnderWay)) {
        // Nothing, or only the start of an earlier request's reply, which stays to be matched.
        e.outcome = Outcome::NoReply;
    } else {
        e.reply = found.kind == framing::Found::Kind::Partial ? m_rx.mid(found.at) : m_rx;
        e.outcome = found.kind == framing::Found::Kind::Partial ? Outcome::Incomplete : Outcome::BadCheck;
        qCDebug(lcLink) << "no reply within the wait, received:" << m_rx.toHex(' ');
    }
    const bool retry = e.outcome != Outcome::NoReply || m_current->options.retrySilence;
    if (m_current->triesLeft > 0 && retry) {
        // Told as a try of its own; the request goes out again once the line is silent.
        Queued again = std::move(*m_current);
        --again.triesLeft;
        m_current.reset();
        m_queue.prepend(std::move(again));
        QPointer<RequestEngine> self(this);
        emit exchanged(e);
        if (self && !m_current && !m_pumpTimer.isActive())
            m_pumpTimer.start(0);
        return;
    }
    finish(e);
}

void RequestEngine::finish(Exchange exchange)
{
    m_waitTimer.stop();
    Queued done = std::move(*m_current);
    m_current.reset();
    // Bytes that were late replies were taken as they came; what was not is no one's reply.
    m_lateRx.clear();
    if (exchange.outcome == Outcome::NoReply || exchange.outcome == Outcome::BadCheck ||
        exchange.outcome == Outcome::Incomplete) {
        m_unanswered.append({exchange, m_sentAt});
        if (m_unanswered.size() > MaxUnanswered)
            m_unanswered.removeFirst();
        m_lateRx = std::exchange(m_rx, {}); // may be the start of its reply
    } else {
        m_unanswered.removeIf([&exchange](const Unanswered &u) { return u.exchange.request == exchange.request; });
        m_rx.clear();
    }
    QPointer<RequestEngine> self(this);
    emit exchanged(exchange);
    if (!self)
        return;
    if (!m_queue.isEmpty() && !m_pumpTimer.isActive())
        m_pumpTimer.start(0);
    deliver(done.ticket, std::move(done.done), exchange);
}

void RequestEngine::failQueued(Outcome outcome)
{
    m_waitTimer.stop();
    m_pumpTimer.stop();
    QList<Queued> ended;
    if (m_current) {
        Exchange e = m_exchange;
        e.outcome = Outcome::NoReply;
        e.elapsedMs = m_sentAt.elapsed();
        Queued q = std::move(*m_current);
        m_current.reset();
        emit exchanged(e);
        deliver(q.ticket, std::move(q.done), e);
    }
    ended.swap(m_queue);
    for (Queued &q : ended) {
        Exchange e = newExchange(q.request, q.options);
        e.outcome = outcome;
        emit exchanged(e);
        deliver(q.ticket, std::move(q.done), e);
    }
}

void RequestEngine::onPortLost(const QString &description)
{
    failQueued(Outcome::NotOpen);
    emit lost(description);
}
