// Profile values: JSON out in model order, JSON in with every key, type and range checked, values as
// text, register contents to values and values to write requests through the register map's encodings.
#include "profile.h"

#include "device/codec.h"
#include "device/rtuframe.h"
#include "files/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace profile {

namespace {

// The value the top-level "format" key must hold: toJson writes it, and fromJson turns away any
// file whose "format" is not exactly this string.
const QString FormatName = QStringLiteral("qm27-profile");

// Gives a tenths value as a decimal with exactly one place, so 235 becomes "23.5", 30 becomes
// "3.0" and -5 becomes "-0.5"; a whole number still reads as a tenths value in the file.
QString tenthsJson(int tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

QByteArray jsonString(const QString &text)
{
    // QJsonDocument escapes exactly as JSON wants; the array brackets come off again.
    const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Only the two array brackets are cut off; the string's own quotes stay, so a"b comes back as
    // "a\"b" with its quotes and escape.
    return a.mid(1, a.size() - 2);
}

// Shows a value the way the file wrote it, for an error line; an absent key gets a translated
// marker instead of an empty quote.
QString compact(const QJsonValue &v)
{
    if (v.isUndefined())
        return QCoreApplication::translate("profile", "（缺少）");
    // The same one-element array trick as jsonString, so strings keep their quotes and objects
    // keep their braces.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(a.mid(1, a.size() - 2));
    // Long values are cut: a 50-character value shows its first 40 characters and an ellipsis.
    if (s.size() > 40)
        s = s.left(40) + QChar(0x2026);
    return s;
}

// A message of several lines on one: a line ending in a Chinese full stop runs straight on, one ending in
// ASCII punctuation (an English sentence) goes on after a blank.
QString oneLine(const QString &text)
{
    QString out;
    // Every line feed is dropped. One that follows a character below 0x80 becomes a space; one
    // that follows a CJK full stop, or that opens the text, vanishes. "a.\nb" gives "a. b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\n'))
            out += text.at(i);
        else if (i > 0 && text.at(i - 1).unicode() < 0x80)
            out += QLatin1Char(' ');
    }
    return out;
}

// Inclusive bounds in the units the profile file uses; a tenths setting is bounded in whole units,
// such as 12.5 rather than 125.
struct Range
{
    double low, high;
};

// Address settings are bounded by the RTU unit-address limits rather than by a register encoding.
// Tenths settings divide the encoding's range by 10, so an encoding range of, say, -400 to 1250
// becomes -40 to 125.
Range rangeOf(const Setting &s)
{
    if (s.kind == Kind::Address)
        return {double(rtu::MinUnitAddress), double(rtu::MaxUnitAddress)};
    const device::Range r = device::rangeOf(s.entry().encoding);
    if (s.kind == Kind::Tenths)
        return {r.low / 10.0, r.high / 10.0};
    return {double(r.low), double(r.high)};
}

// A number for a numeric setting, or nothing when it is out of range or has more decimals than allowed.
std::optional<Value> numberValue(const Setting &s, double v)
{
    // NaN and the infinities are turned away before any rounding or comparison.
    if (!std::isfinite(v))
        return std::nullopt;
    const Range r = rangeOf(s);
    // Tenths: v times 10 must lie within 1e-6 of a whole number, so 23.5 gives 235 and passes,
    // while 23.45 gives 234.5 and fails. The bounds are checked in tenths against
    // device::TenthsRange.
    if (s.kind == Kind::Tenths) {
        const double tenths = std::round(v * 10.0);
        if (std::fabs(v * 10.0 - tenths) > 1e-6 || tenths < device::TenthsRange.low ||
            tenths > device::TenthsRange.high)
            return std::nullopt;
        // The value is held as an integer count of tenths, which is the form valueText and
        // buildWrite expect.
        return Value{int(tenths), {}};
    }
    // Every other numeric kind takes whole numbers inside the inclusive range: 3.0 passes, 3.5
    // fails, and so does high + 1.
    if (v != std::floor(v) || v < r.low || v > r.high)
        return std::nullopt;
    return Value{int(v), {}};
}

// The only check is device::serverAddressRefusal. A non-empty refusal goes into *error, so error
// must not be null. The number part of the value is always 0.
std::optional<Value> textValue(const QString &text, QString *error)
{
    const QString refusal = device::serverAddressRefusal(text);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return std::nullopt;
    }
    return Value{0, text};
}

// A value of the file for setting s, or an error line naming path.
std::optional<Value> jsonValue(const Setting &s, const QJsonValue &v, const QString &path,
                               QStringList *errors)
{
    // Appends exactly one error line and returns nothing, so each case can simply return refuse().
    // A reason, when given, goes in parentheses and is folded onto one line by oneLine.
    const auto refuse = [&](const QString &why = {}) -> std::optional<Value> {
        if (why.isEmpty())
            *errors << QCoreApplication::translate("profile", "%1：应为%2，实际为 %3")
                           .arg(path, allowedText(s), compact(v));
        else
            *errors << QCoreApplication::translate("profile", "%1：应为%2，实际为 %3（%4）")
                           .arg(path, allowedText(s), compact(v),
                                oneLine(why));
        return std::nullopt;
    };
    switch (s.kind) {
    // Only a JSON boolean is accepted here. 1 or "true" is refused, though parseValueText accepts
    // them from typed input.
    case Kind::Switch:
        if (!v.isBool())
            return refuse();
        return Value{v.toBool() ? 1 : 0, {}};
    // Only the exact, case-sensitive "domain" (1) or "ip" (0) is accepted. toString of a
    // non-string is empty, so numbers and booleans fall through to refuse.
    case Kind::Connection:
        if (v.toString() == QLatin1String("domain"))
            return Value{1, {}};
        if (v.toString() == QLatin1String("ip"))
            return Value{0, {}};
        return refuse();
    // Text is refused when the JSON value is not a string, or with the reason textValue gives.
    case Kind::Text: {
        if (!v.isString())
            return refuse();
        QString why;
        const auto value = textValue(v.toString(), &why);
        return value ? value : refuse(why);
    }
    // All other kinds, tenths and address included, need a JSON number. The string "5" is refused
    // even though it would be in range.
    default: {
        if (!v.isDouble())
            return refuse();
        const auto value = numberValue(s, v.toDouble());
        return value ? value : refuse();
    }
    }
}

// Reports each key of o that is not in allowed, with the dotted prefix of its object, and lists
// the keys that are allowed. Matching is case-sensitive. It never stops the reading, so every
// unknown key in the file is reported in one pass.
void checkKeys(const QJsonObject &o, const QStringList &allowed, const QString &prefix, QStringList *errors)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            *errors << QCoreApplication::translate("profile", "%1%2：未知的键（可用的键：%3）")
                           .arg(prefix, it.key(), allowed.join(QStringLiteral(", ")));
}

// The dotted path an error line names, matching where toJson puts the setting: read-only ones
// under figures, channel ones under settings.channels (their key already carries the channel), the
// rest under settings.
QString settingPath(const Setting &s)
{
    if (s.readOnly())
        return QStringLiteral("figures.") + s.key;
    if (s.isChannel())
        return QStringLiteral("settings.channels.") + s.key;
    return QStringLiteral("settings.") + s.key;
}

// What went wrong in the JSON syntax, in words.
QString syntaxErrorText(QJsonParseError::ParseError error)
{
    // Maps each Qt JSON parse error to a short phrase. NoError, and any value not listed, falls
    // through to a general syntax-error text.
    switch (error) {
    // The message names both a missing comma and a missing closing brace; the array case below
    // does the same with its bracket.
    case QJsonParseError::UnterminatedObject:
        return QCoreApplication::translate("profile", "缺少分隔各项的逗号，或对象缺少结尾的 }");
    case QJsonParseError::MissingNameSeparator:
        return QCoreApplication::translate("profile", "键之后缺少冒号");
    case QJsonParseError::UnterminatedArray:
        return QCoreApplication::translate("profile", "缺少分隔各项的逗号，或数组缺少结尾的 ]");
    case QJsonParseError::MissingValueSeparator:
        return QCoreApplication::translate("profile", "缺少分隔各项的逗号");
    case QJsonParseError::IllegalValue:
        return QCoreApplication::translate("profile", "无效的值");
    case QJsonParseError::TerminationByNumber:
        return QCoreApplication::translate("profile", "文件在数字处意外结束");
    case QJsonParseError::IllegalNumber:
        return QCoreApplication::translate("profile", "无效的数字");
    case QJsonParseError::IllegalEscapeSequence:
        return QCoreApplication::translate("profile", "无效的转义序列");
    case QJsonParseError::IllegalUTF8String:
        return QCoreApplication::translate("profile", "文本不是有效的 UTF-8");
    case QJsonParseError::UnterminatedString:
        return QCoreApplication::translate("profile", "文本缺少结尾的引号");
    case QJsonParseError::MissingObject:
        return QCoreApplication::translate("profile", "应为一个 JSON 对象");
    case QJsonParseError::DeepNesting:
        return QCoreApplication::translate("profile", "嵌套层数过多");
    case QJsonParseError::DocumentTooLarge:
        return QCoreApplication::translate("profile", "文件过大");
    case QJsonParseError::GarbageAtEnd:
        return QCoreApplication::translate("profile", "JSON 结束之后还有多余的内容");
    case QJsonParseError::NoError:
        break;
    }
    return QCoreApplication::translate("profile", "语法错误");
}

// "第 3 行第 14 列" for a byte offset into json: lines counted from 1 at each line feed, columns in
// characters from 1.
QString positionText(const QByteArray &json, qsizetype offset)
{
    // Clamping keeps a past-the-end offset from reading beyond the buffer, and turns the -1 that
    // fromJson passes for an error at offset 0 into 0.
    offset = std::clamp<qsizetype>(offset, 0, json.size());
    const QByteArrayView before(json.constData(), offset);
    // lastIndexOf gives -1 when there is no line feed, so the first line starts at byte 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    qsizetype column = 1;
    // Only lead bytes are counted, so a three-byte UTF-8 character moves one column. In "ab中c",
    // 'c' sits at byte 5 and gets column 4.
    for (qsizetype i = lineStart; i < offset; ++i)
        if ((quint8(json.at(i)) & 0xC0) != 0x80) // not a UTF-8 continuation byte
            ++column;
    // The line is the number of line feeds before the offset, plus one.
    return QCoreApplication::translate("profile", "第 %1 行第 %2 列").arg(before.count('\n') + 1).arg(column);
}

// Every key that is given twice in one object of a document that QJsonDocument accepted (it would keep
// the last and say nothing), as "settings.storage_interval_s" with the line of the repeat.
QStringList duplicateKeys(const QByteArray &json)
{
    // One open object or array. wantKey is true at an object's start and after each comma. lastKey
    // names the member whose value is being read, so a child's path can be built from it.
    struct Level
    {
        bool object = false;
        QString path;
        QSet<QString> keys;
        bool wantKey = false; // the next string is a key
        QString lastKey;
        int index = 0; // arrays: the element being read
    };
    QList<Level> levels;
    QStringList found;
    int line = 1;
    // A byte scan with a stack of levels, not a second parser. It relies on QJsonDocument having
    // accepted the text already, so brackets balance and every string is closed.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        switch (c) {
        // Line feeds inside strings never reach this case, because each string is skipped whole
        // below.
        case '\n':
            ++line;
            break;
        case '{':
        case '[': {
            QString path;
            if (!levels.isEmpty()) {
                const Level &parent = levels.last();
                // A child of an object takes the parent's key, so a channels object inside
                // settings becomes "settings.channels". A child of an array takes an index, such
                // as "list[2]".
                path = parent.object ? (parent.path.isEmpty() ? parent.lastKey : parent.path + u'.' + parent.lastKey)
                                     : QStringLiteral("%1[%2]").arg(parent.path).arg(parent.index);
            }
            // A new object expects a key first; a new array does not.
            levels.append({c == '{', path, {}, c == '{', {}, 0});
            break;
        }
        case '}':
        case ']':
            if (!levels.isEmpty())
                levels.removeLast();
            break;
        case ',':
            if (!levels.isEmpty()) {
                Level &level = levels.last();
                // In an object a comma means the next string is a key; in an array it moves to the
                // next element's index.
                if (level.object)
                    level.wantKey = true;
                else
                    ++level.index;
            }
            break;
        case '"': {
            // Finds the closing quote, stepping over each backslash and the character it escapes,
            // so \" does not end the string.
            qsizetype end = i + 1;
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            // Only strings in key position are checked. Value strings and strings in arrays are
            // skipped unread.
            if (!levels.isEmpty() && levels.last().object && levels.last().wantKey) {
                Level &level = levels.last();
                // raw keeps both quotes, which lets it be parsed as a JSON string when it holds
                // escapes.
                const QByteArray raw = json.mid(i, end - i + 1);
                // Escapes ("\u0061") name the same key as the plain text: decoded as JSON decodes them.
                const QString key = raw.contains('\\')
                                        ? QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString()
                                        : QString::fromUtf8(raw.mid(1, raw.size() - 2));
                // Clearing wantKey stops the member's value string from being taken as a key
                // before the next comma.
                level.wantKey = false;
                level.lastKey = key;
                // Keys are compared after decoding and only within one object; the same key in two
                // sibling objects is not a repeat.
                if (level.keys.contains(key))
                    found << QCoreApplication::translate(
                                 "profile", "%1：同一个键出现了两次（第 %2 行），无法确定用哪一个")
                                 .arg(level.path.isEmpty() ? key : level.path + u'.' + key)
                                 .arg(line);
                level.keys.insert(key);
            }
            // i lands on the closing quote, and the loop's ++i steps past it.
            i = end;
            break;
        }
        default:
            break;
        }
    }
    return found;
}

} // namespace

// Goes through settings() in model order rather than through the values hash, so compare and
// everything that lists held settings see a stable order.
QList<const Setting *> Profile::held() const
{
    QList<const Setting *> out;
    for (const Setting &s : settings())
        if (values.contains(s.key))
            out << &s;
    return out;
}

// The text form used in the file and in messages. Any non-zero number reads as true or "domain";
// tenths get one decimal place; other numbers print as integers.
QString valueText(const Setting &s, const Value &v)
{
    switch (s.kind) {
    case Kind::Switch:
        return v.number ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Connection:
        return v.number ? QStringLiteral("domain") : QStringLiteral("ip");
    case Kind::Tenths:
        return tenthsJson(v.number);
    case Kind::Text:
        return v.text;
    default:
        return QString::number(v.number);
    }
}

// Only text and connection values are quoted. The rest are JSON literals as they stand: true,
// 23.5, 12.
QByteArray valueJson(const Setting &s, const Value &v)
{
    if (s.kind == Kind::Text || s.kind == Kind::Connection)
        return jsonString(valueText(s, v));
    return valueText(s, v).toUtf8();
}

QString allowedText(const Setting &s)
{
    // The phrase that follows "应为" in error lines. The default case takes its bounds from rangeOf,
    // so address and encoded settings each show their own range.
    switch (s.kind) {
    case Kind::Switch:
        return QCoreApplication::translate("profile", " true 或 false");
    case Kind::Connection:
        return QCoreApplication::translate("profile", " \"domain\"（域名）或 \"ip\"");
    case Kind::Tenths:
        return QCoreApplication::translate("profile", " %1 到 %2 之间的数（精确到 0.1）")
            .arg(device::tenthsText(device::TenthsRange.low), device::tenthsText(device::TenthsRange.high));
    case Kind::Text:
        return QCoreApplication::translate("profile", "最多 %1 个半角字符的文本")
            .arg(device::MaxServerAddressLength);
    default: {
        const Range r = rangeOf(s);
        return QCoreApplication::translate("profile", " %1 到 %2 之间的整数").arg(r.low).arg(r.high);
    }
    }
}

std::optional<Value> parseValueText(const Setting &s, const QString &text, QString *error)
{
    // Trimmed and lower-cased for the keyword kinds, so " ON " counts as a switch value of 1. The
    // text kind below uses the original text, keeping its case and spaces.
    const QString t = text.trimmed().toLower();
    std::optional<Value> value;
    switch (s.kind) {
    case Kind::Switch:
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("on"))
            value = Value{1, {}};
        else if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("off"))
            value = Value{0, {}};
        break;
    case Kind::Connection:
        if (t == QLatin1String("domain"))
            value = Value{1, {}};
        else if (t == QLatin1String("ip"))
            value = Value{0, {}};
        break;
    case Kind::Text: {
        QString why;
        value = textValue(text, &why);
        // A refused text returns at once with its own reason, so it skips the general message at
        // the end.
        if (!value) {
            *error = QCoreApplication::translate("profile", "%1：%2",
                                                 "a setting's key and why its value is refused")
                         .arg(s.key, oneLine(why));
            return std::nullopt;
        }
        break;
    }
    default:
        // Parsed with the C locale, so "23.5" uses a decimal point whatever the system locale.
        // Text that does not parse, or a value out of range, leaves value empty.
        if (const auto n = commands::parseTypedNumber(text, QLocale::c()))
            value = numberValue(s, *n);
        break;
    }
    // Any kind that produced no value gets one general message, which quotes the input exactly as
    // typed.
    if (!value)
        *error =
            QCoreApplication::translate("profile", "%1：应为%2，实际为“%3”").arg(s.key, allowedText(s), text);
    return value;
}

// Text settings decode every word. Others decode only the first, and an empty list reads as 0
// through value(0).
Value decodeWords(const Setting &s, const QList<quint16> &words)
{
    const device::Encoding encoding = s.entry().encoding;
    if (encoding == device::Encoding::Text)
        return {0, device::decodeText(words)};
    return {device::decodeWord(encoding, words.value(0)), {}};
}

commands::Request buildWrite(const Setting &s, const Value &v, quint8 unit)
{
    // Read-only settings are turned away before any encoding is tried.
    if (s.readOnly())
        return commands::refused(QCoreApplication::translate("profile", "%1 只能读取").arg(s.nameText()));
    const device::Register &r = s.entry();
    commands::Request request;
    if (r.encoding == device::Encoding::Text) {
        // The request alone, without the twelve zero bytes the window sends after it.
        const QString refusal = device::serverAddressRefusal(v.text);
        if (!refusal.isEmpty())
            return commands::refused(refusal);
        request.frame = device::serverAddressRequest(unit, v.text);
        // monitorCount is taken before the chop, so in both branches it counts the frame together
        // with its two check bytes.
        request.monitorCount = int(request.frame.size());
        request.frame.chop(2); // the runner appends the check
        return request;
    }
    // On/off registers get 1 for any non-zero number.
    const int number = r.encoding == device::Encoding::OnOff ? (v.number ? 1 : 0) : v.number;
    // encodeWord gives nothing for a number the encoding cannot hold; the refusal then uses the
    // same wording as a parse error.
    const std::optional<quint16> word = device::encodeWord(r.encoding, number);
    if (!word)
        return commands::refused(QCoreApplication::translate("profile", "%1：应为%2，实际为 %3")
                                     .arg(s.key, allowedText(s), valueText(s, v)));
    // A negative channel, as on a setting without one, is sent as channel 0.
    request.frame = device::writeRequest(unit, r, std::max(0, s.channel), *word);
    request.monitorCount = int(request.frame.size()) + 2;
    return request;
}

QList<Difference> compare(const Profile &file, const Profile &device, bool withAddress)
{
    QList<Difference> out;
    // Goes through the settings the file holds, in model order. Read-only settings are skipped,
    // and so is the address unless withAddress is set.
    for (const Setting *s : file.held()) {
        if (s->readOnly() || (s->kind == Kind::Address && !withAddress))
            continue;
        const Value want = file.values.value(s->key);
        const auto it = device.values.constFind(s->key);
        // A setting the device did not report comes out with no device value; equal values produce
        // no Difference at all.
        if (it == device.values.cend())
            out << Difference{s, want, std::nullopt};
        else if (*it != want)
            out << Difference{s, want, *it};
    }
    return out;
}

QByteArray toJson(const Profile &p)
{
    // Built by hand rather than with QJsonObject, which orders keys alphabetically. This keeps the
    // model's order and a fixed layout of indentation and lines.
    QByteArray out;
    const auto line = [&out](int indent, const QByteArray &text) {
        out += QByteArray(2 * indent, ' ') + text;
    };
    out += "{\n";
    line(1, "\"format\": " + jsonString(FormatName) + ",\n");
    line(1, "\"version\": " + QByteArray::number(FormatVersion) + ",\n");
    // A negative unit and an invalid time are written as null, and fromJson accepts null for both.
    line(1, "\"source\": {\"port\": " + jsonString(p.port) + ", \"unit\": " +
                (p.unit < 0 ? QByteArray("null") : QByteArray::number(p.unit)) + ", \"time\": " +
                (p.time.isValid() ? jsonString(p.time.toString(Qt::ISODate)) : QByteArray("null")) + "},\n");

    QList<QByteArray> fixed;
    // Fixed settings come in fixedKeys order, and only those the profile holds. The lookup is
    // dereferenced only for a held key.
    for (const QString &key : fixedKeys()) {
        const Setting *s = findSetting(key);
        if (p.has(key))
            fixed << jsonString(key) + ": " + valueJson(*s, p.values.value(key));
    }
    QList<QByteArray> channels;
    // Each channel goes on one line with its held fields. A channel with none is left out, and so
    // is the whole channels object when no channel holds anything.
    for (const QString &channel : channelNames()) {
        QList<QByteArray> fields;
        for (const QString &field : channelFields()) {
            const QString key = channel + QLatin1Char('.') + field;
            if (p.has(key))
                fields << jsonString(field) + ": " + valueJson(*findSetting(key), p.values.value(key));
        }
        if (!fields.isEmpty())
            channels << QByteArray(8, ' ') + jsonString(channel) + ": {" + fields.join(", ") + "}";
    }
    line(1, "\"settings\": {");
    QList<QByteArray> entries;
    for (const QByteArray &f : fixed)
        entries << QByteArray(4, ' ') + f;
    if (!channels.isEmpty())
        entries << QByteArray(4, ' ') + "\"channels\": {\n" + channels.join(",\n") + "\n    }";
    // An empty settings object closes as "}," on the same line instead of spreading over two.
    out += entries.isEmpty() ? QByteArray("},\n") : "\n" + entries.join(",\n") + "\n  },\n";

    // figures holds only stored_records, which is also the only key fromJson reads back from it.
    const Setting *count = findSetting(QStringLiteral("stored_records"));
    line(1, "\"figures\": {");
    if (p.has(count->key))
        out += jsonString(count->key) + ": " + valueJson(*count, p.values.value(count->key));
    out += "}\n}\n";
    return out;
}

std::optional<Profile> fromJson(const QByteArray &json, QStringList *errors)
{
    // errs gathers content errors so all of them are reported together. Syntax, repeated keys, a
    // non-object top level, format and version each stop the reading at once.
    QStringList errs;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        // Qt's offset is just past the character it stumbled on, except for garbage after the end.
        const qsizetype at = pe.error == QJsonParseError::GarbageAtEnd ? pe.offset : pe.offset - 1;
        *errors << QCoreApplication::translate("profile", "不是有效的 JSON：%1：%2")
                       .arg(positionText(json, at), syntaxErrorText(pe.error));
        return std::nullopt;
    }
    // Runs only after the syntax check, because the key scanner relies on valid JSON.
    if (const QStringList repeated = duplicateKeys(json); !repeated.isEmpty()) {
        *errors << repeated;
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *errors << QCoreApplication::translate("profile", "文件的顶层应为一个 JSON 对象");
        return std::nullopt;
    }
    const QJsonObject top = doc.object();
    if (top.value(QLatin1String("format")) != QJsonValue(FormatName)) {
        *errors << QCoreApplication::translate(
                       "profile", "format：应为 \"qm27-profile\"，实际为 %1（这不是 QM27 配置文件）")
                       .arg(compact(top.value(QLatin1String("format"))));
        return std::nullopt;
    }
    const QJsonValue version = top.value(QLatin1String("version"));
    const double vnum = version.toDouble(-1);
    if (!version.isDouble() || vnum != std::floor(vnum) || vnum < 1) {
        *errors << QCoreApplication::translate("profile", "version：应为 1 到 %1 之间的整数，实际为 %2")
                       .arg(FormatVersion)
                       .arg(compact(version));
        return std::nullopt;
    }
    // A newer version gets its own message that names both versions, rather than the general range
    // message.
    if (vnum > FormatVersion) {
        *errors << QCoreApplication::translate(
                       "profile", "version：文件的版本 %1 比本程序能读的版本 %2 新，请使用新版程序")
                       .arg(compact(version))
                       .arg(FormatVersion);
        return std::nullopt;
    }
    // Unknown top-level keys are reported, but the known sections are still read, so more errors
    // can be listed.
    checkKeys(top,
              {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("source"),
               QStringLiteral("settings"), QStringLiteral("figures")},
              QString(), &errs);

    // Starts empty; a missing or null port, unit or time keeps the Profile's defaults.
    Profile p;
    const QJsonValue source = top.value(QLatin1String("source"));
    if (source.isObject()) {
        const QJsonObject o = source.toObject();
        checkKeys(o, {QStringLiteral("port"), QStringLiteral("unit"), QStringLiteral("time")},
                  QStringLiteral("source."), &errs);
        const QJsonValue port = o.value(QLatin1String("port")), unit = o.value(QLatin1String("unit")),
                         time = o.value(QLatin1String("time"));
        if (port.isString())
            p.port = port.toString();
        else if (!port.isUndefined() && !port.isNull())
            errs << QCoreApplication::translate("profile", "source.port：应为文本，实际为 %1")
                        .arg(compact(port));
        const double u = unit.toDouble(-1);
        // The unit must be a whole number from 0 to MaxUnitAddress, so 3.5 or -1 is refused; null
        // and a missing key are allowed.
        if (unit.isDouble() && u == std::floor(u) && u >= 0 && u <= commands::MaxUnitAddress)
            p.unit = int(u);
        else if (!unit.isUndefined() && !unit.isNull())
            errs << QCoreApplication::translate("profile", "source.unit：应为 0 到 %1 之间的整数，实际为 %2")
                        .arg(commands::MaxUnitAddress)
                        .arg(compact(unit));
        if (time.isString())
            p.time = QDateTime::fromString(time.toString(), Qt::ISODate);
        // Time text that does not parse as ISO 8601 is refused, and so is any non-text value other
        // than null.
        if ((time.isString() && !p.time.isValid()) ||
            (!time.isString() && !time.isUndefined() && !time.isNull()))
            errs << QCoreApplication::translate("profile", "source.time：应为 ISO 8601 时间文本，实际为 %1")
                        .arg(compact(time));
    } else if (!source.isUndefined() && !source.isNull()) {
        errs << QCoreApplication::translate("profile", "source：应为 JSON 对象，实际为 %1")
                    .arg(compact(source));
    }

    // A valid value is stored under the setting's key; an invalid one adds its error line through
    // jsonValue and stores nothing.
    const auto take = [&](const Setting *s, const QJsonValue &v) {
        if (const auto value = jsonValue(*s, v, settingPath(*s), &errs))
            p.values.insert(s->key, *value);
    };

    const QJsonValue settingsValue = top.value(QLatin1String("settings"));
    if (settingsValue.isObject()) {
        const QJsonObject o = settingsValue.toObject();
        QStringList allowed = fixedKeys();
        allowed << QStringLiteral("channels");
        checkKeys(o, allowed, QStringLiteral("settings."), &errs);
        // Only keys named by fixedKeys are read; any others were already reported by checkKeys.
        for (const QString &key : fixedKeys())
            if (o.contains(key))
                take(findSetting(key), o.value(key));
        // A missing channels object is fine, but null is refused here, unlike the null that source
        // accepts.
        const QJsonValue channels = o.value(QLatin1String("channels"));
        if (channels.isObject()) {
            const QJsonObject co = channels.toObject();
            checkKeys(co, channelNames(), QStringLiteral("settings.channels."), &errs);
            for (const QString &channel : channelNames()) {
                if (!co.contains(channel))
                    continue;
                const QString prefix = QStringLiteral("settings.channels.") + channel;
                const QJsonValue fields = co.value(channel);
                // A channel that is not an object is reported, and the remaining channels are
                // still read.
                if (!fields.isObject()) {
                    errs << QCoreApplication::translate("profile", "%1：应为 JSON 对象，实际为 %2")
                                .arg(prefix, compact(fields));
                    continue;
                }
                const QJsonObject fo = fields.toObject();
                checkKeys(fo, channelFields(), prefix + QLatin1Char('.'), &errs);
                for (const QString &field : channelFields())
                    if (fo.contains(field))
                        take(findSetting(channel + QLatin1Char('.') + field), fo.value(field));
            }
        } else if (!channels.isUndefined()) {
            errs << QCoreApplication::translate("profile", "settings.channels：应为 JSON 对象，实际为 %1")
                        .arg(compact(channels));
        }
    } else if (!settingsValue.isUndefined()) {
        errs << QCoreApplication::translate("profile", "settings：应为 JSON 对象，实际为 %1")
                    .arg(compact(settingsValue));
    }

    // figures, like settings, may be missing, but null is refused.
    const QJsonValue figures = top.value(QLatin1String("figures"));
    if (figures.isObject()) {
        const QJsonObject o = figures.toObject();
        checkKeys(o, {QStringLiteral("stored_records")}, QStringLiteral("figures."), &errs);
        if (o.contains(QLatin1String("stored_records")))
            take(findSetting(QStringLiteral("stored_records")), o.value(QLatin1String("stored_records")));
    } else if (!figures.isUndefined()) {
        errs << QCoreApplication::translate("profile", "figures：应为 JSON 对象，实际为 %1")
                    .arg(compact(figures));
    }

    // Any error at all means no profile; the values gathered so far are discarded.
    if (!errs.isEmpty()) {
        *errors << errs;
        return std::nullopt;
    }
    return p;
}

std::optional<Profile> load(const QString &path, QStringList *errors)
{
    QString error;
    std::optional<QByteArray> json;
    // "-" reads standard input. Both sources are read through files::readWhole with the
    // MaxFileBytes limit.
    if (path == QLatin1String("-")) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            json = files::readWhole(in, MaxFileBytes, &error);
        else
            error = files::reasonText(in.errorString());
    } else {
        json = files::readWhole(path, MaxFileBytes, &error);
    }
    // Read errors get their own prefix; all content errors come from fromJson.
    if (!json) {
        *errors << QCoreApplication::translate("profile", "无法读取：%1").arg(error);
        return std::nullopt;
    }
    return fromJson(*json, errors);
}

} // namespace profile
