// The console's control events reach the event loop as a queued quit; the handler runs on a thread of
// its own that the system starts for it.
#include "consolequit_win.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace {

BOOL WINAPI onConsoleControl(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void quitOnConsoleClose()
{
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}
