// Gathers the bytes a Modbus RTU device receives into blocks that silence on the line ends, as the
// device's receiver does: whatever arrives before the inter-frame gap of 3.5 characters is one block.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class RtuFramer
{
public:
    // 3.5 characters of 10 bits at 9600 baud is 3.65 ms; the receiver waits a whole 4 ms.
    static constexpr qint64 DefaultGapMs = 4;
    // Longer than any request a Modbus RTU frame can carry; a block beyond it is noise.
    static constexpr qsizetype MaxBlock = 512;

    explicit RtuFramer(qint64 gapMs = DefaultGapMs) : m_gapMs(gapMs) {}

    // Bytes that arrived at nowMs. They join the block being gathered: only poll() ends a block, so a
    // caller that polls late (a busy machine) does not cut a request that was sent in one piece.
    void receive(const QByteArray &bytes, qint64 nowMs);

    // Ends the block when the line has been silent for the gap by nowMs and returns it, whatever it
    // holds (the device model decides whether it is a request); a block that outgrew MaxBlock comes
    // back empty. Returns nothing while bytes may still be coming or nothing was received.
    std::optional<QByteArray> poll(qint64 nowMs);

    // When poll() will end the block if nothing more arrives; nothing while no block is open.
    std::optional<qint64> deadline() const;

private:
    qint64 m_gapMs;
    QByteArray m_block;
    qint64 m_lastByteMs = 0;
    bool m_open = false;
    bool m_overflow = false;
};
