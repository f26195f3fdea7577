// One request on the device link, its reply taken from the link's acceptance signal.
#include "linkrunner.h"

#include "link/crc.h"
#include "link/devicelink.h"
#include "link/rtuframe.h"

#include <QElapsedTimer>

Exchange LinkRunner::transact(const QByteArray &request)
{
    Exchange e;
    e.time = QDateTime::currentDateTime();
    e.port = m_portText;
    e.request = rtu::withCrc(request);
    if (!m_link.isOpen()) {
        e.outcome = Outcome::NotOpen;
        return e;
    }
    QByteArray reply;
    bool replied = false;
    QElapsedTimer timer;
    const QMetaObject::Connection c =
        QObject::connect(&m_link, &DeviceLink::replyAccepted, &m_link, [&](const QByteArray &block) {
            if (!replied) {
                replied = true;
                reply = block;
                e.elapsedMs = timer.elapsed();
            }
        });
    QByteArray frame = request + QByteArray(2, '\0');
    m_link.ReplyKind = 0;
    timer.start();
    m_link.SendFrame(frame, int(frame.size()), m_waitMs);
    QObject::disconnect(c);
    if (!replied) {
        e.outcome = Outcome::NoReply;
        e.elapsedMs = m_waitMs;
        return e;
    }
    e.reply = reply;
    e.outcome = classifyReply(e.request, reply, &e.exceptionCode);
    return e;
}
