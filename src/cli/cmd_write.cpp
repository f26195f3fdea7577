// qm27ctl write FILE [--with-address] [--dry-run]: writes the settings of FILE that the device holds
// otherwise, then reads each back.
#include "cli.h"
#include "report.h"

int runWrite(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption withAddress(
        QStringLiteral("with-address"),
        QStringLiteral("也写入配置中的通信地址（最后写入；之后按新地址读回核对）。"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("只读取设备并列出要写入的设置，不写入。"));
    parser.addOptions({withAddress, dryRun});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("配置文件（JSON；- 为标准输入）。"));
    if (const int code = cli.parse(parser, args,
                                   QStringLiteral("把配置文件写入设备：先读取设备，只写入不同的设置，"
                                                  "再逐项读回核对。通信地址只在给出 --with-address 时写入。"),
                                   1, 1);
        code >= 0)
        return code;

    const auto target = report::loadProfile(parser.positionalArguments().first());
    if (!target)
        return ExitBadUsage;
    if (target->has(QStringLiteral("address")) && !parser.isSet(withAddress))
        Cli::message(QStringLiteral("配置中的通信地址 %1 不写入（需要时加 --with-address）")
                         .arg(target->values.value(QStringLiteral("address")).number));

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    const auto batch = cli.batch(*runner, QStringLiteral("写入"));
    const profile::WriteOptions options{parser.isSet(withAddress), parser.isSet(dryRun)};
    return report::write(Cli::await(profile::writeProfile(*batch, cli.unit, *target, options, cli.memory())));
}
