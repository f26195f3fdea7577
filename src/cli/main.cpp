// qm27ctl: reads, keeps, compares and writes QM27 device configurations from the command line, on the
// same link and commands as the window. `qm27ctl --port NAME [--unit N] [--timeout MS] COMMAND ...`
#include "cli.h"

#include "commands/commands.h"
#include "lang/lang.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

#ifdef Q_OS_WIN
#include "utf8console_win.h"
#endif

namespace {

// Builds the top-level help: the parser's own help text, then one line per entry of the subcommand
// table with its name padded to ten columns and its translated summary, then the exit codes.
QString overview(const QCommandLineParser &parser)
{
    QString text = Cli::helpText(parser, {});
    text += QLatin1Char('\n') + Cli::tr("命令：") + QLatin1Char('\n');
    for (const Subcommand &c : subcommands())
        text +=
            QStringLiteral("  %1%2\n").arg(QString::fromLatin1(c.name).leftJustified(10), Cli::tr(c.summary));
    text += QLatin1Char('\n') +
            Cli::tr("每个命令都有 --help，如 qm27ctl read --help。\n"
                    "退出码：0 成功；1 设备或通信失败（无应答、设备拒绝、核对不符），或文件没能写完整"
                    "（--log 的记录不全、-o 的文件没有写成）；"
                    "2 用法或输入有误（什么也没有发送）。diff 相同为 0，不同为 1，出错（含记录不全）为 2。"
                    "write 收到 SIGTERM、SIGINT 或 SIGHUP 时，当前请求完成后停止，报告已做的部分，退出码为 "
                    "128 加信号值。\n"
                    "向设备地址 0 写入（set、write、clock）前先确认只有一台设备应答。\n");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Declared before the application object, so it is destroyed last and restores the console's
    // code page after every output, usage errors included.
    const Utf8Console console;
#endif
    // Requests run on the event loop of the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm27ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM27_VERSION));
    // The language is installed from the raw arguments before any option text is built with
    // Cli::tr, so every help and error line below is already translated; an unknown language ends
    // the run here, before anything is sent.
    if (!lang::install(QCoreApplication::arguments()))
        return Cli::usage(lang::unknownLanguageMessage(lang::requestedIn(QCoreApplication::arguments())));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        Cli::tr("QM27 设备配置的命令行工具：读取、保存、比较和写入设备的全部设置。"));
    // Everything from COMMAND on stays positional, so a subcommand's own options (its --help, -o,
    // --log) reach it in rest instead of being taken or refused by this parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, Cli::tr("显示用法。"));
    const QCommandLineOption version(QStringLiteral("version"), Cli::tr("显示版本。"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        Cli::tr("串口名，与窗口的端口框相同：COMn、设备路径（如 /dev/ttyUSB0）或 tcp://主机:端口。"),
        QStringLiteral("NAME"));
    const QCommandLineOption unit(
        QStringLiteral("unit"),
        Cli::tr("设备地址 0 到 %1（默认 0：总线上所有设备都会响应）。").arg(commands::MaxUnitAddress),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     Cli::tr("每个请求等待应答的毫秒数（默认 100）。"), QStringLiteral("MS"),
                                     QStringLiteral("100"));
    const QCommandLineOption log(
        QStringLiteral("log"), Cli::tr("把每个请求、应答及结果追加到 CSV 文件（与窗口的通信记录格式相同）。"),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, port, unit, timeout, log, lang::option()});
    parser.addPositionalArgument(QStringLiteral("COMMAND"), Cli::tr("要执行的命令（见下）。"));
    parser.addPositionalArgument(QStringLiteral("ARGS"), Cli::tr("命令的参数与选项。"),
                                 QStringLiteral("[ARGS...]"));

    // parse rather than process: this parser's errors, --help and --version are answered here with
    // this program's own exit codes.
    if (!parser.parse(app.arguments()))
        return Cli::usage(parser.errorText());
    const QStringList rest = parser.positionalArguments();
    // --version and --help are checked before the port, unit and timeout, so a bad value there
    // doesn't stop them.
    if (parser.isSet(version)) {
        Cli::out(QStringLiteral("qm27ctl %1\n").arg(QCoreApplication::applicationVersion()).toUtf8());
        return ExitOk;
    }
    if (parser.isSet(help)) {
        Cli::out(overview(parser).toUtf8());
        return ExitOk;
    }
    if (rest.isEmpty())
        return Cli::usage(Cli::tr("缺少命令"));

    Cli cli;
    cli.portText = parser.value(port).trimmed();
    // The unit is read in the C locale, so a script's text means the same under any system locale:
    // "5" and "5.0" give 5, "2.5" or "x" give nothing.
    const auto unitValue = commands::parseUnitAddress(parser.value(unit), QLocale::c());
    // unitAddressError's message carries a line break for the window; it is joined onto one line
    // for the terminal.
    if (!unitValue)
        return Cli::usage(commands::unitAddressError(parser.value(unit), QLocale::c())
                              .replace(QLatin1Char('\n'), QLatin1Char(' ')));
    cli.unit = *unitValue;
    bool ok = false;
    // A plain decimal integer only: "100" passes, "1e3", "100ms" or "0" end with usage.
    cli.timeoutMs = parser.value(timeout).toInt(&ok);
    if (!ok || cli.timeoutMs < 1 || cli.timeoutMs > 60000)
        return Cli::usage(
            Cli::tr("--timeout：应为 1 到 60000 之间的毫秒数，实际为“%1”").arg(parser.value(timeout)));
    cli.logPath = parser.value(log);

    for (const Subcommand &c : subcommands()) {
        if (rest.first() != QLatin1String(c.name))
            continue;
        // The run gets the whole positional list, the command name first.
        const int code = c.run(cli, rest);
        if (!cli.logIncomplete())
            return code;
        // A record with exchanges missing is not the record a script asked for: the run failed (diff, whose
        // 1 means "differs", calls that trouble).
        return rest.first() == QLatin1String("diff") ? 2 : std::max(code, int(ExitFailed));
    }
    // No entry of the table matched the first positional argument.
    return Cli::usage(Cli::tr("未知的命令：%1").arg(rest.first()));
}
