// Every setting of the device as one model derived from the command table: its profile key, its name on
// the window's pages, the register it lives in and how its register content reads and writes. Registers
// and encodings come from commands::commandTable(); this file only names them.
#pragma once

#include "commands/commands.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace profile {

// How a setting's register content is shown in a profile.
enum class Kind {
    Switch,     // on/off (1/0): JSON true/false
    Connection, // 1 by domain name, 0 by IP address: "domain"/"ip"
    Address,    // the unit address, a whole number 1 to 247
    Unsigned,   // a whole number 0 to 65535
    Tenths,     // a signed number of tenths: JSON number with one decimal
    Text,       // the server-address text block
    Count,      // read only: the number of stored records
};

struct Setting
{
    QString key;      // "address", "storage_interval_s", "T1.relay_upper", "stored_records"
    QString name;     // the caption on the window's page
    int channel = -1; // 0..7 for T1..SRH, -1 for fixed settings
    QString field;    // the key inside a channel ("relay_upper"); equals key for fixed settings
    Kind kind = Kind::Unsigned;
    quint16 reg = 0;   // first register (the text block is 15 registers from here)
    quint16 count = 1; // registers
    const commands::CommandRow *read = nullptr;
    // The write rows: one for typed values, an On and an Off row for switches; none for the text block
    // (it has its own builder) and the record count (read only).
    const commands::CommandRow *write = nullptr;
    const commands::CommandRow *writeOn = nullptr;
    const commands::CommandRow *writeOff = nullptr;

    bool readOnly() const { return kind == Kind::Count; }
    bool isChannel() const { return channel >= 0; }
};

// "T1" .. "T6", "ST", "SRH", in register order.
const QStringList &channelNames();

// Every setting in register order: fixed settings, then per channel block T1..SRH, then the record
// count last. Keys are unique.
const QList<Setting> &settings();
const Setting *findSetting(QStringView key);

// Fixed settings' keys in the order a profile lists them, and the nine keys inside a channel.
const QStringList &fixedKeys();
const QStringList &channelFields();

} // namespace profile
