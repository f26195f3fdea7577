// The port box's list: COM1 to COM12, then the serial ports the system has now, each with what the
// system knows of it as its tooltip, the list as wide as its longest entry; read again whenever the list
// opens and when an adapter is plugged or unplugged. The box's own tooltip is the whole port name.
#pragma once

#include "link/portinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class EditableCombo;
class QComboBox;
class QFileSystemWatcher;
class QTimer;

namespace ui {

// Fills the list: COM1 to COM12, then ports by name (a port already listed, COM1 named for /dev/ttyS0,
// stays one entry), each port's tooltip its details. The text in the box stays as it is; the list index follows it when listed.
void fillPortList(QComboBox *box, const QList<PortInfo> &ports);
// The tooltip for the text in the box: the whole name, and the details of the listed port it names.
QString portBoxTooltip(const QComboBox *box);

} // namespace ui

class PortListKeeper : public QObject
{
    Q_OBJECT
public:
    using Query = std::function<QList<PortInfo>()>;

    // Fills box from query now, again just before its list opens, and soon after a device node comes or
    // goes under /dev.
    PortListKeeper(EditableCombo *box, Query query, QObject *parent = nullptr);

    void refresh();

private:
    void deviceNodesChanged();

    QPointer<EditableCombo> m_box;
    Query m_query;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
};
