// qm27ctl get KEY: one setting's value as the profile writes it ("25.5", "true", "domain", the text).
#include "cli.h"
#include "report.h"

// An unknown key is a usage error, found before the port is opened. Only that one setting is read.
int runGet(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("KEY"),
                                 Cli::tr("配置中的键，如 storage_interval_s、server、stored_records；"
                                         "通道设置写作 T1.relay_upper。"));
    if (const int code = cli.parse(parser, args, Cli::tr("读取一项设置并输出它的值。"), 1, 1); code >= 0)
        return code;
    const QString key = parser.positionalArguments().first();
    const profile::Setting *setting = profile::findSetting(key);
    if (!setting)
        return Cli::usage(Cli::tr("未知的设置：%1").arg(key), args[0]);

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    const auto batch = cli.batch(*runner, Cli::tr("读取"));
    const profile::ReadResult read = Cli::await(profile::readSettings(*batch, cli.unit, {setting}, cli.memory()));
    // readFailure's return value is the exit code.
    if (read.status != profile::Status::Done)
        return report::readFailure(read, Cli::tr("读取 %1 ").arg(report::settingName(*setting)));
    // A read that finished can still lack the key. The exit code is then 1, after
    // report::unreadable.
    if (!read.profile.has(key)) {
        report::unreadable(read);
        return ExitFailed;
    }
    // One line: the value in the profile's notation, then a newline.
    Cli::out((profile::valueText(*setting, read.profile.values.value(key)) + QLatin1Char('\n')).toUtf8());
    return ExitOk;
}
