// The device link as the window's buttons use it, a thin layer over the request engine: completes and
// sends a button's request, waits for the reply with the window live, decodes each accepted reply by
// the pending reply kind into the window, keeps the traffic monitor, names what came of each request
// (an Exchange), and opens and closes the port.
//
//   command --Outgoing--> send: reply kind, CRC, engine.transmit, "发送:" line, WaitReply (nested loop)
//   engine  --block----->  accept: ReplyArrived; decode by ReplyKind; "接收: " line; ends the wait
//   send returns the classified Exchange and emits exchanged; a late reply may emit exchangeUpdated.
//   Queued requests (batches, scans) run on engine() without a nested loop; their exchanges are told
//   through the same signals and shown on the monitor too.
#pragma once

#include "link/exchange.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>

class SerialPortInterface;
class LinkView;
class QEventLoop;
class RequestEngine;

class DeviceLink : public QObject
{
    Q_OBJECT
public:
    DeviceLink(SerialPortInterface *port, LinkView *view, QObject *parent = nullptr);
    ~DeviceLink() override;

    // Sets the reply kind, writes the CRC of frame[0..n-3] into its last two bytes, then, when the port
    // is open: empties RevData, clears ReplyArrived, transmits all n bytes, puts the send line of the
    // first monitorCount bytes on the monitor and waits up to replyWait() for a reply. Returns what came
    // of it (NotOpen when the port is closed, nothing sent) and emits exchanged with the same value.
    // The wait runs the event loop: clicks handled inside may send and wait themselves, and the link
    // may even be closed or destroyed inside it (then nothing is emitted).
    Exchange send(const Outgoing &outgoing);
    // Sends request (without check bytes) as a button does, with reply kind 0, so nothing is decoded into
    // the window; the monitor shows it like any request.
    Exchange transact(const QByteArray &request);
    // The engine under this link: batches and scans queue their requests there.
    RequestEngine *engine() const { return m_engine; }
    // The window refused the user's input for caption: nothing is sent; emits exchanged (Refused).
    void reportRefused(const QString &caption);

    // How long send waits for a reply, in ms (default 100); 0 or less returns at once and processes no
    // events.
    void setReplyWait(int ms);
    int replyWait() const;

    // Opens the port named by portText ("COM3", a device path such as /dev/ttyUSB0, or what the port
    // takes of parsePortName) and brings the port controls in line; a failure shows "打开串口出错" with
    // the port text and the description. A serial port has opened or failed when this returns; a network
    // connection is made from the event loop and decided later.
    void OpenPort(const QString &portText);
    // Closes the port; a failure shows "关闭串口出错" after the controls match the port again.
    void ClosePort();
    void SetButtonState();

    bool isOpen() const;
    // The text of the last successful OpenPort.
    QString portText() const;

    // Decoder of the next accepted reply; every send sets it (0 for writes).
    quint8 replyKind() const;
    // The monitor is written once a port has been opened; a failed open switches it off.
    bool allowMonitor() const;
    // A reply was accepted since the last request went out.
    bool replyArrived() const;
    // Bytes received since the last request or accepted reply, not yet a block with a valid check.
    const QByteArray &revData() const;
    // The register value of the last signed-tenths reply.
    float nums() const;

    // Accumulations longer than this are thrown away: garbage on the bus costs bounded time and memory.
    static constexpr qsizetype MaxRevData = 32767;
    // Requests queued on engine() wait this long for their reply, unless a batch says otherwise.
    RequestOptions queuedOptions(int retries) const;

signals:
    // Every request once its outcome is known, including Refused and NotOpen.
    void exchanged(const Exchange &exchange);
    // A reply came after its wait and answers the last exchange, which had ended NoReply: that exchange
    // again, now Ok and late, with the reply and its elapsed time.
    void exchangeUpdated(const Exchange &exchange);
    // The port was opened, or closed (by the user, or lost).
    void portStateChanged(bool open);

private:
    // One request waiting for its reply: what it saw while it waited.
    struct Waiting
    {
        QByteArray request;
        QElapsedTimer sent;  // started as the request is handed to the port
        QByteArray received; // every byte that came during the wait
        QByteArray reply;    // the first block with a valid check that came during the wait
        qint64 replyMs = -1;
    };

    void WaitReply(int ms);
    // What came of OpenPort.
    void portOpened(const QString &portText, bool ok, const QString &error);
    // Names the outcome of an exchange from what its wait saw.
    static void classify(Exchange &exchange, const Waiting &waiting);
    // Bytes the engine received: every request still waiting records them.
    void onReceived(const QByteArray &bytes);
    // The receive handler for a block the engine accepted. Exception replies and blocks too short for
    // their kind's decoder are not decoded.
    void accept(const QByteArray &block);
    // A queued request's lines on the monitor.
    void onQueuedSent(const Exchange &exchange);
    void onQueuedExchanged(const Exchange &exchange);
    // The port vanished while open: controls first, then one "串口已断开：" message.
    void onPortLost(const QString &description);

    RequestEngine *m_engine;
    LinkView *m_view;
    QVector<QEventLoop *> m_waits; // innermost last
    QVector<Waiting *> m_waiting;  // the requests whose wait is running, innermost last
    bool m_lostReported = false;   // one message per lost port, until the next successful open
    bool m_reportedOpen = false;   // the port state last told by portStateChanged
    int m_replyWait = 100;
    QString m_portText;

    quint8 m_replyKind = 0;
    bool m_allowMonitor = false;
    bool m_replyArrived = false;
    float m_nums = 0;

    // The last finished exchange and the time since its request went out, for a late reply.
    Exchange m_last;
    QElapsedTimer m_lastSent;
};
