// The port box's list of the system's serial ports, its tooltips and width, and keeping it current.
#include "portbox.h"

#include "controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {

QStringList comPortNames()
{
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

// Items of the list carry their port's details in this role as well as in the tooltip.
constexpr int DetailsRole = Qt::UserRole + 1;

void updateBoxTooltip(QComboBox *box)
{
    box->setToolTip(ui::portBoxTooltip(box));
}

} // namespace

void ui::fillPortList(QComboBox *box, const QList<PortInfo> &ports)
{
    const QString text = box->currentText();
    // A list read again while the user types in the box keeps the cursor where it was.
    const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
    QStringList names = comPortNames();
    box->clear();
    box->addItems(names);
    for (const PortInfo &port : ports) {
        const QString name = port.name();
        if (name.isEmpty())
            continue;
        // A port already listed (COM1, which is /dev/ttyS0) is one entry, with the system's details.
        int index = int(names.indexOf(name));
        if (index < 0) {
            names << name;
            box->addItem(name);
            index = box->count() - 1;
        }
        const QString details = portTooltip(port);
        box->setItemData(index, details, Qt::ToolTipRole);
        box->setItemData(index, details, DetailsRole);
    }
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
    if (box->lineEdit())
        box->lineEdit()->setCursorPosition(cursor);

    // The list opens at least as wide as its longest entry, whatever the box's own width.
    QAbstractItemView *view = box->view();
    const int frame = 2 * view->frameWidth();
    const int scrollBar = box->count() > box->maxVisibleItems()
                              ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
                              : 0;
    view->setMinimumWidth(view->sizeHintForColumn(0) + frame + scrollBar);
    updateBoxTooltip(box);
}

QString ui::portBoxTooltip(const QComboBox *box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return QString();
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QString details = index >= 0 ? box->itemData(index, DetailsRole).toString() : QString();
    return details.isEmpty() ? text : details;
}

PortListKeeper::PortListKeeper(EditableCombo *box, Query query, QObject *parent)
    : QObject(parent), m_box(box), m_query(std::move(query))
{
    connect(box, &QComboBox::editTextChanged, this, [this] {
        if (m_box)
            updateBoxTooltip(m_box);
    });
    box->setBeforePopup([this] { refresh(); });

    // udev makes and removes a device node (and its by-id link) when an adapter comes or goes; a
    // settling pause lets it finish before the list is read.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(500);
    connect(m_settle, &QTimer::timeout, this, &PortListKeeper::deviceNodesChanged);
#ifdef Q_OS_LINUX
    m_watcher = new QFileSystemWatcher(this);
    for (const QString &folder : {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")}) {
        if (QFileInfo(folder).isDir())
            m_watcher->addPath(folder);
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
#endif
    refresh();
}

void PortListKeeper::refresh()
{
    if (m_box && m_query)
        ui::fillPortList(m_box, m_query());
}

void PortListKeeper::deviceNodesChanged()
{
#ifdef Q_OS_LINUX
    // The by-id folder exists only while some USB serial adapter is plugged in.
    const QString byId = QStringLiteral("/dev/serial/by-id");
    if (!m_watcher->directories().contains(byId) && QFileInfo(byId).isDir())
        m_watcher->addPath(byId);
#endif
    // Not while the list is open under the user's pointer; it was read as it opened.
    if (m_box && !m_box->view()->isVisible())
        refresh();
}
