// Configure.txt and the window's boxes: line 0 holds the port name, line 2 the server address.
#include "settingsbinder.h"

#include "controlfactory.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

constexpr int PortLine = 0;
constexpr int ServerLine = 2;

bool hasFocusWithin(const QWidget *widget)
{
    // Parents are followed across windows: a combo box's drop-down list is a popup window of its own
    // whose parent is the combo box, and choosing from it doesn't leave the box.
    for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

} // namespace

SettingsBinder::SettingsBinder(const QString &path, QComboBox *portBox, QLineEdit *serverBox,
                               std::function<void(const QString &)> tell, QObject *parent)
    : QObject(parent), m_settings(path), m_portBox(portBox), m_serverBox(serverBox), m_tell(std::move(tell))
{
    m_portBox->installEventFilter(this);
    m_portBox->lineEdit()->installEventFilter(this);
    m_serverBox->installEventFilter(this);
}

void SettingsBinder::readAtStart()
{
    if (!m_settings.read())
        return;
    ui::setComboText(m_portBox, m_settings.grid().cell(0, PortLine));
}

void SettingsBinder::storePortIfFocused()
{
    if (hasFocusWithin(m_portBox))
        store(PortLine, m_portBox->currentText());
}

bool SettingsBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // The port box passes the focus to its line edit and its drop-down list; only leaving all counts.
        if ((watched == m_portBox || watched == m_portBox->lineEdit()) && !hasFocusWithin(m_portBox))
            store(PortLine, m_portBox->currentText());
        else if (watched == m_serverBox)
            store(ServerLine, m_serverBox->text());
    }
    return QObject::eventFilter(watched, event);
}

void SettingsBinder::store(int line, const QString &text)
{
    QString error;
    if (m_settings.write(line, 0, text, &error)) {
        m_failureTold = false;
        return;
    }
    if (m_failureTold)
        return;
    m_failureTold = true;
    const QString message = tr("保存设置文件出错\n文件：%1\n\n%2")
                                .replace(QLatin1String("\n"), QLatin1String("\r\n"))
                                .arg(QDir::toNativeSeparators(m_settings.path()), error);
    // Told after the focus change has finished: a modal box inside a focus-out handler would take the
    // focus in the middle of its move.
    QMetaObject::invokeMethod(
        this, [this, message] { m_tell(message); }, Qt::QueuedConnection);
}
