// One request on the device link: the link sends, waits and names what came of it itself.
#include "linkrunner.h"

#include "link/devicelink.h"

Exchange LinkRunner::transact(const QByteArray &request)
{
    m_link.setReplyWait(m_waitMs);
    Exchange e = m_link.transact(request);
    if (e.port.isEmpty())
        e.port = m_portText;
    return e;
}
