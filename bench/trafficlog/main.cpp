// Fills the traffic log with 100,000 exchanges as a day of work makes them (reads, writes, the odd
// failure) and prints the memory it costs, alone and with the window open over it, and with every reply
// a burst of garbage (the open window's fixed cost apart); then the time one CSV line and one log-file line
// take. Each filling runs in a fresh process so that one's freed memory does not hide the next one's growth.
#include "link/exchangelog.h"
#include "device/registermap.h"
#include "link/rtuframe.h"
#include "ui/trafficlogmodel.h"
#include "ui/trafficlogwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int Count = TrafficLogModel::DefaultCapacity;

// Resident memory now, in KiB.
long rssKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// The n-th exchange of a session: mostly reads of one register, now and then the server address block
// (15 registers), a write, a request without reply.
Exchange exchange(int n, bool garbage)
{
    Exchange e;
    e.time = QDateTime::currentDateTime();
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.elapsedMs = 13;
    e.outcome = Outcome::Ok;
    switch (n % 10) {
    case 0:
        e.caption = QStringLiteral("读取服务器地址");
        e.request = rtu::withCrc(rtu::header(1, rtu::ReadHolding, device::ServerAddressRegister, 15));
        e.reply = rtu::withCrc(QByteArray("\x01\x03\x1E", 3) + QByteArray(30, 'a'));
        break;
    case 1:
        e.caption = QStringLiteral("设置通信地址");
        e.request = rtu::withCrc(rtu::header(1, rtu::WriteSingle, 1, 5));
        e.reply = e.request;
        break;
    case 2:
        e.caption = QStringLiteral("读取通信地址");
        e.request = rtu::withCrc(rtu::header(1, rtu::ReadHolding, 1, 1));
        e.outcome = Outcome::NoReply;
        e.elapsedMs = 100;
        break;
    default:
        e.caption = QStringLiteral("动作值设置·上限读取");
        e.request = rtu::withCrc(rtu::header(1, rtu::ReadHolding, quint16(n % 60), 1));
        e.reply = rtu::withCrc(QByteArray("\x01\x03\x02\x00\x64", 5));
        break;
    }
    if (garbage) {
        e.outcome = Outcome::BadCheck;
        e.reply = QByteArray(400, char(0xFF));
    }
    return e;
}

// Child: fills a log (optionally shown in its window) and prints the growth of resident memory.
int fillChild(int argc, char **argv, bool garbage, bool window)
{
    QApplication app(argc, argv);
    std::unique_ptr<TrafficLogModel> model;
    std::unique_ptr<TrafficLogWindow> shown;
    // The exchanges are made first: only the log's own memory is measured.
    std::vector<Exchange> exchanges;
    for (int n = 0; n < 10; ++n)
        exchanges.push_back(exchange(n, garbage));
    // The window's own cost (style, fonts, the picture on screen) is not the log's: it is open and
    // empty when the count starts.
    const long start = rssKiB();
    model = std::make_unique<TrafficLogModel>();
    if (window) {
        shown = std::make_unique<TrafficLogWindow>(model.get());
        shown->show();
        if (!QTest::qWaitForWindowExposed(shown.get()))
            return 1;
    }
    QCoreApplication::processEvents();
    const long before = rssKiB();
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < Count; ++n) {
        Exchange e = exchanges[size_t(n % 10)];
        e.time = e.time.addMSecs(n);
        model->append(e);
    }
    QCoreApplication::processEvents();
    std::printf("%d %.2f %d\n", int(rssKiB() - before), double(t.nsecsElapsed()) / 1e3 / Count,
                int(before - start));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--fill-child") == 0 && argc > 3)
        return fillChild(argc, argv, qstrcmp(argv[2], "garbage") == 0, qstrcmp(argv[3], "window") == 0);

    QCoreApplication app(argc, argv);
    struct Case
    {
        const char *kind;
        const char *window;
        const char *what;
    };
    for (const Case &c :
         {Case{"mix", "none", "of a day's mix"}, Case{"mix", "window", "of a day's mix, window open"},
          Case{"garbage", "window", "each with 400 bytes of garbage, window open"}}) {
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--fill-child"), QString::fromLatin1(c.kind), QString::fromLatin1(c.window)});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "fill child failed\n");
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        const long kib = words.value(0).toLong();
        std::printf(
            "traffic log, %d exchanges %s: %.1f MB resident (%ld bytes an exchange), %s us to add one", Count,
            c.what, kib / 1024.0, kib * 1024 / Count, words.value(1).constData());
        if (qstrcmp(c.window, "window") == 0)
            std::printf("; the empty window itself %.1f MB", words.value(2).toLong() / 1024.0);
        std::printf("\n");
    }

    // The cost of logging one exchange: its CSV line, and the line appended to a file.
    const Exchange e = exchange(3, false);
    QElapsedTimer t;
    t.start();
    qsizetype characters = 0;
    for (int n = 0; n < Count; ++n)
        characters += exchangelog::csvLine(e).size();
    const double lineUs = double(t.nsecsElapsed()) / 1e3 / Count;
    QTemporaryDir dir;
    ExchangeLogFile file;
    if (!file.open(dir.filePath(QStringLiteral("log.csv"))))
        return 1;
    t.restart();
    for (int n = 0; n < 10000; ++n)
        file.append(e);
    const double appendUs = double(t.nsecsElapsed()) / 1e3 / 10000;
    std::printf("one CSV line: %.2f us (%lld characters); one line appended to the log file: %.2f us\n",
                lineUs, static_cast<long long>(characters / Count), appendUs);
    return 0;
}
