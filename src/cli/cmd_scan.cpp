// qm27ctl scan [--from A] [--to B] [--timeout MS] [--json]: asks every unit address of the range for its
// communication address and lists the devices that answered (and anything odd that came back).
#include "cli.h"
#include "progressbar.h"

#include "bus/scan.h"
#include "words/words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An option that is not given leaves *value alone, so the default stays, and counts as success. A
// given option must parse as an integer: "--from x" stores 0 and returns false, which ends in a
// usage error.
bool readNumber(const QCommandLineParser &parser, const QCommandLineOption &option, int *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    *value = parser.value(option).toInt(&ok);
    return ok;
}

// Text uses Wording::Untranslated, so the JSON does not follow the program's language. The raw
// reply is written only when bytes came back, as uppercase space-separated hex; for example, bytes
// 0x01 0x03 become "01 03". "address" is null when the answer holds no address.
QJsonObject answerJson(const scan::Answer &answer)
{
    QJsonObject object;
    object.insert(QStringLiteral("unit"), answer.unit);
    object.insert(QStringLiteral("found"), answer.found());
    object.insert(QStringLiteral("address"),
                  answer.address ? QJsonValue(*answer.address) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("outcome"), outcomeCode(answer.exchange));
    object.insert(QStringLiteral("text"), scan::answerText(answer, Wording::Untranslated));
    object.insert(QStringLiteral("late"), answer.late);
    object.insert(QStringLiteral("attempts"), answer.attempts);
    if (!answer.exchange.reply.isEmpty())
        object.insert(QStringLiteral("reply"),
                      QString::fromLatin1(answer.exchange.reply.toHex(' ').toUpper()));
    return object;
}

} // namespace

int runScan(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption from(QStringLiteral("from"),
                                  Cli::tr("起始设备地址（默认 %1）。").arg(scan::DefaultFrom),
                                  QStringLiteral("A"));
    const QCommandLineOption to(
        QStringLiteral("to"), Cli::tr("结束设备地址（默认 %1）。").arg(scan::DefaultTo), QStringLiteral("B"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     Cli::tr("每个地址等待应答的毫秒数（默认同全局 --timeout，即 100）；"
                                             "9600 波特时 30 左右即可快速查找。"),
                                     QStringLiteral("MS"));
    const QCommandLineOption json(QStringLiteral("json"), Cli::tr("以 JSON 输出结果。"));
    parser.addOptions({from, to, timeout, json});
    if (const int code =
            cli.parse(parser, args,
                      Cli::tr("查找总线上的设备：逐个地址读取通信地址寄存器，列出应答的设备。\n"
                              "标准输出每行一个地址：设备地址、制表符、结果。\n"
                              "退出码：0 至少一台设备应答；1 没有设备应答或通信失败；2 用法有误。"),
                      0, 0);
        code >= 0)
        return code;

    scan::Options options;
    // The global --timeout, where the scan's own is not given, within what a scan can wait.
    options.waitMs = std::clamp(cli.timeoutMs, scan::ShortestWaitMs, scan::LongestWaitMs);
    // --timeout given here replaces the clamped global value without clamping. scan::optionsError
    // then judges it along with the range.
    if (!readNumber(parser, from, &options.from) || !readNumber(parser, to, &options.to) ||
        !readNumber(parser, timeout, &options.waitMs))
        return Cli::usage(Cli::tr("--from、--to 和 --timeout 应为整数"), args[0]);
    if (const QString error = scan::optionsError(options); !error.isEmpty())
        return Cli::usage(error, args[0]);

    int code = ExitOk;
    ExchangeRunner *runner = cli.runner(&code);
    if (!runner)
        return code;
    scan::Scanner scanner(*runner);
    if (ProgressBar::enabled())
        new ProgressBar(scanner.batch(), Cli::tr("查找")); // owned by the batch
    const bool asJson = parser.isSet(json);
    // In text mode each answer is printed as it arrives. In JSON mode nothing is printed until the
    // scan ends, so the output is one whole document.
    if (!asJson) {
        // Each device as soon as it answered: a long scan shows what it has found so far.
        scanner.answered = [](const scan::Answer &answer) {
            Cli::out(QStringLiteral("%1\t%2\n").arg(answer.unit).arg(scan::answerText(answer)).toUtf8());
        };
    }
    const scan::Result result = Cli::await(scanner.run(options));

    // The JSON summary gives the range, the wait, how many addresses were asked and how many
    // requests were sent (retries included), and the elapsed time. "failure" is present only when
    // the scan stopped early.
    if (asJson) {
        QJsonArray answers;
        for (const scan::Answer &answer : result.answers)
            answers.append(answerJson(answer));
        QJsonObject object;
        object.insert(QStringLiteral("port"), cli.portText);
        object.insert(QStringLiteral("from"), options.from);
        object.insert(QStringLiteral("to"), options.to);
        object.insert(QStringLiteral("timeout_ms"), options.waitMs);
        object.insert(QStringLiteral("asked"), result.asked);
        object.insert(QStringLiteral("requests"), result.requests);
        object.insert(QStringLiteral("elapsed_ms"), result.elapsedMs);
        object.insert(QStringLiteral("found"), result.foundCount());
        object.insert(QStringLiteral("answers"), answers);
        if (result.failure)
            object.insert(QStringLiteral("failure"),
                          scan::failureText(result, Wording::Untranslated));
        Cli::out(QJsonDocument(object).toJson(QJsonDocument::Indented));
    }

    const int found = result.foundCount();
    // A scan that stopped early exits 1 even when devices were found. The message tells how far it
    // got: asked out of total addresses.
    if (result.failure) {
        Cli::message(Cli::tr("查找中断：%1（已查找 %2/%3 个地址，找到 %4 台设备）")
                         .arg(scan::failureText(result))
                         .arg(result.asked)
                         .arg(result.total)
                         .arg(found));
        return ExitFailed;
    }
    // Elapsed time in seconds with one decimal: 12345 ms prints as "12.3".
    Cli::message(Cli::tr("地址 %1 到 %2：找到 %3 台设备，用时 %4 秒")
                     .arg(options.from)
                     .arg(options.to)
                     .arg(found)
                     .arg(QString::number(result.elapsedMs / 1000.0, 'f', 1)));
    // A completed scan that found no device also exits 1.
    return found > 0 ? ExitOk : ExitFailed;
}
