// The window's reply kinds: which box or indicator the reply of each read button fills, and with what.
// The decoding of the register content itself is the register map's encoding (device/codec.h); this
// table only says where it shows. The window hands decodeReply to the link when it starts.
#pragma once

#include "device/registermap.h"
#include "ui/replydecoder.h"

#include <QByteArray>
#include <QString>
#include <span>

namespace ui {

// The register a kind decodes is the one its read button reads (commandtable.h); the register's
// encoding decides between text and colour.
struct ReplyKindRow
{
    quint8 kind;         // the reply kind a read button's request carries
    const char *control; // objectName of the box or indicator it fills
};

std::span<const ReplyKindRow> replyKinds();

// An accepted block decoded by its reply kind (replies::Decoder). Kinds outside the table, writes
// (kind 0), exception replies and blocks too short for their register give Shape::None. A tenths kind
// leaves the register value in *nums when nums is given.
replies::Decoded decodeReply(quint8 kind, const QByteArray &block, float *nums = nullptr);

// What the window shows for a setting's typed value (number, or text for the text block): the control
// its read button fills, with the text or colour a reply holding that value gives. Shape::None for a
// setting no button reads.
replies::Decoded showValue(device::Meaning meaning, int number, const QString &text = {});

} // namespace ui
