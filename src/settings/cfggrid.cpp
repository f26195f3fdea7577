// The settings grid and Configure.txt (stub bodies).
#include "cfggrid.h"

#include <QCoreApplication>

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

void CfgGrid::parse(const QByteArray &) {}

QByteArray CfgGrid::compose() const
{
    return {};
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Configure.txt");
}

bool SettingsFile::read()
{
    return false;
}

bool SettingsFile::write(int line, int field, const QString &text, QString *)
{
    m_grid.setCell(field, line, text);
    return true;
}
