// The port the program opens: a serial port or a serial device server on the network, chosen by the
// port name's kind. Everything above it (the link, the window, qm27ctl) sees one port either way.
#pragma once

#include "serialport.h"

#ifdef Q_OS_WIN
class WinSerialAdapter;
using SerialAdapter = WinSerialAdapter;
#else
class SerialAdapter;
#endif
class TcpAdapter;

class AnyPort : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit AnyPort(QObject *parent = nullptr);
    ~AnyPort() override;

    // A "tcp://HOST:PORT" name selects the network adapter, any other name the serial adapter (which
    // refuses what it can't open). Switching closes the other adapter; refused while a connection is
    // still being made.
    bool select(const PortName &name, QString *error) override;
    void open(Opened done) override;
    bool close(QString *error) override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    int frameSilenceMs() const override;

    // True when the selected port is a network connection.
    bool isNetwork() const;
    SerialAdapter *serial() const { return m_serial; }
    TcpAdapter *network() const { return m_tcp; }

private:
    SerialAdapter *m_serial;
    TcpAdapter *m_tcp;
    SerialPortInterface *m_current;
};
