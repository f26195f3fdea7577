// Framing, answering and half-duplex sending on one line of the simulated bus.
#include "simline.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {
constexpr qint64 LongAgo = std::numeric_limits<qint64>::min() / 2;
}

SimLine::SimLine(SimBus &bus, const Options &options, EventSink sink)
    : m_bus(bus), m_options(options), m_sink(std::move(sink)), m_sendEndUs(LongAgo), m_waitingStartUs(LongAgo)
{
}

void SimLine::receive(const QByteArray &bytes, qint64 nowUs)
{
    if (bytes.isEmpty())
        return;
    // Silence before these bytes ended the block before them: that block is served first.
    advance(nowUs);
    (void)m_framer.receive(bytes, nowUs); // advance() already ended any block silence had ended
}

QByteArray SimLine::take(qint64 nowUs)
{
    advance(nowUs);
    QByteArray due;
    while (!m_pending.empty() && m_pending.front().dueUs <= nowUs) {
        due.append(m_pending.front().bytes);
        m_pending.pop_front();
    }
    return due;
}

std::optional<qint64> SimLine::nextEventUs() const
{
    std::optional<qint64> next = m_framer.deadline();
    if (!m_pending.empty())
        next = std::min(next.value_or(m_pending.front().dueUs), m_pending.front().dueUs);
    return next;
}

void SimLine::reset()
{
    m_framer = RtuFramer();
    m_pending.clear();
    m_sendEndUs = LongAgo;
    m_waitingStartUs = LongAgo;
}

qsizetype SimLine::pendingBytes() const
{
    qsizetype n = 0;
    for (const Chunk &chunk : m_pending)
        n += chunk.bytes.size();
    return n;
}

void SimLine::advance(qint64 nowUs)
{
    const std::optional<qint64> end = m_framer.deadline();
    if (std::optional<QByteArray> block = m_framer.poll(nowUs))
        serveBlock(*block, *end);
}

void SimLine::serveBlock(const QByteArray &block, qint64 endUs)
{
    if (block.isEmpty()) {
        emitEvent(Event::Received, {},
                  QCoreApplication::translate("qm27-sim", "超过 %1 字节，整块丢弃").arg(RtuFramer::MaxBlock));
        return;
    }
    // A reply is still going out: the block waits for it in the one-frame buffer, unless an earlier
    // block already waits there.
    if (transmitting(endUs)) {
        if (endUs < m_waitingStartUs) {
            emitEvent(Event::Received, block,
                      QCoreApplication::translate("qm27-sim", "正在应答前一个请求，接收缓冲已满，丢弃"));
            return;
        }
        m_waitingStartUs = m_sendEndUs;
    }
    for (const SimBus::Answer &answer : m_bus.serve(block, endUs / 1000)) {
        if (answer.reply.isEmpty()) {
            emitEvent(Event::Received, answer.request, answer.note);
            continue;
        }
        if (m_options.silent) {
            emitEvent(Event::Received, answer.request,
                      QCoreApplication::translate("qm27-sim", "静默模式，不应答"));
            continue;
        }
        emitEvent(Event::Received, answer.request, {});
        // Replies to requests that came back to back, or that waited, leave one after another without
        // a pause: a request waits only because the simulator read it late or the other side did not
        // wait for the reply, and a pause would only push the following ones further back.
        const qint64 startUs = std::max(endUs, m_sendEndUs);
        QByteArray wire;
        for (const TimedChunk &chunk : shapeReply(answer.reply, m_options.shape, m_replies)) {
            m_pending.push_back({startUs + chunk.dueUs, chunk.bytes});
            wire.append(chunk.bytes);
        }
        ++m_replies;
        m_sendEndUs = m_pending.back().dueUs;
        emitEvent(Event::Sent, wire, answer.note, answer.answering);
    }
}

void SimLine::emitEvent(Event::Kind kind, const QByteArray &bytes, const QString &note,
                        const QList<quint8> &answering) const
{
    if (m_sink)
        m_sink(Event{kind, bytes, note, answering});
}

int timerIntervalMs(qint64 dueUs, qint64 nowUs)
{
    if (dueUs <= nowUs)
        return 0;
    const qint64 ms = (dueUs - nowUs + 999) / 1000;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}
