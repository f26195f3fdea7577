// Fitting the main window into the screen's available area: a scroll area around the client only when the
// screen is too small, and a place for the frame's top-left corner that is always on the screen.
#include "windowplacement.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

const QString ScrollName = QStringLiteral("clientScroll");

// Before the window is first shown its frame is unknown: a title bar as the style draws one.
QMargins frameOf(const QMainWindow *window)
{
    if (const QWindow *handle = window->windowHandle(); handle && window->isVisible()) {
        const QMargins real = handle->frameMargins();
        if (!real.isNull())
            return real;
    }
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = 2;
    return QMargins(border, title + border, border, border);
}

QRect availableFor(const QMainWindow *window)
{
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Refits once the window is shown, with the frame the window manager gave it.
class RefitOnShow : public QObject
{
public:
    explicit RefitOnShow(QMainWindow *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                const QRect available = availableFor(m_window);
                if (!available.isEmpty() && !available.contains(m_window->frameGeometry()))
                    ui::fitIntoArea(m_window, available, frameOf(m_window));
                deleteLater();
            });
        }
        return false;
    }

private:
    QMainWindow *m_window;
};

} // namespace

void ui::fitIntoArea(QMainWindow *window, const QRect &available, const QMargins &frame)
{
    auto *scroll = qobject_cast<QScrollArea *>(window->centralWidget());
    if (scroll && scroll->objectName() != ScrollName)
        scroll = nullptr;
    QWidget *client = scroll ? scroll->widget() : window->centralWidget();
    if (!client)
        return;

    const QSize clientSize = client->size();
    // The menu bar above the client and the status line below it take their height from the room.
    int bars = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
    const auto *status = window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (status && !status->isHidden())
        bars += status->sizeHint().height();
    const QSize room = available.size().shrunkBy(frame) - QSize(0, bars);
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    // A scroll bar in one direction takes room from the other.
    bool across = clientSize.width() > room.width();
    bool down = clientSize.height() > room.height();
    for (int i = 0; i < 2; ++i) {
        across = across || (down && clientSize.width() + bar > room.width());
        down = down || (across && clientSize.height() + bar > room.height());
    }

    if (across || down) {
        if (!scroll) {
            window->takeCentralWidget();
            scroll = new QScrollArea;
            scroll->setObjectName(ScrollName);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(client);
            window->setCentralWidget(scroll);
        }
        // Sized for exactly the bars it needs, so none comes and goes.
        scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(qMin(clientSize.width() + (down ? bar : 0), room.width()),
                             qMin(clientSize.height() + (across ? bar : 0), room.height()));
    } else if (scroll) {
        window->takeCentralWidget();
        scroll->takeWidget();
        window->setCentralWidget(client);
        delete scroll;
    }
    // A central widget set on a shown window would otherwise appear only from the event queue.
    if (window->isVisible())
        window->centralWidget()->show();
    if (window->layout())
        window->layout()->activate();
    window->adjustSize();

    // The frame's top-left corner: centred where there is room, never above or left of the area.
    const QSize outer = window->size().grownBy(frame);
    window->move(available.x() + qMax(0, (available.width() - outer.width()) / 2),
                 available.y() + qMax(0, (available.height() - outer.height()) / 2));
}

void ui::placeOnScreen(QMainWindow *window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty()) {
        window->adjustSize();
        return;
    }
    fitIntoArea(window, available, frameOf(window));
    window->installEventFilter(new RefitOnShow(window));
}
