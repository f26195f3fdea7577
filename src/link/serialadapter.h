// The serial adapter over QSerialPort: the only code that touches the real port. Port errors become
// Chinese descriptions here and nowhere else.
#pragma once

#include "serialport.h"

#include <QSerialPort>
#include <QStringList>

class SerialAdapter : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit SerialAdapter(QObject *parent = nullptr);
    ~SerialAdapter() override;

    bool select(const PortName &name, QString *error) override;
    void open(Opened done) override;
    // What the driver still holds is dropped too.
    void discardInput() override;
    bool close(QString *error) override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;


    // The device a port number stands for: COMn on Windows, /dev/ttyS<n-1> elsewhere.
    static QString portNameForNumber(int number);

    // The user's description of a port error; the system's reason in Chinese (see files::reasonText) when
    // there is no better one.
    // device, when given, is the port's device: a permission error then tells a port taken by another
    // program from one this user may not open, and how to get the right to open it.
    static QString errorText(QSerialPort::SerialPortError error, const QString &portText,
                             const QString &device = QString());
    // A port this user may not open, owned by group (empty when unknown): what to do about it.
    static QString permissionText(const QString &group);
    // The name of the group owning path; empty when it cannot be told.
    static QString owningGroup(const QString &path);

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);

    QSerialPort *m_port;
    bool m_losing = false; // a lost port is being closed; later errors of the same loss are ignored
    quint64 m_openCount = 0;
};
