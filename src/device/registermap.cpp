// The channel names and the registers' names on screen; the register map itself is in the header, where
// other tables check themselves against it while they compile.
#include "registermap.h"

#include <QCoreApplication>

namespace device {

const QStringList &channelNames()
{
    static const QStringList names = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                      QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"),
                                      QStringLiteral("ST"), QStringLiteral("SRH")};
    return names;
}

QString nameText(const Register &r)
{
    return QCoreApplication::translate("registermap", r.name);
}

} // namespace device
