// The system's serial ports on Windows: the names from the serial device map, the details from the
// Plug and Play manager's ports class (a port it does not know, a virtual one say, keeps only its name).
#include "systemports.h"
#include "winsystemports.h"

#include <QHash>
#include <QRegularExpression>

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

namespace {

// A string property of a device; empty when it has none.
QString deviceProperty(HDEVINFO set, SP_DEVINFO_DATA *device, DWORD property)
{
    wchar_t buffer[1024] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, &type, reinterpret_cast<BYTE *>(buffer),
                                           sizeof buffer - sizeof(wchar_t), nullptr) ||
        (type != REG_SZ && type != REG_MULTI_SZ))
        return QString();
    // A multi-string's first entry is the most specific one.
    return QString::fromWCharArray(buffer);
}

QString portNameOf(HDEVINFO set, SP_DEVINFO_DATA *device)
{
    HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE)
        return QString();
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    const bool ok = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(buffer),
                                     &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
    RegCloseKey(key);
    return ok ? QString::fromWCharArray(buffer) : QString();
}

// What the Plug and Play manager knows of each present port device, by its COM name.
QHash<QString, PortInfo> pnpDetails()
{
    QHash<QString, PortInfo> details;
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return details;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const QString name = portNameOf(set, &device);
        if (name.isEmpty())
            continue;
        PortInfo port;
        port.location = name;
        port.description = deviceProperty(set, &device, SPDRP_FRIENDLYNAME);
        if (port.description.isEmpty())
            port.description = deviceProperty(set, &device, SPDRP_DEVICEDESC);
        port.manufacturer = deviceProperty(set, &device, SPDRP_MFG);
        wchar_t instance[512] = {};
        const QString instanceId =
            SetupDiGetDeviceInstanceIdW(set, &device, instance, DWORD(std::size(instance)), nullptr)
                ? QString::fromWCharArray(instance)
                : QString();
        winports::applyDeviceIds(port, deviceProperty(set, &device, SPDRP_HARDWAREID), instanceId);
        details.insert(name.toUpper(), port);
    }
    SetupDiDestroyDeviceInfoList(set);
    return details;
}

} // namespace

namespace winports {

QStringList serialCommNames()
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[512];
        DWORD nameSize = DWORD(std::size(valueName));
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, i, valueName, &nameSize, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString name = QString::fromWCharArray(data).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    RegCloseKey(key);
    return names;
}

void applyDeviceIds(PortInfo &port, const QString &hardwareId, const QString &instanceId)
{
    static const QRegularExpression vid(QStringLiteral("VID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pid(QStringLiteral("PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch v = vid.match(hardwareId);
    const QRegularExpressionMatch p = pid.match(hardwareId);
    if (v.hasMatch() && p.hasMatch()) {
        port.vendorId = quint16(v.captured(1).toUInt(nullptr, 16));
        port.productId = quint16(p.captured(1).toUInt(nullptr, 16));
    }
    // Only a USB device's own instance id ends in its serial number.
    if (instanceId.startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive)) {
        const QString last = instanceId.section(QLatin1Char('\\'), -1);
        if (!last.isEmpty() && !last.contains(QLatin1Char('&')) && instanceId.count(QLatin1Char('\\')) == 2)
            port.serialNumber = last;
    }
}

} // namespace winports

QList<PortInfo> systemPortInfos()
{
    const QHash<QString, PortInfo> details = pnpDetails();
    QList<PortInfo> ports;
    for (const QString &name : winports::serialCommNames()) {
        PortInfo port = details.value(name.toUpper());
        port.location = name;
        ports << port;
    }
    sortPorts(ports);
    return ports;
}

QList<std::pair<QString, QString>> stableNameLinks(const QString &folder)
{
    // Windows keeps a port's COM name across re-plugging itself; there are no links to follow.
    Q_UNUSED(folder);
    return {};
}
