// Ends the program on SIGTERM, SIGINT or SIGHUP (logging out, Ctrl+C in the terminal that started it) the
// way closing its windows does: Configure.txt is saved on the focus loss, the serial port closed.
#pragma once

#include <QObject>

class QSocketNotifier;

// While one exists, the three signals close every window and quit the event loop, so that main returns
// normally and the serial adapter's destructor closes the port and removes its lock file. A signal that
// was ignored when the program started (nohup, a background job) stays ignored. One at a time.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the signals could not be caught (no socket pair): they then end the program as before.
    bool isActive() const { return m_notifier != nullptr; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};
