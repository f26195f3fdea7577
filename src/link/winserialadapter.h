// The serial adapter of the Windows build, on the Win32 communications API (Qt Serial Port is not part of
// it): COMn opened exclusively, 9600 8N1 without flow control, overlapped reads that wake the event loop
// through a QWinEventNotifier, overlapped writes queued behind each other. Port errors become Chinese
// descriptions here and nowhere else.
#pragma once

#include "serialport.h"

#include <QtGlobal>

#include <memory>

class WinSerialAdapter : public SerialPortInterface
{
    Q_OBJECT
public:
    explicit WinSerialAdapter(QObject *parent = nullptr);
    ~WinSerialAdapter() override;

    // A port number selects COMn; a device path ("\\.\COM10" or a Unix path) is not a Windows port name
    // and is refused, a TCP address belongs to the network adapter.
    bool select(const PortName &name, QString *error) override;
    void open(Opened done) override;
    bool close(QString *error) override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    // Also drops what the driver still holds (PurgeComm).
    void discardInput() override;

    // "COMn": the name the port box shows and Configure.txt keeps.
    static QString portNameForNumber(int number);
    // "\\.\COMn": the name CreateFileW opens (the plain name only reaches COM1 to COM9).
    static QString devicePath(int number);
    // Why the port did not open, for the user, from the Win32 error code: a missing port, one that
    // another program holds (a COM port opens exclusively), or the system's own text after a general one.
    static QString openErrorText(quint32 code);
    // The system's own description of a Win32 error code, in the system's language.
    static QString systemMessage(quint32 code);

private:
    struct Io;

    void startRead();
    void onReadDone();
    void startWrite();
    void onWriteDone();
    // The open port failed with code: closed from the event queue, then one lost signal.
    void lose(quint32 code);
    void release();

    std::unique_ptr<Io> m_io;
    int m_number = 0;
    QByteArray m_received;
    QByteArray m_queued;     // written by the caller while an earlier write is still going out
    quint64 m_openCount = 0; // tells a loss of this opening from one of an earlier opening
};
