// The main window: wires every button to its command or to the port, sends through the link, and shows
// what the link decodes. Its widgets come from the control factory, Configure.txt from the settings
// binder.
#include "mainwindow.h"
#include "profilemenu.h"

#include "commandcaption.h"
#include "commandtable.h"
#include "commands/commands.h"
#include "controls.h"
#include "controltable.h"
#include "helpwindow.h"
#include "ui/devicelink.h"
#include "link/requestengine.h"
#include "link/portname.h"
#include "networkwait.h"
#include "outcomeviews.h"
#include "portbox.h"
#include "replytable.h"
#include "scandialog.h"
#include "settingsbinder.h"
#include "windowplacement.h"

#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

QString MainWindow::caption()
{
    return tr("QM27设置系统 www.example.com");
}

QString MainWindow::appTitle()
{
    return tr("QM27设置系统");
}

namespace {

constexpr int ClientWidthTwips = 10140;
constexpr int ClientHeightTwips = 10875;

// A small alarm lamp on a blue plate, 24 x 24.
QIcon makeIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 84, 150));
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRectF(6, 6, 12, 12));
    return QIcon(pixmap);
}

} // namespace

MainWindow::MainWindow(SerialPortInterface *port, const QString &settingsPath, const commands::Clock *clock,
                       QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_clock(clock)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(caption());
    setWindowIcon(makeIcon());
    setFont(ui::windowFont(ui::SongTi, 14.25));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ui::twipsToPixels(ClientWidthTwips), ui::twipsToPixels(ClientHeightTwips));
    setCentralWidget(client);

    menuBar()->setFont(ui::windowFont(ui::SongTi, 9));
    QAction *help = menuBar()->addAction(tr("说明"));
    help->setObjectName(QStringLiteral("SM"));
    connect(help, &QAction::triggered, this, &MainWindow::showHelp);

    m_controls = ui::buildControls(client);
    m_comboPort = control<QComboBox>(QStringLiteral("ComboPort"));
    m_openButton = control<QPushButton>(QStringLiteral("cmdOpenPort"));
    m_closeButton = control<QPushButton>(QStringLiteral("cmdClosePort"));
    m_monitor = control<QPlainTextEdit>(QStringLiteral("txtMonitor"));

    // Keyboard order: the port, the monitor, the device address, then the pages in table order.
    setTabOrder(m_comboPort, m_openButton);
    setTabOrder(m_openButton, m_closeButton);
    setTabOrder(m_closeButton, m_monitor);
    setTabOrder(m_monitor, control<QLineEdit>(QStringLiteral("Text2")));
    setTabOrder(control<QLineEdit>(QStringLiteral("Text2")), control<QWidget>(QStringLiteral("SSTab1")));

    // Kept for its name: the device tool never runs it.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer2"));
    timer->setInterval(10);

    m_link = new DeviceLink(port, this, this);
    wireCommands();
    // The status line below the client area, "通信记录" and --log: before the window fixes its size.
    new OutcomeViews(this);
    new ProfileMenu(this);
    ui::addScanMenu(this, m_link->engine(), control<QLineEdit>(QStringLiteral("Text2")));

    // The window cannot be resized; the menu bar sits above the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui::placeOnScreen(this);

    m_binder = new SettingsBinder(
        settingsPath, m_comboPort, control<QLineEdit>(QStringLiteral("wwwText")),
        [this](const QString &message) { showMessage(message); }, this);
    m_link->SetButtonState();
    m_binder->readAtStart();
    new NetworkWait(this);
    // Every other item is in: "说明" goes last on the bar.
    menuBar()->removeAction(help);
    menuBar()->addAction(help);
    m_comboPort->setFocus();
}

MainWindow::~MainWindow()
{
    // The link talks to this window as its view; it goes first, while the window is still whole.
    delete m_link;
}

void MainWindow::wireCommands()
{
    for (const ui::CommandRow &row : ui::commandTable()) {
        auto *button = control<QPushButton>(QString::fromLatin1(row.button));
        const ui::CommandRow *entry = &row;
        connect(button, &QPushButton::clicked, this, [this, entry, button] {
            const auto *channel =
                entry->channelBox ? control<QComboBox>(QString::fromLatin1(entry->channelBox)) : nullptr;
            runCommand(*entry, ui::commandCaption(button, channel));
        });
    }
    connect(control<QPushButton>(QStringLiteral("tiamset")), &QPushButton::clicked, this,
            &MainWindow::setDeviceClock);
    connect(control<QPushButton>(QStringLiteral("Command12")), &QPushButton::clicked, this,
            &MainWindow::sendServerAddress);
    connect(m_openButton, &QPushButton::clicked, this, &MainWindow::openPort);
    connect(m_closeButton, &QPushButton::clicked, m_link, &DeviceLink::ClosePort);
}

std::optional<quint8> MainWindow::unitAddress(const QString &caption)
{
    const QString text = control<QLineEdit>(QStringLiteral("Text2"))->text();
    const std::optional<quint8> unit = commands::parseUnitAddress(text);
    if (!unit) {
        m_link->reportRefused(caption);
        showMessage(commands::unitAddressError(text));
    }
    return unit;
}

void MainWindow::runCommand(const ui::CommandRow &row, const QString &caption)
{
    const std::optional<quint8> unit = unitAddress(caption);
    if (!unit)
        return;
    const int channel =
        row.channelBox ? control<QComboBox>(QString::fromLatin1(row.channelBox))->currentIndex() : -1;
    const QString typed =
        row.valueBox ? control<QLineEdit>(QString::fromLatin1(row.valueBox))->text() : QString();
    send(ui::buildSingleRegister(row, *unit, channel, typed), caption);
}

void MainWindow::send(commands::Request request, const QString &caption)
{
    if (!request.ok()) {
        m_link->reportRefused(caption);
        showMessage(request.error);
        return;
    }
    request.caption = caption;
    // The wait runs the event loop: other clicks may run inside it, and nothing of the clicked
    // handler is touched after it returns.
    m_link->send(request);
}

void MainWindow::setDeviceClock()
{
    const QString caption = ui::commandCaption(control<QPushButton>(QStringLiteral("tiamset")));
    const std::optional<quint8> unit = unitAddress(caption);
    if (!unit)
        return;
    // One reading for the frame and the text; a refused reading changes nothing.
    const QDateTime now = m_clock->now();
    commands::Request request = commands::buildClockWrite(now, *unit);
    if (request.ok())
        control<QLineEdit>(QStringLiteral("shijian"))->setText(commands::clockText(now));
    send(std::move(request), caption);
}

void MainWindow::sendServerAddress()
{
    const QString caption = ui::commandCaption(control<QPushButton>(QStringLiteral("Command12")));
    const std::optional<quint8> unit = unitAddress(caption);
    if (!unit)
        return;
    send(commands::buildServerAddressWrite(control<QLineEdit>(QStringLiteral("wwwText"))->text(), *unit),
         caption);
}

void MainWindow::openPort()
{
    // A click normally takes the focus first and the focus loss has stored the name.
    m_binder->storePortIfFocused();
    m_link->OpenPort(m_comboPort->currentText());
}

void MainWindow::showHelp()
{
    if (!m_help) {
        // Not a child: the help window outlives the main window and keeps the program running.
        m_help = new HelpWindow;
        m_help->show();
        return;
    }
    if (m_help->isMinimized())
        m_help->showNormal();
    else
        m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

HelpWindow *MainWindow::helpWindow() const
{
    return m_help;
}

void MainWindow::setMessageHandler(std::function<void(const QString &)> handler)
{
    m_messageHandler = std::move(handler);
}

void MainWindow::setPortList(const QStringList &systemPorts)
{
    QList<PortInfo> ports;
    for (const QString &port : systemPorts) {
        PortInfo info;
        info.location = port;
        ports << info;
    }
    ui::fillPortList(m_comboPort, ports);
}

void MainWindow::setPortText(const QString &text)
{
    ui::setComboText(m_comboPort, text);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_comboPort->setFocus();
    }
}

QString MainWindow::monitorText() const
{
    // The box keeps lines apart by LF; the link writes them with CR LF.
    return m_monitor->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MainWindow::setMonitorText(const QString &text)
{
    m_monitor->setPlainText(text);
}

void MainWindow::appendMonitorText(const QString &text)
{
    m_monitor->moveCursor(QTextCursor::End);
    m_monitor->insertPlainText(text);
    m_monitor->moveCursor(QTextCursor::End);
    m_monitor->verticalScrollBar()->setValue(m_monitor->verticalScrollBar()->maximum());
}

void MainWindow::showText(const QString &control, const QString &text)
{
    if (auto *box = qobject_cast<QLineEdit *>(m_controls.find(control)))
        box->setText(text);
}

void MainWindow::showColour(const QString &control, quint32 colour)
{
    if (auto *indicator = qobject_cast<Indicator *>(m_controls.find(control)))
        indicator->setColour(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

void MainWindow::setPortControls(bool portOpen)
{
    m_comboPort->setEnabled(!portOpen);
    m_openButton->setEnabled(!portOpen);
    m_closeButton->setEnabled(portOpen);
}

void MainWindow::showMessage(const QString &text)
{
    if (m_messageHandler) {
        m_messageHandler(text);
        return;
    }
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::NoIcon, appTitle(), shown, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setFont(ui::windowFont(ui::SongTi, 10.5));
    // Said in the window's words: Qt's own translation may be missing for the language.
    box.button(QMessageBox::Ok)->setText(tr("确定"));
    box.exec();
}
