// qm27ctl clock: sets the device clock to the computer's local time, as the window's button does.
#include "cli.h"

int runClock(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    if (const int code = cli.parse(parser, args, QStringLiteral("把设备时钟设为电脑的当前时间。"), 0, 0);
        code >= 0)
        return code;
    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    // One reading for the frame and the text printed, as the window's button takes it.
    const QDateTime now = commands::SystemClock().now();
    commands::Request request = commands::buildClockWrite(now, cli.unit);
    if (!request.ok()) {
        Cli::message(request.error);
        return ExitFailed;
    }
    request.frame.chop(2); // the runner appends the check
    const Exchange e = Cli::await(Cli::exchange(*runner, request.frame, cli.requestOptions(0)));
    if (e.outcome != Outcome::Ok) {
        Cli::message(Cli::failureLine(QStringLiteral("设置设备时钟"), e));
        return ExitFailed;
    }
    Cli::out((commands::clockText(now) + QLatin1Char('\n')).toUtf8());
    return ExitOk;
}
