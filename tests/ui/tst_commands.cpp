// Requests built from the window's command table, typed values, the clock block and the server-address
// block, compared byte for byte with frames whose CRC is completed here as the link completes it.
#include "commands/commands.h"
#include "link/rtuframe.h"
#include "support/fixedclock.h"
#include "ui/commandtable.h"

#include <QSet>
#include <QTest>

using namespace commands;
using namespace ui;

namespace {

// Checks the requests that the commands functions build: single-register reads and writes from
// command-table rows, typed numbers in several locales, the clock block and the server-address
// block. Each test is data-driven: a `_data` slot fills named rows and the slot of the same name
// fetches them and builds one request. Builders leave the last two frame bytes zero. completed()
// puts the CRC there as the link does before sending, so expected frames can be written out in
// full or finished with rtu::withCrc. Refused input is checked by its message and by an empty
// frame.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// What the link does before transmitting: the CRC of all bytes but the last two goes into them.
QByteArray completed(QByteArray frame)
{
    // fillCrc works in place on the copy taken by value, so the request's own frame stays with
    // zeroed check bytes for the tests that look at them.
    rtu::fillCrc(frame);
    return frame;
}

// Builds one single-register request as a button press would. Locale defaults to C and unit to 0,
// which is why every expected frame here starts with 00.
Request build(const QString &button, int channel, const QString &typed, const QLocale &locale = QLocale::c(),
              quint8 unit = 0)
{
    const CommandRow *row = findCommand(button);
    // A misspelt button name in a data row ends the whole run with the name shown, instead of
    // failing later on a null row.
    if (!row)
        qFatal("no row %s", qPrintable(button));
    return buildSingleRegister(*row, unit, channel, typed, locale);
}

// The refusal text for a channel row when no channel from 0 to 7 is chosen; noChannel compares it
// exactly.
const QString ChooseChannel = QStringLiteral("请选择通道");

} // namespace

// Slots come in pairs: `name_data` declares columns and rows, and `name` runs once per row through
// QFETCH.
class TstCommands : public QObject
{
    Q_OBJECT
private slots:
    void tableRows();
    void fixedRegisters_data();
    void fixedRegisters();
    void channelRegisters_data();
    void channelRegisters();
    void typedValues_data();
    void typedValues();
    void refusalMessages_data();
    void refusalMessages();
    void noChannel_data();
    void noChannel();
    void unitAddress_data();
    void unitAddress();
    void unitChangesByteZero();
    void clockFrame_data();
    void clockFrame();
    void clockRefusesAnInvalidReading();
    void clockText();
    void serverAddress_data();
    void serverAddress();
    void serverAddressRefused_data();
    void serverAddressRefused();
};

// Checks the table's shape: every button name is unique and findCommand returns that very row, so
// a duplicate name could never shadow another.
void TstCommands::tableRows()
{
    QSet<QString> buttons;
    for (const CommandRow &row : commandTable()) {
        const QString name = QString::fromLatin1(row.button);
        QVERIFY2(!buttons.contains(name), qPrintable(name));
        buttons.insert(name);
        QCOMPARE(findCommand(name), &row);

        const bool typed = row.source == Source::Typed;
        // A value box exists exactly when the row writes typed text; rows that write a fixed value
        // or read have none.
        QCOMPARE(row.valueBox != nullptr, typed);
        // Function 3 rows only read, take no value and must say how to read the reply (a nonzero
        // reply kind). Every other row is a function 6 write with a value source and reply kind 0,
        // so the table holds no third function.
        if (row.function == 3) {
            QCOMPARE(row.source, Source::None);
            QVERIFY2(row.replyKind != 0, qPrintable(name));
        } else {
            QCOMPARE(row.function, quint8(6));
            QVERIFY(row.source != Source::None);
            QCOMPARE(row.replyKind, quint8(0));
        }
        if (row.channelBox) {
            // Eight channels per block; the last block ends at 257.
            QVERIFY2(row.reg() >= 170 && row.reg() <= 250 && row.reg() % 10 == 0, qPrintable(name));
        }
    }
    // Unknown and empty names give null, which build() turns into a fatal error.
    QVERIFY(!findCommand(u"Command999"));
    QVERIFY(!findCommand(u""));
}

void TstCommands::fixedRegisters_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("kind");

    struct Row
    {
        const char *button, *wire;
        int kind;
    };
    // Each wire frame is unit 0, the function, the register in two bytes, two value bytes and the
    // CRC low byte first. For example Command36 reads register 0x14 with count 1, and Command37
    // and Command38 write 1 and 0 to that same register.
    const Row rows[] = {
        {"Command46", "00 03 00 01 00 01 D4 1B", 1},  {"Command36", "00 03 00 14 00 01 C5 DF", 51},
        {"Command37", "00 06 00 14 00 01 09 DF", 0},  {"Command38", "00 06 00 14 00 00 C8 1F", 0},
        {"Command65", "00 03 00 15 00 01 94 1F", 30}, {"Command39", "00 03 00 16 00 01 64 1F", 52},
        {"Command3", "00 03 00 2C 00 01 44 12", 7},   {"Command1", "00 06 00 2C 00 01 88 12", 0},
        {"Command2", "00 06 00 2C 00 00 49 D2", 0},   {"Command4", "00 03 00 33 00 01 75 D4", 3},
        {"Command9", "00 06 00 33 00 01 B9 D4", 0},   {"Command10", "00 06 00 33 00 00 78 14", 0},
        {"Command19", "00 03 00 5A 00 01 A5 C8", 46}, {"Command17", "00 03 00 5B 00 01 F4 08", 45},
        {"Command97", "00 06 00 5C 00 01 89 C9", 0},  {"Command86", "00 06 00 5C 00 00 48 09", 0},
        {"Command84", "00 06 00 5D 00 01 D8 09", 0},  {"Command85", "00 06 00 5D 00 00 19 C9", 0},
        {"Command11", "00 03 00 46 00 0F E5 CA", 8},
    };
    // The button name doubles as the row name, so a failure names the command directly.
    for (const Row &r : rows)
        QTest::newRow(r.button) << QString::fromLatin1(r.button) << hex(r.wire) << r.kind;
}

void TstCommands::fixedRegisters()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, wire);
    QFETCH(int, kind);

    // Fixed rows ignore the channel and the typed text.
    const Request req = build(button, -1, QStringLiteral("junk"));
    QVERIFY2(req.ok(), qPrintable(req.error));
    QCOMPARE(req.frame.size(), 8);
    // The builder leaves the check bytes zero; only completed() may fill them.
    QCOMPARE(req.frame.right(2), QByteArray(2, '\0'));
    QCOMPARE(completed(req.frame), wire);
    QCOMPARE(int(req.replyKind), kind);
    // Eight bytes are watched for these single-register requests, the full frame length.
    QCOMPARE(req.monitorCount, 8);

    // Pressing twice gives the same request: nothing toggles.
    QCOMPARE(build(button, -1, QString()).frame, req.frame);
}

void TstCommands::channelRegisters_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("kind");

    struct Row
    {
        const char *name, *button;
        int channel;
        const char *typed, *wire;
        int kind;
    };
    // Full frames spelled out for the device; the rest give bytes 0 to 5 and get their CRC here.
    const Row spelled[] = {
        {"26 T1 25.5", "Command26", 0, "25.5", "00 06 00 B4 00 FF 88 7D", 0},
        {"71 SRH -5", "Command71", 7, "-5", "00 06 01 01 FF CE 18 43", 0},
        {"70 ST", "Command70", 6, "", "00 03 01 00 00 01 84 27", 34},
        {"70 SRH", "Command70", 7, "", "00 03 01 01 00 01 D5 E7", 34},
        {"70 T1", "Command70", 0, "", "00 03 00 FA 00 01 A5 EA", 34},
        {"66 T3 -12.7", "Command66", 2, "-12.7", "00 06 00 DE FF 81 69 B1", 0},
        {"66 T1 20 beyond caption", "Command66", 0, "20", "00 06 00 DC 00 C8 48 77", 0},
        {"73 T6 100", "Command73", 5, "100", "00 06 00 F5 03 E8 98 97", 0},
        {"92 T1", "Command92", 0, "", "00 06 00 AA 00 01 69 FB", 0},
        {"91 SRH", "Command91", 7, "", "00 06 00 B1 00 00 D8 3C", 0},
        {"93 T2", "Command93", 1, "", "00 03 00 AB 00 01 F4 3B", 41},
    };
    for (const Row &r : spelled)
        QTest::newRow(r.name) << QString::fromLatin1(r.button) << r.channel << QString::fromUtf8(r.typed)
                              << hex(r.wire) << r.kind;

    // These six-byte bodies get their CRC from rtu::withCrc, computed independently of fillCrc, so
    // the two CRC routines check each other.
    const Row bodies[] = {
        {"27 T2", "Command27", 1, "", "00 03 00 B5 00 01", 15},
        {"28 T3 20", "Command28", 2, "20", "00 06 00 C0 00 C8", 0},
        {"29 T4", "Command29", 3, "", "00 03 00 C1 00 01", 16},
        {"33 T5", "Command33", 4, "", "00 03 00 CC 00 01", 47},
        {"34 T6 1.5", "Command34", 5, "1.5", "00 06 00 CD 00 0F", 0},
        {"30 ST", "Command30", 6, "", "00 03 00 D8 00 01", 48},
        {"31 SRH 0.5", "Command31", 7, "0.5", "00 06 00 D9 00 05", 0},
        {"67 SRH", "Command67", 7, "", "00 03 00 E3 00 01", 31},
        {"78 T1", "Command78", 0, "", "00 03 00 E6 00 01", 37},
        {"79 T2", "Command79", 1, "", "00 06 00 E7 00 01", 0},
        {"80 T3", "Command80", 2, "", "00 06 00 E8 00 00", 0},
        {"72 SRH", "Command72", 7, "", "00 03 00 F7 00 01", 33},
        {"71 ST 20", "Command71", 6, "20", "00 06 01 00 00 C8", 0},
    };
    for (const Row &r : bodies)
        QTest::newRow(r.name) << QString::fromLatin1(r.button) << r.channel << QString::fromUtf8(r.typed)
                              << rtu::withCrc(hex(r.wire)) << r.kind;
}

void TstCommands::channelRegisters()
{
    QFETCH(QString, button);
    QFETCH(int, channel);
    QFETCH(QString, typed);
    QFETCH(QByteArray, wire);
    QFETCH(int, kind);

    // The data rows never use the default locale, so "25.5" and "0.5" are read with a point.
    const Request req = build(button, channel, typed);
    QVERIFY2(req.ok(), qPrintable(req.error));
    QCOMPARE(completed(req.frame), wire);
    QCOMPARE(int(req.replyKind), kind);
    // Channel rows also watch 8 bytes, like fixed rows.
    QCOMPARE(req.monitorCount, 8);
}

// Bytes 4 and 5 of a write, or empty when the value must be refused.
void TstCommands::typedValues_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("content");

    struct Row
    {
        const char *name, *button, *locale, *typed, *content;
    };
    // Rows give the expected value bytes in hex; an empty string means the value must be refused,
    // because hex("") is empty and typedValues tests for that.
    const Row rows[] = {
        // communication address: a byte
        {"addr 5", "Command47", "C", "5", "00 05"},
        {"addr 255", "Command47", "C", "255", "00 FF"},
        {"addr 2.5 to even", "Command47", "C", "2.5", "00 02"},
        {"addr 3.5 to even", "Command47", "C", "3.5", "00 04"},
        {"addr blanks", "Command47", "C", "  7 ", "00 07"},
        {"addr plus sign", "Command47", "C", "+7", "00 07"},
        {"addr 255.4", "Command47", "C", "255.4", "00 FF"},
        {"addr -0.4 is 0", "Command47", "C", "-0.4", "00 00"},
        {"addr 255.5 rounds out", "Command47", "C", "255.5", ""},
        {"addr 256", "Command47", "C", "256", ""},
        {"addr -1", "Command47", "C", "-1", ""},
        {"addr letters", "Command47", "C", "abc", ""},
        {"addr empty", "Command47", "C", "", ""},
        {"addr blanks only", "Command47", "C", "   ", ""},
        // unsigned values
        {"interval 300", "Command64", "C", "300", "01 2C"},
        {"interval 65535", "Command64", "C", "65535", "FF FF"},
        {"interval 0", "Command64", "C", "0", "00 00"},
        {"interval 65536", "Command64", "C", "65536", ""},
        {"interval -1", "Command64", "C", "-1", ""},
        {"backlight 0", "Command16", "C", "0", "00 00"},
        {"update 10", "Command18", "C", "10", "00 0A"},
        // tenths, halves to even
        {"0.25", "Command26", "C", "0.25", "00 02"},
        {"0.75", "Command26", "C", "0.75", "00 08"},
        {"-0.25", "Command26", "C", "-0.25", "FF FE"},
        {"1.25", "Command26", "C", "1.25", "00 0C"},
        {"12.25", "Command26", "C", "12.25", "00 7A"},
        {"-12.7", "Command26", "C", "-12.7", "FF 81"},
        {"3276.7", "Command26", "C", "3276.7", "7F FF"},
        {"-3276.8", "Command26", "C", "-3276.8", "80 00"},
        {"-3276.85", "Command26", "C", "-3276.85", "80 00"},
        {"3276.75", "Command26", "C", "3276.75", ""},
        {"3300", "Command26", "C", "3300", ""},
        {"-3276.86", "Command26", "C", "-3276.86", ""},
        // notations
        {"5.", "Command26", "C", "5.", "00 32"},
        {".5", "Command26", "C", ".5", "00 05"},
        {"point only", "Command26", "C", ".", ""},
        {"two points", "Command26", "C", "1.2.3", ""},
        {"exponent", "Command26", "C", "1e3", ""},
        {"inf", "Command26", "C", "inf", ""},
        {"nan", "Command26", "C", "nan", ""},
        {"hex", "Command26", "C", "0x10", ""},
        {"group separator", "Command26", "C", "1,000", ""},
        {"inner blank", "Command26", "C", "1 2", ""},
        {"double sign", "Command26", "C", "--5", ""},
        {"sign alone", "Command26", "C", "-", ""},
        {"trailing text", "Command26", "C", "5kg", ""},
        {"German comma", "Command26", "de_DE", "12,25", "00 7A"},
        {"German 1.000 not one", "Command26", "de_DE", "1.000", ""},
        {"German negative", "Command26", "de_DE", "-0,25", "FF FE"},
        {"French point too", "Command26", "fr_FR", "25.5", "00 FF"},
        {"Chinese", "Command26", "zh_CN", "-5", "FF CE"},
        {"full-width digits", "Command26", "zh_CN", "２５．５", "00 FF"},
        {"full-width minus", "Command26", "zh_CN", "－５", "FF CE"},
        {"ideographic blanks", "Command26", "zh_CN",
         "\u3000"
         "25.5\u3000",
         "00 FF"},
    };
    // The locale string goes to QLocale's constructor in typedValues; "C" there gives the C
    // locale.
    for (const Row &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.button) << QString::fromLatin1(r.locale)
                              << QString::fromUtf8(r.typed) << hex(r.content);
    // Beyond the range of a double: still a number to the user, so refused as out of range.
    QTest::newRow("400 digits") << "Command26"
                                << "C" << QString(400, u'9') << QByteArray();
    // Too small for a double: 0, like any fraction below a twentieth.
    QTest::newRow("tiny fraction") << "Command26"
                                   << "C"
                                   << "-0." + QString(400, u'0') + "1" << hex("00 00");
}

void TstCommands::typedValues()
{
    QFETCH(QString, button);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QByteArray, content);

    // Channel 0 is passed so that channel rows get past the channel check and only the typed text
    // decides.
    const Request req = build(button, 0, typed, QLocale(locale));
    if (content.isEmpty()) {
        // The frame's hex is printed on failure so an accepted value that should have been refused
        // shows what was built.
        QVERIFY2(!req.ok(), qPrintable(req.frame.toHex(' ')));
        QVERIFY(req.frame.isEmpty());
        return;
    }
    QVERIFY2(req.ok(), qPrintable(req.error));
    // Bytes 4 and 5 are the written value, high byte first; the bytes before them depend only on
    // the row and were checked elsewhere.
    QCOMPARE(req.frame.mid(4, 2), content);
    QCOMPARE(req.replyKind, quint8(0));

    // Every text the builder accepts must also parse on its own with parseTypedNumber under the
    // same locale.
    const std::optional<double> number = parseTypedNumber(typed, QLocale(locale));
    QVERIFY(number.has_value());
}

void TstCommands::refusalMessages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    // Messages quote the text as typed, without surrounding blanks (see the 65536 row), and append
    // the allowed range.
    QTest::newRow("letters") << "Command47"
                             << "abc" << QStringLiteral("“abc”不是有效的数值。\n请输入 0 到 255 之间的数。");
    QTest::newRow("256") << "Command47"
                         << "256" << QStringLiteral("“256”超出范围。\n请输入 0 到 255 之间的数。");
    QTest::newRow("empty") << "Command47"
                           << "" << QStringLiteral("没有输入数值。\n请输入 0 到 255 之间的数。");
    QTest::newRow("65536") << "Command64"
                           << " 65536 " << QStringLiteral("“65536”超出范围。\n请输入 0 到 65535 之间的数。");
    QTest::newRow("3300") << "Command73"
                          << "3300"
                          << QStringLiteral(
                                 "“3300”超出范围。\n请输入 -3276.8 到 3276.7 之间的数（精确到 0.1）。");
    // The range in the message is written in the user's locale, here with decimal commas.
    QTest::newRow("German range")
        << "Command66"
        << "3300,5"
        << QStringLiteral("“3300,5”超出范围。\n请输入 -3276,8 到 3276,7 之间的数（精确到 0,1）。");
    // Text longer than 40 characters is cut to its first 40 with an ellipsis inside the quotes.
    QTest::newRow("long text elided")
        << "Command64" << QString(100, u'x')
        << QStringLiteral("“%1…”不是有效的数值。\n请输入 0 到 65535 之间的数。").arg(QString(40, u'x'));
}

void TstCommands::refusalMessages()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // Only a German row uses a comma; the others read the same in both locales.
    const QLocale locale(typed.contains(u',') ? QStringLiteral("de_DE") : QStringLiteral("C"));
    const Request req = build(button, 0, typed, locale);
    QCOMPARE(req.error, message);
    QVERIFY(req.frame.isEmpty());
}

// Channel -1 means none chosen and 8 is past SRH; both are refused.
void TstCommands::noChannel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("typed");

    QTest::newRow("read") << "Command70" << -1 << "";
    QTest::newRow("on") << "Command92" << -1 << "";
    QTest::newRow("tenths write") << "Command66" << -1 << "10";
    // The channel is checked before the typed value, since "abc" still yields the channel message.
    QTest::newRow("bad value too") << "Command71" << -1 << "abc";
    QTest::newRow("past SRH") << "Command79" << 8 << "";
}

void TstCommands::noChannel()
{
    QFETCH(QString, button);
    QFETCH(int, channel);
    QFETCH(QString, typed);

    const Request req = build(button, channel, typed);
    QCOMPARE(req.error, ChooseChannel);
    QVERIFY(req.frame.isEmpty());
}

// Unit addresses run from 0 to 247 and must be whole: "5.0" is accepted as 5, but "2.5" is refused
// instead of rounded as the Command47 address is.
void TstCommands::unitAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit"); // -1: refused

    QTest::newRow("initial 0") << "0" << 0;
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("blanks") << " 12 " << 12;
    QTest::newRow("5.0 is whole") << "5.0" << 5;
    QTest::newRow("247") << "247" << 247;
    QTest::newRow("248") << "248" << -1;
    QTest::newRow("x") << "x" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("2.5") << "2.5" << -1;
    // 256 is refused outright, never taken modulo 256 to give 0.
    QTest::newRow("256 wraps not") << "256" << -1;
}

void TstCommands::unitAddress()
{
    QFETCH(QString, text);
    QFETCH(int, unit);

    // parseUnitAddress and unitAddressError are checked to agree: no number exactly when there is
    // a message.
    const std::optional<quint8> parsed = parseUnitAddress(text, QLocale::c());
    const QString error = unitAddressError(text, QLocale::c());
    if (unit < 0) {
        QVERIFY(!parsed);
        QVERIFY(error.contains(QStringLiteral("0 到 247")));
        // An empty text has nothing to quote, so only non-empty texts must appear in quotes.
        if (!text.isEmpty())
            QVERIFY(error.contains(QStringLiteral("“%1”").arg(text)));
    } else {
        QCOMPARE(parsed, std::optional<quint8>(quint8(unit)));
        QVERIFY(error.isEmpty());
    }
}

void TstCommands::unitChangesByteZero()
{
    // For every table row, unit 5 instead of unit 0 changes byte 0 and nothing else. Channel 2 and
    // the text "12" are valid for every row, so each build must succeed. The CRC bytes are still
    // zero here, so they cannot differ.
    for (const CommandRow &row : commandTable()) {
        const Request at0 = buildSingleRegister(row, 0, 2, QStringLiteral("12"), QLocale::c());
        const Request at5 = buildSingleRegister(row, 5, 2, QStringLiteral("12"), QLocale::c());
        QVERIFY2(at0.ok() && at5.ok(), row.button);
        QByteArray expected = at0.frame;
        expected[0] = 5;
        QCOMPARE(at5.frame, expected);
    }

    // The clock and server-address builders take the unit as their second argument and put it in
    // byte 0 too.
    QCOMPARE(quint8(buildClockWrite(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), 5).frame[0]), quint8(5));
    const Request www = buildServerAddressWrite(QStringLiteral("AB"), 5);
    QCOMPARE(quint8(www.frame[0]), quint8(5));
    // The inner CRC covers the changed unit byte too.
    QCOMPARE(www.frame.left(39), rtu::withCrc(www.frame.left(37)));
}

void TstCommands::clockFrame_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("wire");

    // The test days are 5, 10 and 11 March 2024, dated without a time zone given to QDateTime.
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    };
    // Every clock frame is a function 0x10 write of 7 registers (0x0E = 14 data bytes) at 0x3C.
    // The fields are year in two digits, month, day, hour, minute, weekday and second, each
    // written digit for digit in hex, so day 10 is 00 10 and minute 59 is 00 59. By these rows
    // Monday is 1, Tuesday 2, Saturday 6 and Sunday 7.
    const auto body = [](const char *fields) { return rtu::withCrc(hex("00 10 00 3C 00 07 0E") + hex(fields)); };
    QTest::newRow("Tuesday 2024-03-05 14:07:09")
        << at(2024, 3, 5, 14, 7, 9)
        << hex("00 10 00 3C 00 07 0E 00 24 00 03 00 05 00 14 00 07 00 02 00 09 18 15");
    QTest::newRow("Sunday") << at(2024, 3, 10, 8, 30, 0) << body("00 24 00 03 00 10 00 08 00 30 00 07 00 00");
    QTest::newRow("Monday") << at(2024, 3, 11, 8, 30, 0) << body("00 24 00 03 00 11 00 08 00 30 00 01 00 00");
    QTest::newRow("year 2000") << at(2000, 1, 1, 0, 0, 0)
                               << body("00 00 00 01 00 01 00 00 00 00 00 06 00 00");
    QTest::newRow("year 2099") << at(2099, 12, 31, 23, 59, 59)
                               << body("00 99 00 12 00 31 00 23 00 59 00 04 00 59");
    QTest::newRow("minute 5") << at(2024, 3, 5, 14, 5, 9)
                              << body("00 24 00 03 00 05 00 14 00 05 00 02 00 09");
    QTest::newRow("minute 0") << at(2024, 3, 5, 14, 0, 9)
                              << body("00 24 00 03 00 05 00 14 00 00 00 02 00 09");
    QTest::newRow("minute 59") << at(2024, 3, 5, 14, 59, 9)
                               << body("00 24 00 03 00 05 00 14 00 59 00 02 00 09");
    QTest::newRow("midnight") << at(2024, 3, 5, 0, 7, 9) << body("00 24 00 03 00 05 00 00 00 07 00 02 00 09");
    QTest::newRow("23 h") << at(2024, 3, 5, 23, 7, 9) << body("00 24 00 03 00 05 00 23 00 07 00 02 00 09");
}

void TstCommands::clockFrame()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, wire);

    const Request req = buildClockWrite(when, 0);
    QVERIFY2(req.ok(), qPrintable(req.error));
    // 23 bytes: 7 header bytes, 14 data bytes and 2 CRC bytes, all of them watched.
    QCOMPARE(req.frame.size(), 23);
    QCOMPARE(completed(req.frame), wire);
    QCOMPARE(req.monitorCount, 23);
    QCOMPARE(req.replyKind, quint8(0));
}

void TstCommands::clockRefusesAnInvalidReading()
{
    // A default-constructed QDateTime is invalid, and the builder must refuse it and build no
    // frame.
    const Request refused = buildClockWrite(QDateTime(), 0);
    QVERIFY(!refused.ok());
    QVERIFY(refused.frame.isEmpty());
}

void TstCommands::clockText()
{
    // clockText pads every field to two digits and joins them with Chinese unit characters.
    QCOMPARE(commands::clockText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
             QStringLiteral("2024年03月05日14时07分09秒"));
    QCOMPARE(commands::clockText(QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))),
             QStringLiteral("2000年01月01日00时00分00秒"));
    QCOMPARE(commands::clockText(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))),
             QStringLiteral("2099年12月31日23时59分59秒"));
}

void TstCommands::serverAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("request"); // the 39-byte request proper, CRC included

    // The 30 data bytes hold the text, zero padding and, last, its length: 02 for "AB", 0x1D (29)
    // for 29 characters and 0 when empty. After them comes the request's own CRC.
    QTest::newRow("AB") << "AB" << hex("00 10 00 46 00 0F 1E 41 42") + QByteArray(27, '\0') + hex("02 9F 8A");
    QTest::newRow("empty") << "" << rtu::withCrc(hex("00 10 00 46 00 0F 1E") + QByteArray(30, '\0'));
    const QByteArray chars29 = "\"mqtt.example.org\",6023 ~x!9";
    // The 29 characters include quotes, a comma, a blank, tilde and exclamation mark, so printable
    // ASCII punctuation passes.
    QTest::newRow("29 characters") << QString::fromLatin1(chars29 + "Z")
                                   << rtu::withCrc(hex("00 10 00 46 00 0F 1E") + chars29 + "Z" + hex("1D"));
}

void TstCommands::serverAddress()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, request);
    QCOMPARE(request.size(), 39);

    const Request req = buildServerAddressWrite(text, 0);
    QVERIFY2(req.ok(), qPrintable(req.error));
    // 51 bytes go out: the 39-byte request, ten zero bytes, then the two check bytes that the link
    // fills.
    QCOMPARE(req.frame.size(), 51);
    // Only the 39 bytes of the request proper are watched.
    QCOMPARE(req.monitorCount, 39);
    QCOMPARE(req.replyKind, quint8(0));
    // On the wire: the request, then twelve zero bytes, the last two being the link's CRC over the rest.
    QCOMPARE(completed(req.frame), request + QByteArray(12, '\0'));
}

void TstCommands::serverAddressRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // part of the message

    // Thirty characters would leave no room for the length byte, so at most 29 are kept.
    QTest::newRow("30 characters") << QString(30, u'a') << QStringLiteral("最多保存 29 个字符");
    QTest::newRow("Chinese") << QStringLiteral("\"服务器.cn\",6023") << QStringLiteral("“服”");
    QTest::newRow("Latin-1") << QStringLiteral("caf\u00e9.fr") << QStringLiteral("“é”");
    // Printable ASCII only. A character outside it is quoted in the message, while a control
    // character is named by its U+ code.
    QTest::newRow("TAB") << QStringLiteral("a\tb") << QStringLiteral("U+0009");
    QTest::newRow("DEL") << QStringLiteral("a\x7f") << QStringLiteral("U+007F");
    // The emoji is one character made of two UTF-16 units, and the message must quote it whole.
    QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80")
                           << QString::fromUtf8("“\xF0\x9F\x98\x80”");
}

void TstCommands::serverAddressRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, named);

    const Request req = buildServerAddressWrite(text, 0);
    // Every refusal builds no frame, and its message names the offending character or the limit.
    QVERIFY(!req.ok());
    QVERIFY(req.frame.isEmpty());
    QVERIFY2(req.error.contains(named), qPrintable(req.error));
}

// The tests build requests only and create no widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstCommands)
#include "tst_commands.moc"
