// The channel names; the register map itself is in the header, where other tables check themselves
// against it while they compile.
#include "registermap.h"

namespace device {

const QStringList &channelNames()
{
    static const QStringList names = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                      QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"),
                                      QStringLiteral("ST"), QStringLiteral("SRH")};
    return names;
}

} // namespace device
