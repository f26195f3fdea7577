// The main window "main": port controls, device address, traffic monitor and six tab pages of device
// commands, built from the control tables. It is the link's view (monitor, decoded values, messages).
//
//   button click -> commands:: builds the request from the row and the window's texts
//                -> DeviceLink::SendFrame: CRC, transmit, "发送:" line, wait with the window live
//   port bytes   -> DeviceLink: accumulate, check, decode by ReplyKind
//                -> showText / showColour here, by the control's objectName; "接收: " line
#pragma once

#include "link/linkview.h"
#include "settings/cfggrid.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class DeviceLink;
class SerialPortInterface;
class HelpWindow;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TabControl;
class Indicator;

namespace commands {
class Clock;
struct CommandRow;
struct Request;
} // namespace commands
namespace ui {
struct ControlSpec;
}

class MainWindow : public QMainWindow, public LinkView
{
    Q_OBJECT
public:
    // port and clock are not owned and must outlive the window. settingsPath is Configure.txt, read
    // here (the port box takes its stored name) and rewritten when the port or server box loses focus.
    MainWindow(SerialPortInterface *port, const QString &settingsPath, const commands::Clock *clock,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The caption, and the title of the window's message boxes.
    static const QString Caption;
    static const QString AppTitle;

    DeviceLink *link() const { return m_link; }
    HelpWindow *helpWindow() const;
    SettingsFile &settings() { return m_settings; }

    // Message boxes go to handler instead of a modal QMessageBox (tests). An empty handler restores
    // the box.
    void setMessageHandler(std::function<void(const QString &)> handler);
    // The port box lists "COM1" to "COM12", then these (the ports the system reports). Keeps the text.
    void setPortList(const QStringList &systemPorts);
    void setPortText(const QString &text);

    // Fills the settings grid from Configure.txt and puts the stored port name into the port box. A
    // missing or unreadable file leaves both as they are.
    void read_txt();

    // LinkView
    QString monitorText() const override;
    void setMonitorText(const QString &text) override;
    void appendMonitorText(const QString &text) override;
    void showText(const QString &control, const QString &text) override;
    void showColour(const QString &control, quint32 colour) override;
    void setPortControls(bool portOpen) override;
    void showMessage(const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QWidget *createControl(const ui::ControlSpec &ctl, QWidget *parent, const QRect &pixels);
    void wireCommands();

    std::optional<quint8> unitAddress();
    void runCommand(const commands::CommandRow &row);
    // Sends a built request with its reply kind, or shows why it was refused.
    void send(commands::Request request);
    void setDeviceClock();
    void sendServerAddress();
    void openPort();
    void showHelp();

    bool hasFocusWithin(const QWidget *widget) const;
    void storeSetting(int line, const QString &text);

    template <class T> T *control(const char *name) const;

    DeviceLink *m_link = nullptr;
    const commands::Clock *m_clock;
    SettingsFile m_settings;
    std::function<void(const QString &)> m_messageHandler;
    // A failing settings rewrite is told once; a later success lets the next failure be told again.
    bool m_settingsFailureTold = false;
    QPointer<HelpWindow> m_help;
    bool m_shownOnce = false;

    QHash<QString, QWidget *> m_controls;
    QComboBox *m_comboPort = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLineEdit *m_deviceAddress = nullptr;
    QLineEdit *m_serverAddress = nullptr;
    QPlainTextEdit *m_monitor = nullptr;
    TabControl *m_tabs = nullptr;
};
