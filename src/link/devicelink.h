// The device link: completes and sends every request (SendFrame), waits for the reply with the window
// live (WaitReply), accumulates received bytes until they end with a valid CRC, decodes the reply by the
// pending ReplyKind into the window, keeps the traffic monitor, and opens and closes the port.
//
//   command --frame--> SendFrame: CRC, Output, "发送:" line, WaitReply (nested event loop, 100 ms)
//   port  --bytes--->  receive handler: RevData += Input; CheckCrc; accept; decode by ReplyKind;
//                      "接收: " line; ReplyArrived ends the wait
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

class SerialPortInterface;
class LinkView;
class QEventLoop;

class DeviceLink : public QObject
{
    Q_OBJECT
public:
    DeviceLink(SerialPortInterface *port, LinkView *view, QObject *parent = nullptr);
    ~DeviceLink() override;

    // Writes the CRC of frame[0..n-3] into its last two bytes (also with the port closed), then, when
    // the port is open: empties RevData, clears ReplyArrived, transmits all n bytes, puts the send line
    // of the first `count` bytes on the monitor and waits up to waitMs for a reply.
    void SendFrame(QByteArray &frame, int count, int waitMs);
    // Runs a nested event loop until a reply is accepted or ms milliseconds have passed on a monotonic
    // clock, without spinning; ms <= 0 returns at once and processes no events. Clicks handled inside
    // may send and wait themselves; the link may even be closed or destroyed inside the wait.
    void WaitReply(int ms);

    // Opens the port named by portText ("COM3", or a device path such as /dev/ttyUSB0) and brings the
    // port controls in line; a failure shows "打开串口出错" with the port text and the description.
    void OpenPort(const QString &portText);
    // Closes the port; a failure shows "关闭串口出错" after the controls match the port again.
    void ClosePort();
    void SetButtonState();

    bool isOpen() const;

    // Decoder of the next accepted reply; every command sets it before it sends (0 for writes).
    quint8 ReplyKind = 0;
    bool AllowMonitor = false;
    bool ReplyArrived = false;
    QByteArray RevData;
    float Nums = 0;

    // Port number from a "COMn" text: the characters from the fourth on, read as a decimal number
    // (no digits give 0), rounded half to even. Returns false when it doesn't fit 16 bits signed.
    static bool portNumberFromText(const QString &portText, int *number);

    // Accumulations longer than this are thrown away: garbage on the bus costs bounded time and memory.
    static constexpr qsizetype MaxRevData = 32767;

signals:
    // A reply was accepted and dispatched (after the monitor line was written).
    void replyAccepted(const QByteArray &reply);

private:
    // The receive handler. Any block that ends with a valid check is accepted and logged; exception
    // replies and blocks too short for their kind's decoder are not decoded.
    void onCommEvent(int code);
    // The port vanished while open: controls first, then one "串口已断开：" message.
    void onPortLost(const QString &description);

    SerialPortInterface *m_port;
    LinkView *m_view;
    QVector<QEventLoop *> m_waits; // innermost last
    bool m_lostReported = false;   // one message per lost port, until the next successful open
};
