// The settings grid and Configure.txt: the line and field cutting of the reader, the fixed 17-line form
// of the writer, and the file layer that reads once and rewrites atomically (in place where it must).
#include "cfggrid.h"

#include "settingslocation.h"

#include "files/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

// A settings file is a few hundred bytes; reading stops here so that a stray huge file can't stall
// the start. The grid keeps only the first 17 lines anyway.
constexpr qint64 ReadLimit = 1 << 20;

bool inGrid(int field, int line)
{
    return field >= 0 && field < CfgGrid::Fields && line >= 0 && line < CfgGrid::Lines;
}

// The file's first MiB when it is a regular file; nothing when it is missing, unreadable or anything
// else. A named pipe is not waited on, so the start can't hang.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    QString ignored;
    std::optional<QByteArray> bytes = files::readStart(path, ReadLimit + 1, &ignored);
    if (bytes && bytes->size() > ReadLimit) {
        // Cut back to the last complete line rather than take a torn one as a line of its own.
        bytes->truncate(ReadLimit);
        bytes->truncate(bytes->lastIndexOf('\r') + 1);
    }
    return bytes;
}

} // namespace

QString CfgGrid::cell(int field, int line) const
{
    return QString::fromLocal8Bit(cellBytes(field, line));
}

QByteArray CfgGrid::cellBytes(int field, int line) const
{
    if (!inGrid(field, line))
        return {};
    return m_cells[line][field];
}

void CfgGrid::setCell(int field, int line, const QString &text)
{
    if (!inGrid(field, line))
        return;
    QByteArray &bytes = m_cells[line][field];
    if (QString::fromLocal8Bit(bytes) != text)
        bytes = text.toLocal8Bit();
}

void CfgGrid::parse(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    int line = 0;
    while (pos < size && line < Lines) {
        // A line ends at CR or CR LF; a lone LF stays inside the line.
        qsizetype end = bytes.indexOf('\r', pos);
        qsizetype next = 0;
        if (end < 0) {
            end = size; // last line without a line end
            next = size;
        } else {
            next = end + 1;
            if (next < size && bytes[next] == '\n')
                ++next;
        }

        if (end > pos) { // an empty line gives no field
            qsizetype start = pos;
            for (int field = 0; field < Fields; ++field) {
                qsizetype tab = bytes.indexOf('\t', start);
                if (tab < 0 || tab > end)
                    tab = end;
                m_cells[line][field] = bytes.mid(start, tab - start);
                if (tab == end)
                    break;
                start = tab + 1;
            }
        }
        pos = next;
        ++line;
    }
}

QByteArray CfgGrid::compose() const
{
    QByteArray out;
    for (int line = 0; line < Lines; ++line) {
        for (int field = 0; field < 3; ++field) {
            // A CR inside a cell would end its line early and shift every later line on the next
            // start; a single-line box can still receive one by pasting. A blank keeps the others.
            out += QByteArray(m_cells[line][field]).replace('\r', ' ');
            out += '\t';
        }
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::defaultPath()
{
    return settings::configureTxtPath();
}

bool SettingsFile::read()
{
    const std::optional<QByteArray> bytes = readRegularFile(m_path);
    if (!bytes)
        return false;
    m_grid.parse(*bytes);
    return true;
}

bool SettingsFile::write(int line, int field, const QString &text, QString *error)
{
    // The caller names the file; the description says what went wrong, and whether the old file stayed.
    const auto fail = [&](const QString &what, bool oldFileKept = true) {
        if (error)
            *error = (oldFileKept
                          ? QCoreApplication::translate("settings", "%1。\n设置文件保持原样，没有改动。")
                          : QCoreApplication::translate("settings",
                                                        "%1。\n原来的设置文件也没能恢复，其中的设置已丢失。"))
                         .arg(what);
        return false;
    };
    if (!inGrid(field, line))
        return fail(QCoreApplication::translate("settings", "设置项的位置超出范围：第 %1 行第 %2 项")
                        .arg(line)
                        .arg(field));
    m_grid.setCell(field, line, text);

    // The user's configuration folder is made on the first save.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return fail(QCoreApplication::translate("settings", "无法创建设置文件所在的文件夹"));
    QString why;
    bool lost = false;
    if (!files::save(m_path, m_grid.compose(), &why, &lost))
        return fail(why, !lost);
    if (error)
        error->clear();
    return true;
}
