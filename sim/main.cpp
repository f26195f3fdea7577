// qm27-sim: simulated QM27 devices on a pseudo-terminal (and on TCP), for trying qm27-config without
// hardware and for the end-to-end tests. Prints the port's path on the first line of standard output.
#include "tcpserver.h"

#include "lang/lang.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include "link/consolebreak_win.h"
#else
#include "ptyserver.h"
#include <QSocketNotifier>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ExitFailure is returned when the pseudo-terminal, the symbolic link, the TCP listener or signal
// handling cannot be set up; ExitUsage is used only by usageError, for bad options.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Translated at use (context "qm27-sim"); %1 is --lang's description.
// clang-format off
const char *const HelpText = QT_TRANSLATE_NOOP(
    "qm27-sim",
    "用法: qm27-sim [选项]\n"
    "\n"
    "模拟 QM27 温湿度报警设备：在伪终端上按 Modbus RTU（9600 波特，8N1）应答\n"
    "功能码 3、6、16。启动后标准输出的第一行是伪终端的路径，把它当作串口打开即可。\n"
    "\n"
    "选项:\n"
    "  --address N[,N...]\n"
    "                设备的通信地址（寄存器 1），0 到 255，默认 1。\n"
    "                发给地址 0 和本机地址的请求都会应答，发给其他地址的不应答。\n"
    "                用逗号分开的几个地址（如 1,5,9）在同一条总线上模拟几台设备，\n"
    "                各有各的寄存器；发给地址 0 的请求每台都执行、同时应答，\n"
    "                应答在线路上相互碰撞，收到的字节校验不对。地址不能重复。\n"
    "  --single      每个读请求（功能码 3）只读一个寄存器：多于一个的回异常 03，\n"
    "                服务器地址块（寄存器 70 起 15 个）除外。\n"
    "  --tcp [HOST:]PORT\n"
    "                另在 TCP 端口上提供同样的设备（HOST 默认 127.0.0.1，IPv6 写成\n"
    "                [::1]:PORT）。字节原样收发（RTU 帧，带校验，无 Modbus TCP 报头），\n"
    "                同一时刻只接受一个连接，另来的连接立即关闭。PORT 为 0 时自选空闲\n"
    "                端口。标准输出另起一行：tcp HOST:PORT。\n"
    "  --no-pty      不建伪终端，只在 TCP 上提供（须同时给出 --tcp）。\n"
    "  --link PATH   另在 PATH 建一个指向伪终端的符号链接（替换那里已有的符号链接），\n"
    "                退出时删除。\n"
    "  --pace        按 9600 波特的线路速度逐字节发送应答（约 1.04 ms 一个字节）。\n"
    "  --split N     把每个应答分成 N 字节一段发送，段与段之间停 20 ms（N 为 1 到 256）。\n"
    "  --silent      只接收不应答（写入照样生效）。\n"
    "  --noise       每三个应答在前面多发一个杂散字节 FF。\n"
    "  --log         每个请求和应答在标准错误输出一行：时间、rx/tx 和十六进制字节；\n"
    "                总线上有几台设备时写明是哪台应答的，如 tx[unit 5]。\n"
    "  --lang LANG   %1\n"
    "  -h, --help    显示本说明并退出。\n"
    "  --version     显示版本并退出。\n"
    "\n"
    "设备按线路上的停顿（4 ms）分帧，一次应答一个请求：应答还在发送时到达的请求\n"
    "在接收缓冲里等这个应答发完再处理，缓冲只容一个请求，再来的丢弃。\n"
    "\n"
    "按 Ctrl+C 或发送 SIGTERM 结束。退出码：收到信号后 0，选项无效 2，\n"
    "伪终端、符号链接或 TCP 端口建不起来 1。\n");
// clang-format on

struct TcpEndpoint
{
    // Always a literal address parsed by tcpEndpoint, never a name to look up.
    QHostAddress host;
    quint16 port = 0;
};

// Filled by parseOptions from the command line; the defaults stand for one device at address 1,
// served on a pseudo-terminal (TCP only on Windows).
struct Options
{
    // Replaced as a whole by --address, so when it is given twice the last one wins.
    QList<quint8> addresses{1};
    // Reply shape and --silent, handed to the line of every transport.
    SimLine::Options line;
    bool log = false;
    bool single = false;
#ifdef Q_OS_WIN
    bool pty = false; // Windows has no pseudo-terminals: TCP only
#else
    bool pty = true;
#endif
    // Empty means no TCP server is started.
    std::optional<TcpEndpoint> tcp;
    QString linkPath;
    bool help = false;
    bool version = false;
};

// Prints the message and a pointer to --help, then ends the process with code 2. Callers therefore
// need no error path after it. It runs only before the event loop starts and before any link is
// made, so nothing is left to remove.
[[noreturn]] void usageError(const QString &message)
{
    std::fprintf(stderr, "qm27-sim: %s\n%s\n", message.toLocal8Bit().constData(),
                 QCoreApplication::translate("qm27-sim", "用 qm27-sim --help 查看可用的选项。")
                     .toLocal8Bit()
                     .constData());
    std::exit(ExitUsage);
}

// Parses base 10 only and checks an inclusive range. For example, --split 0 fails against low 1,
// and "0x10" or "1.5" fail to parse. Either way usageError ends the process, so any value returned
// is in range.
int numberIn(const QString &option, const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high) {
        usageError(QCoreApplication::translate("qm27-sim", "%1 的值必须是 %2 到 %3 的整数，而不是“%4”。")
                       .arg(option)
                       .arg(low)
                       .arg(high)
                       .arg(text));
    }
    return value;
}

// Each comma-separated part is trimmed and checked on its own. "1, 5,9" gives {1, 5, 9} in that
// order. "1,,5" fails because the empty part is not a number, and "1,1" fails as a duplicate.
QList<quint8> addressList(const QString &text)
{
    QList<quint8> addresses;
    QSet<int> seen;
    for (const QString &part : text.split(u',')) {
        const int address = numberIn(QStringLiteral("--address"), part.trimmed(), 0, 255);
        if (seen.contains(address))
            usageError(QCoreApplication::translate(
                           "qm27-sim", "--address 中的地址 %1 重复了：总线上每台设备的地址都不同。")
                           .arg(address));
        seen.insert(address);
        addresses.append(quint8(address));
    }
    return addresses;
}

// PORT, HOST:PORT or [IPv6]:PORT; the host is an address (or localhost), never a name to look up.
TcpEndpoint tcpEndpoint(const QString &text)
{
    // Without a host part the server listens on the IPv4 loopback address.
    TcpEndpoint endpoint{QHostAddress(QHostAddress::LocalHost), 0};
    QString portText = text;
    // The last colon is used, so "[::1]:5020" splits into "[::1]" and "5020". Plain "5020" has no
    // colon and keeps the default host. An unbracketed "::1:5020" leaves a host that still holds a
    // colon, and it is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        QString host = text.left(colon);
        portText = text.mid(colon + 1);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(u':'))
            usageError(
                QCoreApplication::translate("qm27-sim", "--tcp 的 IPv6 地址要写在方括号里，如 [::1]:5020。"));
        // setAddress takes only literal addresses, so this one name is mapped by hand to the IPv4
        // loopback.
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            host = QStringLiteral("127.0.0.1");
        if (!endpoint.host.setAddress(host))
            usageError(QCoreApplication::translate("qm27-sim", "--tcp 的主机“%1”不是 IP 地址。").arg(host));
    }
    // Port 0 is accepted; the listener then picks a free port, and main prints it through
    // endpoint().
    endpoint.port = quint16(numberIn(QStringLiteral("--tcp"), portText, 0, 65535));
    return endpoint;
}

// Skips args[0], the program name. Accepts "--name=value" as well as "--name value", and a later
// option overrides an earlier one. Combinations are checked only after the loop, since the options
// may come in any order.
Options parseOptions(const QStringList &args)
{
    Options opts;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> inlineValue;
        // Only long options are split at '='. "-h=x" keeps its whole text as the name and ends as
        // an unknown option.
        if (name.startsWith(QLatin1String("--")) && name.contains(u'=')) {
            inlineValue = name.mid(name.indexOf(u'=') + 1);
            name = name.left(name.indexOf(u'='));
        }
        const bool takesValue = name == QLatin1String("--address") || name == QLatin1String("--link") ||
                                name == QLatin1String("--split") || name == QLatin1String("--tcp") ||
                                name == QLatin1String("--lang");
        // A flag written with a value, such as "--pace=1", is refused rather than silently
        // ignored.
        if (inlineValue && !takesValue)
            usageError(QCoreApplication::translate("qm27-sim", "选项 %1 不带值。").arg(name));
        QString value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                usageError(QCoreApplication::translate("qm27-sim", "选项 %1 缺少值。").arg(name));
            }
        }

        if (name == QLatin1String("--address")) {
            opts.addresses = addressList(value);
        } else if (name == QLatin1String("--link")) {
            if (value.isEmpty())
                usageError(QCoreApplication::translate("qm27-sim", "--link 的路径不能为空。"));
            opts.linkPath = value;
        } else if (name == QLatin1String("--split")) {
            opts.line.shape.splitBytes = numberIn(name, value, 1, 256);
        } else if (name == QLatin1String("--pace")) {
            opts.line.shape.pace = true;
        } else if (name == QLatin1String("--silent")) {
            opts.line.silent = true;
        } else if (name == QLatin1String("--noise")) {
            opts.line.shape.noise = true;
        } else if (name == QLatin1String("--log")) {
            opts.log = true;
        } else if (name == QLatin1String("--single")) {
            opts.single = true;
        } else if (name == QLatin1String("--tcp")) {
            opts.tcp = tcpEndpoint(value);
        } else if (name == QLatin1String("--lang")) {
            // Read and installed by main before the options (lang::install).
        } else if (name == QLatin1String("--no-pty")) {
            opts.pty = false;
        } else if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            opts.help = true;
        } else if (name == QLatin1String("--version")) {
            opts.version = true;
        } else if (name.startsWith(u'-')) {
            usageError(QCoreApplication::translate("qm27-sim", "未知的选项“%1”。").arg(name));
        } else {
            usageError(QCoreApplication::translate("qm27-sim", "多余的参数“%1”。").arg(name));
        }
    }
#ifdef Q_OS_WIN
    // On Windows the pty default is false, so TCP is the only possible transport.
    if (!opts.tcp)
        usageError(QCoreApplication::translate("qm27-sim", "Windows 上没有伪终端，须给出 --tcp。"));
#endif
    // Without either transport nothing could connect to the devices.
    if (!opts.pty && !opts.tcp)
        usageError(
            QCoreApplication::translate("qm27-sim", "--no-pty 须同时给出 --tcp，否则没有可连接的地方。"));
    // The link would point at a pseudo-terminal that is never made.
    if (!opts.pty && !opts.linkPath.isEmpty())
        usageError(QCoreApplication::translate("qm27-sim", "--link 指向伪终端，不能与 --no-pty 同用。"));
    return opts;
}

#ifndef Q_OS_WIN
// SIGINT and SIGTERM reach the event loop through this pair, so the exit runs as ordinary code.
int signalPipe[2] = {-1, -1};

// Calls only write, which may be used inside a signal handler. errno is saved and restored so that
// the interrupted code sees its own value. The byte's value does not matter; its arrival alone
// wakes the notifier in main.
void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A failed write is ignored; main needs only the one wakeup to quit.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Sends SIGINT, SIGTERM and SIGHUP to onSignal. SA_RESTART restarts system calls the signals
// interrupt. Ignoring SIGPIPE means a write to a vanished peer returns an error instead of ending
// the process. On false, errno still holds the socketpair error that main reports.
bool watchSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Makes (or replaces) the symbolic link; anything else already at that path is left alone.
bool makeLink(const QString &linkPath, const QString &target, QString *error)
{
    // lstat examines the link itself rather than its target, so a dangling link is still seen as a
    // link and replaced.
    const QByteArray path = linkPath.toLocal8Bit();
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QCoreApplication::translate("qm27-sim", "%1 已存在且不是符号链接，不会覆盖它。")
                         .arg(linkPath);
            return false;
        }
        ::unlink(path.constData());
    }
    // The link names the client side of the pseudo-terminal, the path that is printed on standard
    // output.
    if (::symlink(target.toLocal8Bit().constData(), path.constData()) != 0) {
        *error = QCoreApplication::translate("qm27-sim", "无法创建符号链接 %1：%2")
                     .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Removes the link only while it still names our port: another instance may have taken the path over.
void removeLink(const QString &linkPath, const QString &target)
{
    const QByteArray path = linkPath.toLocal8Bit();
    char buf[4096];
    // One byte is left unused in buf, so n is at most 4095. The comparison is on the exact bytes
    // of the path.
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf - 1);
    if (n >= 0 && QByteArray(buf, n) == target.toLocal8Bit())
        ::unlink(path.constData());
}
#endif

} // namespace

// The order matters: language before any message, options before any setup, signals before the
// servers, and the link only after every transport is up. An early failure therefore exits without
// leaving a link behind.
int main(int argc, char *argv[])
{
    // The application first: the language (--lang, else the locale) is installed before any text is said.
    QCoreApplication app(argc, argv);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Installed before parseOptions, so its usage errors come out in the chosen language.
    if (!lang::install(args))
        usageError(lang::unknownLanguageMessage(lang::requestedIn(args)));
    const Options opts = parseOptions(args);
    if (opts.help) {
        std::fputs(QCoreApplication::translate("qm27-sim", HelpText)
                       .arg(lang::option().description())
                       .toUtf8()
                       .constData(),
                   stdout);
        return 0;
    }
    if (opts.version) {
        std::fputs("qm27-sim " QM27_VERSION "\n", stdout);
        return 0;
    }

#ifdef Q_OS_WIN
    // The console break handler quits the event loop, so the end of main still runs.
    onConsoleBreak([] { QCoreApplication::quit(); });
#else
    if (!watchSignals()) {
        std::fprintf(stderr, "qm27-sim: %s\n",
                     qUtf8Printable(QCoreApplication::translate("qm27-sim", "无法设置信号处理：%1")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        return ExitFailure;
    }
    // The byte written by onSignal makes the read end readable, and quit then runs on the event
    // loop's thread.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
#endif

    // One clock shared by every transport, so all lines see the same time.
    QElapsedTimer clock;
    clock.start();
    // The devices start at time 0 of the clock that has just been started.
    SimBus bus(opts.addresses, 0);
    bus.setSingleRegisterReads(opts.single);

    QString error;
#ifndef Q_OS_WIN
    std::unique_ptr<PtyServer> pty;
    if (opts.pty) {
        pty = std::make_unique<PtyServer>(bus, opts.line, clock, opts.log);
        if (!pty->open(&error)) {
            std::fprintf(stderr, "qm27-sim: %s\n",
                         QCoreApplication::translate("qm27-sim", "无法创建伪终端（%1）。")
                             .arg(error)
                             .toLocal8Bit()
                             .constData());
            return ExitFailure;
        }
    }
#endif
    std::unique_ptr<TcpServer> tcp;
    if (opts.tcp) {
        tcp = std::make_unique<TcpServer>(bus, opts.line, clock, opts.log);
        if (!tcp->listen(opts.tcp->host, opts.tcp->port, &error)) {
            std::fprintf(stderr, "qm27-sim: %s\n",
                         QCoreApplication::translate("qm27-sim", "无法在 TCP 端口 %1 上监听（%2）。")
                             .arg(opts.tcp->port)
                             .arg(error)
                             .toLocal8Bit()
                             .constData());
            return ExitFailure;
        }
    }
#ifndef Q_OS_WIN
    // Reached only when both servers opened. The link is made before the path is printed, so a
    // reader of the first line finds the link already there.
    if (pty && !opts.linkPath.isEmpty() && !makeLink(opts.linkPath, pty->clientPath(), &error)) {
        std::fprintf(stderr, "qm27-sim: %s\n", error.toLocal8Bit().constData());
        return ExitFailure;
    }

    // The first line of standard output is the pseudo-terminal path, and a "tcp HOST:PORT" line
    // follows it.
    if (pty)
        std::printf("%s\n", pty->clientPath().toLocal8Bit().constData());
#endif
    if (tcp)
        std::printf("tcp %s\n", tcp->endpoint().toLocal8Bit().constData());
    // Standard output may be a pipe with full buffering; without the flush a waiting reader would
    // not see the paths.
    std::fflush(stdout);

    // Returns after quit, which a signal or console break triggers; the link is removed
    // afterwards, and rc becomes the exit code.
    const int rc = app.exec();
#ifndef Q_OS_WIN
    if (pty && !opts.linkPath.isEmpty())
        removeLink(opts.linkPath, pty->clientPath());
#endif
    return rc;
}
