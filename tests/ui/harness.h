// A main window on a fake port, a fixed clock and a settings file in a temporary directory, with its
// message boxes collected instead of shown. Shared by the window tests.
#pragma once

#include "commands/commands.h"
#include "ui/devicelink.h"
#include "link/fakes.h"
#include "support/fixedclock.h"
#include "ui/mainwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

// The fake port, with a look at the moment the link opens it.
class UiFakePort : public FakeSerialPort
{
public:
    std::function<void()> onOpen;
    void open(Opened done) override
    {
        if (onOpen)
            onOpen();
        FakeSerialPort::open(std::move(done));
    }
};

struct Harness
{
    QTemporaryDir dir;
    UiFakePort port;
    FixedClock clock;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    explicit Harness(const QString &settingsPath = {})
    {
        window = std::make_unique<MainWindow>(
            &port, settingsPath.isEmpty() ? this->settingsPath() : settingsPath, &clock);
        window->setMessageHandler([this](const QString &text) { messages << text; });
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("Configure.txt")); }

    template <class T = QWidget> T *find(const QString &name) const { return window->findChild<T *>(name); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    QLineEdit *box(const QString &name) const { return find<QLineEdit>(name); }
    QComboBox *combo(const QString &name) const { return find<QComboBox>(name); }
    QTabWidget *tabs() const { return find<QTabWidget>(QStringLiteral("SSTab1")); }

    bool show()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Opens the port the way a user does: a name in the port box, then "打开".
    void openPort(const QString &name = QStringLiteral("COM3"))
    {
        combo(QStringLiteral("ComboPort"))->setEditText(name);
        QTest::mouseClick(button(QStringLiteral("cmdOpenPort")), Qt::LeftButton);
    }

    // Picks entry `index` from the drop-down list with the mouse.
    static bool chooseFromList(QComboBox *box, int index)
    {
        box->showPopup();
        QAbstractItemView *view = box->view();
        if (!QTest::qWaitForWindowExposed(view->window()))
            return false;
        const QModelIndex entry = view->model()->index(index, 0);
        view->scrollTo(entry);
        const QRect item = view->visualRect(entry);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        return QTest::qWaitFor([view] { return !view->isVisible(); });
    }

    // Types into a box as a user does: focus, select what is there, type.
    static void typeInto(QWidget *box, const QString &text)
    {
        box->setFocus();
        if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->lineEdit()->selectAll();
        else if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (latin1) {
            QTest::keyClicks(box, text);
        } else {
            // Chinese text arrives as an input method's commit, not as key strokes.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            auto *combo = qobject_cast<QComboBox *>(box);
            QApplication::sendEvent(combo ? static_cast<QWidget *>(combo->lineEdit()) : box, &commit);
        }
    }
};

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
