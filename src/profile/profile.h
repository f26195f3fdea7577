// A device's configuration as a value: any subset of the settings model with the register contents they
// hold, where it came from, and the figures read with it. Saved and loaded as JSON ("qm27-profile",
// version 1); loading checks every key, type and range before anything may be sent.
#pragma once

#include "settingsmodel.h"

#include "commands/commands.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace profile {

inline constexpr int FormatVersion = 1;

// One setting's content: number for every kind but Text (Switch/Connection 0 or 1, Tenths in tenths),
// text for the server address.
struct Value
{
    int number = 0;
    QString text;
    friend bool operator==(const Value &, const Value &) = default;
};

struct Profile
{
    QString port;  // the port it was read from; empty when not known
    int unit = -1; // the unit address it was read with; -1 when not known
    QDateTime time;
    QMap<QString, Value> values; // by Setting::key; the record count too

    bool has(const QString &key) const { return values.contains(key); }
    // Settings in model order that this profile holds.
    QList<const Setting *> held() const;
};

// The profile as indented JSON in model order, tenths with one decimal, a final newline.
QByteArray toJson(const Profile &profile);
// Reads and checks a profile. On any fault, returns nothing and fills errors with one line per fault
// naming its key and what is allowed; a key given twice in one object is a fault (which one would be
// meant?), and a syntax error names its line and column.
std::optional<Profile> fromJson(const QByteArray &json, QStringList *errors);

// The largest profile file read: a profile is a few kilobytes.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;
// Reads path ("-" for standard input) and checks it as fromJson does. Anything but a regular file (a
// named pipe, a device) is refused without waiting on it, and a file over MaxFileBytes as too large,
// each with one line in errors.
std::optional<Profile> load(const QString &path, QStringList *errors);

// A value as the user reads it: "25.5", "300", "true", "domain", the server text as it is.
QString valueText(const Setting &setting, const Value &value);
// The same as a JSON value ("25.5", "true", "\"domain\"", "\"\\\"example.com\\\",6023\"").
QByteArray valueJson(const Setting &setting, const Value &value);
// A value the user typed (qm27ctl set): the notation of valueText; booleans also as 1/0, on/off.
std::optional<Value> parseValueText(const Setting &setting, const QString &text, QString *error);
// What a setting accepts, for messages: "1 到 247 之间的整数", "true 或 false", ...
QString allowedText(const Setting &setting);

// The value a setting holds in its registers (setting.count words from setting.reg).
Value decodeWords(const Setting &setting, const QList<quint16> &words);
// The request that writes value to a device at unit (frame without check bytes), or the refusal.
commands::Request buildWrite(const Setting &setting, const Value &value, quint8 unit);

// A setting of the file that the device does not hold as the file has it. device is empty when the
// device did not give the setting.
struct Difference
{
    const Setting *setting = nullptr;
    Value file;
    std::optional<Value> device;
};
// The settings of file that device differs in, in model order. The record count is a figure, never a
// difference; the address only counts with withAddress (a clone keeps its own address).
QList<Difference> compare(const Profile &file, const Profile &device, bool withAddress);

} // namespace profile
