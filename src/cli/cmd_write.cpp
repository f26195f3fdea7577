// qm27ctl write FILE [--with-address] [--dry-run] [--json]: writes the settings of FILE that the device
// holds otherwise, then reads each back. A signal stops it after the request in flight, with the report
// of what was done so far.
#include "cli.h"
#include "report.h"

// The flow is: load the file, open the port, check unit 0 unless this is a dry run, then write and
// read back through writeProfile. report::write prints the result and picks the exit code.
int runWrite(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption withAddress(
        QStringLiteral("with-address"),
        Cli::tr("也写入配置中的通信地址（最后写入；之后按新地址读回核对）。"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    Cli::tr("只读取设备并列出要写入的设置，不写入。"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        Cli::tr("以 JSON 输出结果：每项设置一个对象，state 为 verified（已写入并核对）、differs（读回不同）、"
                "unknown（不确定是否已写入或未能核对）、not_written（未写入）或 unchanged（本来相同）。"));
    parser.addOptions({withAddress, dryRun, json});
    parser.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("配置文件（JSON；- 为标准输入）。"));
    if (const int code = cli.parse(parser, args,
                                   Cli::tr("把配置文件写入设备：先读取设备，只写入不同的设置，"
                                           "再逐项读回核对。通信地址只在给出 --with-address 时写入。"),
                                   1, 1);
        code >= 0)
        return code;

    // Unlike diff, a file that cannot be loaded is bad usage here: exit 2, with nothing sent.
    const auto target = report::loadProfile(parser.positionalArguments().first());
    if (!target)
        return ExitBadUsage;
    // An address in the file without --with-address only produces a note; the write goes on
    // without it.
    if (target->has(QStringLiteral("address")) && !parser.isSet(withAddress))
        Cli::message(Cli::tr("配置中的通信地址 %1 不写入（需要时加 --with-address）")
                         .arg(target->values.value(QStringLiteral("address")).number));

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    const auto batch = cli.batch(*runner, Cli::tr("写入"));
    // Installed before the unit-0 check, so a signal during that check also returns 128 plus the
    // signal number. For example, SIGINT (2) gives 130.
    cli.cancelOnSignal(*batch);
    // A dry run sends only reads, so the unit-0 check is skipped.
    if (!parser.isSet(dryRun))
        if (const int refused = cli.requireOneDeviceAtUnit0(*runner); refused >= 0)
            return cli.signalled() ? 128 + cli.signalled() : refused;
    const profile::WriteOptions options{parser.isSet(withAddress), parser.isSet(dryRun)};
    const profile::WriteResult result =
        Cli::await(profile::writeProfile(*batch, cli.unit, *target, options, cli.memory()));
    const int exit = report::write(result, *target, options.withAddress, parser.isSet(json));
    // A signal takes precedence over report::write's exit code, after the partial report has
    // already been printed.
    if (cli.signalled()) {
        Cli::message(Cli::tr("收到信号 %1，当前请求完成后已停止").arg(cli.signalled()));
        return 128 + cli.signalled();
    }
    return exit;
}
