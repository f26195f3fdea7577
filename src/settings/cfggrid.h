// The settings grid CfgGrid (101 fields by 17 lines of text) and its file Configure.txt: parsing and
// composing are pure (bytes in, grid out and back); SettingsFile reads and rewrites the file on top.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class CfgGrid
{
public:
    static constexpr int Fields = 101;
    static constexpr int Lines = 17;

    // Cells hold the bytes as the file had them (the system's 8-bit code page). Only the cells the
    // window shows are decoded, and only the cells it stores are encoded: a cell written by another
    // code page (say a Windows PC's GBK text) is carried through every rewrite byte for byte.
    QString cell(int field, int line) const;
    QByteArray cellBytes(int field, int line) const;
    // Stores text in the system's code page. Text equal to the cell's decoded bytes leaves the bytes
    // as they were, so a shown cell that is saved unchanged keeps bytes its decoding can't express.
    void setCell(int field, int line, const QString &text);

    // Fills cells from the file's bytes: lines end at CR or CR LF, fields at TAB. Cells the bytes don't
    // reach keep their contents; lines and fields beyond the grid are ignored.
    void parse(const QByteArray &bytes);
    // 17 lines of fields 0 to 2, each followed by TAB, each line ending CR LF, then one more CR LF.
    // A CR inside a cell is written as a blank, so that it can't split its line on the next read.
    QByteArray compose() const;

private:
    std::array<std::array<QByteArray, Fields>, Lines> m_cells;
};

class SettingsFile
{
public:
    explicit SettingsFile(QString path);
    // Where the program keeps Configure.txt (see settingslocation.h): next to the program in a copy
    // that may write there, else in the user's configuration folder.
    static QString defaultPath();

    const QString &path() const { return m_path; }
    CfgGrid &grid() { return m_grid; }

    // read_txt's file part: a missing or unreadable file, or anything but a regular file (a named
    // pipe, a device), leaves the grid as it was and returns false, without waiting for a writer.
    // Only the first MiB is read (the grid holds 17 lines).
    bool read();
    // write_txt: stores text in the cell and rewrites the file whole, atomically where a new file can
    // be made beside it, else in place (a writable file in a folder the user may not write); a
    // missing folder is created. On failure the old file stays as it was, the grid keeps the new
    // text (the next rewrite carries it) and error, when given, holds a Chinese description for the
    // user (without the path, which the caller shows).
    bool write(int line, int field, const QString &text, QString *error);

private:
    QString m_path;
    CfgGrid m_grid;
};
