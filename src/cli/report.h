// What several qm27ctl subcommands say the same way: loading a profile file, settings the device
// refused to read, a failed read, and the outcome of a write.
#pragma once

#include "bus/deviceio.h"

#include <optional>

namespace report {

// Reads and checks FILE ("-" for standard input); on any fault says each on standard error and returns
// nothing (the caller exits 2, having sent nothing).
std::optional<profile::Profile> loadProfile(const QString &path);
// One line per setting the device refused to read.
void unreadable(const profile::ReadResult &read);
// The exit code of a read that may have stopped: 0 when done, else 1 after saying why.
int readFailure(const profile::ReadResult &read, const QString &what);
// The write's items on standard output (key, name, before -> wanted, state) and each failure on standard
// error; returns 0 when every item was verified (or planned, for a dry run), else 1.
int write(const profile::WriteResult &result);
// "T1.relay_upper（继电器动作值上限）"
QString settingName(const profile::Setting &setting);

} // namespace report
