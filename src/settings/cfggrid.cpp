// The settings grid and Configure.txt: the line and field cutting of the reader, the fixed 17-line form
// of the writer, and the file layer that reads once and rewrites atomically.
#include "cfggrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <utility>

namespace {

// A settings file is a few hundred bytes; reading stops here so that a stray huge file can't stall
// the start. The grid keeps only the first 17 lines anyway.
constexpr qint64 ReadLimit = 1 << 20;

QByteArray encoded(const QString &cell)
{
    QByteArray bytes = cell.toLocal8Bit();
    // A CR inside a cell would end its line early and shift every later line on the next start; a
    // single-line box can still receive one by pasting. A blank keeps the other cells in place.
    bytes.replace('\r', ' ');
    return bytes;
}

} // namespace

QString CfgGrid::cell(int field, int line) const
{
    if (field < 0 || field >= Fields || line < 0 || line >= Lines)
        return {};
    return m_cells[line][field];
}

void CfgGrid::setCell(int field, int line, const QString &text)
{
    if (field < 0 || field >= Fields || line < 0 || line >= Lines)
        return;
    m_cells[line][field] = text;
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
                m_cells[line][field] =
                    QString::fromLocal8Bit(QByteArrayView(bytes.constData() + start, tab - start));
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
            out += encoded(m_cells[line][field]);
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
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Configure.txt");
}

bool SettingsFile::read()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(ReadLimit);
    if (bytes.size() == ReadLimit && !file.atEnd()) {
        // Cut back to the last complete line rather than take a torn one as a line of its own.
        bytes.truncate(bytes.lastIndexOf('\r') + 1);
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    m_grid.parse(bytes);
    return true;
}

bool SettingsFile::write(int line, int field, const QString &text, QString *error)
{
    // The caller names the file; the description says what went wrong, with the platform's words.
    const auto fail = [&](const QString &what, const QString &platform) {
        if (error) {
            *error = what;
            if (!platform.isEmpty())
                *error += QStringLiteral("（%1）").arg(platform);
            *error += QStringLiteral("。\n设置文件保持原样，没有改动。");
        }
        return false;
    };
    if (field < 0 || field >= CfgGrid::Fields || line < 0 || line >= CfgGrid::Lines)
        return fail(QStringLiteral("设置项的位置超出范围：第 %1 行第 %2 项").arg(line).arg(field), {});
    m_grid.setCell(field, line, text);

    // QSaveFile writes beside the old file and renames over it on commit, so a full disk or a crash
    // mid-write leaves the previous file whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法在该位置创建或写入文件"), file.errorString());
    const QByteArray bytes = m_grid.compose();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("写入文件时出错，磁盘可能已满"), why);
    }
    if (!file.commit())
        return fail(QStringLiteral("无法用新内容替换原来的文件"), file.errorString());
    if (error)
        error->clear();
    return true;
}
