// Dispatch of requests to the simulated devices on one bus, and the collision of their replies.
#include "simbus.h"

#include <QCoreApplication>

#include "link/rtuframe.h"

#include <algorithm>
#include <vector>

SimBus::SimBus(const QList<quint8> &addresses, qint64 nowMs)
{
    for (const quint8 address : addresses)
        m_devices.emplace_back(address, nowMs);
}

void SimBus::setSingleRegisterReads(bool single)
{
    for (SimDevice &device : m_devices)
        device.setSingleRegisterReads(single);
}

QList<SimBus::Answer> SimBus::serve(const QByteArray &block, qint64 nowMs)
{
    QList<Answer> answers;
    for (const QByteArray &piece : SimDevice::splitBlock(block)) {
        Answer answer;
        answer.request = piece;
        const std::optional<QByteArray> request = SimDevice::requestIn(piece, &answer.note);
        if (!request) {
            answers.append(answer);
            continue;
        }
        const quint8 unit = rtu::byteAt(*request, 0);
        // Who is addressed is settled before anyone acts: a write to register 1 moves a device only
        // after it has taken the request.
        std::vector<SimDevice *> addressed;
        for (SimDevice &device : m_devices) {
            if (device.answers(unit))
                addressed.push_back(&device);
        }
        QList<QByteArray> replies;
        for (SimDevice *device : addressed) {
            answer.answering.append(device->address());
            const SimDevice::Outcome outcome = device->handle(*request, nowMs);
            replies.append(outcome.reply);
            answer.note = outcome.note;
        }
        if (replies.isEmpty()) {
            answer.note =
                several()
                    ? QCoreApplication::translate("qm27-sim", "没有地址为 %1 的设备，不应答").arg(unit)
                    : QCoreApplication::translate("qm27-sim", "发给地址 %1，不是本机，不应答").arg(unit);
        } else if (replies.size() == 1) {
            answer.reply = replies.first();
        } else {
            answer.reply = collide(replies);
            answer.note = QCoreApplication::translate("qm27-sim", "%1 台设备同时应答，应答在线路上相互碰撞")
                              .arg(replies.size());
        }
        answers.append(answer);
    }
    return answers;
}

QByteArray SimBus::collide(const QList<QByteArray> &replies)
{
    constexpr qsizetype BitsPerChar = 10; // start, eight data bits, stop
    qsizetype length = 0;
    for (qsizetype k = 0; k < replies.size(); ++k)
        length = std::max(length, k + BitsPerChar * replies[k].size());
    // Idle mark after the last character, so a receiver reading the final one samples it too.
    std::vector<bool> line(size_t(length + BitsPerChar), true);
    for (qsizetype k = 0; k < replies.size(); ++k) {
        for (qsizetype i = 0; i < replies[k].size(); ++i) {
            const qsizetype start = k + BitsPerChar * i;
            const quint8 byte = rtu::byteAt(replies[k], i);
            line[size_t(start)] = false;
            for (int bit = 0; bit < 8; ++bit) { // least significant bit first
                if (!(byte >> bit & 1))
                    line[size_t(start + 1 + bit)] = false;
            }
        }
    }
    QByteArray received;
    for (qsizetype at = 0; at < length;) {
        if (line[size_t(at)]) {
            ++at;
            continue;
        }
        quint8 byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            byte |= quint8(line[size_t(at + 1 + bit)]) << bit;
        received.append(char(byte));
        at += BitsPerChar;
    }
    return received;
}
