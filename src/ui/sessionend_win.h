// Windows ends a program with the session (logging off, shutting down) by messages, not signals: Qt turns
// WM_QUERYENDSESSION into a commit data request, after which the process may be ended at any moment.
#pragma once

class SerialPortInterface;

namespace ui {

// From now on the session's end closes every window as the user's own close does (Configure.txt is
// saved on the focus loss), closes port and ends the event loop, all before the request returns.
void closeOnSessionEnd(SerialPortInterface *port);

} // namespace ui
