// Signal handling by a socket pair: the handler only writes the signal's number into it, and the event loop
// reads it and closes the windows, where everything may be done.
#include "quitsignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array Signals = {SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read by the event loop.
int g_pair[2] = {-1, -1};
std::array<bool, Signals.size()> g_caught{};

extern "C" void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    // Non-blocking: with the pair full a quit is already pending.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    Q_ASSERT(g_pair[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0) {
        g_pair[0] = g_pair[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);

    for (std::size_t i = 0; i < Signals.size(); ++i) {
        struct sigaction old = {};
        if (::sigaction(Signals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        g_caught[i] = ::sigaction(Signals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (!g_caught[i])
            continue;
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(Signals[i], &action, nullptr);
        g_caught[i] = false;
    }
    delete m_notifier;
    for (int &fd : g_pair) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void QuitSignals::onSignal()
{
    char drained[16];
    while (::read(g_pair[1], drained, sizeof drained) > 0) {
    }
    // As the user's own close: close events, the focus loss that saves Configure.txt. The help window
    // would keep the program running; it closes too, and so does any dialog or message box. Then the
    // loop ends even if a window stayed open.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
    // A signal that comes while a message box is shown before the main loop has started (the log file
    // that can't be opened) ends only the box's own loop: the quit is posted as well, and the main loop
    // takes it as soon as it starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}
