// The system runs a console control handler on a thread of its own; the handler only queues the reaction
// for the main thread's event loop and says the event is taken care of.
#include "consolebreak_win.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace {

std::function<void()> g_react;

BOOL WINAPI onControl(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { g_react(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void onConsoleBreak(std::function<void()> react)
{
    g_react = std::move(react);
    SetConsoleCtrlHandler(onControl, TRUE);
}
