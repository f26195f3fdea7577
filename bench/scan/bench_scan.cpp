// Prints the time of a full bus scan (unit addresses 1 to 247) beside the floor of what its line carries,
// with the default wait of 100 ms and with a fast wait: the real main window and its scan dialog on the
// offscreen platform, qm27-sim with three devices (1, 5, 9) on a pseudo-terminal, replies paced at 9600
// baud.
//
// The floor per address is what the pseudo-terminal carries, which no scan can beat: it delivers a
// request at once, so a silent address costs the wait alone and an answering one the device's
// 3.5-character silence and its reply's line time. A real line adds each request's 8.33 ms.
#include "commands/commands.h"
#include "ui/devicelink.h"
#include "link/requestengine.h"
#include "link/serialadapter.h"
#include "support/simprocess.h"
#include "ui/mainwindow.h"
#include "ui/scandialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double ByteMs = 10 * 1000.0 / 9600; // 8N1: ten bits a byte
constexpr double RequestMs = 8 * ByteMs;
constexpr double ReplyMs = 7 * ByteMs;
constexpr double DeviceGapMs = 4; // the device takes 3.5 characters of silence as the request's end

double floorMs(const scan::Options &options, int answering)
{
    const int silent = options.to - options.from + 1 - answering;
    return silent * options.waitMs + answering * (DeviceGapMs + ReplyMs);
}

bool scanOnce(MainWindow &window, int waitMs)
{
    ScanDialog dialog(window.link()->engine(), &window);
    dialog.findChild<QSpinBox *>(QStringLiteral("scanFrom"))->setValue(scan::DefaultFrom);
    dialog.findChild<QSpinBox *>(QStringLiteral("scanTo"))->setValue(scan::DefaultTo);
    dialog.findChild<QSpinBox *>(QStringLiteral("scanWait"))->setValue(waitMs);
    dialog.show();
    dialog.start();
    while (dialog.scanning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const scan::Result &result = dialog.scanResult();
    QStringList units;
    for (const scan::Answer &a : result.answers)
        units << QStringLiteral("%1%2").arg(a.unit).arg(
            a.found() ? QString() : QStringLiteral("(") + outcomeCode(a.exchange) + QLatin1Char(')'));
    const scan::Options options{scan::DefaultFrom, scan::DefaultTo, waitMs};
    const double floor = floorMs(options, result.foundCount());
    std::printf("full scan 1..247, wait %d ms: %.2f s; the line's floor %.2f s (ratio %.3f; a real line adds "
                "%.2f s of requests); %d requests; found %s\n",
                waitMs, result.elapsedMs / 1000.0, floor / 1000.0, result.elapsedMs / floor,
                result.requests * RequestMs / 1000.0, result.requests, qPrintable(units.join(QLatin1Char(' '))));
    return result.foundCount() == 3;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SimProcess sim{QStringLiteral(QM27_SIM_PATH)};
    if (!sim.start(dir.filePath(QStringLiteral("bus.tty")),
                   {QStringLiteral("--address"), QStringLiteral("1,5,9"), QStringLiteral("--pace")})) {
        std::fprintf(stderr, "qm27-sim did not start\n");
        return 1;
    }
    SerialAdapter adapter;
    const commands::SystemClock clock;
    MainWindow window(&adapter, dir.filePath(QStringLiteral("Configure.txt")), &clock);
    window.setMessageHandler([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    window.show();
    window.findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(sim.linkPath());
    window.findChild<QPushButton *>(QStringLiteral("cmdOpenPort"))->click();
    if (!window.link()->isOpen())
        return 1;

    std::printf("the line's floor per address at 9600 baud: silent, the wait; answering, %.0f ms of silence "
                "and the reply's %.2f ms (the pseudo-terminal delivers the request at once; a real line "
                "takes %.2f ms for it)\n",
                DeviceGapMs, ReplyMs, RequestMs);
    bool ok = scanOnce(window, scan::DefaultWaitMs);
    ok = scanOnce(window, 20) && ok;
    return ok ? 0 : 1;
}
