// qm27-sim: a simulated QM27 device on a pseudo-terminal, for trying qm27-config without hardware and
// for the end-to-end tests. Prints the port's path on the first line of standard output.
#include "ptyserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char *const HelpText =
    "用法: qm27-sim [选项]\n"
    "\n"
    "模拟一台 QM27 温湿度报警设备：在伪终端上按 Modbus RTU（9600 波特，8N1）应答\n"
    "功能码 3、6、16。启动后标准输出的第一行是伪终端的路径，把它当作串口打开即可。\n"
    "\n"
    "选项:\n"
    "  --address N   设备的通信地址（寄存器 1），0 到 255，默认 1。\n"
    "                发给地址 0 和本机地址的请求都会应答，发给其他地址的不应答。\n"
    "  --link PATH   另在 PATH 建一个指向伪终端的符号链接（替换那里已有的符号链接），\n"
    "                退出时删除。\n"
    "  --pace        按 9600 波特的线路速度逐字节发送应答（约 1.04 ms 一个字节）。\n"
    "  --split N     把每个应答分成 N 字节一段发送，段与段之间停 20 ms（N 为 1 到 256）。\n"
    "  --silent      只接收不应答（写入照样生效）。\n"
    "  --noise       每三个应答在前面多发一个杂散字节 FF。\n"
    "  --log         每个请求和应答在标准错误输出一行：时间、rx/tx 和十六进制字节。\n"
    "  -h, --help    显示本说明并退出。\n"
    "\n"
    "按 Ctrl+C 或发送 SIGTERM 结束。\n";

struct Options
{
    PtyServer::Options server;
    QString linkPath;
    bool help = false;
};

[[noreturn]] void usageError(const QString &message)
{
    std::fprintf(stderr, "qm27-sim: %s\n用 qm27-sim --help 查看可用的选项。\n",
                 message.toLocal8Bit().constData());
    std::exit(ExitUsage);
}

int numberIn(const QString &option, const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high) {
        usageError(QStringLiteral("%1 的值必须是 %2 到 %3 的整数，而不是“%4”。")
                       .arg(option)
                       .arg(low)
                       .arg(high)
                       .arg(text));
    }
    return value;
}

Options parseOptions(const QStringList &args)
{
    Options opts;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> inlineValue;
        if (name.startsWith(QLatin1String("--")) && name.contains(u'=')) {
            inlineValue = name.mid(name.indexOf(u'=') + 1);
            name = name.left(name.indexOf(u'='));
        }
        const bool takesValue = name == QLatin1String("--address") || name == QLatin1String("--link") ||
                                name == QLatin1String("--split");
        if (inlineValue && !takesValue)
            usageError(QStringLiteral("选项 %1 不带值。").arg(name));
        QString value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                usageError(QStringLiteral("选项 %1 缺少值。").arg(name));
            }
        }

        if (name == QLatin1String("--address")) {
            opts.server.address = quint8(numberIn(name, value, 0, 255));
        } else if (name == QLatin1String("--link")) {
            if (value.isEmpty())
                usageError(QStringLiteral("--link 的路径不能为空。"));
            opts.linkPath = value;
        } else if (name == QLatin1String("--split")) {
            opts.server.shape.splitBytes = numberIn(name, value, 1, 256);
        } else if (name == QLatin1String("--pace")) {
            opts.server.shape.pace = true;
        } else if (name == QLatin1String("--silent")) {
            opts.server.silent = true;
        } else if (name == QLatin1String("--noise")) {
            opts.server.shape.noise = true;
        } else if (name == QLatin1String("--log")) {
            opts.server.log = true;
        } else if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            opts.help = true;
        } else if (name.startsWith(u'-')) {
            usageError(QStringLiteral("未知的选项“%1”。").arg(name));
        } else {
            usageError(QStringLiteral("多余的参数“%1”。").arg(name));
        }
    }
    return opts;
}

// SIGINT and SIGTERM reach the event loop through this pair, so the exit runs as ordinary code.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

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
    const QByteArray path = linkPath.toLocal8Bit();
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("%1 已存在且不是符号链接，不会覆盖它。").arg(linkPath);
            return false;
        }
        ::unlink(path.constData());
    }
    if (::symlink(target.toLocal8Bit().constData(), path.constData()) != 0) {
        *error = QStringLiteral("无法创建符号链接 %1：%2")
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
    const ssize_t n = ::readlink(path.constData(), buf, sizeof buf - 1);
    if (n >= 0 && QByteArray(buf, n) == target.toLocal8Bit())
        ::unlink(path.constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const Options opts = parseOptions(args);
    if (opts.help) {
        std::fputs(HelpText, stdout);
        return 0;
    }

    QCoreApplication app(argc, argv);
    if (!watchSignals()) {
        std::fprintf(stderr, "qm27-sim: 无法设置信号处理：%s\n", std::strerror(errno));
        return ExitFailure;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    PtyServer server(opts.server);
    QString error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "qm27-sim: 无法创建伪终端（%s）。\n", error.toLocal8Bit().constData());
        return ExitFailure;
    }
    if (!opts.linkPath.isEmpty() && !makeLink(opts.linkPath, server.clientPath(), &error)) {
        std::fprintf(stderr, "qm27-sim: %s\n", error.toLocal8Bit().constData());
        return ExitFailure;
    }

    std::printf("%s\n", server.clientPath().toLocal8Bit().constData());
    std::fflush(stdout);

    const int rc = app.exec();
    if (!opts.linkPath.isEmpty())
        removeLink(opts.linkPath, server.clientPath());
    return rc;
}
