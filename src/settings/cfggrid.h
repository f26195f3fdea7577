// The settings grid CfgGrid (101 fields by 17 lines of text) and its file Configure.txt: parsing and
// composing are pure (bytes in, grid out and back); SettingsFile reads and rewrites the file on top.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

class CfgGrid
{
public:
    static constexpr int Fields = 101;
    static constexpr int Lines = 17;

    QString cell(int field, int line) const;
    void setCell(int field, int line, const QString &text);

    // Fills cells from the file's bytes (system 8-bit code page): lines end at CR or CR LF, fields at
    // TAB. Cells the bytes don't reach keep their text; lines and fields beyond the grid are ignored.
    void parse(const QByteArray &bytes);
    // 17 lines of fields 0 to 2, each followed by TAB, each line ending CR LF, then one more CR LF.
    // A CR inside a cell is written as a blank, so that it can't split its line on the next read.
    QByteArray compose() const;

private:
    std::array<std::array<QString, Fields>, Lines> m_cells;
};

class SettingsFile
{
public:
    explicit SettingsFile(QString path);
    // The program's directory + "/Configure.txt".
    static QString defaultPath();

    const QString &path() const { return m_path; }
    CfgGrid &grid() { return m_grid; }

    // read_txt's file part: a missing or unreadable file leaves the grid as it was and returns false.
    // Only the first MiB is read (the grid holds 17 lines).
    bool read();
    // write_txt: stores text in the cell and rewrites the file whole and atomically. On failure the old
    // file stays as it was, the grid keeps the new text (the next rewrite carries it) and error, when
    // given, holds a Chinese description for the user (without the path, which the caller shows).
    bool write(int line, int field, const QString &text, QString *error);

private:
    QString m_path;
    CfgGrid m_grid;
};
