// Shared messages and listings of qm27ctl.
#include "report.h"

#include "cli.h"
#include "words/words.h"

#include <cstdio>

namespace report {

using namespace profile;

QString settingName(const Setting &s)
{
    const QString channel = s.isChannel() ? channelNames().at(s.channel) + QLatin1Char(' ') : QString();
    return QStringLiteral("%1（%2%3）").arg(s.key, channel, s.name);
}

std::optional<Profile> loadProfile(const QString &path)
{
    QStringList errors;
    const auto p = load(path, &errors);
    for (const QString &e : std::as_const(errors))
        Cli::message(QStringLiteral("%1：%2").arg(path, e));
    if (p)
        return p;
    Cli::message(QStringLiteral("配置文件有误，什么也没有发送"));
    return std::nullopt;
}

void unreadable(const ReadResult &read)
{
    for (qsizetype i = 0; i < read.unreadable.size(); ++i)
        Cli::message(QStringLiteral("设备不提供 %1：%2，已略去")
                         .arg(settingName(*read.unreadable.at(i)), outcomeText(read.refusals.value(i))));
}

int readFailure(const ReadResult &read, const QString &what)
{
    if (read.status == Status::Done)
        return ExitOk;
    if (read.status == Status::Cancelled)
        Cli::message(QStringLiteral("%1已取消").arg(what));
    else
        Cli::message(Cli::failureLine(what, read.failure));
    return ExitFailed;
}

int write(const WriteResult &result)
{
    unreadable(result.before);
    if (result.before.status != Status::Done)
        return readFailure(result.before, QStringLiteral("写入前读取设备"));
    if (result.items.isEmpty()) {
        Cli::message(QStringLiteral("设备已与配置相同，没有需要写入的设置"));
        return ExitOk;
    }
    QByteArray listing;
    int failed = 0;
    for (const WriteItem &item : result.items) {
        const Setting &s = *item.setting;
        const QString before = item.before ? valueText(s, *item.before) : QStringLiteral("?");
        listing += QStringLiteral("%1\t%2\t%3 -> %4\t%5\n")
                       .arg(s.key, s.name, before, valueText(s, item.want), stateText(item))
                       .toUtf8();
        if (item.state != WriteState::Verified && item.state != WriteState::Planned) {
            ++failed;
            Cli::message(QStringLiteral("%1：%2").arg(settingName(s), stateText(item)));
        }
    }
    Cli::out(listing);
    if (result.status == Status::Failed)
        Cli::message(QStringLiteral("通信中断，已停止：%1").arg(outcomeText(result.failure)));
    else if (result.status == Status::Cancelled)
        Cli::message(QStringLiteral("已取消"));
    if (result.unitAfter != 0 && !result.items.isEmpty() &&
        result.items.last().setting->kind == Kind::Address &&
        result.items.last().state != WriteState::NotWritten)
        Cli::message(QStringLiteral("设备现在的地址为 %1").arg(result.unitAfter));
    return failed == 0 && result.status == Status::Done ? ExitOk : ExitFailed;
}

} // namespace report
