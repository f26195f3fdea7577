// qm27-sim on Windows: Ctrl+C, Ctrl+Break and closing the console window end the event loop, so the
// exit runs as ordinary code as it does after SIGINT or SIGTERM elsewhere.
#pragma once

void quitOnConsoleClose();
