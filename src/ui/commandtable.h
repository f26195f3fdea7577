// The window's buttons as data: which setting of the register map each button reads or writes, the box
// that holds its typed value, the channel box of a per-channel setting and the reply kind of a read; and
// the builder that turns a row, the channel box and the typed text into a request. No widgets: rows name
// the controls, the window wires them.
#pragma once

#include "commands/commands.h"
#include "device/registermap.h"

#include <QLocale>
#include <QString>
#include <span>

namespace ui {

// Where a written register content comes from.
enum class Source {
    None,  // a read
    On,    // writes 1
    Off,   // writes 0
    Typed, // the number typed in valueBox, encoded as the register's encoding
};

struct CommandRow
{
    const char *button;       // objectName of the button
    device::Meaning meaning;  // the register (for a per-channel setting its block)
    quint8 function;          // rtu::ReadHolding or rtu::WriteSingle
    Source source;            // Source::None for reads
    const char *valueBox;     // box read by a write, nullptr otherwise
    quint8 replyKind;         // decoder of the reply; 0 for writes
    const char *channelBox;   // RYCH, adjustCH or slch for per-channel settings, nullptr otherwise

    const device::Register &entry() const { return device::entry(meaning); }
    // The register, or the block base of a per-channel setting.
    quint16 reg() const { return entry().reg; }
};

// Every single-register command of the window (fixed registers, channel blocks, the server-address read).
std::span<const CommandRow> commandTable();
const CommandRow *findCommand(QStringView button);
// The channel box that chooses the channel of a per-channel setting; nullptr for a fixed one.
const char *channelBoxOf(device::Meaning meaning);

// Builds the request of one row. unit is the device address; channel the channel box's list index
// (-1 when none is chosen; ignored by rows without a channel box); typed the text of the row's value box
// (ignored by rows without one). Refuses, with a message for the user and no frame, a channel row
// without a channel ("请选择通道") and a typed value that does not encode (commands::encodeTyped).
commands::Request buildSingleRegister(const CommandRow &row, quint8 unit, int channel, const QString &typed,
                                      const QLocale &locale = QLocale());

} // namespace ui
