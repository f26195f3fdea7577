// What the port box's text names: serial port number n ("COM3"), a device path ("/dev/ttyUSB0"), a
// TCP address ("tcp://192.168.1.10:502"), or nothing that can be opened, with the reason in Chinese.
// Pure: no port is touched here. The transports take the parsed name.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct PortName
{
    enum class Kind { Number, Path, Tcp, Invalid };
    Kind kind = Kind::Invalid;
    int number = 0;      // Kind::Number: 1 and up (COMn, /dev/ttyS<n-1> on Linux)
    QString path;        // Kind::Path: the device path as typed
    QString host;        // Kind::Tcp: host name or address, an IPv6 address without its brackets
    quint16 tcpPort = 0; // Kind::Tcp: 1 to 65535
    QString error;       // Kind::Invalid: why the text names no port, for the user
    QString text;        // the text as given
};

// "tcp://HOST:PORT" (scheme in any case; HOST non-empty, an IPv6 literal in brackets; PORT 1..65535)
// gives Tcp; text starting with "/" gives Path; any other text is read as a port number the way the
// port box always has been (see portNumberFromText): 1 and up gives Number, 0 or below and numbers out
// of range give Invalid.
PortName parsePortName(const QString &text);

// The port box's fixed entries, "COM1" to "COM12".
QStringList comPortNames();

// Port number from a "COMn" text: the characters from the fourth on, read as a decimal number
// (no digits give 0), rounded half to even. Returns false when it doesn't fit 16 bits signed.
bool portNumberFromText(const QString &portText, int *number);
