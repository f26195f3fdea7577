// The request engine: the one owner of the port's bytes. Queued requests run one at a time, each with
// a timer of its own and a named outcome, like a Modbus client's replies; the window's buttons transmit
// at once and take replies by their own accumulation rule.
//
//   start(request) -> queue -> (line silent?) -> transmit, timer -> bytes -> findReply -> done(Exchange)
//                                                                -> timer: still arriving? wait on
//                                                                          silent / damaged: retry once
//   transmit(frame) (a button) -> bytes accumulate from the front -> isCompleteBlock -> blockAccepted
//
// Every request gets a sequence number; an exchange is told once (exchanged) and, when a reply comes
// after its wait, once more (exchangeUpdated, same number). Bytes pending when the port opens and bytes
// that arrive between queued requests are discarded, so a stale reply never answers a new request.
#pragma once

#include "exchange.h"
#include "serialport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class SerialPortInterface;
struct PortName;

class RequestEngine : public QObject, public ExchangeRunner
{
    Q_OBJECT
public:
    explicit RequestEngine(SerialPortInterface *port, QObject *parent = nullptr);
    ~RequestEngine() override;

    // Selects and opens the port and tells done (at once for a serial port, once connected for a network
    // one; never after this engine is gone); bytes already waiting on the port are discarded. On failure,
    // the port's description of why.
    void open(const PortName &name, const QString &portText, SerialPortInterface::Opened done);
    // Closes the port; what is queued ends NotOpen, a request in flight NoReply.
    bool close(QString *error);
    bool isOpen() const;
    // The port text of the last successful open; exchanges carry it.
    QString portText() const { return m_portText; }

    // ExchangeRunner: queued requests.
    quint64 start(const QByteArray &request, const RequestOptions &options, Done done) override;
    void abandon(quint64 ticket) override;
    // Requests queued or in flight.
    bool busy() const { return m_current.has_value() || !m_queue.isEmpty(); }

    // A button's request, transmitted at once (frame with its check). Bytes from now on accumulate from
    // the front until they form a complete block (framing::isCompleteBlock), which is emitted as
    // blockAccepted; the accumulation is then empty again. Returns the request's sequence number.
    quint64 transmit(const QByteArray &frame);
    // The button accumulation: bytes received since the last button request or accepted block.
    const QByteArray &accumulated() const { return m_front; }
    // A sequence number for an exchange that sends nothing (refused, port closed).
    quint64 nextSeq() { return ++m_seq; }

    // Longest accumulation kept; past it the bytes are garbage and are dropped.
    static constexpr qsizetype MaxPending = 32767;
    // Queued requests wait this long past their wait while a reply is still arriving.
    static constexpr int MaxExtensionMs = 400;

signals:
    // Every byte as it arrives.
    void received(const QByteArray &bytes);
    // A button accumulation that formed a complete block.
    void blockAccepted(const QByteArray &block);
    // A queued request handed to the port (outcome not known yet).
    void sent(const Exchange &exchange);
    // Every try of a queued request once its outcome is known, retries included.
    void exchanged(const Exchange &exchange);
    // A reply came after the wait of a queued exchange: that exchange again, now Ok and late.
    void exchangeUpdated(const Exchange &exchange);
    // The open port went away; it is closed already.
    void lost(const QString &description);

private:
    // A pause (an empty request): done after ms, nothing sent.
    quint64 pause(int ms, Done done);
    // The port has just opened.
    void opened(const QString &portText);
    // bytes end in the unit that request asks: the first byte of its reply may have come.
    static bool endsWithUnit(const QByteArray &request, const QByteArray &bytes);
    // Where in m_lateRx the earliest reply to an unanswered exchange that has begun, and not yet all
    // come, starts; nothing when none is under way.
    std::optional<qsizetype> lateReplyStart() const;
    struct Queued
    {
        quint64 ticket = 0;
        QByteArray request; // with its check
        RequestOptions options;
        Done done;
        int triesLeft = 0;
    };

    void pump();
    void onCommEvent(int code);
    void onTimeout();
    void tryComplete();
    void checkLate();
    void finish(Exchange exchange);
    void failQueued(Outcome outcome);
    void deliver(quint64 ticket, Done done, const Exchange &exchange);
    void onPortLost(const QString &description);
    Exchange newExchange(const QByteArray &request, const RequestOptions &options);

    SerialPortInterface *m_port;
    QString m_portText;
    quint64 m_seq = 0;
    quint64 m_tickets = 0;

    QList<Queued> m_queue;
    QHash<quint64, Done> m_delivering; // outcomes on their way to their callers
    std::optional<Queued> m_current;
    Exchange m_exchange;       // the queued request in flight
    QElapsedTimer m_sentAt;    // since it was handed to the port
    QByteArray m_rx;           // bytes received while it is in flight, and then until the next starts
    int m_extendedMs = 0;      // how far its wait has been stretched
    QTimer m_waitTimer;
    QTimer m_pumpTimer;        // starts the next request once the line is silent

    bool m_buttonMode = true; // no queued request since the last button or open: bytes go to the front accumulation
    QByteArray m_front;

    // The latest queued exchanges that ended without a reply, while it may still come; newest last.
    struct Unanswered
    {
        Exchange exchange;
        QElapsedTimer sentAt;
    };
    QList<Unanswered> m_unanswered;
    QHash<quint64, QTimer *> m_pauses; // by ticket
    QByteArray m_lateRx; // bytes that may hold such a reply
    // How many unanswered exchanges are kept: a device slower than the wait may answer during any of
    // the next few requests (a fast scan).
    static constexpr int MaxUnanswered = 8;

    QElapsedTimer m_lastByte; // since the last byte arrived
};
