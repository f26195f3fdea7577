// The shared parts of qm27ctl: subcommand argument parsing, the link opened on demand, output helpers.
#include "cli.h"

#include "progressbar.h"
#include "stderrview.h"

#include "link/devicelink.h"
#include "link/serialadapter.h"
#include "profile/linkrunner.h"

#include <QCoreApplication>
#include <cstdio>

void StderrView::showMessage(const QString &text)
{
    // The window's message boxes break lines with CR LF; one message is one line here.
    QString line = text;
    line.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("："))
        .replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Cli::message(line);
}

Cli::Cli() = default;

Cli::~Cli()
{
    if (m_link && m_link->isOpen())
        m_link->ClosePort();
}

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

int Cli::usage(const QString &line, const QString &command)
{
    message(line);
    message(QStringLiteral("用 “qm27ctl %1--help” 查看用法")
                .arg(command.isEmpty() ? QString() : command + QLatin1Char(' ')));
    return ExitBadUsage;
}

QString Cli::failureLine(const QString &what, const Exchange &exchange)
{
    return QStringLiteral("%1失败：%2").arg(what, outcomeText(exchange));
}

QString Cli::helpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt's help names the program by the path it was started with and speaks English in its headings.
    QString text = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString first = text.left(end);
    first.replace(program, command.isEmpty() ? QStringLiteral("qm27ctl")
                                             : QStringLiteral("qm27ctl [全局选项] ") + command);
    text = first + text.mid(end);
    text.replace(QStringLiteral("Usage: "), QStringLiteral("用法："))
        .replace(QStringLiteral("[options]"), QStringLiteral("[选项]"))
        .replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\n选项：\n"))
        .replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\n参数：\n"));
    return text;
}

int Cli::parse(QCommandLineParser &parser, const QStringList &args, const QString &description,
               int minPositional, int maxPositional)
{
    const QString command = args.value(0);
    parser.setApplicationDescription(description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本命令的用法。"));
    parser.addOption(help);
    if (!parser.parse(args))
        return usage(parser.errorText(), command);
    if (parser.isSet(help)) {
        out(helpText(parser, command).toUtf8());
        return ExitOk;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional)
        return usage(QStringLiteral("%1：缺少参数").arg(command), command);
    if (n > maxPositional)
        return usage(
            QStringLiteral("%1：多余的参数：%2")
                .arg(command, parser.positionalArguments().mid(maxPositional).join(QLatin1Char(' '))),
            command);
    return -1;
}

ExchangeRunner *Cli::runner(int *exitCode)
{
    if (m_runner)
        return m_runner.get();
    if (portText.isEmpty()) {
        *exitCode = usage(QStringLiteral("没有指定串口（--port NAME，如 COM3 或 /dev/ttyUSB0）"));
        return nullptr;
    }
    m_port = std::make_unique<SerialAdapter>();
    m_view = std::make_unique<StderrView>();
    m_link = std::make_unique<DeviceLink>(m_port.get(), m_view.get());
    m_link->OpenPort(portText); // says why on standard error when it fails
    if (!m_link->isOpen()) {
        *exitCode = ExitFailed;
        return nullptr;
    }
    m_runner = std::make_unique<LinkRunner>(*m_link, timeoutMs);
    m_runner->setPortText(portText);
    return m_runner.get();
}

std::unique_ptr<Batch> Cli::batch(ExchangeRunner &runner, const QString &what)
{
    auto b = std::make_unique<Batch>(runner);
    if (ProgressBar::enabled())
        new ProgressBar(*b, what); // owned by the batch
    return b;
}
