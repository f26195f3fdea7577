// The settings model: the register map's rows that have a profile key, fixed settings first, then each
// channel's, then the read-only figures.
#include "settingsmodel.h"

#include <QHash>

namespace profile {

namespace {

using device::Encoding;

// Any row that isn't writable becomes Count before its encoding is looked at, so a read-only OnOff
// row is never a Switch; encodings not named below fall to Unsigned.
Kind kindOf(const device::Register &r)
{
    if (!r.writable())
        return Kind::Count;
    switch (r.encoding) {
    case Encoding::OnOff:
        return r.meaning == device::Meaning::Connection ? Kind::Connection : Kind::Switch;
    case Encoding::Byte:
        return Kind::Address;
    case Encoding::Tenths:
        return Kind::Tenths;
    case Encoding::Text:
        return Kind::Text;
    default:
        return Kind::Unsigned;
    }
}

Setting fromRow(const device::Register &r, int channel)
{
    Setting s;
    s.field = QLatin1StringView(r.key);
    // A channel setting's key is its channel name, a dot, then the field: channel 0 with
    // "relay_upper" gives "T1.relay_upper". Fixed rows (channel -1) keep the bare field.
    s.key = channel < 0 ? s.field : channelNames().at(channel) + QLatin1Char('.') + s.field;
    s.name = QString::fromUtf8(r.name);
    s.channel = channel;
    s.reg = r.at(channel);
    s.count = r.count;
    s.kind = kindOf(r);
    s.meaning = r.meaning;
    return s;
}

bool isFixedSetting(const device::Register &r)
{
    return r.key && !r.perChannel && r.writable();
}

// Three passes give the order settings() promises: writable fixed rows, then each per-channel row
// for channel 0, then channel 1, and so on, then keyed rows that are not writable, with channel
// -1. A row without a key never enters the model.
QList<Setting> buildModel()
{
    QList<Setting> model;
    for (const device::Register &r : device::registerMap())
        if (isFixedSetting(r))
            model << fromRow(r, -1);
    for (int c = 0; c < device::ChannelCount; ++c)
        for (const device::Register &r : device::registerMap())
            if (r.key && r.perChannel)
                model << fromRow(r, c);
    for (const device::Register &r : device::registerMap())
        if (r.key && !r.writable())
            model << fromRow(r, -1);
    return model;
}

} // namespace

const QList<Setting> &settings()
{
    // Built once on first call, so the pointers findSetting hands out stay valid for the rest of
    // the program.
    static const QList<Setting> model = buildModel();
    return model;
}

const Setting *findSetting(QStringView key)
{
    // insert replaces, so a repeated key would map to its last setting.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> h;
        for (qsizetype i = 0; i < settings().size(); ++i)
            h.insert(settings().at(i).key, i);
        return h;
    }();
    // An unknown key gives nullptr.
    const auto it = index.constFind(key.toString());
    return it == index.cend() ? nullptr : &settings().at(*it);
}

const QStringList &fixedKeys()
{
    // This uses the same filter as the model's first pass, so it matches the fixed block's order.
    static const QStringList keys = [] {
        QStringList k;
        for (const device::Register &r : device::registerMap())
            if (isFixedSetting(r))
                k << QString::fromLatin1(r.key);
        return k;
    }();
    return keys;
}

const QStringList &channelFields()
{
    // Each field is listed once, not once per channel.
    static const QStringList keys = [] {
        QStringList k;
        for (const device::Register &r : device::registerMap())
            if (r.key && r.perChannel)
                k << QString::fromLatin1(r.key);
        return k;
    }();
    return keys;
}

} // namespace profile
