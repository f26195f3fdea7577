// The settings grid and Configure.txt: the line and field cutting of the reader, the fixed 17-line form
// of the writer, and the file layer that reads once and rewrites atomically (in place where it must).
#include "cfggrid.h"

#include "settingslocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A settings file is a few hundred bytes; reading stops here so that a stray huge file can't stall
// the start. The grid keeps only the first 17 lines anyway.
constexpr qint64 ReadLimit = 1 << 20;

bool inGrid(int field, int line)
{
    return field >= 0 && field < CfgGrid::Fields && line >= 0 && line < CfgGrid::Lines;
}

// The file's first MiB when it is a regular file; nothing when it is missing, unreadable or anything
// else. A named pipe is opened without waiting for a writer and then refused, so the start can't hang.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#else
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#endif
    QByteArray bytes = file.read(ReadLimit);
    if (bytes.size() == ReadLimit && !file.atEnd()) {
        // Cut back to the last complete line rather than take a torn one as a line of its own.
        bytes.truncate(bytes.lastIndexOf('\r') + 1);
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Replaces the file's contents with bytes. what and why describe a failure (ours and the platform's).
bool saveBytes(const QString &path, const QByteArray &bytes, QString *what, QString *why)
{
    // QSaveFile writes beside the old file and renames over it on commit, so a full disk or a crash
    // mid-write leaves the previous file whole. Where no file can be made beside it (a program copied
    // into a protected folder, its settings file made writable) it writes the file in place instead:
    // the caller puts the old bytes back if that fails.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        *what = QStringLiteral("无法在该位置创建或写入文件");
        *why = file.errorString();
        return false;
    }
    // A file this small only fills the write buffer: the disk is reached, and a full one noticed, in
    // flush(). commit() would rename a cut file over the old one without looking at that error.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *what = QStringLiteral("写入文件时出错，磁盘可能已满");
        *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *what = QStringLiteral("无法用新内容替换原来的文件");
        *why = file.errorString();
        return false;
    }
    return true;
}

bool putBack(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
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
    // The caller names the file; the description says what went wrong, with the platform's words.
    const auto fail = [&](const QString &what, const QString &platform, bool oldFileKept = true) {
        if (error) {
            *error = what;
            if (!platform.isEmpty())
                *error += QStringLiteral("（%1）").arg(platform);
            *error += oldFileKept ? QStringLiteral("。\n设置文件保持原样，没有改动。")
                                  : QStringLiteral("。\n原来的设置文件也没能恢复，其中的设置已丢失。");
        }
        return false;
    };
    if (!inGrid(field, line))
        return fail(QStringLiteral("设置项的位置超出范围：第 %1 行第 %2 项").arg(line).arg(field), {});
    m_grid.setCell(field, line, text);

    const QFileInfo info(m_path);
    // Replacing a named pipe or a device with a regular file is not this program's business, and
    // writing into one could wait for ever.
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("该路径不是普通文件（而是文件夹、命名管道或设备），不能写入"), {});
    // The user's configuration folder is made on the first save.
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return fail(QStringLiteral("无法创建设置文件所在的文件夹"), {});

    const std::optional<QByteArray> before = readRegularFile(m_path);
    QString what;
    QString why;
    if (!saveBytes(m_path, m_grid.compose(), &what, &why)) {
        // A failed atomic save leaves the old file untouched; a failed write in place has cut it.
        if (before && readRegularFile(m_path) != before && !putBack(m_path, *before))
            return fail(what, why, false);
        return fail(what, why);
    }
    if (error)
        error->clear();
    return true;
}
