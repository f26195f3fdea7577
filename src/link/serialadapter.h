// The serial adapter over QSerialPort: the only code that touches the real port.
#pragma once

#include "serialport.h"

class QSerialPort;

class SerialAdapter : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit SerialAdapter(QObject *parent = nullptr);
    ~SerialAdapter() override;

    bool setCommPort(int number, QString *error) override;
    void setDevicePath(const QString &path) override;
    bool open(QString *error) override;
    bool close(QString *error) override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;

    // Serial ports the system reports (device paths on Linux), for the port box's list.
    static QStringList systemPorts();

private:
    QSerialPort *m_port;
};
