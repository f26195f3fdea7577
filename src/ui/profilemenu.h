// The window's "设备配置" menu: 全部读取, 保存配置…, 比较…, 写入配置…, all through one ProfileDialog on the
// window's link. Values read appear on the pages too: fixed settings in their boxes and indicators,
// channel settings for the channel each page has chosen, and for another channel chosen later its
// values from the last read rather than stale ones.
#pragma once

#include "bus/deviceio.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class MainWindow;
class BusView;
class ProfileDialog;
class QMenu;

class ProfileMenu : public QObject
{
    Q_OBJECT
public:
    explicit ProfileMenu(MainWindow *window);
    ~ProfileMenu() override;

    QMenu *menu() const { return m_menu; }
    // The dialog, made on first use.
    ProfileDialog *dialog();
    // The bus view, made on first use; its list of devices stays until the port closes.
    BusView *busView();

private:
    void showOnPages(const profile::Profile &read);
    void showChannel(const QString &channelBox, int channel);
    void showSetting(const profile::Setting &s, const profile::Value &v);

    MainWindow *m_window;
    QMenu *m_menu;
    profile::BlockMemory m_memory;
    QPointer<ProfileDialog> m_dialog;
    QPointer<BusView> m_busView;
    std::optional<profile::Profile> m_lastRead;
};
