// The serial ports of a Windows PC: the COM names the registry's serial device map holds, each with what
// the Plug and Play manager knows of its device (friendly name, maker, USB ids, serial number).
#pragma once

#include "portinfo.h"

#include <QList>
#include <QString>

namespace winports {

// The COM names under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, as the system lists them.
// (Its value names are device paths such as "\Device\Serial0", which QSettings cannot read: it takes
// the backslashes for key separators.)
QStringList serialCommNames();

// Fills vendorId and productId from a Plug and Play hardware id ("USB\VID_0403&PID_6001&REV_0600",
// "FTDIBUS\VID_0403+PID_6001+A10K3XYZA\0000"), and serialNumber from a USB device's instance id
// ("USB\VID_0403&PID_6001\A10K3XYZ": the last part, unless Windows made it up, which it marks with '&').
void applyDeviceIds(PortInfo &port, const QString &hardwareId, const QString &instanceId);

} // namespace winports
