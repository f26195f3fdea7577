// The files the programs read and write whole (profiles, Configure.txt, the traffic log's export) and the
// system's reasons for failing, translated. Only regular files are read or replaced: a named pipe is never
// waited on and a device node is never overwritten. A save goes to a new file beside the old one and
// replaces it only once every byte is on the disk, so a full disk keeps the old file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace files {

// The system's text for a failed file or port operation ("No space left on device", "Read-only file
// system", Qt's "file to open is a directory") translated for the common faults; any other text as it
// came. Empty for Qt's "Unknown error", which says nothing.
QString reasonText(const QString &systemText);
// The same for an errno value.
QString errnoText(int error);

// "不是普通文件（而是文件夹、命名管道或设备）" when path names something that exists and is not a regular
// file (a symbolic link counts as what it points to); empty otherwise.
QString notRegularText(const QString &path);

// The whole of path when it is a regular file of at most maxBytes. A named pipe or a device is refused
// without waiting for a writer, and a larger file without reading it. On failure nothing, with the
// reason (translated) in *error (without the path, which the caller names).
std::optional<QByteArray> readWhole(const QString &path, qint64 maxBytes, QString *error);
// At most the first maxBytes of path, under the same rules (a settings file whose later lines are not
// needed, where a huge stray file must not stall the start).
std::optional<QByteArray> readStart(const QString &path, qint64 maxBytes, QString *error);
// Everything device gives until its end (standard input), refused as too large past maxBytes.
std::optional<QByteArray> readWhole(QIODevice &device, qint64 maxBytes, QString *error);

// Whether save(path, ...) can be tried: path is a regular file or a new name in an existing folder, and
// either the folder or the file may be written. Lets a command refuse a bad output path before it sends
// anything; save() still checks everything again.
bool canSave(const QString &path, QString *error);

// Replaces path's contents with bytes. The bytes go to a new file beside it that is renamed over it once
// written and flushed; where no file can be made beside it (a writable file in a folder the user may not
// write) it is rewritten in place, and put back as it was when that fails. Anything but a regular file is
// refused. On failure, false with the translated reason in *error; *oldFileLost (when given) is true
// only when an in-place write failed and the old contents could not be put back.
bool save(const QString &path, const QByteArray &bytes, QString *error, bool *oldFileLost = nullptr);

} // namespace files
