// qm27ctl diff FILE [--with-address]: compares the device with FILE; exit 0 when it matches, 1 when it
// differs (the differences on standard output).
#include "cli.h"
#include "report.h"

int runDiff(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption withAddress(QStringLiteral("with-address"), QStringLiteral("也比较通信地址。"));
    parser.addOption(withAddress);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("配置文件（JSON；- 为标准输入）。"));
    if (const int code = cli.parse(parser, args,
                                   QStringLiteral("比较设备与配置文件中的设置。相同时退出码为 0，不同时为 1，"
                                                  "并逐行列出：键、名称、设备值、文件值。"),
                                   1, 1);
        code >= 0)
        return code;

    const auto file = report::loadProfile(parser.positionalArguments().first());
    if (!file)
        return ExitBadUsage;
    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;

    QList<const profile::Setting *> wanted;
    for (const profile::Setting *s : file->held())
        if (!s->readOnly() && (s->kind != profile::Kind::Address || parser.isSet(withAddress)))
            wanted << s;
    const auto batch = cli.batch(*runner, QStringLiteral("读取"));
    const profile::ReadResult read = Cli::await(profile::readSettings(*batch, cli.unit, wanted, cli.memory()));
    report::unreadable(read);
    if (read.status != profile::Status::Done)
        return report::readFailure(read, QStringLiteral("读取设备"));

    const QList<profile::Difference> diffs = profile::compare(*file, read.profile, parser.isSet(withAddress));
    QByteArray listing;
    for (const profile::Difference &d : diffs)
        listing +=
            QStringLiteral("%1\t%2\t%3\t%4\n")
                .arg(d.setting->key, d.setting->name,
                     d.device ? profile::valueText(*d.setting, *d.device) : QStringLiteral("（设备不提供）"),
                     profile::valueText(*d.setting, d.file))
                .toUtf8();
    Cli::out(listing);
    if (!diffs.isEmpty())
        Cli::message(QStringLiteral("%1 项设置与配置文件不同").arg(diffs.size()));
    return diffs.isEmpty() ? ExitOk : ExitFailed;
}
