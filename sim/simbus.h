// Several simulated devices on one RS-485 bus, each with its own registers: a request reaches every
// device it is addressed to, and when more than one answers, their replies collide on the line.
#pragma once

#include "simdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class SimBus
{
public:
    // What the bus carried back for one request of a block.
    struct Answer
    {
        QByteArray request;      // the piece of the block, as received
        QByteArray reply;        // the bytes on the line; empty when every device stayed silent
        QString note;            // for the log: why nobody answered, which exception, or a collision
        QList<quint8> answering; // the addresses of the devices that sent, at the time of the request
    };

    // One device per address, in this order, all with their factory settings. The caller keeps
    // the addresses distinct.
    explicit SimBus(const QList<quint8> &addresses, qint64 nowMs = 0);

    // Serves a block ended by silence: each request it holds in turn (SimDevice::splitBlock).
    QList<Answer> serve(const QByteArray &block, qint64 nowMs);

    void setSingleRegisterReads(bool single);
    bool several() const { return m_devices.size() > 1; }
    qsizetype size() const { return qsizetype(m_devices.size()); }
    SimDevice &device(qsizetype i) { return m_devices[size_t(i)]; }

    // The bytes a receiver reads when these replies are sent at once. Each goes out as 8N1
    // characters, the k-th reply one bit time after the first (no two devices turn their
    // transmitters on at the same instant). The line idles at mark (1) and a transmitter sending
    // space (0) pulls it down, so where the replies overlap the line carries the AND of their bits,
    // as on an open-drain or fail-safe biased RS-485 pair. The receiver takes a character at each
    // start bit and samples eight data bits, whatever the stop bit holds.
    static QByteArray collide(const QList<QByteArray> &replies);

private:
    std::vector<SimDevice> m_devices; // filled once: references to them stay valid
};
