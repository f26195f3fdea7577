// The device's registers by meaning: every setting, figure and block the device has, where it lives
// (register, count), whether it can be read and written, and how its content is encoded. The one place
// that knows register numbers; the window's tables, the profile and the command line all look here.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <span>

namespace device {

// Channels of the per-channel blocks, in register order: T1..T6, ST, SRH.
inline constexpr int ChannelCount = 8;
// "T1" .. "T6", "ST", "SRH": the channel names everywhere (pages, profiles, messages).
const QStringList &channelNames();

enum class Meaning {
    // fixed settings
    Address,
    FlashStorage,
    StorageInterval,
    Reconnect,
    Connection, // 1 by domain name, 0 by IP address
    ServerAddress,
    UpdateInterval,
    Backlight,
    // per channel: register = block base + channel index
    RelayAlarm,
    RelayUpper,
    RelayLower,
    HysteresisUpper,
    HysteresisLower,
    Calibration,
    Alarm,
    AlarmUpper,
    AlarmLower,
    // figures
    StoredRecords,
    // commands that are no settings: relay output tests and the clock
    RelayTestHigh,
    RelayTestLow,
    Clock,
};

enum class Access { ReadOnly, WriteOnly, ReadWrite };

// How a register's content holds its value.
enum class Encoding {
    OnOff,    // 1 on, 0 off
    Byte,     // a number 0 to 255 in the low byte
    Unsigned, // a number 0 to 65535
    Tenths,   // ten times a signed number, two's complement
    Text,     // the text block: one byte a character, the length in the block's last byte
    Clock,    // year, month, day, hour, minute, weekday, second: packed BCD but the plain weekday
};

struct Register
{
    Meaning meaning;
    const char *key;  // profile key, the field inside a channel for per-channel rows; nullptr for no setting
    // What the device's documentation calls it (UTF-8, untranslated: profiles and qm27ctl's JSON carry it
    // as it is); nameText() gives it in the interface's language.
    const char *name;
    quint16 reg;      // the register, or the block base of a per-channel row
    quint16 count;    // registers
    Access access;
    Encoding encoding;
    bool perChannel;

    constexpr bool readable() const { return access != Access::WriteOnly; }
    constexpr bool writable() const { return access != Access::ReadOnly; }
    // The register of channel (ignored by fixed rows).
    constexpr quint16 at(int channel) const { return quint16(perChannel ? reg + channel : reg); }
};

// The clock block and the text block travel whole, each in one function-16 request.
inline constexpr quint16 ClockRegister = 60;
inline constexpr quint16 ClockRegisterCount = 7;
inline constexpr quint16 ServerAddressRegister = 70;
inline constexpr quint16 ServerAddressRegisterCount = 15;
// Characters of the text block: its last byte holds the length.
inline constexpr int MaxServerAddressLength = 2 * ServerAddressRegisterCount - 1;

namespace map {
using enum Access;
using enum Encoding;

// clang-format off
inline constexpr std::array<Register, 21> Map = {{
    // meaning                  key                   name                        reg count access    encoding channel
    {Meaning::Address,         "address",            QT_TRANSLATE_NOOP("registermap", "通信地址"),                    1,  1, ReadWrite, Byte,     false},
    {Meaning::FlashStorage,    "flash_storage",      QT_TRANSLATE_NOOP("registermap", "FLASH保存使能"),               20,  1, ReadWrite, OnOff,    false},
    {Meaning::StorageInterval, "storage_interval_s", QT_TRANSLATE_NOOP("registermap", "保存数据间隔(S)"),             21,  1, ReadWrite, Unsigned, false},
    {Meaning::Reconnect,       "reconnect",          QT_TRANSLATE_NOOP("registermap", "重连设置"),                   44,  1, ReadWrite, OnOff,    false},
    {Meaning::Connection,      "connection",         QT_TRANSLATE_NOOP("registermap", "连接方式"),                   51,  1, ReadWrite, OnOff,    false},
    {Meaning::ServerAddress,   "server",             QT_TRANSLATE_NOOP("registermap", "服务器地址"),   ServerAddressRegister, ServerAddressRegisterCount,
                                                                                         ReadWrite, Text,     false},
    {Meaning::UpdateInterval,  "update_interval_s",  QT_TRANSLATE_NOOP("registermap", "测量更新速度(S)"),             90,  1, ReadWrite, Unsigned, false},
    {Meaning::Backlight,       "backlight_s",        QT_TRANSLATE_NOOP("registermap", "背光时间(S)"),                91,  1, ReadWrite, Unsigned, false},
    {Meaning::RelayAlarm,      "relay_alarm",        QT_TRANSLATE_NOOP("registermap", "继电器温度报警使能"),          170,  1, ReadWrite, OnOff,    true},
    {Meaning::RelayUpper,      "relay_upper",        QT_TRANSLATE_NOOP("registermap", "继电器动作值上限"),            180,  1, ReadWrite, Tenths,   true},
    {Meaning::RelayLower,      "relay_lower",        QT_TRANSLATE_NOOP("registermap", "继电器动作值下限"),            190,  1, ReadWrite, Tenths,   true},
    {Meaning::HysteresisUpper, "hysteresis_upper",   QT_TRANSLATE_NOOP("registermap", "回差值上限"),                 200,  1, ReadWrite, Tenths,   true},
    {Meaning::HysteresisLower, "hysteresis_lower",   QT_TRANSLATE_NOOP("registermap", "回差值下限"),                 210,  1, ReadWrite, Tenths,   true},
    {Meaning::Calibration,     "calibration",        QT_TRANSLATE_NOOP("registermap", "温度值校正"),                 220,  1, ReadWrite, Tenths,   true},
    {Meaning::Alarm,           "alarm",              QT_TRANSLATE_NOOP("registermap", "声光报警使能"),               230,  1, ReadWrite, OnOff,    true},
    {Meaning::AlarmUpper,      "alarm_upper",        QT_TRANSLATE_NOOP("registermap", "声光报警上限"),               240,  1, ReadWrite, Tenths,   true},
    {Meaning::AlarmLower,      "alarm_lower",        QT_TRANSLATE_NOOP("registermap", "声光报警下限"),               250,  1, ReadWrite, Tenths,   true},
    {Meaning::StoredRecords,   "stored_records",     QT_TRANSLATE_NOOP("registermap", "当前保存数据个数"),            22,  1, ReadOnly,  Unsigned, false},
    // The device has no read for the relay output tests.
    {Meaning::RelayTestHigh,   nullptr,              QT_TRANSLATE_NOOP("registermap", "RYH继电器动作测试"),           92,  1, WriteOnly, OnOff,    false},
    {Meaning::RelayTestLow,    nullptr,              QT_TRANSLATE_NOOP("registermap", "RYL继电器动作测试"),           93,  1, WriteOnly, OnOff,    false},
    {Meaning::Clock,           nullptr,              QT_TRANSLATE_NOOP("registermap", "设备时钟"),       ClockRegister, ClockRegisterCount,
                                                                                         WriteOnly, Clock,    false},
}};
// clang-format on

// Row i of the map is the row of meaning i: entry() is an index, and a meaning without a row (or with
// two) does not compile.
constexpr bool indexedByMeaning()
{
    for (std::size_t i = 0; i < Map.size(); ++i)
        if (std::size_t(Map[i].meaning) != i)
            return false;
    return std::size_t(Meaning::Clock) + 1 == Map.size();
}
static_assert(indexedByMeaning(), "the register map lists every meaning once, in the enum's order");

} // namespace map

// Every register of the device: fixed settings in the order a profile lists them, the per-channel
// rows, the figures, then the commands that are no settings. Each meaning has one row.
constexpr std::span<const Register> registerMap()
{
    return map::Map;
}
constexpr const Register &entry(Meaning meaning)
{
    return map::Map[std::size_t(meaning)];
}

// A register's name as the window and messages show it: name in the interface's language (the
// translation context is "registermap").
QString nameText(const Register &r);

} // namespace device
