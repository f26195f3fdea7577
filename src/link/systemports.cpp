// The system's serial ports through QSerialPortInfo, and the stable names udev gives USB adapters.
#include "systemports.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

// Builds one PortInfo per port that QSerialPortInfo reports; vendor and product ids are set only
// when the port reports them. On Linux the stable by-id names and COM names are applied before
// sorting, so sortPorts sees them.
QList<PortInfo> systemPortInfos()
{
    QList<PortInfo> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        PortInfo port;
        port.location = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        ports << port;
    }
#ifdef Q_OS_LINUX
    applyStableNames(ports, stableNameLinks());
    applyComNames(ports);
#endif
    sortPorts(ports);
    return ports;
}

QList<std::pair<QString, QString>> stableNameLinks(const QString &folder)
{
    QList<std::pair<QString, QString>> links;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            continue;
        // Resolves the whole chain of links, so a link to another link still yields the final
        // device.
        const QString device = entry.canonicalFilePath(); // empty for a dangling link
        if (!device.isEmpty())
            links.emplace_back(entry.absoluteFilePath(), device);
    }
    return links;
}
