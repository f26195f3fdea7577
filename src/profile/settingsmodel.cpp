// The settings model: the profile's names for the command table's read rows, everything else taken from
// the rows themselves (register, count, the write rows beside them and the kind of value they encode).
#include "settingsmodel.h"

#include <QHash>

namespace profile {

namespace {

struct Naming
{
    const char *readButton; // the read row that names the register
    const char *key;
    const char *name;
};

// clang-format off
constexpr Naming FixedNames[] = {
    {"Command46", "address",            "通信地址"},
    {"Command36", "flash_storage",      "FLASH保存使能"},
    {"Command65", "storage_interval_s", "保存数据间隔(S)"},
    {"Command3",  "reconnect",          "重连设置"},
    {"Command4",  "connection",         "连接方式"},
    {"Command11", "server",             "服务器地址"},
    {"Command19", "update_interval_s",  "测量更新速度(S)"},
    {"Command17", "backlight_s",        "背光时间(S)"},
};
constexpr Naming ChannelNames[] = {
    {"Command93", "relay_alarm",      "继电器温度报警使能"},
    {"Command27", "relay_upper",      "继电器动作值上限"},
    {"Command29", "relay_lower",      "继电器动作值下限"},
    {"Command33", "hysteresis_upper", "回差值上限"},
    {"Command30", "hysteresis_lower", "回差值下限"},
    {"Command67", "calibration",      "温度值校正"},
    {"Command78", "alarm",            "声光报警使能"},
    {"Command72", "alarm_upper",      "声光报警上限"},
    {"Command70", "alarm_lower",      "声光报警下限"},
};
constexpr Naming CountName = {"Command39", "stored_records", "当前保存数据个数"};
// The one switch whose two states are not on and off.
constexpr const char *ConnectionKey = "connection";
// clang-format on

Setting fromRow(const Naming &naming, int channel)
{
    const commands::CommandRow *read = commands::findCommand(QString::fromLatin1(naming.readButton));
    Q_ASSERT(read && read->function == 3);
    Setting s;
    s.field = QLatin1StringView(naming.key);
    s.key = channel < 0 ? s.field : channelNames().at(channel) + QLatin1Char('.') + s.field;
    s.name = QString::fromUtf8(naming.name);
    s.channel = channel;
    s.reg = quint16(read->reg + (channel < 0 ? 0 : channel));
    s.count = read->readCount;
    s.read = read;
    for (const commands::CommandRow &row : commands::commandTable()) {
        if (row.function != 6 || row.reg != read->reg)
            continue;
        if (row.source == commands::Source::On)
            s.writeOn = &row;
        else if (row.source == commands::Source::Off)
            s.writeOff = &row;
        else
            s.write = &row;
    }
    if (s.writeOn && s.writeOff)
        s.kind = s.field == QLatin1StringView(ConnectionKey) ? Kind::Connection : Kind::Switch;
    else if (s.write && s.write->source == commands::Source::ByteBox)
        s.kind = Kind::Address;
    else if (s.write && s.write->source == commands::Source::TenthsBox)
        s.kind = Kind::Tenths;
    else if (s.write)
        s.kind = Kind::Unsigned;
    else if (s.count > 1)
        s.kind = Kind::Text; // written whole by its own function-16 builder
    else
        s.kind = Kind::Count;
    return s;
}

QList<Setting> buildModel()
{
    QList<Setting> model;
    for (const Naming &n : FixedNames)
        model << fromRow(n, -1);
    for (int c = 0; c < commands::ChannelCount; ++c)
        for (const Naming &n : ChannelNames)
            model << fromRow(n, c);
    model << fromRow(CountName, -1);
    return model;
}

} // namespace

const QStringList &channelNames()
{
    static const QStringList names = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                      QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"),
                                      QStringLiteral("ST"), QStringLiteral("SRH")};
    return names;
}

const QList<Setting> &settings()
{
    static const QList<Setting> model = buildModel();
    return model;
}

const Setting *findSetting(QStringView key)
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> h;
        for (qsizetype i = 0; i < settings().size(); ++i)
            h.insert(settings().at(i).key, i);
        return h;
    }();
    const auto it = index.constFind(key.toString());
    return it == index.cend() ? nullptr : &settings().at(*it);
}

const QStringList &fixedKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Naming &n : FixedNames)
            k << QString::fromLatin1(n.key);
        return k;
    }();
    return keys;
}

const QStringList &channelFields()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Naming &n : ChannelNames)
            k << QString::fromLatin1(n.key);
        return k;
    }();
    return keys;
}

} // namespace profile
