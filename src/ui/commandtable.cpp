// The window's command table: one row per button of a single-register command.
#include "commandtable.h"

#include "device/codec.h"
#include "device/rtuframe.h"

#include <QCoreApplication>
#include <array>

namespace ui {

namespace {

using device::Meaning;
using enum Source;
// Read and Write are the only two function codes a row may carry; agreesWithMap tests a row's
// function against exactly these, so a row with any other code fails the static_assert.
constexpr quint8 Read = rtu::ReadHolding;
constexpr quint8 Write = rtu::WriteSingle;

// The objectNames of the channel combo boxes; every row of one per-channel block names the same
// box, which is what lets channelBoxOf answer from the first row it meets.
constexpr const char *RelayChannels = "RYCH";
constexpr const char *SensorChannels = "adjustCH";
constexpr const char *AlarmChannels = "slch";

// clang-format off
constexpr std::array<CommandRow, 43> Table = {{
    // button      meaning                    fn     source valueBox     kind channelBox
    {"Command46",  Meaning::Address,          Read,  None,  nullptr,        1, nullptr},
    {"Command47",  Meaning::Address,          Write, Typed, "addrbok",      0, nullptr},
    {"Command36",  Meaning::FlashStorage,     Read,  None,  nullptr,       51, nullptr},
    {"Command37",  Meaning::FlashStorage,     Write, On,    nullptr,        0, nullptr},
    {"Command38",  Meaning::FlashStorage,     Write, Off,   nullptr,        0, nullptr},
    {"Command65",  Meaning::StorageInterval,  Read,  None,  nullptr,       30, nullptr},
    {"Command64",  Meaning::StorageInterval,  Write, Typed, "baocuntime",   0, nullptr},
    {"Command39",  Meaning::StoredRecords,    Read,  None,  nullptr,       52, nullptr},
    {"Command3",   Meaning::Reconnect,        Read,  None,  nullptr,        7, nullptr},
    {"Command1",   Meaning::Reconnect,        Write, On,    nullptr,        0, nullptr},
    {"Command2",   Meaning::Reconnect,        Write, Off,   nullptr,        0, nullptr},
    // connection mode: On by domain name, Off by IP address
    {"Command4",   Meaning::Connection,       Read,  None,  nullptr,        3, nullptr},
    {"Command9",   Meaning::Connection,       Write, On,    nullptr,        0, nullptr},
    {"Command10",  Meaning::Connection,       Write, Off,   nullptr,        0, nullptr},
    // measurement update interval and backlight time (their frames are hidden on the window)
    {"Command19",  Meaning::UpdateInterval,   Read,  None,  nullptr,       46, nullptr},
    {"Command18",  Meaning::UpdateInterval,   Write, Typed, "gxsd",         0, nullptr},
    {"Command17",  Meaning::Backlight,        Read,  None,  nullptr,       45, nullptr},
    {"Command16",  Meaning::Backlight,        Write, Typed, "bgsj",         0, nullptr},
    // relay output tests; the device has no read for them
    {"Command97",  Meaning::RelayTestHigh,    Write, On,    nullptr,        0, nullptr},
    {"Command86",  Meaning::RelayTestHigh,    Write, Off,   nullptr,        0, nullptr},
    {"Command84",  Meaning::RelayTestLow,     Write, On,    nullptr,        0, nullptr},
    {"Command85",  Meaning::RelayTestLow,     Write, Off,   nullptr,        0, nullptr},
    // the server-address block, read whole
    {"Command11",  Meaning::ServerAddress,    Read,  None,  nullptr,        8, nullptr},
    // per-channel settings
    {"Command93",  Meaning::RelayAlarm,       Read,  None,  nullptr,       41, RelayChannels},
    {"Command92",  Meaning::RelayAlarm,       Write, On,    nullptr,        0, RelayChannels},
    {"Command91",  Meaning::RelayAlarm,       Write, Off,   nullptr,        0, RelayChannels},
    {"Command27",  Meaning::RelayUpper,       Read,  None,  nullptr,       15, RelayChannels},
    {"Command26",  Meaning::RelayUpper,       Write, Typed, "relayth",      0, RelayChannels},
    {"Command29",  Meaning::RelayLower,       Read,  None,  nullptr,       16, RelayChannels},
    {"Command28",  Meaning::RelayLower,       Write, Typed, "relaytl",      0, RelayChannels},
    {"Command33",  Meaning::HysteresisUpper,  Read,  None,  nullptr,       47, RelayChannels},
    {"Command34",  Meaning::HysteresisUpper,  Write, Typed, "T_H_HC",       0, RelayChannels},
    {"Command30",  Meaning::HysteresisLower,  Read,  None,  nullptr,       48, RelayChannels},
    {"Command31",  Meaning::HysteresisLower,  Write, Typed, "T_L_HC",       0, RelayChannels},
    {"Command67",  Meaning::Calibration,      Read,  None,  nullptr,       31, SensorChannels},
    {"Command66",  Meaning::Calibration,      Write, Typed, "tadjust",      0, SensorChannels},
    {"Command78",  Meaning::Alarm,            Read,  None,  nullptr,       37, AlarmChannels},
    {"Command79",  Meaning::Alarm,            Write, On,    nullptr,        0, AlarmChannels},
    {"Command80",  Meaning::Alarm,            Write, Off,   nullptr,        0, AlarmChannels},
    {"Command72",  Meaning::AlarmUpper,       Read,  None,  nullptr,       33, AlarmChannels},
    {"Command73",  Meaning::AlarmUpper,       Write, Typed, "slth",         0, AlarmChannels},
    {"Command70",  Meaning::AlarmLower,       Read,  None,  nullptr,       34, AlarmChannels},
    {"Command71",  Meaning::AlarmLower,       Write, Typed, "sltl",         0, AlarmChannels},
}};
// clang-format on

// A row agrees with its register: reads only of what the device reads, writes only of what it writes,
// a channel box exactly for per-channel settings, a typed box exactly for typed writes.
constexpr bool agreesWithMap(const CommandRow &row)
{
    // A read needs a readable register, no source and a nonzero reply kind; a write needs function
    // Write, a writable register, a source and reply kind 0. Both then need a channel box exactly
    // when the register is per-channel, and a value box exactly when the source is Typed. For
    // example, Command47 (Address, Write, Typed, "addrbok", 0, nullptr) passes only if Address is
    // writable and not per-channel.
    const device::Register &r = device::entry(row.meaning);
    const bool read = row.function == Read;
    return (read ? r.readable() && row.source == None && row.replyKind != 0
                 : row.function == Write && r.writable() && row.source != None && row.replyKind == 0) &&
           (row.channelBox != nullptr) == r.perChannel && (row.valueBox != nullptr) == (row.source == Typed);
}
// Being constexpr, this runs inside the static_assert below, so a row that breaks agreesWithMap
// stops the build instead of sending a wrong frame at run time.
constexpr bool tableAgreesWithMap()
{
    for (const CommandRow &row : Table)
        if (!agreesWithMap(row))
            return false;
    return true;
}

static_assert(tableAgreesWithMap(), "every button reads or writes its register as the register map allows");

// The returned request has the frame plus two zero bytes, and monitorCount is that full length. A
// 6-byte frame, for example, becomes 8 bytes with monitorCount 8.
commands::Request withCheckRoom(QByteArray frame, quint8 replyKind)
{
    commands::Request r;
    r.frame = std::move(frame) + QByteArray(2, '\0'); // room for the check
    r.replyKind = replyKind;
    r.monitorCount = int(r.frame.size());
    return r;
}

} // namespace

// The span views the static Table of 43 rows, so it stays valid for the whole run.
std::span<const CommandRow> commandTable()
{
    return Table;
}

// A linear scan that compares each row's button name, read as Latin-1, with the given objectName.
// It returns the first matching row, or nullptr when no row names that button.
const CommandRow *findCommand(QStringView button)
{
    for (const CommandRow &row : Table)
        if (QLatin1StringView(row.button) == button)
            return &row;
    return nullptr;
}

// The first row with this meaning gives the answer, so nullptr comes back both for a fixed setting
// and for a meaning that no row holds.
const char *channelBoxOf(device::Meaning meaning)
{
    for (const CommandRow &row : Table)
        if (row.meaning == meaning)
            return row.channelBox;
    return nullptr;
}

commands::Request buildSingleRegister(const CommandRow &row, quint8 unit, int channel, const QString &typed,
                                      const QLocale &locale)
{
    const device::Register &entry = row.entry();
    // The channel is checked only for per-channel registers. For a fixed register any value, -1
    // included, passes through to readRequest or writeRequest unchecked.
    if (entry.perChannel) {
        // Index -1 (nothing chosen, or text typed by hand) would address the register below the
        // block, which belongs to no channel.
        if (channel < 0 || channel >= device::ChannelCount)
            return commands::refused(QCoreApplication::translate("CommandTable", "请选择通道"));
    }
    // A read, or an On or Off write, returns from inside the switch; only Typed breaks out to the
    // encoding below. On writes 1 and Off writes 0, and every write carries reply kind 0, as
    // agreesWithMap requires.
    switch (row.source) {
    case None:
        return withCheckRoom(device::readRequest(unit, entry, channel), row.replyKind);
    case On:
    case Off:
        return withCheckRoom(device::writeRequest(unit, entry, channel, row.source == On ? 1 : 0), 0);
    case Typed:
        break;
    }
    QString error;
    // The typed text is encoded with the register's own encoding and the given locale. When it
    // does not encode, the request is refused with encodeTyped's message and carries no frame.
    const std::optional<quint16> word = commands::encodeTyped(entry.encoding, typed, locale, &error);
    if (!word)
        return commands::refused(error);
    return withCheckRoom(device::writeRequest(unit, entry, channel, *word), 0);
}

} // namespace ui
