// Pure halves of the window's link: the traffic-monitor lines, and what an accepted reply does to the
// window (by the window's table of reply kinds, replytable.h). No port, no window: tests call these with
// bytes.
#pragma once

#include "device/codec.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace replies {

// What an accepted reply does to the window.
struct Decoded
{
    enum class Shape { None, Text, Colour };
    Shape shape = Shape::None;
    QString control;    // the window's name of the box or indicator
    QString text;       // for Shape::Text
    quint32 colour = 0; // for Shape::Colour, 0x00BBGGRR
};

// A block that passed its check, decoded by the reply kind in force (ui::decodeReply). Kinds outside the
// table, writes (kind 0), exception replies and blocks too short for their register give Shape::None; a
// signed-tenths kind leaves the register value in *nums when nums is given.
Decoded decode(quint8 kind, const QByteArray &block, float *nums = nullptr);

// A device's exception reply: the function byte carries the high bit. Its bytes 3 and 4 are its check,
// not a register, so it is never decoded.
bool isExceptionReply(const QByteArray &block);

// "发送:" TAB, the first count bytes as two upper-case hex digits each followed by TAB, CR LF.
QString sendLine(const QByteArray &frame, int count);
// "接收: ", every byte as two upper-case hex digits each followed by a blank, CR LF.
QString replyLine(const QByteArray &block);

} // namespace replies
