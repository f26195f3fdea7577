// Formatting of what the system knows of a serial port, and the stable names of USB adapters.
#include "portinfo.h"

#include <QCollator>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Lower-case hex, zero-padded to four digits: 0x403 gives "0403".
QString hexId(quint16 id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// Empty text becomes JSON null, so an unknown detail is null rather than "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QString usbIdText(const PortInfo &port)
{
    // An id is shown only as a pair. A known vendor without its product gives empty text, just as
    // both unknown do.
    if (!port.vendorId || !port.productId)
        return QString();
    return hexId(*port.vendorId) + QLatin1Char(':') + hexId(*port.productId);
}

QString portSummary(const PortInfo &port)
{
    QStringList parts;
    if (!port.description.isEmpty())
        parts << port.description;
    // A maker that merely repeats the description adds nothing.
    if (!port.manufacturer.isEmpty() && port.manufacturer != port.description)
        parts << port.manufacturer;
    if (!port.serialNumber.isEmpty())
        parts << QCoreApplication::translate("portinfo", "序列号 %1").arg(port.serialNumber);
    const QString usb = usbIdText(port);
    if (!usb.isEmpty())
        parts << QStringLiteral("USB ") + usb;
    // The separator is translated too, so a summary in another language joins its parts in that
    // language's style.
    return parts.join(QCoreApplication::translate("portinfo", "，", "between the parts of a port's summary"));
}

QString portTooltip(const PortInfo &port)
{
    QStringList lines{port.name()};
    // The device line appears only when a stable name is set and differs from the device. Without
    // a stable name, name() is the location itself.
    if (port.name() != port.location && !port.location.isEmpty())
        lines << QCoreApplication::translate("portinfo", "设备：%1").arg(port.location);
    if (!port.description.isEmpty())
        lines << QCoreApplication::translate("portinfo", "描述：%1").arg(port.description);
    if (!port.manufacturer.isEmpty())
        lines << QCoreApplication::translate("portinfo", "厂商：%1").arg(port.manufacturer);
    if (!port.serialNumber.isEmpty())
        lines << QCoreApplication::translate("portinfo", "序列号：%1").arg(port.serialNumber);
    const QString usb = usbIdText(port);
    if (!usb.isEmpty())
        lines << QCoreApplication::translate("portinfo", "USB：%1").arg(usb);
    return lines.join(QLatin1Char('\n'));
}

QJsonObject portJson(const PortInfo &port)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), port.name());
    object.insert(QStringLiteral("device"), port.location);
    object.insert(QStringLiteral("description"), textOrNull(port.description));
    object.insert(QStringLiteral("manufacturer"), textOrNull(port.manufacturer));
    object.insert(QStringLiteral("serial_number"), textOrNull(port.serialNumber));
    // Ids go out as hex text like usbIdText's halves. A missing id becomes empty text and then
    // null.
    object.insert(QStringLiteral("vendor_id"), textOrNull(port.vendorId ? hexId(*port.vendorId) : QString()));
    object.insert(QStringLiteral("product_id"),
                  textOrNull(port.productId ? hexId(*port.productId) : QString()));
    return object;
}

void applyStableNames(QList<PortInfo> &ports, QList<std::pair<QString, QString>> links)
{
    // Sorting by link path first means that find_if meets, for each device, the link that comes
    // first in name order. Because links is taken by value, the caller's list keeps its own order.
    std::sort(links.begin(), links.end());
    for (PortInfo &port : ports) {
        // Each port does a linear search over all links. A port that no link resolves to keeps its
        // current stableName.
        const auto it = std::find_if(links.cbegin(), links.cend(),
                                     [&](const auto &link) { return link.second == port.location; });
        if (it != links.cend())
            port.stableName = it->first;
    }
}

void applyComNames(QList<PortInfo> &ports)
{
    // Only /dev/ttyS followed by digits matches, and the number is shifted by one: /dev/ttyS0
    // becomes COM1 and /dev/ttyS3 becomes COM4.
    static const QRegularExpression serial(QStringLiteral("^/dev/ttyS(\\d+)$"));
    for (PortInfo &port : ports) {
        const QRegularExpressionMatch match = serial.match(port.location);
        // A port that already has a stable name keeps it. When applyStableNames runs first, a
        // by-id link wins over the COM name.
        if (port.stableName.isEmpty() && match.hasMatch())
            port.stableName = QStringLiteral("COM%1").arg(match.captured(1).toInt() + 1);
    }
}

void sortPorts(QList<PortInfo> &ports)
{
    // The C locale's collation compares digits as characters; English counts numbers by value.
    // Braces: with parentheses clang reads this line as the declaration of a function.
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    // With a stable sort, ports whose names compare equal keep the order the system listed them
    // in.
    std::stable_sort(ports.begin(), ports.end(), [&](const PortInfo &a, const PortInfo &b) {
        return collator.compare(a.name(), b.name()) < 0;
    });
}
