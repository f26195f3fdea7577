// The console's output code page is the console's, not the program's: it is put back on the way out so
// that the next program in the same window sees what it expects. Output to a file or pipe is untouched.
#include "utf8console_win.h"

#include <windows.h>

Utf8Console::Utf8Console()
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
        !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
        return;
    m_previous = GetConsoleOutputCP();
    if (m_previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        m_previous = 0;
}

Utf8Console::~Utf8Console()
{
    if (m_previous)
        SetConsoleOutputCP(m_previous);
}
