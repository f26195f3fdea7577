// The console programs on Windows (qm27ctl, qm27-sim): Ctrl+C, Ctrl+Break and closing the console window
// reach the event loop, where the program stops its work as it does after SIGINT elsewhere.
#pragma once

#include <functional>

// From now on each of those events calls react on the main thread, from the event loop.
void onConsoleBreak(std::function<void()> react);
