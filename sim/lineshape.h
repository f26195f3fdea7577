// How the simulated device's replies go out on the line: at once, at 9600-baud pace, in pieces with a
// gap between them, or behind a stray byte. Pure timing arithmetic; the transport does the writing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct LineShape
{
    static constexpr qint64 ByteTimeUs = 1042;  // 10 bits at 9600 baud
    static constexpr qint64 SplitGapUs = 20000; // between the pieces of a split reply
    static constexpr quint64 NoiseEvery = 3;    // every third reply gets a stray byte in front
    static constexpr char NoiseByte = char(0xFF);

    bool pace = false;  // each byte leaves when a 9600-baud line would have carried it
    int splitBytes = 0; // 0: whole reply at once; N: pieces of N bytes
    bool noise = false;
};

struct TimedChunk
{
    qint64 dueUs = 0; // after the moment the reply starts
    QByteArray bytes;
};

// The chunks of reply number replyNumber (counted from 0) in the order and at the times the line
// delivers them. Chunks due at the same moment are merged; every byte appears exactly once.
QList<TimedChunk> shapeReply(const QByteArray &reply, const LineShape &shape, quint64 replyNumber);
