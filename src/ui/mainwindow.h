// The main window "main": port controls, device address, traffic monitor and six tab pages of device
// commands. The control factory builds its widgets from the control tables, the settings binder keeps
// Configure.txt; the window wires the buttons to the link and is the link's view (monitor, decoded
// values, messages).
//
//   button click -> the command table's row (commandtable.h) and the window's texts build the Outgoing
//                   request
//                -> DeviceLink::send: reply kind, CRC, transmit, "发送:" line, wait with the window live
//   port bytes   -> DeviceLink: accumulate, check, decode by the reply kind (the window's replytable.h)
//                -> showText / showColour here, by the control's objectName; "接收: " line
#pragma once

#include "controlfactory.h"
#include "ui/linkview.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class DeviceLink;
class SerialPortInterface;
class HelpWindow;
class SettingsBinder;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace commands {
class Clock;
struct Request;
} // namespace commands
namespace ui {
struct CommandRow;
} // namespace ui

class MainWindow : public QMainWindow, public LinkView
{
    Q_OBJECT
public:
    // The clock the window reads for the device clock (tests fix it).
    const commands::Clock *clock() const { return m_clock; }
    // port and clock are not owned and must outlive the window. settingsPath is Configure.txt, read
    // here (the port box takes its stored name) and rewritten when the port or server box loses focus.
    MainWindow(SerialPortInterface *port, const QString &settingsPath, const commands::Clock *clock,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The caption, and the title of the window's message boxes, in the language of the screen.
    static QString caption();
    static QString appTitle();

    DeviceLink *link() const { return m_link; }
    HelpWindow *helpWindow() const;
    SettingsBinder *settingsBinder() const { return m_binder; }
    // The control of that objectName; a name the control tables don't hold stops the program.
    template <class T> T *control(const QString &name) const { return m_controls.get<T>(name); }

    // Message boxes go to handler instead of a modal QMessageBox (tests). An empty handler restores
    // the box.
    void setMessageHandler(std::function<void(const QString &)> handler);
    // The port box lists "COM1" to "COM12", then these (the ports the system reports). Keeps the text.
    void setPortList(const QStringList &systemPorts);
    void setPortText(const QString &text);

    // The monitor's text, lines ending CR LF as the link writes them.
    QString monitorText() const;

    // LinkView
    void setMonitorText(const QString &text) override;
    void appendMonitorText(const QString &text) override;
    void showText(const QString &control, const QString &text) override;
    void showColour(const QString &control, quint32 colour) override;
    void setPortControls(bool portOpen) override;
    void showMessage(const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void wireCommands();

    // The device address box, or a message and a refusal reported for caption.
    std::optional<quint8> unitAddress(const QString &caption);
    void runCommand(const ui::CommandRow &row, const QString &caption);
    // Sends a built request with its reply kind and caption, or shows why it was refused.
    void send(commands::Request request, const QString &caption);
    void setDeviceClock();
    void sendServerAddress();
    void openPort();
    void showHelp();

    ui::ControlMap m_controls;
    DeviceLink *m_link = nullptr;
    SettingsBinder *m_binder = nullptr;
    const commands::Clock *m_clock;
    std::function<void(const QString &)> m_messageHandler;
    QPointer<HelpWindow> m_help;
    bool m_shownOnce = false;

    QComboBox *m_comboPort = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPlainTextEdit *m_monitor = nullptr;
};
