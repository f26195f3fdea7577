// Prints, in one run, what a technician feels of the program: the round trip from a read button's click
// to the value in its box against a device paced at 9600 baud and against an unpaced one (and with the
// --log file on in every other round, against off in the rest), the CPU spent
// while a command waits for a device that does not answer, the time from start to the window shown and
// the peak memory. Runs the real main window on the offscreen platform and qm27-sim on a pseudo-terminal.
#include "commands/commands.h"
#include "ui/devicelink.h"
#include "link/serialadapter.h"
#include "link/systemports.h"
#include "support/simprocess.h"
#include "ui/mainwindow.h"
#include "ui/outcomeviews.h"
#include "ui/portbox.h"
#include "support/openport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Rounds = 60;
// Read of the address: 8 request bytes and a 7-byte reply, 10 bits a byte at 9600 baud.
constexpr double LineTimeMs = (8 + 7) * 10 * 1000.0 / 9600;
constexpr double ReplyLineTimeMs = 7 * 10 * 1000.0 / 9600;
constexpr double DeviceGapMs = 4; // the simulated device answers after 4 ms of silence

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

struct Session
{
    SimProcess sim{QStringLiteral(QM27_SIM_PATH)};
    SerialAdapter adapter;
    commands::SystemClock clock;
    std::unique_ptr<MainWindow> window;

    bool start(const QString &dir, const QStringList &options)
    {
        static int n = 0;
        if (!sim.start(dir + QStringLiteral("/bench-%1.tty").arg(++n), options))
            return false;
        window = std::make_unique<MainWindow>(&adapter, dir + QStringLiteral("/Configure.txt"), &clock);
        window->setMessageHandler(
            [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        window->show();
        window->findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(sim.linkPath());
        window->findChild<QPushButton *>(QStringLiteral("cmdOpenPort"))->click();
        return window->link()->isOpen();
    }

    // Milliseconds from the click of "读取通信地址" to the address in its box.
    std::vector<double> roundTrips()
    {
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("addrbok"));
        auto *read = window->findChild<QPushButton *>(QStringLiteral("Command46"));
        return timeRounds([&] { box->setText(QStringLiteral("?")); }, [&] { read->click(); },
                          [&] { return box->text() != QStringLiteral("?"); });
    }

    // The same clicks with the --log file on in every other round and off in the rest, so that a drift of
    // the machine's load touches both alike: *withLog and *withoutLog get the round trips.
    void roundTripsLogged(const QString &logPath, std::vector<double> *withLog,
                          std::vector<double> *withoutLog)
    {
        auto *box = window->findChild<QLineEdit *>(QStringLiteral("addrbok"));
        auto *read = window->findChild<QPushButton *>(QStringLiteral("Command46"));
        OutcomeViews *views = OutcomeViews::of(window.get());
        int round = 0;
        const std::vector<double> ms = timeRounds(
            [&] {
                box->setText(QStringLiteral("?"));
                if (round++ % 2 == 0)
                    views->startFileLog(logPath);
                else
                    views->stopFileLog();
            },
            [&] { read->click(); }, [&] { return box->text() != QStringLiteral("?"); }, 2 * Rounds);
        views->stopFileLog();
        for (size_t i = 0; i < ms.size(); ++i)
            (i % 2 == 0 ? withLog : withoutLog)->push_back(ms[i]);
    }

    // The same read by a bare client on the serial adapter, with no window and no link: what the
    // device and the pseudo-terminal cost by themselves, so the window's own share shows. Closes the
    // window's port first: one client on the line at a time.
    std::vector<double> bareRoundTripsAfterWindow()
    {
        window->link()->ClosePort();
        SerialAdapter port;
        port.select(parsePortName(sim.linkPath()), nullptr);
        if (!openPort(port))
            return {};
        QByteArray reply;
        return timeRounds([&] { reply.clear(); },
                          [&] { port.write(QByteArray::fromHex("000300010001D41B")); },
                          [&] { return (reply += port.readAll()).size() >= 7; });
    }

private:
    // Times `rounds` exchanges: prepare untimed, then from send until done() holds (at most 1 s).
    template <class Prepare, class Send, class Done>
    static std::vector<double> timeRounds(Prepare prepare, Send send, Done done, int rounds = Rounds)
    {
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            prepare();
            QElapsedTimer t;
            t.start();
            send();
            while (!done() && t.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            QTest::qWait(10); // let the line fall silent between requests, as a person's clicks do
        }
        return ms;
    }
};

// Child mode: start the window as the program does and say when it is on screen.
int startupChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SerialAdapter adapter;
    commands::SystemClock clock;
    MainWindow window(&adapter, dir.filePath(QStringLiteral("Configure.txt")), &clock);
    // The port box filled as qm27-config fills it at start.
    ui::fillPortList(window.control<QComboBox>(QStringLiteral("ComboPort")), systemPortInfos());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("shown %ld\n", peakKiB());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);

    QApplication app(argc, argv);
    QTemporaryDir dir;

    // Start-up: a fresh process, from exec to the window exposed, best of five.
    double startupMs = 1e9;
    long startupPeakKiB = 0;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-child")});
        if (!child.waitForFinished(20000) || child.exitCode() != 0) {
            std::fprintf(stderr, "start-up child failed\n");
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        startupMs = std::min(startupMs, double(t.nsecsElapsed()) / 1e6);
        if (words.size() == 2)
            startupPeakKiB = words[1].toLong();
    }

    Session paced;
    if (!paced.start(dir.path(), {QStringLiteral("--pace")})) {
        std::fprintf(stderr, "could not start the paced device\n");
        return 1;
    }
    const std::vector<double> pacedMs = paced.roundTrips();
    const QString logPath = dir.filePath(QStringLiteral("exchanges.csv"));
    std::vector<double> pacedLogMs, pacedNoLogMs;
    paced.roundTripsLogged(logPath, &pacedLogMs, &pacedNoLogMs);
    const std::vector<double> pacedBareMs = paced.bareRoundTripsAfterWindow();
    paced.window.reset();

    Session fast;
    if (!fast.start(dir.path(), {})) {
        std::fprintf(stderr, "could not start the device\n");
        return 1;
    }
    const std::vector<double> fastMs = fast.roundTrips();
    std::vector<double> fastLogMs, fastNoLogMs;
    fast.roundTripsLogged(logPath, &fastLogMs, &fastNoLogMs);
    const std::vector<double> fastBareMs = fast.bareRoundTripsAfterWindow();
    fast.window.reset();

    Session silent;
    if (!silent.start(dir.path(), {QStringLiteral("--silent")})) {
        std::fprintf(stderr, "could not start the silent device\n");
        return 1;
    }
    auto *read = silent.window->findChild<QPushButton *>(QStringLiteral("Command46"));
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < 20; ++i)
        read->click();
    const double waitCpuPerSecond = (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
    silent.window.reset();

    const double pacedMedian = percentile(pacedMs, 0.5);
    const double pacedBare = percentile(pacedBareMs, 0.5);
    std::printf(
        "round trip, device paced at 9600 baud: median %.2f ms; line time of request and reply %.2f ms "
        "(ratio %.2f); a bare client on the same device %.2f ms, so the window adds %.2f ms "
        "(ratio to bare %.2f)\n",
        pacedMedian, LineTimeMs, pacedMedian / LineTimeMs, pacedBare, pacedMedian - pacedBare,
        pacedMedian / pacedBare);
    std::printf(
        "  (the pseudo-terminal delivers the request at once: on a real line add %.2f ms for its 8 bytes; "
        "the paced reply alone takes %.2f ms, the device waits %.0f ms of silence first)\n",
        LineTimeMs - ReplyLineTimeMs, ReplyLineTimeMs, DeviceGapMs);
    std::printf("round trip, unpaced device: median %.2f ms, p99 %.2f ms; bare client median %.2f ms, so the "
                "window adds %.2f ms\n",
                percentile(fastMs, 0.5), percentile(fastMs, 0.99), percentile(fastBareMs, 0.5),
                percentile(fastMs, 0.5) - percentile(fastBareMs, 0.5));
    // Every exchange is classified and shown on the status line and in the traffic log in all rounds; the
    // --log file adds a CSV line written through to the system per exchange.
    const auto logged = [](const char *device, const std::vector<double> &on,
                           const std::vector<double> &off) {
        const double withLog = percentile(on, 0.5);
        const double without = percentile(off, 0.5);
        std::printf("round trip with --log, %s: median %.2f ms with the log file, %.2f ms without (rounds "
                    "interleaved), so logging adds %.2f ms (%+.1f %%)\n",
                    device, withLog, without, withLog - without, 100 * (withLog - without) / without);
    };
    logged("device paced at 9600 baud", pacedLogMs, pacedNoLogMs);
    logged("unpaced device", fastLogMs, fastNoLogMs);
    std::printf("CPU seconds per second of an unanswered wait: %.4f\n", waitCpuPerSecond);
    std::printf("start to window shown: %.0f ms (best of 5); peak memory at that point %ld KiB\n", startupMs,
                startupPeakKiB);
    std::printf("peak memory of this whole run: %ld KiB\n", peakKiB());
    return 0;
}
