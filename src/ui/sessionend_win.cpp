// The session's end on Windows: everything the program must leave behind happens inside Qt's commit data
// request, because Windows may end the process as soon as the session-end messages are answered.
#include "sessionend_win.h"

#include "link/serialport.h"

#include <QApplication>
#include <QSessionManager>

void ui::closeOnSessionEnd(SerialPortInterface *port)
{
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, port,
        [port](QSessionManager &) {
            // As the user's close: close events, the focus loss that saves Configure.txt. The help window
            // would keep the program running; it closes too.
            QApplication::closeAllWindows();
            port->close(nullptr);
            QCoreApplication::quit();
        },
        Qt::DirectConnection);
}
