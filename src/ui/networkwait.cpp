// The network reply wait: a menu item that asks for it, its cell in Configure.txt, and the link's wait
// switched as ports open.
#include "networkwait.h"

#include "ui/devicelink.h"
#include "link/portname.h"
#include "mainwindow.h"
#include "settingsbinder.h"

#include <QDir>
#include <QInputDialog>
#include <QMenuBar>
#include <QPointer>

NetworkWait::NetworkWait(MainWindow *window)
    : QObject(window), m_window(window), m_serialWaitMs(window->link()->replyWait())
{
    // An empty, non-numeric or out-of-range cell gives 0 and so the serial wait: "50" or "abc"
    // leaves m_waitMs at m_serialWaitMs, while "2500" gives 2500.
    const int stored = fromCell(window->settingsBinder()->settings().grid().cell(Field, Line));
    m_waitMs = stored > 0 ? stored : m_serialWaitMs;

    QAction *action = window->menuBar()->addAction(tr("网络等待时间"));
    action->setObjectName(QStringLiteral("networkWait"));
    connect(action, &QAction::triggered, this, &NetworkWait::ask);
    connect(window->link(), &DeviceLink::portStateChanged, this, &NetworkWait::apply);
}

int NetworkWait::fromCell(const QString &cell)
{
    bool ok = false;
    const int ms = cell.trimmed().toInt(&ok);
    // Both ends count: "100" and "10000" pass, "99" and "10001" give 0.
    return ok && ms >= MinMs && ms <= MaxMs ? ms : 0;
}

void NetworkWait::setWaitMs(int ms)
{
    // A value out of range is pulled in, 20000 to 10000, and applied before the file is written,
    // so a failed write still leaves the new wait in use.
    m_waitMs = std::clamp(ms, MinMs, MaxMs);
    apply();
    SettingsFile &settings = m_window->settingsBinder()->settings();
    QString error;
    if (!settings.write(Line, Field, QString::number(m_waitMs), &error))
        m_window->showMessage(tr("保存设置文件出错\n文件：%1\n\n%2")
                                  .replace(QLatin1String("\n"), QLatin1String("\r\n"))
                                  .arg(QDir::toNativeSeparators(settings.path()), error));
}

void NetworkWait::ask()
{
    // On the heap and watched: the window (and this with it) may go while the dialog runs its loop.
    const QPointer<NetworkWait> self(this);
    const QPointer<QInputDialog> dialog = new QInputDialog(m_window);
    dialog->setObjectName(QStringLiteral("networkWaitDialog"));
    dialog->setWindowTitle(MainWindow::appTitle());
    dialog->setInputMode(QInputDialog::IntInput);
    dialog->setLabelText(tr("通过网络（tcp://主机:端口）连接时，每个请求等待回复的时间（毫秒）。\n"
                            "串口不受影响，仍等待 %1 毫秒。")
                             .arg(m_serialWaitMs));
    dialog->setIntRange(MinMs, MaxMs);
    dialog->setIntStep(100);
    dialog->setIntValue(m_waitMs);
    dialog->setOkButtonText(tr("确定"));
    dialog->setCancelButtonText(tr("取消"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window, the dialog's parent, may have deleted the dialog during exec; then nothing is
    // read from it.
    if (!dialog)
        return;
    const int ms = dialog->intValue();
    delete dialog.data();
    // The value is read before the delete; self guards against this object having gone with the
    // window while exec ran.
    if (accepted && self)
        setWaitMs(ms);
}

void NetworkWait::apply()
{
    DeviceLink *link = m_window->link();
    // A closed port counts as not a network one, so the serial wait is set.
    const bool network = link->isOpen() && parsePortName(link->portText()).kind == PortName::Kind::Tcp;
    link->setReplyWait(network ? m_waitMs : m_serialWaitMs);
}
