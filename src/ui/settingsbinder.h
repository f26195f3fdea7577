// Binds the main window's port box and server-address box to Configure.txt: the stored port name goes
// into the port box at start, and the file is rewritten whole when either box loses the focus.
#pragma once

#include "settings/cfggrid.h"

#include <QObject>
#include <functional>

class QComboBox;
class QLineEdit;

class SettingsBinder : public QObject
{
    Q_OBJECT
public:
    // tell shows a message to the user (a failed rewrite, once until a rewrite succeeds again); it is
    // called from the event queue, after the focus change has finished. parent is the window.
    SettingsBinder(const QString &path, QComboBox *portBox, QLineEdit *serverBox,
                   std::function<void(const QString &)> tell, QObject *parent);

    SettingsFile &settings() { return m_settings; }

    // read_txt: fills the settings grid from the file and puts the stored port name into the port box.
    // A missing or unreadable file leaves both as they are.
    void readAtStart();
    // Stores the port box's text now when the focus is inside it: a click that leaves the focus there
    // (keyboard shortcut, programmatic) opens the port before any focus loss could store the name.
    void storePortIfFocused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void store(int line, const QString &text);

    SettingsFile m_settings;
    QComboBox *m_portBox;
    QLineEdit *m_serverBox;
    std::function<void(const QString &)> m_tell;
    // A failing settings rewrite is told once; a later success lets the next failure be told again.
    bool m_failureTold = false;
};
