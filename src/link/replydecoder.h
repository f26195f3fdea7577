// Pure halves of the link: the traffic-monitor lines and the decoding of an accepted reply by its reply
// kind into a target control and a text or colour. No port, no window: tests call these with bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Stores the signed 16-bit value of hi·256 + lo in target (0xFFCE gives -50).
void byte_to_Integer(float &target, quint8 hi, quint8 lo);

namespace replies {

// What an accepted reply does to the window.
struct Decoded
{
    enum class Shape { None, Text, Colour };
    Shape shape = Shape::None;
    QString control;    // objectName of the box or indicator
    QString text;       // for Shape::Text
    quint32 colour = 0; // for Shape::Colour, 0x00BBGGRR
};

// Decodes a block that passed its check by the kind in force. Kinds outside the table, writes (kind 0),
// exception replies and blocks too short for their decoder give Shape::None. A signed-tenths kind
// leaves the register value in *nums when nums is given.
Decoded decode(quint8 kind, const QByteArray &block, float *nums = nullptr);

// A device's exception reply: the function byte carries the high bit. Its bytes 3 and 4 are its check,
// not a register, so it is never decoded.
bool isExceptionReply(const QByteArray &block);

// Ten times a value as the register holds it, shown as the shortest plain decimal: 255 -> "25.5",
// 1000 -> "100", -1 -> "-0.1".
QString tenthsText(int raw);

// The text block of kind 8: byte 32 holds the length, the characters start at byte 3, one byte each in
// the system's 8-bit code page. A byte that is no whole character there becomes U+FFFD.
// Returns false when the block is too short for the length it names.
bool textBlock(const QByteArray &block, QString *text);

// "发送:" TAB, the first count bytes as two upper-case hex digits each followed by TAB, CR LF.
QString sendLine(const QByteArray &frame, int count);
// "接收: ", every byte as two upper-case hex digits each followed by a blank, CR LF.
QString replyLine(const QByteArray &block);

} // namespace replies
