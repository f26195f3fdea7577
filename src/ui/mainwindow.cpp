// The main window: builds its controls from the control tables, wires every button to its command or
// to the port, and shows what the link decodes. Configure.txt is read at start and rewritten when the
// port box or the server address box loses focus.
#include "mainwindow.h"

#include "commands/commands.h"
#include "controls.h"
#include "controltable.h"
#include "helpwindow.h"
#include "portbox.h"
#include "link/devicelink.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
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

const QString MainWindow::Caption = QStringLiteral("QM27设置系统 www.example.com");
const QString MainWindow::AppTitle = QStringLiteral("QM27设置系统");

namespace {

// Every request waits this long for its reply; the device answers well within it.
constexpr int ReplyWaitMs = 100;

constexpr int ClientWidthTwips = 10140;
constexpr int ClientHeightTwips = 10875;

// Sizes for controls that have no font of their own: small enough that captions fit their boxes.
constexpr double DefaultPoints = 10.5;
constexpr double LabelPoints = 9;

const QStringList &channelNames()
{
    static const QStringList names = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                      QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"),
                                      QStringLiteral("ST"), QStringLiteral("SRH")};
    return names;
}

QStringList comPortNames()
{
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

// Room for text inside a line edit: its frame and QLineEdit's fixed inner margin of 2 on each side, and
// a pixel for the cursor.
int textRoom(const QLineEdit *box)
{
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return box->contentsRect().width() - 2 * frame - 2 * 2 - 1;
}

// The widest text the clock command puts into shijian: every digit the widest one of the font.
QString widestClockText(const QFontMetrics &metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    }
    QString text = QStringLiteral("0000年00月00日00时00分00秒");
    for (QChar &c : text) {
        if (c == u'0')
            c = widest;
    }
    return text;
}

// 宋体 has half-width digits; a fallback with wider ones would scroll the clock text out of view at the
// box's 15.75 pt, so the font steps down just as far as it must.
void fitClockText(QLineEdit *box)
{
    QFont font = box->font();
    while (font.pointSizeF() > 6 &&
           QFontMetrics(font).horizontalAdvance(widestClockText(QFontMetrics(font))) > textRoom(box))
        font.setPointSizeF(font.pointSizeF() - 0.75);
    box->setFont(font);
}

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
      m_clock(clock), m_settings(settingsPath)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(Caption);
    setWindowIcon(makeIcon());
    setFont(ui::windowFont(ui::SongTi, 14.25));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ui::twipsToPixels(ClientWidthTwips), ui::twipsToPixels(ClientHeightTwips));
    setCentralWidget(client);

    menuBar()->setFont(ui::windowFont(ui::SongTi, 9));
    QAction *help = menuBar()->addAction(QStringLiteral("说明"));
    help->setObjectName(QStringLiteral("SM"));
    connect(help, &QAction::triggered, this, &MainWindow::showHelp);

    buildControls();

    // Kept for its name: the device tool never runs it.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer2"));
    timer->setInterval(10);

    m_link = new DeviceLink(port, this, this);
    wireCommands();

    // The window cannot be resized; the menu bar sits above the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (QScreen *screen = this->screen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    m_link->SetButtonState();
    read_txt();
    m_comboPort->setFocus();
}

MainWindow::~MainWindow()
{
    // The link talks to this window as its view; it goes first, while the window is still whole.
    delete m_link;
}

template <class T> T *MainWindow::control(const char *name) const
{
    return qobject_cast<T *>(m_controls.value(QString::fromUtf8(name)));
}

void MainWindow::buildControls()
{
    QWidget *client = centralWidget();
    for (const ui::ControlSpec &ctl : ui::windowControls()) {
        QWidget *parent = ctl.frame ? m_controls.value(QString::fromUtf8(ctl.frame)) : client;
        createControl(ctl, parent, ui::twipsToPixels(ctl.twips));
    }
    Q_ASSERT(m_tabs);

    for (const ui::PageSpec &pageSpec : ui::tabPages()) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page%1").arg(m_tabs->count()));
        m_tabs->addTab(page, QString::fromUtf8(pageSpec.caption));
    }
    const QPoint origin = m_tabs->pageOrigin();
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget *page = m_tabs->widget(i);
        for (const ui::ControlSpec &ctl : ui::tabPages()[i].controls) {
            const QRect pixels = ui::twipsToPixels(ctl.twips);
            if (ctl.frame)
                createControl(ctl, m_controls.value(QString::fromUtf8(ctl.frame)), pixels);
            else
                createControl(ctl, page, pixels.translated(-origin));
        }
    }
    m_tabs->setCurrentIndex(0);
    fitClockText(control<QLineEdit>("shijian"));

    m_comboPort = control<QComboBox>("ComboPort");
    m_openButton = control<QPushButton>("cmdOpenPort");
    m_closeButton = control<QPushButton>("cmdClosePort");
    m_deviceAddress = control<QLineEdit>("Text2");
    m_serverAddress = control<QLineEdit>("wwwText");
    m_monitor = control<QPlainTextEdit>("txtMonitor");

    // Keyboard order: the port, the monitor, the device address, then the pages in table order.
    setTabOrder(m_comboPort, m_openButton);
    setTabOrder(m_openButton, m_closeButton);
    setTabOrder(m_closeButton, m_monitor);
    setTabOrder(m_monitor, m_deviceAddress);
    setTabOrder(m_deviceAddress, m_tabs);

    m_comboPort->installEventFilter(this);
    m_comboPort->lineEdit()->installEventFilter(this);
    m_serverAddress->installEventFilter(this);
}

QWidget *MainWindow::createControl(const ui::ControlSpec &ctl, QWidget *parent, const QRect &pixels)
{
    const QString text = QString::fromUtf8(ctl.text);
    const Qt::Alignment align =
        (ctl.flags & ui::Centred) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    QWidget *widget = nullptr;
    switch (ctl.kind) {
    case ui::Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(align);
        if (ctl.flags & ui::Banner) {
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, QColor(180, 180, 180));
            label->setPalette(palette);
        }
        widget = label;
        break;
    }
    case ui::Kind::Frame:
        widget = new Frame(text, parent);
        break;
    case ui::Kind::Button:
        widget = new QPushButton(text, parent);
        break;
    case ui::Kind::TextBox: {
        auto *box = new QLineEdit(text, parent);
        box->setAlignment(align);
        box->setCursorPosition(0);
        widget = box;
        break;
    }
    case ui::Kind::PortBox: {
        auto *box = new EditableCombo(parent);
        box->addItems(comPortNames());
        box->setCurrentIndex(box->findText(text));
        widget = box;
        break;
    }
    case ui::Kind::ChannelBox: {
        auto *box = new EditableCombo(parent);
        box->addItems(channelNames());
        box->setCurrentIndex(-1);
        box->setEditText(text);
        widget = box;
        break;
    }
    case ui::Kind::Monitor: {
        auto *monitor = new QPlainTextEdit(parent);
        monitor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        monitor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget = monitor;
        break;
    }
    case ui::Kind::Indicator:
        widget = new Indicator(parent);
        break;
    case ui::Kind::TabControl:
        m_tabs = new TabControl(pixels, ui::twipsToPixels(ui::TabStripTwips), parent);
        widget = m_tabs;
        break;
    }

    widget->setObjectName(QString::fromUtf8(ctl.name));
    if (ctl.kind != ui::Kind::TabControl)
        widget->setGeometry(pixels);
    if (ctl.kind != ui::Kind::Indicator) {
        const double points = ctl.points > 0                ? ctl.points
                              : ctl.kind == ui::Kind::Label ? LabelPoints
                                                            : DefaultPoints;
        widget->setFont(
            ui::windowFont((ctl.flags & ui::Kai) ? ui::KaiTi : ui::SongTi, points, ctl.flags & ui::Bold));
    }
    if (ctl.kind == ui::Kind::Monitor) {
        // Tab stops as a Windows edit box sets them, every eight average characters, so the hex
        // columns of the monitor stay narrow and a request fits on one line above its reply. The
        // average is a Latin character's: a CJK face's own average counts its wide glyphs and would
        // double the columns.
        m_monitor = static_cast<QPlainTextEdit *>(widget);
        m_monitor->setTabStopDistance(8 * m_monitor->fontMetrics().horizontalAdvance(QLatin1Char('x')));
    }
    if (ctl.flags & ui::Hidden)
        widget->hide();
    m_controls.insert(widget->objectName(), widget);
    return widget;
}

void MainWindow::wireCommands()
{
    for (const commands::CommandRow &row : commands::commandTable()) {
        auto *button = control<QPushButton>(row.button);
        Q_ASSERT_X(button, "MainWindow", row.button);
        if (!button)
            continue;
        const commands::CommandRow *entry = &row;
        connect(button, &QPushButton::clicked, this, [this, entry] { runCommand(*entry); });
    }
    connect(control<QPushButton>("tiamset"), &QPushButton::clicked, this, &MainWindow::setDeviceClock);
    connect(control<QPushButton>("Command12"), &QPushButton::clicked, this, &MainWindow::sendServerAddress);
    connect(m_openButton, &QPushButton::clicked, this, &MainWindow::openPort);
    connect(m_closeButton, &QPushButton::clicked, m_link, &DeviceLink::ClosePort);
}

std::optional<quint8> MainWindow::unitAddress()
{
    const QString text = m_deviceAddress->text();
    const std::optional<quint8> unit = commands::parseUnitAddress(text);
    if (!unit)
        showMessage(commands::unitAddressError(text));
    return unit;
}

void MainWindow::runCommand(const commands::CommandRow &row)
{
    const std::optional<quint8> unit = unitAddress();
    if (!unit)
        return;
    const int channel = row.channelBox ? control<QComboBox>(row.channelBox)->currentIndex() : -1;
    const QString typed = row.valueBox ? control<QLineEdit>(row.valueBox)->text() : QString();
    send(commands::buildSingleRegister(row, *unit, channel, typed));
}

void MainWindow::send(commands::Request request)
{
    if (!request.ok()) {
        showMessage(request.error);
        return;
    }
    m_link->ReplyKind = request.replyKind;
    // The wait runs the event loop: other clicks may run inside it, and nothing of the clicked
    // handler is touched after it returns.
    m_link->SendFrame(request.frame, request.count, ReplyWaitMs);
}

void MainWindow::setDeviceClock()
{
    const std::optional<quint8> unit = unitAddress();
    if (!unit)
        return;
    m_link->ReplyKind = 0;
    control<QLineEdit>("shijian")->setText(commands::clockText(m_clock->now()));
    send(commands::buildClockWrite(*m_clock, *unit));
}

void MainWindow::sendServerAddress()
{
    const std::optional<quint8> unit = unitAddress();
    if (!unit)
        return;
    send(commands::buildServerAddressWrite(m_serverAddress->text(), *unit));
}

void MainWindow::openPort()
{
    // A click normally takes the focus first and the focus loss has stored the name; a click that
    // leaves the focus in the port box (keyboard shortcut, programmatic) stores it here, before opening.
    if (hasFocusWithin(m_comboPort))
        storeSetting(0, m_comboPort->currentText());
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
    for (const QString &port : systemPorts)
        ports << PortInfo{port};
    ui::fillPortList(m_comboPort, ports);
}

void MainWindow::setPortText(const QString &text)
{
    // The list follows the name when it holds it, so the arrow keys step on from there.
    m_comboPort->setCurrentIndex(m_comboPort->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_comboPort->setEditText(text);
}

void MainWindow::read_txt()
{
    if (!m_settings.read())
        return;
    setPortText(m_settings.grid().cell(0, 0));
}

bool MainWindow::hasFocusWithin(const QWidget *widget) const
{
    // Parents are followed across windows: a combo box's drop-down list is a popup window of its own
    // whose parent is the combo box, and choosing from it doesn't leave the box.
    for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

void MainWindow::storeSetting(int line, const QString &text)
{
    QString error;
    if (m_settings.write(line, 0, text, &error)) {
        m_settingsFailureTold = false;
        return;
    }
    if (m_settingsFailureTold)
        return;
    m_settingsFailureTold = true;
    const QString message = QStringLiteral("保存设置文件出错\r\n文件：%1\r\n\r\n%2")
                                .arg(QDir::toNativeSeparators(m_settings.path()), error);
    // Told after the focus change has finished: a modal box inside a focus-out handler would take the
    // focus in the middle of its move.
    QMetaObject::invokeMethod(
        this, [this, message] { showMessage(message); }, Qt::QueuedConnection);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // The port box passes the focus to its line edit and its drop-down list; only leaving all counts.
        if ((watched == m_comboPort || watched == m_comboPort->lineEdit()) && !hasFocusWithin(m_comboPort))
            storeSetting(0, m_comboPort->currentText());
        else if (watched == m_serverAddress)
            storeSetting(2, m_serverAddress->text());
    }
    return QMainWindow::eventFilter(watched, event);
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
    // The box keeps lines apart by LF; the link writes and reads them with CR LF.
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
    if (auto *box = qobject_cast<QLineEdit *>(m_controls.value(control)))
        box->setText(text);
}

void MainWindow::showColour(const QString &control, quint32 colour)
{
    if (auto *indicator = qobject_cast<Indicator *>(m_controls.value(control)))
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
    QMessageBox box(QMessageBox::NoIcon, AppTitle, shown, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setFont(ui::windowFont(ui::SongTi, 10.5));
    // The program ships no Qt translations, so the standard button would say "OK".
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}
