// qm27ctl diff FILE [--with-address] [--json]: compares the device with FILE; as diff(1) does, exit 0
// when it matches, 1 when it differs (the differences on standard output), 2 on trouble (a bad file, a
// port that won't open, a device that won't answer).
#include "cli.h"
#include "report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// diff(1)'s exit codes: anything that kept the comparison from being made is trouble, never "different".
constexpr int ExitSame = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

} // namespace

// Each comparison needs a readable file, an open port and a finished read; any of these failing
// returns ExitTrouble, before the comparison is printed or counted.
int runDiff(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption withAddress(QStringLiteral("with-address"), Cli::tr("也比较通信地址。"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        Cli::tr("以 JSON 输出：比较的每项设置一个对象，state 为 unchanged（相同）或 differs（不同）。"));
    parser.addOptions({withAddress, json});
    parser.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("配置文件（JSON；- 为标准输入）。"));
    if (const int code = cli.parse(parser, args,
                                   Cli::tr("比较设备与配置文件中的设置，并逐行列出不同的设置：键、名称、"
                                           "设备值、文件值。\n退出码：0 相同；1 不同；2 出错（配置文件有误、"
                                           "串口打不开、设备无应答等）。"),
                                   1, 1);
        code >= 0)
        return code;

    // A file that cannot be loaded ends the run here, before the port is opened, so nothing is
    // sent.
    const auto file = report::loadProfile(parser.positionalArguments().first());
    if (!file)
        return ExitTrouble;
    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    // runner() sets code to 2 for a bad port name and 1 for a port that won't open; diff reports
    // both as trouble.
    if (!runner)
        return ExitTrouble;

    // Read-only settings are never read or listed. The address is included only with
    // --with-address, the same flag that compare() is given below.
    QList<const profile::Setting *> wanted;
    for (const profile::Setting *s : file->held())
        if (!s->readOnly() && (s->kind != profile::Kind::Address || parser.isSet(withAddress)))
            wanted << s;
    const auto batch = cli.batch(*runner, Cli::tr("读取"));
    const profile::ReadResult read = Cli::await(profile::readSettings(*batch, cli.unit, wanted, cli.memory()));
    // Called before the status check, so it also runs when the read did not finish.
    report::unreadable(read);
    if (read.status != profile::Status::Done) {
        report::readFailure(read, Cli::tr("读取设备"));
        return ExitTrouble;
    }

    const QList<profile::Difference> diffs = profile::compare(*file, read.profile, parser.isSet(withAddress));
    if (parser.isSet(json)) {
        QJsonArray list;
        // JSON lists every setting that was read, not only the differences. The state is "differs"
        // when compare() returned a Difference for the same Setting pointer. For example, three
        // wanted settings with one different give three objects, one of them "differs". "device"
        // is null when the read produced no value for the key.
        for (const profile::Setting *s : std::as_const(wanted)) {
            const auto d = std::find_if(diffs.begin(), diffs.end(),
                                        [s](const profile::Difference &x) { return x.setting == s; });
            const auto device = read.profile.values.constFind(s->key);
            QJsonObject o;
            o.insert(QStringLiteral("key"), s->key);
            o.insert(QStringLiteral("name"), s->name);
            o.insert(QStringLiteral("state"), d == diffs.end() ? QStringLiteral("unchanged") : QStringLiteral("differs"));
            o.insert(QStringLiteral("device"), device != read.profile.values.cend()
                                                   ? report::jsonValue(*s, *device)
                                                   : QJsonValue(QJsonValue::Null));
            o.insert(QStringLiteral("file"), report::jsonValue(*s, file->values.value(s->key)));
            list.append(o);
        }
        Cli::out(QJsonDocument(list).toJson(QJsonDocument::Indented));
    } else {
        QByteArray listing;
        // Text mode lists only the differences, one tab-separated line each: key, name, device
        // value (or a placeholder when the device gave none), file value. A matching device prints
        // nothing to standard output.
        for (const profile::Difference &d : diffs)
            listing +=
                QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(d.setting->key, d.setting->nameText(),
                         d.device ? profile::valueText(*d.setting, *d.device) : Cli::tr("（设备不提供）"),
                         profile::valueText(*d.setting, d.file))
                    .toUtf8();
        Cli::out(listing);
    }
    // The count goes to standard error, so standard output holds only the listing.
    if (!diffs.isEmpty())
        Cli::message(Cli::tr("%n 项设置与配置文件不同", nullptr, int(diffs.size())));
    return diffs.isEmpty() ? ExitSame : ExitDifferent;
}
