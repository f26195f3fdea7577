// The reply wait for ports on the network: a serial device server adds the network's round trip and its
// own buffering to the device's answer, so a tcp:// port may wait longer than a serial line's 100 ms.
// Kept in Configure.txt beside the port name (line 0, second field, which older versions write empty).
#pragma once

#include <QObject>

class MainWindow;

class NetworkWait : public QObject
{
    Q_OBJECT
public:
    static constexpr int Line = 0;
    static constexpr int Field = 1;
    static constexpr int MinMs = 100;
    static constexpr int MaxMs = 10000;

    // Adds "网络等待时间" to the window's menu bar, takes the stored wait from the settings the window
    // has read, and gives the link that wait whenever a tcp:// port opens (its own wait for any other).
    explicit NetworkWait(MainWindow *window);

    int waitMs() const { return m_waitMs; }
    // Takes ms (MinMs to MaxMs), stores it and applies it to an open network port. A failed rewrite of
    // the settings file is told; the wait holds for this run anyway.
    void setWaitMs(int ms);
    // The wait a stored cell names; 0 when it is empty or not a whole number of ms in range.
    static int fromCell(const QString &cell);

private:
    void ask();
    void apply();

    MainWindow *m_window;
    int m_serialWaitMs;
    int m_waitMs;
};
