// The shared parts of qm27ctl: subcommand argument parsing, the link opened on demand, output helpers.
#include "cli.h"

#include "lang/lang.h"

#include "progressbar.h"

#include "link/anyport.h"
#include "link/exchangelog.h"
#include "link/portname.h"
#include "link/requestengine.h"
#include "bus/scan.h"
#include "device/rtuframe.h"
#include "words/words.h"

#include <QCoreApplication>
#include <QPointer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include "link/consolebreak_win.h"
#else
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
// The signals reach the event loop through this pair: the handler only writes the signal's number.
int signalPair[2] = {-1, -1};

// Runs in signal context, so it only calls write; errno is saved and restored so the interrupted
// code sees its own value afterwards.
void onSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPair[1], &byte, 1);
    errno = saved;
}
#endif

// The number of the first signal caught, 0 while none has come; later signals never replace it.
int caughtSignal = 0;
// A QPointer becomes null once its batch is destroyed, so a signal arriving after the operation
// has ended touches no deleted batch.
QPointer<Batch> batchToCancel; // the batch a signal cancels

} // namespace

Cli::Cli() = default;

// The close error is dropped: at destruction there is nowhere left to report it.
Cli::~Cli()
{
    if (m_engine && m_engine->isOpen()) {
        QString error;
        m_engine->close(&error);
    }
}

// Connected to both exchanged and exchangeUpdated, so an exchange that is updated later is
// appended again.
void Cli::logExchange(const Exchange &exchange)
{
    // While the log is not open nothing is appended and nothing is reported.
    if (!m_log->isOpen())
        return;
    QString error;
    if (m_log->append(exchange, &error))
        return;
    // The file closed itself with whole lines only; the device work goes on, and the exit code tells.
    m_logFailed = true;
    message(tr("通信记录 %1 已停止记录：写入时出错：%2；此后的通信不再记入该文件").arg(m_log->path(), error));
}

// Flushed after every write so output reaches a pipe at once and keeps its order against the
// messages on stderr.
void Cli::out(const QByteArray &data)
{
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    std::fflush(stdout);
}

void Cli::message(const QString &line)
{
    std::fprintf(stderr, "qm27ctl: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

// The hint names the command followed by a space, such as "qm27ctl read --help", or just "qm27ctl
// --help" when command is empty; the bad-usage exit code is returned so callers can return it
// directly.
int Cli::usage(const QString &line, const QString &command)
{
    message(line);
    message(
        tr("用 “qm27ctl %1--help” 查看用法").arg(command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return ExitBadUsage;
}

QString Cli::failureLine(const QString &what, const Exchange &exchange)
{
    return tr("%1失败：%2").arg(what, outcomeText(exchange));
}

QString Cli::helpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt's help names the program by the path it was started with and speaks English in its headings.
    QString text = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    // Only the first line, the usage line, holds the program path; a path such as /usr/bin/qm27ctl
    // there becomes "qm27ctl [全局选项] read" for the read command.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString first = text.left(end);
    first.replace(program,
                  command.isEmpty() ? QStringLiteral("qm27ctl") : tr("qm27ctl [全局选项] %1").arg(command));
    text = first + text.mid(end);
    text.replace(QStringLiteral("Usage: "), tr("用法："))
        .replace(QStringLiteral("[options]"), tr("[选项]"))
        .replace(QStringLiteral("\nOptions:\n"), QLatin1Char('\n') + tr("选项：") + QLatin1Char('\n'))
        .replace(QStringLiteral("\nArguments:\n"), QLatin1Char('\n') + tr("参数：") + QLatin1Char('\n'));
    return text;
}

// Returns -1 when the command should go on, otherwise the exit code to end with: ExitOk after
// printing help, ExitBadUsage for a parse error or a wrong number of positional arguments.
int Cli::parse(QCommandLineParser &parser, const QStringList &args, const QString &description,
               int minPositional, int maxPositional)
{
    const QString command = args.value(0);
    parser.setApplicationDescription(description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, tr("显示本命令的用法。"));
    parser.addOption(help);
    // Read by main before the parsers (lang::install); accepted after the command too.
    parser.addOption(lang::option());
    if (!parser.parse(args))
        return usage(parser.errorText(), command);
    if (parser.isSet(help)) {
        out(helpText(parser, command).toUtf8());
        return ExitOk;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional)
        return usage(tr("%1：缺少参数").arg(command), command);
    // With maxPositional 1 and positionals "a b", mid(1) names "b" as the surplus.
    if (n > maxPositional)
        return usage(
            tr("%1：多余的参数：%2")
                .arg(command, parser.positionalArguments().mid(maxPositional).join(QLatin1Char(' '))),
            command);
    return -1;
}

// Opens the link only on its first call and reuses the open engine afterwards; on a nullptr return
// *exitCode holds the code to exit with.
ExchangeRunner *Cli::runner(int *exitCode)
{
    if (m_engine && m_engine->isOpen())
        return m_engine.get();
    if (portText.isEmpty()) {
        *exitCode = usage(tr("没有指定串口（--port NAME，如 COM3 或 /dev/ttyUSB0）"));
        return nullptr;
    }
    const PortName name = parsePortName(portText);
    if (name.kind == PortName::Kind::Invalid) {
        *exitCode = usage(name.error.simplified());
        return nullptr;
    }
    // The log file is opened first: a path that cannot be written is bad input, found before anything is
    // sent.
    if (!logPath.isEmpty()) {
        m_log = std::make_unique<ExchangeLogFile>();
        QString error;
        if (!m_log->open(logPath, &error)) {
            *exitCode = usage(tr("无法打开通信记录 %1：%2").arg(logPath, error));
            return nullptr;
        }
    }
    m_port = std::make_unique<AnyPort>();
    m_engine = std::make_unique<RequestEngine>(m_port.get());
    // A serial port opens at once; a network connection is made on the event loop.
    std::optional<std::pair<bool, QString>> opened;
    // For a serial port the callback runs inside open, so opened is already set and no event loop
    // is entered; for a network connection exec runs until the callback's exit(0) ends it.
    m_engine->open(name, portText, [&opened](bool ok, const QString &error) {
        opened.emplace(ok, error);
        QCoreApplication::exit(0);
    });
    if (!opened)
        QCoreApplication::exec();
    if (!opened->first) {
        message(tr("打开串口出错 串口号：%1：%2").arg(portText, opened->second.simplified()));
        *exitCode = ExitFailed;
        return nullptr;
    }
    // The engine is the context object of these connections, so they are removed together with it.
    QObject::connect(m_engine.get(), &RequestEngine::lost, m_engine.get(),
                     [](const QString &description) { message(tr("串口已断开：%1").arg(description)); });
    if (m_log) {
        QObject::connect(m_engine.get(), &RequestEngine::exchanged, m_engine.get(),
                         [this](const Exchange &e) { logExchange(e); });
        QObject::connect(m_engine.get(), &RequestEngine::exchangeUpdated, m_engine.get(),
                         [this](const Exchange &e) { logExchange(e); });
    }
    return m_engine.get();
}

// Request and options are taken by value, so they are kept in the coroutine frame for the whole
// exchange.
Task<Exchange> Cli::exchange(ExchangeRunner &runner, QByteArray request, RequestOptions options)
{
    co_return co_await runner.exchange(request, options);
}

RequestOptions Cli::requestOptions(int retries) const
{
    RequestOptions options;
    options.waitMs = timeoutMs;
    options.retries = retries;
    return options;
}

std::unique_ptr<Batch> Cli::batch(ExchangeRunner &runner, const QString &what)
{
    auto b = std::make_unique<Batch>(runner, requestOptions(1));
    if (ProgressBar::enabled())
        new ProgressBar(*b, what); // owned by the batch
    return b;
}

// Returns -1 to go on. A request to unit 0 reaches every device at once, so replies that overlap
// arrive damaged, incomplete or unexpected; only a whole reply, even an exception, shows that a
// single device answered.
int Cli::requireOneDeviceAtUnit0(ExchangeRunner &runner)
{
    if (unit != 0)
        return -1;
    const QByteArray request = rtu::header(0, rtu::ReadHolding, scan::AddressRegister, 1);
    const Exchange e = await(exchange(runner, request, requestOptions(1)));
    switch (e.outcome) {
    case Outcome::Ok:
    case Outcome::Exception:
        return -1; // one device, whole
    case Outcome::BadCheck:
    case Outcome::Incomplete:
    case Outcome::Unexpected:
        message(tr("设备地址 0 上有多台设备应答（%1），写入会改动总线上的每一台，什么也没有写入："
                   "请用 --unit N 指定设备地址（qm27ctl scan 可查找总线上的设备）")
                    .arg(outcomeText(e)));
        return ExitFailed;
    // No reply, a refused request or a closed port: nothing is known about the bus, so the command
    // stops as well.
    default:
        message(failureLine(tr("确认设备地址 0 上的设备"), e));
        return ExitFailed;
    }
}

// Installs the signal handling once per process; each later call only moves the cancel target to
// the new batch.
void Cli::cancelOnSignal(Batch &batch)
{
#ifdef Q_OS_WIN
    // Ctrl+C, Ctrl+Break and closing the console window count as SIGINT does elsewhere.
    static const bool watched = (onConsoleBreak([] {
                                     if (caughtSignal == 0)
                                         caughtSignal = SIGINT;
                                     if (batchToCancel)
                                         batchToCancel->cancel();
                                 }),
                                 true);
    Q_UNUSED(watched);
#else
    if (signalPair[0] < 0) {
        // SOCK_CLOEXEC keeps both ends of the pair out of any child process.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0)
            return; // the default action stays: the process ends at once
        auto *notifier = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char byte = 0;
            // The byte is the signal number that onSignal wrote.
            if (::read(signalPair[0], &byte, 1) == 1 && caughtSignal == 0)
                caughtSignal = byte;
            if (batchToCancel)
                batchToCancel->cancel();
        });
        struct sigaction sa
        {
        };
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART makes system calls interrupted by the signal restart instead of failing with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &sa, nullptr);
    }
#endif
    batchToCancel = &batch;
    // A signal that came before this batch existed cancels it at once, so the next operation stops
    // before sending anything.
    if (caughtSignal != 0)
        batch.cancel();
}

// The number of the first signal caught, or 0 if none came.
int Cli::signalled() const
{
    return caughtSignal;
}
