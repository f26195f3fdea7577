// The serial ports the system has now, with what it knows of each, from QSerialPortInfo; on Linux a USB
// adapter also gets its stable name from /dev/serial/by-id.
#pragma once

#include "portinfo.h"

#include <QList>
#include <QString>

#include <utility>

// Every serial port the system reports, with its details and stable name, in sortPorts order.
QList<PortInfo> systemPortInfos();

// The symbolic links in folder and the devices they resolve to (dangling links left out).
QList<std::pair<QString, QString>>
stableNameLinks(const QString &folder = QStringLiteral("/dev/serial/by-id"));
