// qm27ctl clock [--broadcast]: sets the device clock to the computer's local time, as the window's button
// does; with --broadcast every device's clock on the bus at once.
#include "cli.h"

#include "words/words.h"

int runClock(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption broadcast(
        QStringLiteral("broadcast"),
        Cli::tr("发给设备地址 0，同时设置总线上所有设备的时钟（几台设备同时应答，应答相互碰撞不算失败）。"));
    parser.addOption(broadcast);
    if (const int code = cli.parse(parser, args, Cli::tr("把设备时钟设为电脑的当前时间。"), 0, 0); code >= 0)
        return code;
    const bool everyDevice = parser.isSet(broadcast);
    if (everyDevice && cli.unit != 0)
        return Cli::usage(Cli::tr("--broadcast 发给设备地址 0，不能同时给出 --unit %1").arg(cli.unit),
                          args[0]);
    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    if (!everyDevice)
        if (const int refused = cli.requireOneDeviceAtUnit0(*runner); refused >= 0)
            return refused;
    // One reading for the frame and the text printed, as the window's button takes it.
    const QDateTime now = commands::SystemClock().now();
    commands::Request request = commands::buildClockWrite(now, cli.unit);
    if (!request.ok()) {
        Cli::message(request.error);
        return ExitFailed;
    }
    request.frame.chop(2); // the runner appends the check
    const Exchange e = Cli::await(Cli::exchange(*runner, request.frame, cli.requestOptions(0)));
    // Every device on the bus answers a broadcast at once: a damaged reply is their replies overlaid.
    const bool collided = e.outcome == Outcome::BadCheck || e.outcome == Outcome::Incomplete ||
                          e.outcome == Outcome::Unexpected;
    if (everyDevice && collided)
        Cli::message(Cli::tr("已发给总线上的所有设备（几台设备同时应答：%1）").arg(outcomeText(e)));
    else if (e.outcome != Outcome::Ok) {
        Cli::message(Cli::failureLine(Cli::tr("设置设备时钟"), e));
        return ExitFailed;
    }
    Cli::out((commands::clockText(now) + QLatin1Char('\n')).toUtf8());
    return ExitOk;
}
