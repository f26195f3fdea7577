// Wires the link's exchanges to the status line, the traffic log and the --log file, and adds the
// status bar and the "通信记录" menu item to the main window.
#include "outcomeviews.h"

#include "ui/devicelink.h"
#include "mainwindow.h"
#include "statusline.h"
#include "trafficlogmodel.h"
#include "trafficlogwindow.h"

#include <QMenuBar>
#include <QStatusBar>

OutcomeViews::OutcomeViews(MainWindow *window)
    : QObject(window), m_window(window), m_statusLine(new StatusLine),
      m_log(new TrafficLogModel(TrafficLogModel::DefaultCapacity, this))
{
    setObjectName(QStringLiteral("outcomeViews"));

    QStatusBar *bar = window->statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // The window has a fixed size: no grip to drag.
    bar->setSizeGripEnabled(false);
    // In the size of the menu bar and the port controls: the line informs, it does not shout.
    bar->setFont(window->menuBar()->font());
    // Permanent: a menu item's hover tip never hides the last outcome.
    bar->addPermanentWidget(m_statusLine, 1);

    QAction *log = window->menuBar()->addAction(tr("通信记录"));
    log->setObjectName(QStringLiteral("trafficLogAction"));
    connect(log, &QAction::triggered, this, &OutcomeViews::showTrafficLog);

    DeviceLink *link = window->link();
    connect(link, &DeviceLink::exchanged, this, &OutcomeViews::onExchanged);
    connect(link, &DeviceLink::exchangeUpdated, this, &OutcomeViews::onExchangeUpdated);
}

OutcomeViews::~OutcomeViews()
{
    // The log window is a child of the main window and views m_log: it goes first.
    delete m_logWindow;
}

OutcomeViews *OutcomeViews::of(const MainWindow *window)
{
    return window->findChild<OutcomeViews *>(QStringLiteral("outcomeViews"), Qt::FindDirectChildrenOnly);
}

void OutcomeViews::showTrafficLog()
{
    if (!m_logWindow) {
        // A child window: it closes with the main window, whose link it shows.
        m_logWindow = new TrafficLogWindow(m_log, m_window);
    }
    if (m_logWindow->isMinimized())
        m_logWindow->showNormal();
    else
        m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

bool OutcomeViews::startFileLog(const QString &path)
{
    QString error;
    if (m_file.open(path, &error))
        return true;
    m_window->showMessage(tr("无法打开通信记录文件：%1\n%2\n本次运行不记录到文件。").arg(path, error));
    return false;
}

void OutcomeViews::stopFileLog()
{
    m_file.close();
}

void OutcomeViews::onExchanged(const Exchange &exchange)
{
    appendToFile(exchange);
    m_log->append(exchange);
    m_statusLine->showExchange(exchange);
}

void OutcomeViews::onExchangeUpdated(const Exchange &exchange)
{
    // The file is a record as it happened: the late reply is a line of its own, with the request's time.
    appendToFile(exchange);
    m_log->update(exchange);
    m_statusLine->updateExchange(exchange);
}

void OutcomeViews::appendToFile(const Exchange &exchange)
{
    if (!m_file.isOpen())
        return;
    QString error;
    if (m_file.append(exchange, &error))
        return;
    // The file closed itself, whole lines only: said once, and the program runs on without it.
    m_window->showMessage(tr("通信记录文件已停止记录：%1\n写入时出错：%2。\n此后的通信不再写入该文件，"
                             "其中已有的各行完整。")
                              .arg(m_file.path(), error));
}
