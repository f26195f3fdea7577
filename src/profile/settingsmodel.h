// Every setting of the device as the profile sees it: a view on the register map (device/registermap.h)
// with the profile's key, the name shown for it, the register of its channel and the kind of value a
// profile holds for it.
#pragma once

#include "device/registermap.h"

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
    QString name;     // the register map's name, untranslated (qm27ctl's JSON carries it as it is)
    int channel = -1; // 0..7 for T1..SRH, -1 for fixed settings
    QString field;    // the key inside a channel ("relay_upper"); equals key for fixed settings
    Kind kind = Kind::Unsigned;
    quint16 reg = 0;   // first register (the text block is 15 registers from here)
    quint16 count = 1; // registers
    device::Meaning meaning = device::Meaning::Address; // its row of the register map

    const device::Register &entry() const { return device::entry(meaning); }
    // The name as the window and messages show it, in the interface's language.
    QString nameText() const { return device::nameText(entry()); }
    bool readOnly() const { return kind == Kind::Count; }
    bool isChannel() const { return channel >= 0; }
};

// "T1" .. "T6", "ST", "SRH", in register order.
using device::channelNames;

// Every setting in register order: fixed settings, then per channel block T1..SRH, then the record
// count last. Keys are unique.
const QList<Setting> &settings();
const Setting *findSetting(QStringView key);

// Fixed settings' keys in the order a profile lists them, and the nine keys inside a channel.
const QStringList &fixedKeys();
const QStringList &channelFields();

} // namespace profile
