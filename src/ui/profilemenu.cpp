// The "设备配置" menu and what a read of the whole device shows on the window's pages.
#include "profilemenu.h"

#include "link/requestengine.h"

#include "mainwindow.h"
#include "busview.h"
#include "profiledialog.h"

#include "commandtable.h"
#include "commands/commands.h"
#include "ui/devicelink.h"
#include "replytable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace profile;

// The window owns this object, and with it the menu, the dialog and the bus view, which are all
// parented to the window.
ProfileMenu::ProfileMenu(MainWindow *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("profileMenu"));
    // Blocks the device would not read whole are tried again once the port has been closed.
    connect(window->link(), &DeviceLink::portStateChanged, this, [this](bool open) {
        if (!open) {
            m_memory.clear();
            // m_busView is a QPointer, so it is null both before the view is first made and after
            // the view is deleted; forget() only runs on a live view.
            if (m_busView)
                m_busView->forget();
        }
    });
    m_menu = new QMenu(tr("设备配置"), window);
    m_menu->setObjectName(QStringLiteral("SBPZ"));
    // Before the help entry, which stays last.
    const QList<QAction *> existing = window->menuBar()->actions();
    // If the menu bar has no menus yet, a null before-action appends the menu. Otherwise the menu
    // goes before the first existing menu.
    window->menuBar()->insertMenu(existing.isEmpty() ? nullptr : existing.first(), m_menu);

    // Each entry makes the dialog on first use and shows and raises it before running its slot, so
    // the action's progress, questions and messages appear in a visible dialog. The slot lambda is
    // copied into the connection.
    const auto entry = [this](const QString &text, const char *name, auto slot) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, slot] {
            ProfileDialog *d = dialog();
            d->show();
            d->raise();
            slot(d);
        });
    };
    // The read task is built here and handed to run(), which does not start it while another batch
    // is running.
    entry(tr("全部读取"), "profileReadAll", [](ProfileDialog *d) { d->run(d->readAll()); });
    entry(tr("保存配置…"), "profileSaveAs", [](ProfileDialog *d) { d->chooseAndSave(); });
    entry(tr("比较…"), "profileCompareWith", [](ProfileDialog *d) { d->chooseAndCompare(); });
    entry(tr("写入配置…"), "profileWriteFrom", [](ProfileDialog *d) { d->chooseAndWrite(); });
    m_menu->addSeparator();
    QAction *bus = m_menu->addAction(tr("总线设备…"));
    bus->setObjectName(QStringLiteral("profileBusView"));
    connect(bus, &QAction::triggered, this, [this] {
        BusView *v = busView();
        v->show();
        v->raise();
    });

    // A later choice of channel shows that channel's values from the last read, not the previous one's.
    for (const char *box : {"RYCH", "adjustCH", "slch"}) {
        auto *combo = window->findChild<QComboBox *>(QLatin1String(box));
        if (!combo)
            continue;
        const QString name = QLatin1String(box);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, name](int index) { showChannel(name, index); });
    }
}

ProfileMenu::~ProfileMenu() = default;

BusView *ProfileMenu::busView()
{
    // The view is built only once. Its port text and options are set again on every call, so a
    // view made earlier follows the link's current port and wait.
    if (!m_busView)
        m_busView = new BusView(*m_window->link()->engine(), m_window->link()->queuedOptions(1), m_memory,
                                m_window->clock(), m_window);
    m_busView->setPortText(m_window->link()->portText());
    m_busView->setOptions(m_window->link()->queuedOptions(1));
    return m_busView;
}

ProfileDialog *ProfileMenu::dialog()
{
    if (m_dialog)
        return m_dialog;
    // Asked at the start of every operation: the device address box, and the port the link has open.
    const auto unit = [this]() -> std::optional<quint8> {
        // The dialog's port text and options are refreshed before each operation because the link
        // may have reopened since the last one. The guard covers a dialog that has been deleted.
        if (m_dialog) {
            m_dialog->setPortText(m_window->link()->portText());
            m_dialog->setOptions(m_window->link()->queuedOptions(1));
        }
        auto *box = m_window->findChild<QLineEdit *>(QStringLiteral("Text2"));
        const QString text = box ? box->text() : QString();
        const std::optional<quint8> u = commands::parseUnitAddress(text);
        // When the address is refused the message is shown here, and the dialog gets nothing, so
        // it sends no request.
        if (!u)
            m_window->showMessage(commands::unitAddressError(text));
        return u;
    };
    m_dialog = new ProfileDialog(*m_window->link()->engine(), m_window->link()->queuedOptions(1), unit,
                                 m_memory, m_window);
    // Whole-device reads, including a write's read-back, also land on the pages.
    connect(m_dialog, &ProfileDialog::deviceRead, this, &ProfileMenu::showOnPages);
    return m_dialog;
}

void ProfileMenu::showOnPages(const Profile &read)
{
    // This is kept for showChannel, so a channel chosen later shows values from this read.
    m_lastRead = read;
    for (const Setting *s : read.held()) {
        if (!s->isChannel()) {
            showSetting(*s, read.values.value(s->key));
            continue;
        }
        // A channel setting shows only when its page's box currently selects that channel. For
        // example, a channel 2 setting appears only while the box index is 2. A setting with no
        // box, or whose box is missing, is not shown.
        const char *channelBox = ui::channelBoxOf(s->meaning);
        auto *box = channelBox ? m_window->findChild<QComboBox *>(QLatin1String(channelBox)) : nullptr;
        if (box && box->currentIndex() == s->channel)
            showSetting(*s, read.values.value(s->key));
    }
}

void ProfileMenu::showChannel(const QString &channelBox, int channel)
{
    // Nothing is shown before any read, or when the box is cleared (index -1).
    if (!m_lastRead || channel < 0)
        return;
    // This walks every known setting and keeps those for this box and channel that the last read
    // holds.
    for (const Setting &s : settings())
        if (s.channel == channel && channelBox == QLatin1String(ui::channelBoxOf(s.meaning)) &&
            m_lastRead->has(s.key))
            showSetting(s, m_lastRead->values.value(s.key));
}

void ProfileMenu::showSetting(const Setting &s, const Value &v)
{
    // showValue returns Shape::None for a setting that no read button reads, and such a setting
    // changes nothing.
    const replies::Decoded d = ui::showValue(s.meaning, v.number, v.text);
    if (d.shape == replies::Decoded::Shape::Text)
        m_window->showText(d.control, d.text);
    else if (d.shape == replies::Decoded::Shape::Colour)
        m_window->showColour(d.control, d.colour);
}
