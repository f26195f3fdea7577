// Gathers the bytes a Modbus RTU device receives into blocks that silence on the line ends, as the
// device's receiver does: whatever arrives before the inter-frame gap of 3.5 characters is one block.
// Times are microseconds on any steady clock, passed in by the caller.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class RtuFramer
{
public:
    // 3.5 characters of 10 bits at 9600 baud is 3.65 ms; the receiver waits a whole 4 ms.
    static constexpr qint64 DefaultGapUs = 4000;
    // Longer than any request a Modbus RTU frame can carry; a block beyond it is noise.
    static constexpr qsizetype MaxBlock = 512;

    explicit RtuFramer(qint64 gapUs = DefaultGapUs) : m_gapUs(gapUs) {}

    // Bytes that arrived at nowUs. When the line had been silent for the gap before them, the block
    // they follow is complete whether or not anyone polled in between: it is returned, and the bytes
    // start a new block. Otherwise they join the block being gathered and nothing is returned.
    std::optional<QByteArray> receive(const QByteArray &bytes, qint64 nowUs);

    // Ends the block when the line has been silent for the gap by nowUs and returns it, whatever it
    // holds (the device model decides whether it is a request); a block that outgrew MaxBlock comes
    // back empty. Returns nothing while bytes may still be coming or nothing was received.
    std::optional<QByteArray> poll(qint64 nowUs);

    // When the open block ends if nothing more arrives; nothing while no block is open.
    std::optional<qint64> deadline() const;

private:
    qint64 m_gapUs;
    QByteArray m_block;
    qint64 m_lastByteUs = 0;
    bool m_open = false;
    bool m_overflow = false;
};
