// qm27ctl set KEY VALUE: writes one setting when the device holds it otherwise, and reads it back.
#include "cli.h"
#include "report.h"

int runSet(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    // After KEY everything is the value: "set T1.calibration -0.3" is a negative number, not an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addPositionalArgument(QStringLiteral("KEY"), Cli::tr("配置中的键，通道设置写作 T1.relay_upper。"));
    parser.addPositionalArgument(
        QStringLiteral("VALUE"),
        Cli::tr("新值，写法与配置相同：25.5、300、true/false、domain/ip、服务器地址文本。"));
    if (const int code = cli.parse(parser, args,
                                   Cli::tr("写入一项设置（与设备相同时不写），再读回核对。"
                                           "set address N 改变设备地址，之后按新地址核对。"),
                                   2, 2);
        code >= 0)
        return code;
    const QString key = parser.positionalArguments().at(0);
    const profile::Setting *setting = profile::findSetting(key);
    if (!setting)
        return Cli::usage(Cli::tr("未知的设置：%1").arg(key), args[0]);
    if (setting->readOnly())
        return Cli::usage(Cli::tr("%1 只能读取").arg(report::settingName(*setting)), args[0]);
    QString error;
    const auto value = profile::parseValueText(*setting, parser.positionalArguments().at(1), &error);
    if (!value)
        return Cli::usage(error, args[0]);

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    if (const int refused = cli.requireOneDeviceAtUnit0(*runner); refused >= 0)
        return refused;
    profile::Profile target;
    target.values.insert(key, *value);
    const auto batch = cli.batch(*runner, Cli::tr("写入"));
    // Naming the address on the command line is the explicit request to change it.
    const profile::WriteOptions options{setting->kind == profile::Kind::Address, false};
    return report::write(Cli::await(profile::writeProfile(*batch, cli.unit, target, options, cli.memory())));
}
