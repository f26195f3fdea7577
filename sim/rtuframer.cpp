// Silence-framing of the simulated device's receiver.
#include "rtuframer.h"

std::optional<QByteArray> RtuFramer::receive(const QByteArray &bytes, qint64 nowUs)
{
    if (bytes.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> ended = poll(nowUs);
    m_open = true;
    m_lastByteUs = nowUs;
    if (m_overflow)
        return ended;
    // A stream that never pauses would otherwise grow without bound; keep the memory fixed.
    if (m_block.size() + bytes.size() > MaxBlock) {
        m_overflow = true;
        m_block.clear();
        return ended;
    }
    m_block.append(bytes);
    return ended;
}

std::optional<QByteArray> RtuFramer::poll(qint64 nowUs)
{
    if (!m_open || nowUs - m_lastByteUs < m_gapUs)
        return std::nullopt;
    QByteArray block;
    block.swap(m_block);
    m_open = false;
    m_overflow = false;
    return block;
}

std::optional<qint64> RtuFramer::deadline() const
{
    if (!m_open)
        return std::nullopt;
    return m_lastByteUs + m_gapUs;
}
