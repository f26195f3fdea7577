// The faces of what came of each request in the main window: the status line under the client area,
// the "通信记录" menu item and its traffic log window, and the --log file. Created by the window; it
// follows the link's exchanges.
#pragma once

#include "link/exchangelog.h"
#include "trafficlogwindow.h"

#include <QObject>
#include <QPointer>

class MainWindow;
class StatusLine;
class TrafficLogModel;
struct Exchange;

class OutcomeViews : public QObject
{
    Q_OBJECT
public:
    // Adds the status line (the window grows by its height; the client area above stays as it is) and
    // the menu item, and connects to the window's link. Call before the window fixes its size.
    explicit OutcomeViews(MainWindow *window);
    ~OutcomeViews() override;

    // The window's outcome views.
    static OutcomeViews *of(const MainWindow *window);

    StatusLine *statusLine() const { return m_statusLine; }
    TrafficLogModel *trafficLog() const { return m_log; }
    // The traffic log window, or null before "通信记录" was first chosen.
    TrafficLogWindow *trafficLogWindow() const { return m_logWindow; }
    // Opens the traffic log window (or brings it to the front).
    void showTrafficLog();

    // From now on every exchange is appended to path as CSV. A file that can't be opened is told once
    // through the window's messages and the program runs on without it; false then.
    bool startFileLog(const QString &path);
    // Stops appending to the file (closes it).
    void stopFileLog();

private:
    void onExchanged(const Exchange &exchange);
    void onExchangeUpdated(const Exchange &exchange);
    void appendToFile(const Exchange &exchange);

    MainWindow *m_window;
    StatusLine *m_statusLine;
    TrafficLogModel *m_log;
    QPointer<TrafficLogWindow> m_logWindow;
    ExchangeLogFile m_file;
};
