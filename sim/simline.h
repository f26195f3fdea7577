// One line into the simulated bus, as the devices' half-duplex transceiver sees it: received bytes are
// framed by silence, each request is answered in turn, and the replies go out shaped by LineShape,
// one at a time. While a reply is on the line the devices hear nothing. Pure model: every call takes
// the time (microseconds on a steady clock); the transport reads, writes and runs the timer.
#pragma once

#include "lineshape.h"
#include "rtuframer.h"
#include "simbus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class SimLine
{
public:
    struct Options
    {
        LineShape shape;
        bool silent = false; // requests still act on the registers, but nothing is sent back
    };

    // One line of the log: a request received (note says why it was not answered) or a reply sent.
    struct Event
    {
        enum Kind { Received, Sent } kind = Received;
        QByteArray bytes;
        QString note;
        QList<quint8> answering; // Sent: the addresses of the devices whose replies these bytes are
    };
    using EventSink = std::function<void(const Event &)>;

    SimLine(SimBus &bus, const Options &options, EventSink sink = {});

    // Bytes that arrived at nowUs.
    void receive(const QByteArray &bytes, qint64 nowUs);
    // Ends and serves the blocks silence ended by nowUs, and returns the reply bytes due on the line
    // by then, in order.
    QByteArray take(qint64 nowUs);
    // When take() next has something to do (a block to end, reply bytes due); nothing when idle.
    std::optional<qint64> nextEventUs() const;
    // A new client on this line: a partial block and reply bytes not yet sent are dropped.
    void reset();

    // Whether a reply is still going out at nowUs: bytes received then are not heard.
    bool transmitting(qint64 nowUs) const { return nowUs < m_sendEndUs; }
    // Reply bytes waiting for their time on the line.
    qsizetype pendingBytes() const;

private:
    struct Chunk
    {
        qint64 dueUs;
        QByteArray bytes;
    };

    void advance(qint64 nowUs);
    void serveBlock(const QByteArray &block, qint64 endUs);
    void emitEvent(Event::Kind kind, const QByteArray &bytes, const QString &note,
                   const QList<quint8> &answering = {}) const;

    SimBus &m_bus;
    Options m_options;
    EventSink m_sink;
    RtuFramer m_framer;
    std::deque<Chunk> m_pending;
    qint64 m_sendEndUs;    // when the last reply's last byte has left
    quint64 m_replies = 0; // replies sent on this line, for the stray byte of --noise
    bool m_deafLogged = false;
};

// The interval to arm a millisecond timer with so that it fires at dueUs (not before), seen from
// nowUs: never negative, however late the caller is.
int timerIntervalMs(qint64 dueUs, qint64 nowUs);
