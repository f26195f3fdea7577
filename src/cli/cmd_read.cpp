// qm27ctl read [-o FILE]: every setting of the device as a profile, on standard output or into FILE.
#include "cli.h"
#include "report.h"

#include "files/files.h"

int runRead(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    Cli::tr("把配置写入 FILE（普通文件，整体替换；- 为标准输出）。"),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    if (const int code = cli.parse(parser, args, Cli::tr("读取设备的全部设置，输出 JSON 配置。"), 0, 0);
        code >= 0)
        return code;

    // A path that cannot be written is bad input, found before anything is sent. "-" is standard output.
    const QString path = parser.value(output);
    const bool toFile = parser.isSet(output) && path != QLatin1String("-");
    if (QString why; toFile && !files::canSave(path, &why))
        return Cli::usage(Cli::tr("无法写入 %1：%2").arg(path, why), args[0]);

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    const auto batch = cli.batch(*runner, Cli::tr("读取"));
    profile::ReadResult read = Cli::await(profile::readSettings(*batch, cli.unit, profile::allSettings(), cli.memory()));
    report::unreadable(read);
    if (read.status != profile::Status::Done)
        return report::readFailure(read, Cli::tr("读取设备"));

    read.profile.port = cli.portText;
    read.profile.unit = cli.unit;
    read.profile.time = QDateTime::currentDateTime();
    const QByteArray json = profile::toJson(read.profile);
    if (!toFile) {
        Cli::out(json);
        return ExitOk;
    }
    // The old file stays as it was when the new one can't be written whole (a full disk).
    if (QString why; !files::save(path, json, &why)) {
        Cli::message(Cli::tr("无法写入 %1：%2；原来的文件保持原样").arg(path, why));
        return ExitFailed;
    }
    return ExitOk;
}
