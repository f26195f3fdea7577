// The choice between the program's folder and the user's configuration folder for Configure.txt, and
// the facts about this process that it is made from.
#include "settingslocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace settings {

namespace {

const QString FileName = QStringLiteral("Configure.txt");

bool isInstallFolder(const QString &folder)
{
    const QString installed = QFileInfo(installFolder()).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(folder).canonicalFilePath() == installed;
}

} // namespace

QString installFolder()
{
#ifdef QM27_INSTALL_BINDIR
    return QStringLiteral(QM27_INSTALL_BINDIR);
#else
    return {};
#endif
}

QString configureTxtPath(const ProgramFolder &program, const QString &userConfigFolder)
{
    if (program.writable || program.fileWritable || userConfigFolder.isEmpty())
        return program.path + QLatin1Char('/') + FileName;
    return userConfigFolder + QLatin1Char('/') + FileName;
}

QString configureTxtPath()
{
    ProgramFolder program;
    program.path = QCoreApplication::applicationDirPath();
    if (!isInstallFolder(program.path)) {
        program.writable = QFileInfo(program.path).isWritable();
        const QFileInfo beside(program.path + QLatin1Char('/') + FileName);
        program.fileWritable = beside.isFile() && beside.isWritable();
    }
    return configureTxtPath(program, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

} // namespace settings
