// What several qm27ctl subcommands say the same way: loading a profile file, settings the device
// refused to read, a failed read, and the outcome of a write.
#pragma once

#include "bus/deviceio.h"

#include <QJsonValue>
#include <optional>

namespace report {

// Reads and checks FILE ("-" for standard input); on any fault says each on standard error and returns
// nothing (the caller exits 2, having sent nothing).
std::optional<profile::Profile> loadProfile(const QString &path);
// One line per setting the device refused to read.
void unreadable(const profile::ReadResult &read);
// The exit code of a read that may have stopped: 0 when done, else 1 after saying why.
int readFailure(const profile::ReadResult &read, const QString &what);
// The write's items on standard output (key, name, before -> wanted, state; without listing, none) and
// each failure on standard error; returns 0 when every item was verified (or planned, for a dry run),
// else 1.
int write(const profile::WriteResult &result, bool listing = true);
// The same, with json the report on standard output as one JSON object: status, unit_after and under
// "settings" one object per setting of target that the write concerned (the address only withAddress),
// its state one of verified, differs, unknown, not_written, unchanged.
int write(const profile::WriteResult &result, const profile::Profile &target, bool withAddress, bool json);
// A value as its profile JSON writes it; a status as scripts name it ("done", "failed", "cancelled").
QJsonValue jsonValue(const profile::Setting &setting, const profile::Value &value);
QString statusCode(profile::Status status);
// "T1.relay_upper（继电器动作值上限）"
QString settingName(const profile::Setting &setting);

} // namespace report
