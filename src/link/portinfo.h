// What the system knows of a serial port (a USB adapter's maker, serial number, vendor and product) and
// how the port box, its tooltip and `qm27ctl ports` show it. Pure: the query of the system's ports is
// in the serial library (systemports.h); tests build these values by hand.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

struct PortInfo
{
    QString location;   // the device as the system names it now: /dev/ttyUSB0, COM3
    QString stableName; // a name that survives re-plugging (/dev/serial/by-id/...); empty when none
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;

    // The name the port is offered and opened under: the stable one when there is one.
    QString name() const { return stableName.isEmpty() ? location : stableName; }
};

// "0403:6001": USB vendor and product, four hex digits each; empty unless both are known.
QString usbIdText(const PortInfo &port);
// What the system knows of the port, on one line: "FT232R USB UART，FTDI，序列号 A10K3XYZ，USB 0403:6001"
// (each part only when known; empty when nothing is).
QString portSummary(const PortInfo &port);
// The port box's tooltip: the whole name, the device it stands for when that differs, then one line per
// detail the system knows.
QString portTooltip(const PortInfo &port);
// For `qm27ctl ports --json`: name, device, description, manufacturer, serial_number, vendor_id,
// product_id (the ids as four hex digits; unknown details are null).
QJsonObject portJson(const PortInfo &port);

// Gives each port the stable name of a link that resolves to its device. links: (the link's path, the
// device it resolves to), e.g. the entries of /dev/serial/by-id. When several name one device, the
// first in name order is taken.
void applyStableNames(QList<PortInfo> &ports, QList<std::pair<QString, QString>> links);
// Gives each of the PC's own serial ports, /dev/ttyS<n-1>, the name COMn it is opened by (COM1 for
// /dev/ttyS0), so that it is offered once, under the name the port box lists, with its device beside it.
void applyComNames(QList<PortInfo> &ports);
// Ports in the order people count them: by name, numbers within names by value (ttyS2 before ttyS10).
void sortPorts(QList<PortInfo> &ports);
