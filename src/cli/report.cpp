// Shared messages and listings of qm27ctl.
#include "report.h"

#include "cli.h"
#include "words/words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace report {

using namespace profile;

QString settingName(const Setting &s)
{
    // A channel setting gets its channel's name and a space inside the brackets before the
    // setting's name; others get the name alone.
    const QString channel = s.isChannel() ? channelNames().at(s.channel) + QLatin1Char(' ') : QString();
    return Cli::tr("%1（%2%3）").arg(s.key, channel, s.nameText());
}

std::optional<Profile> loadProfile(const QString &path)
{
    QStringList errors;
    // Every error the loader lists is printed with the path in front, even when a profile still
    // came back; only the absence of a profile refuses the file.
    const auto p = load(path, &errors);
    for (const QString &e : std::as_const(errors))
        Cli::message(Cli::tr("%1：%2").arg(path, e));
    if (p)
        return p;
    Cli::message(Cli::tr("配置文件有误，什么也没有发送"));
    return std::nullopt;
}

void unreadable(const ReadResult &read)
{
    // unreadable and refusals are read as parallel lists: refusals.value(i) gives a default
    // outcome where refusals is shorter.
    for (qsizetype i = 0; i < read.unreadable.size(); ++i)
        Cli::message(Cli::tr("设备不提供 %1：%2，已略去")
                         .arg(settingName(*read.unreadable.at(i)), outcomeText(read.refusals.value(i))));
}

int readFailure(const ReadResult &read, const QString &what)
{
    if (read.status == Status::Done)
        return ExitOk;
    if (read.status == Status::Cancelled)
        Cli::message(Cli::tr("%1已取消").arg(what));
    else
        Cli::message(Cli::failureLine(what, read.failure));
    return ExitFailed;
}

QJsonValue jsonValue(const Setting &s, const Value &value)
{
    // valueJson's text is wrapped in brackets so that any JSON value, a bare number or string
    // included, parses as a one-element array; that element is taken back out.
    return QJsonDocument::fromJson("[" + valueJson(s, value) + "]").array().at(0);
}

QString statusCode(Status status)
{
    switch (status) {
    case Status::Done:
        return QStringLiteral("done");
    case Status::Failed:
        return QStringLiteral("failed");
    case Status::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a value outside the enum's cases; it gives an empty string.
    return {};
}

namespace {

// One object per setting of the target that the write concerned: its state, what the device held
// before, what was wanted and what was read back.
QByteArray writeJson(const WriteResult &result, const Profile &target, bool withAddress)
{
    QJsonArray list;
    for (const Setting *s : target.held()) {
        // Read-only settings are never listed, and the address only when withAddress is set.
        if (s->readOnly() || (s->kind == Kind::Address && !withAddress))
            continue;
        const Value want = target.values.value(s->key);
        const auto item = std::find_if(result.items.begin(), result.items.end(),
                                       [s](const WriteItem &i) { return i.setting == s; });
        QJsonObject o;
        o.insert(QStringLiteral("key"), s->key);
        o.insert(QStringLiteral("name"), s->name);
        o.insert(QStringLiteral("wanted"), jsonValue(*s, want));
        // "before" comes from the read made ahead of the write; it is null where that read gave no
        // value.
        const auto before = result.before.profile.values.constFind(s->key);
        o.insert(QStringLiteral("before"), before != result.before.profile.values.cend()
                                               ? jsonValue(*s, *before)
                                               : QJsonValue(QJsonValue::Null));
        if (item != result.items.end()) {
            o.insert(QStringLiteral("state"), stateCode(*item));
            o.insert(QStringLiteral("text"), stateText(*item, Wording::Untranslated));
            if (item->readBack)
                o.insert(QStringLiteral("read_back"), jsonValue(*s, *item->readBack));
            if (item->state == WriteState::Planned)
                o.insert(QStringLiteral("planned"), true);
        } else {
            // Not among the writes: the device held it already, or the read never gave it.
            const bool same = before != result.before.profile.values.cend() && *before == want;
            o.insert(QStringLiteral("state"), same ? QStringLiteral("unchanged") : QStringLiteral("not_written"));
        }
        list.append(o);
    }
    QJsonObject report;
    report.insert(QStringLiteral("status"), statusCode(result.status));
    // "failure" appears only for a failed write; a cancelled one has just its status.
    if (result.status == Status::Failed)
        report.insert(QStringLiteral("failure"),
                      outcomeText(result.failure, Wording::Untranslated));
    if (result.addressTaken)
        report.insert(QStringLiteral("address_taken"), *result.addressTaken);
    report.insert(QStringLiteral("unit_after"), result.unitAfter);
    report.insert(QStringLiteral("settings"), list);
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace

int write(const WriteResult &result, const Profile &target, bool withAddress, bool json)
{
    if (json)
        Cli::out(writeJson(result, target, withAddress));
    // With json, the listing is left off standard output so that only the JSON object is there;
    // messages still go to standard error and the exit code is the same.
    return write(result, !json);
}

int write(const WriteResult &result, bool listing)
{
    // Settings the device refused to read are reported first, even when the read then failed.
    unreadable(result.before);
    if (result.before.status != Status::Done)
        return readFailure(result.before, Cli::tr("写入前读取设备"));
    // An address already answering stops the write before any item; the result is exit 1.
    if (result.addressTaken) {
        Cli::message(Cli::tr("通信地址 %1 上已有设备应答（%2），什么也没有写入：两台设备不能用同一个地址，"
                             "请另选一个地址")
                         .arg(*result.addressTaken)
                         .arg(outcomeText(result.failure)));
        return ExitFailed;
    }
    // No items after a complete read means nothing differed, which is success.
    if (result.items.isEmpty()) {
        Cli::message(Cli::tr("设备已与配置相同，没有需要写入的设置"));
        return ExitOk;
    }
    QByteArray lines;
    int failed = 0;
    for (const WriteItem &item : result.items) {
        const Setting &s = *item.setting;
        // "?" where the item has no value from before.
        const QString before = item.before ? valueText(s, *item.before) : QStringLiteral("?");
        lines += QStringLiteral("%1\t%2\t%3 -> %4\t%5\n")
                     .arg(s.key, s.nameText(), before, valueText(s, item.want), stateText(item))
                     .toUtf8();
        // Planned counts as success, so a dry run that only plans exits 0.
        if (item.state != WriteState::Verified && item.state != WriteState::Planned) {
            ++failed;
            Cli::message(Cli::tr("%1：%2").arg(settingName(s), stateText(item)));
        }
    }
    if (listing)
        Cli::out(lines);
    if (result.status == Status::Failed)
        Cli::message(Cli::tr("通信中断，已停止：%1").arg(outcomeText(result.failure)));
    else if (result.status == Status::Cancelled)
        Cli::message(Cli::tr("已取消"));
    // The new address is reported only when the last item is the address write and its state is
    // neither NotWritten nor Unknown.
    if (result.unitAfter != 0 && !result.items.isEmpty() &&
        result.items.last().setting->kind == Kind::Address &&
        result.items.last().state != WriteState::NotWritten && result.items.last().state != WriteState::Unknown)
        Cli::message(Cli::tr("设备现在的地址为 %1").arg(result.unitAfter));
    // Every item verified or planned, and the run done, gives 0; anything else gives 1.
    return failed == 0 && result.status == Status::Done ? ExitOk : ExitFailed;
}

} // namespace report
