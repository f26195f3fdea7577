// Where Configure.txt lives: next to the program in a copy that may write there (a portable copy),
// else in the user's configuration folder, so that an installed program never writes beside itself.
#pragma once

#include <QString>

namespace settings {

struct ProgramFolder
{
    QString path;
    // The user may create files in it. The folder the package installs the program to never counts
    // as writable, not even for root: nothing is kept beside an installed program.
    bool writable = false;
    // A Configure.txt is there and the user may rewrite it in place (a copy in a protected folder
    // whose settings file was made writable).
    bool fileWritable = false;
};

// The decision alone: the program's folder when it is writable or holds a writable Configure.txt,
// else userConfigFolder (read from there when the file exists, created there on the first save);
// without a user folder (no home), the program's folder as before.
QString configureTxtPath(const ProgramFolder &program, const QString &userConfigFolder);

// The folder the build installs programs to (e.g. /usr/bin for the package); empty if unknown.
QString installFolder();

// The decision for this process: the program's folder and Qt's configuration location for the
// application (QStandardPaths::AppConfigLocation, e.g. ~/.config/qm27-config).
QString configureTxtPath();

} // namespace settings
