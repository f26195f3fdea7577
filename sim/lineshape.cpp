// Timing of the simulated device's replies on the line.
#include "lineshape.h"

QList<TimedChunk> shapeReply(const QByteArray &reply, const LineShape &shape, quint64 replyNumber)
{
    QByteArray wire;
    if (shape.noise && replyNumber % LineShape::NoiseEvery == LineShape::NoiseEvery - 1)
        wire.append(LineShape::NoiseByte);
    wire.append(reply);

    QList<TimedChunk> chunks;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        qint64 due = 0;
        if (shape.pace)
            due += (i + 1) * LineShape::ByteTimeUs; // a byte is there once its stop bit is
        if (shape.splitBytes > 0)
            due += (i / shape.splitBytes) * LineShape::SplitGapUs;
        if (chunks.isEmpty() || chunks.last().dueUs != due)
            chunks.append(TimedChunk{due, {}});
        chunks.last().bytes.append(wire[i]);
    }
    return chunks;
}
