// The serial line as the link sees it: select a port, open, close, queue bytes out, take bytes in.
// The real adapter wraps QSerialPort; tests use a fake. Line settings are fixed at 9600 8N1, raw bytes.
#pragma once

#include "portname.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class SerialPortInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortInterface() override = default;

    // Receive-event code for "received data is waiting", the only code the link acts on.
    static constexpr int EvReceive = 2;

    // Selects the port for the next open: a port number (on Linux /dev/ttyS<n-1>, on Windows COMn), a
    // device path (a USB adapter, a pseudo-terminal), or for transports that carry it a TCP address.
    // Returns false and a description for the user when this transport cannot carry the name.
    virtual bool select(const PortName &name, QString *error) = 0;
    // What came of an open: ok, or the description of the failure for the user.
    using Opened = std::function<void(bool ok, const QString &error)>;
    // Opens the selected port at 9600 baud, 8 data bits, no parity, 1 stop bit, and tells done: a port
    // that opens at once before open returns, a network connection once it is made or has failed (from
    // the event loop; never after the adapter is gone). Nothing blocks and no event loop is nested.
    virtual void open(Opened done) = 0;
    virtual bool close(QString *error) = 0;
    virtual bool isOpen() const = 0;
    // Queues every byte for transmission, unchanged and in order, and returns without waiting.
    virtual void write(const QByteArray &bytes) = 0;
    // Every byte received and not yet read, in arrival order; removed from the receive buffer.
    virtual QByteArray readAll() = 0;
    // Drops every byte received and not yet read, what the system still holds for the port included.
    virtual void discardInput() { readAll(); }
    // The silence that ends a frame on this line, in ms: 3.5 character times at 9600 baud, rounded up.
    // A network line, whose bytes come in packets, needs longer.
    virtual int frameSilenceMs() const { return 4; }

signals:
    // Raised through the event queue; code EvReceive whenever at least one received byte waits.
    void commEvent(int code);
    // The open port went away (adapter unplugged, simulated device stopped). Raised once;
    // the port is already closed when it arrives.
    void lost(const QString &description);
};
