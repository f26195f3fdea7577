// Silence-framing of the simulated device's receiver.
#include "rtuframer.h"

void RtuFramer::receive(const QByteArray &bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    m_open = true;
    m_lastByteMs = nowMs;
    if (m_overflow)
        return;
    // A stream that never pauses would otherwise grow without bound; keep the memory fixed.
    if (m_block.size() + bytes.size() > MaxBlock) {
        m_overflow = true;
        m_block.clear();
        return;
    }
    m_block.append(bytes);
}

std::optional<QByteArray> RtuFramer::poll(qint64 nowMs)
{
    if (!m_open || nowMs - m_lastByteMs < m_gapMs)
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
    return m_lastByteMs + m_gapMs;
}
