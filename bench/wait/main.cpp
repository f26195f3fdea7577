// CPU cost of the reply wait: 20 unanswered 100 ms waits on an open pseudo-terminal, reported as CPU
// seconds spent per second of waiting. A wait that spins shows close to 1; a sleeping one near 0.
#include "fakes.h"
#include "ui/devicelink.h"
#include "link/serialadapter.h"
#include "pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

static double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    SerialAdapter port;
    RecordingView view;
    DeviceLink link(&port, &view);
    link.OpenPort(pty.slavePath());
    if (!link.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(view.messages.join(QLatin1Char('\n'))));
        return 1;
    }

    constexpr int kWaits = 20;
    constexpr int kWaitMs = 100;
    link.setReplyWait(kWaitMs);
    const QByteArray request = QByteArray::fromHex("000300010001");
    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    for (int i = 0; i < kWaits; ++i) {
        if (link.transact(request).outcome != Outcome::NoReply)
            return 1;
        pty.readAvailable(); // the device hears the request and stays silent
    }
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;

    std::printf("waits: %d x %d ms, wall %.3f s, cpu %.4f s\n", kWaits, kWaitMs, wallSeconds, cpu);
    std::printf("wait_cpu_per_second: %.4f\n", cpu / wallSeconds);
    return 0;
}
