// The profile core on the simulated device model: the settings model against the command table, JSON
// out and in (every kind of bad profile, files that are not profiles), read all with block reads and with the one-register fallback,
// compare, write with verify, the address rule, a device that goes away half-way, and cancel.
#include "device/codec.h"
#include "bus/deviceio.h"
#include "simrunner.h"
#include "words/words.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace profile;

namespace {

// Runs a full read of every setting on a fresh Batch over the runner to completion. The memory
// records which blocks the device refused, so passing the same memory again changes the requests
// sent.
Profile readAll(SimRunner &runner, BlockMemory &memory, quint8 unit = 1)
{
    Batch batch(runner, {});
    const ReadResult r = finish(readSettings(batch, unit, allSettings(), memory));
    // QCOMPARE returns from the function it is in, which cannot compile in a function returning
    // Profile, so it runs inside a lambda; a failure is still recorded.
    [&] { QCOMPARE(r.status, Status::Done); }();
    return r.profile;
}

// A profile where every writable setting differs from the simulated device's factory values.
Profile changedEverywhere()
{
    Profile p;
    for (const Setting &s : settings()) {
        Value v;
        switch (s.kind) {
        case Kind::Switch:
            v.number = 0; // factory: on
            break;
        case Kind::Connection:
            v.number = 0; // factory: domain
            break;
        case Kind::Address:
            v.number = 7;
            break;
        // Adding the register gives each unsigned setting its own value, e.g. register 21 gets
        // 321, so a write that lands in the wrong register shows up.
        case Kind::Unsigned:
            v.number = 300 + s.reg;
            break;
        case Kind::Tenths:
            // E.g. register 183 gets -238, stored as quint16(-238), which
            // writeOnlyDifferencesAndVerify checks.
            v.number = -55 - s.reg; // negative tenths travel as two's complement
            break;
        case Kind::Text:
            v.text = QStringLiteral("10.0.0.9,502");
            break;
        case Kind::Count:
            // The record count is a figure, not a writable setting. The profile therefore holds
            // settings().size() - 1 values: 80 of the 81.
            continue;
        }
        p.values.insert(s.key, v);
    }
    return p;
}

QByteArray withSettings(const QByteArray &settingsJson)
{
    // The minimal valid header around a settings object, so a bad-profile row fails only for its
    // settings part.
    return R"({"format": "qm27-profile", "version": 1, "settings": )" + settingsJson + "}";
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void modelFollowsCommandTable_data();
    void modelFollowsCommandTable();
    void jsonRoundTrip();
    void jsonShape();
    void badProfile_data();
    void badProfile();
    void loadRefusesWhatIsNoProfile_data();
    void loadRefusesWhatIsNoProfile();
    void readPlanCoversMapInFewestRequests();
    void readAllFallsBackPerBlock_data();
    void readAllFallsBackPerBlock();
    void refusedSettingLeftOut();
    void compareSkipsAddressAndFigures();
    void writeOnlyDifferencesAndVerify();
    void writeNothingCostsOneRead();
    void serverAddressWriteIsTheRequestAlone();
    void writeAddressOnlyWhenAskedAndLast_data();
    void writeAddressOnlyWhenAskedAndLast();
    void writeReportsMismatchAndRefusal();
    void lostWriteReplyIsReadBack_data();
    void lostWriteReplyIsReadBack();
    void newAddressWrittenOnlyWhereNobodyAnswers_data();
    void newAddressWrittenOnlyWhereNobodyAnswers();
    void deviceGoneHalfWay_data();
    void deviceGoneHalfWay();
    void cancelStopsAfterRequestInFlight();
    void parseValueText_data();
    void parseValueText();
};

void TestProfile::modelFollowsCommandTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("kind");
    QTest::newRow("address") << "address" << 1 << int(Kind::Address);
    QTest::newRow("flash") << "flash_storage" << 20 << int(Kind::Switch);
    QTest::newRow("interval") << "storage_interval_s" << 21 << int(Kind::Unsigned);
    QTest::newRow("connection") << "connection" << 51 << int(Kind::Connection);
    QTest::newRow("server") << "server" << 70 << int(Kind::Text);
    QTest::newRow("backlight") << "backlight_s" << 91 << int(Kind::Unsigned);
    QTest::newRow("T1 relay") << "T1.relay_alarm" << 170 << int(Kind::Switch);
    QTest::newRow("T3 upper") << "T3.relay_upper" << 182 << int(Kind::Tenths);
    QTest::newRow("SRH lower alarm") << "SRH.alarm_lower" << 257 << int(Kind::Tenths);
    QTest::newRow("records") << "stored_records" << 22 << int(Kind::Count);
}

void TestProfile::modelFollowsCommandTable()
{
    QFETCH(QString, key);
    QFETCH(int, reg);
    QFETCH(int, kind);
    const Setting *s = findSetting(key);
    QVERIFY(s);
    QCOMPARE(int(s->reg), reg);
    QCOMPARE(int(s->kind), kind);
    // 8 fixed settings, 9 for each of 8 channels, the record count; relay tests and the clock are not
    // settings.
    QCOMPARE(settings().size(), 8 + 9 * 8 + 1);
    for (const Setting &each : settings())
        QVERIFY(each.reg != 92 && each.reg != 93 && each.reg != device::ClockRegister);
}

void TestProfile::jsonRoundTrip()
{
    SimRunner runner;
    // quint16(-3) is 65533, the two's complement that reads back as the tenths value -3, i.e.
    // -0.3.
    runner.device.setRegister(183, quint16(-3), 0); // T4.relay_upper -0.3
    runner.device.setRegister(21, 300, 0);
    BlockMemory memory;
    Profile read = readAll(runner, memory);
    // Port, unit and time do not come from the device; setting them makes the round trip cover the
    // source fields too.
    read.port = QStringLiteral("/dev/ttyUSB0");
    read.unit = 1;
    read.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);

    QStringList errors;
    const auto loaded = fromJson(toJson(read), &errors);
    QVERIFY2(loaded, qPrintable(errors.join('\n')));
    QCOMPARE(loaded->values, read.values);
    QCOMPARE(loaded->port, read.port);
    QCOMPARE(loaded->unit, 1);
    QCOMPARE(loaded->time, read.time);
    QCOMPARE(loaded->values.value(QStringLiteral("T4.relay_upper")).number, -3);
    // Serialising the loaded profile gives the same bytes, so equal profiles give identical files.
    QCOMPARE(toJson(*loaded), toJson(read));
}

void TestProfile::jsonShape()
{
    SimRunner runner;
    BlockMemory memory;
    const QByteArray json = toJson(readAll(runner, memory));
    const QJsonObject top = QJsonDocument::fromJson(json).object();
    QCOMPARE(top.value("format").toString(), QStringLiteral("qm27-profile"));
    QCOMPARE(top.value("version").toInt(), 1);
    const QJsonObject s = top.value("settings").toObject();
    QCOMPARE(s.value("address").toInt(), 1);
    QCOMPARE(s.value("flash_storage").toBool(), true);
    QCOMPARE(s.value("connection").toString(), QStringLiteral("domain"));
    // The simulated device's factory values: address 1, flash storage on, domain connection, a
    // quoted host with a port, 20.0 for SRH's lower relay limit and 1024 records. The record count
    // lands under figures, not settings.
    QCOMPARE(s.value("server").toString(), QStringLiteral("\"example.com\",6023"));
    QCOMPARE(s.value("channels").toObject().keys().size(), 8);
    QCOMPARE(s.value("channels").toObject().value("SRH").toObject().value("relay_lower").toDouble(), 20.0);
    QCOMPARE(top.value("figures").toObject().value("stored_records").toInt(), 1024);
    // Tenths carry one decimal even when whole.
    QVERIFY(json.contains("\"relay_upper\": 100.0,"));
    QVERIFY(json.contains("\"calibration\": 0.0,"));
}

void TestProfile::badProfile_data()
{
    QTest::addColumn<QByteArray>("json");
    // A substring the joined errors must contain: a path into the document, a range, or a
    // position.
    QTest::addColumn<QString>("named"); // what the error line must name
    QTest::newRow("not json") << QByteArray("{\"format\": ") << "JSON";
    QTest::newRow("syntax error: line and column")
        << QByteArray("{\n  \"format\": \"qm27-profile\"\n  \"version\": 1\n}") << "第 3 行第 3 列";
    QTest::newRow("syntax error in Chinese") << QByteArray("{\"format\": \"qm27-profile}") << "缺少结尾的引号";
    QTest::newRow("a key twice") << withSettings(R"({"storage_interval_s": 0,
                                                      "storage_interval_s": 62})")
                                 << "settings.storage_interval_s：同一个键出现了两次（第 2 行）";
    QTest::newRow("a key twice in a channel")
        << withSettings(R"({"channels": {"T1": {"alarm": true, "alarm": false}}})") << "settings.channels.T1.alarm";
    QTest::newRow("a key twice, once escaped")
        << QByteArray(R"({"format": "qm27-profile", "version": 1, "vers\u0069on": 1})") << "version：同一个键";
    QTest::newRow("not an object") << QByteArray("[1]") << "对象";
    QTest::newRow("wrong format") << QByteArray(R"({"format": "other", "version": 1})") << "format";
    QTest::newRow("newer version") << QByteArray(R"({"format": "qm27-profile", "version": 2})") << "version";
    // A version given as text is refused even though its content is 1.
    QTest::newRow("version text") << QByteArray(R"({"format": "qm27-profile", "version": "1"})") << "version";
    QTest::newRow("unknown top key") << QByteArray(R"({"format": "qm27-profile", "version": 1, "extra": 1})")
                                     << "extra";
    QTest::newRow("unknown setting") << withSettings(R"({"adress": 3})") << "settings.adress";
    QTest::newRow("unknown channel") << withSettings(R"({"channels": {"T7": {}}})") << "settings.channels.T7";
    QTest::newRow("unknown field") << withSettings(R"({"channels": {"T1": {"upper": 1.0}}})")
                                   << "settings.channels.T1.upper";
    QTest::newRow("channel not object")
        << withSettings(R"({"channels": {"T1": 5}})") << "settings.channels.T1";
    QTest::newRow("switch as number") << withSettings(R"({"flash_storage": 1})") << "settings.flash_storage";
    // Addresses run 1 to 247; 0 and 248 lie just outside that range.
    QTest::newRow("address 0") << withSettings(R"({"address": 0})") << "1 到 247";
    QTest::newRow("address 248") << withSettings(R"({"address": 248})") << "settings.address";
    QTest::newRow("address fraction") << withSettings(R"({"address": 1.5})") << "settings.address";
    // 65536 is one over the largest 16-bit value.
    QTest::newRow("interval too big") << withSettings(R"({"storage_interval_s": 65536})") << "0 到 65535";
    QTest::newRow("interval negative")
        << withSettings(R"({"storage_interval_s": -1})") << "storage_interval_s";
    QTest::newRow("interval as text")
        << withSettings(R"({"storage_interval_s": "300"})") << "storage_interval_s";
    // 3276.8 is one tenth over 3276.7, the largest tenths value a signed 16-bit register holds
    // (32767 / 10).
    QTest::newRow("tenths too big") << withSettings(R"({"channels": {"ST": {"alarm_upper": 3276.8}}})")
                                    << "settings.channels.ST.alarm_upper";
    // Tenths allow one decimal only; 0.25 has two.
    QTest::newRow("tenths two decimals")
        << withSettings(R"({"channels": {"T2": {"calibration": 0.25}}})") << "精确到 0.1";
    QTest::newRow("connection") << withSettings(R"({"connection": "dns"})") << "settings.connection";
    QTest::newRow("server too long") << withSettings(R"({"server": "123456789012345678901234567890"})")
                                     << "settings.server";
    QTest::newRow("server not ascii") << withSettings(R"({"server": "例子.com"})") << "settings.server";
    // Figures are checked as well, even though they are never written.
    QTest::newRow("records negative") << QByteArray(R"({"format": "qm27-profile", "version": 1,
                                          "figures": {"stored_records": -1}})")
                                      << "figures.stored_records";
    QTest::newRow("source unit") << QByteArray(R"({"format": "qm27-profile", "version": 1,
                                     "source": {"unit": "one"}})")
                                 << "source.unit";
}

void TestProfile::badProfile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, named);
    QStringList errors;
    // Failure must come with at least one error line.
    QVERIFY(!fromJson(json, &errors));
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.join('\n').contains(named), qPrintable(errors.join('\n')));
}

void TestProfile::loadRefusesWhatIsNoProfile_data()
{
    QTest::addColumn<QByteArray>("start");   // the file's first bytes
    QTest::addColumn<qint64>("size");        // the file's size, made up with zero bytes after start
    QTest::addColumn<bool>("pipe");          // a named pipe in its place instead, nobody writing
    QTest::addColumn<QString>("named");
    const QByteArray valid = withSettings(R"({"reconnect": false})");
    // The spaces alone would still parse as valid JSON. Because the size exceeds the limit, the
    // file is refused by size, and the garbage never gives a second, parse error.
    QTest::newRow("a valid profile, then spaces and garbage past the limit")
        << valid + QByteArray(int(profile::MaxFileBytes), ' ') + "GARBAGE" << qint64(-1) << false
        << "文件过大";
    // The file is resized to 100,000,000 bytes after the short valid start.
    QTest::newRow("100 MB") << valid << qint64(100) * 1000 * 1000 << false << "文件过大";
    // A pipe with no writer would block a plain open or read, so load must refuse it by file type.
    QTest::newRow("named pipe") << QByteArray() << qint64(-1) << true << "不是普通文件";
}

void TestProfile::loadRefusesWhatIsNoProfile()
{
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(bool, pipe);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.json"));
    if (pipe) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(start), start.size());
        if (size >= 0)
            QVERIFY(f.resize(size)); // sparse: no 100 MB written
    }
    QStringList errors;
    QVERIFY(!profile::load(path, &errors));
    // Exactly one error: the size or type check stops the load before any parsing.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(named), qPrintable(errors.first()));
}

void TestProfile::readPlanCoversMapInFewestRequests()
{
    const QList<Block> plan = readPlan(allSettings());
    QStringList blocks;
    for (const Block &b : plan)
        blocks << QStringLiteral("%1+%2").arg(b.reg).arg(b.count);
    // 15 requests cover 95 registers. Runs of settings are merged into blocks, e.g. 70+15 for the
    // server address and nine blocks of 8 from 170 to 250.
    QCOMPARE(blocks, QStringList({"1+1", "20+3", "44+1", "51+1", "70+15", "90+2", "170+8", "180+8", "190+8",
                                  "200+8", "210+8", "220+8", "230+8", "240+8", "250+8"}));

    BlockMemory memory;
    memory.remember(20);
    memory.remember(21);
    memory.remember(22);
    // Remembering 20, 21 and 22 makes the plan read the 20+3 block one register at a time: three
    // requests instead of one, so two more in all.
    QCOMPARE(readPlan(allSettings(), memory).size(), plan.size() + 2);
}

void TestProfile::readAllFallsBackPerBlock_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("firstRead");
    QTest::addColumn<int>("secondRead");
    // All 15 blocks are answered, both times.
    QTest::newRow("answers blocks") << int(SimRunner::Blocks::Answer) << 15 << 15;
    // 11 blocks of single registers (20-22, 90-91, nine channel blocks) refused, then read one by one
    // (77 registers); the memory skips the refused blocks the second time.
    QTest::newRow("refuses blocks") << int(SimRunner::Blocks::Refuse) << 15 + 77 << 4 + 77;
    // A silent block read leads to the same fallback and the same counts as a refused one.
    QTest::newRow("silent to blocks") << int(SimRunner::Blocks::Silent) << 15 + 77 << 4 + 77;
}

void TestProfile::readAllFallsBackPerBlock()
{
    QFETCH(int, blocks);
    QFETCH(int, firstRead);
    QFETCH(int, secondRead);
    SimRunner reference;
    BlockMemory referenceMemory;
    // The values a device that answers blocks gives; each fallback must end with the same values.
    const Profile expected = readAll(reference, referenceMemory);

    SimRunner runner;
    runner.blocks = SimRunner::Blocks(blocks);
    BlockMemory memory;
    Batch batch(runner, {});
    QList<int> totals;
    // The last total reported must match the requests actually sent: 92 in the refusing and silent
    // rows.
    connect(&batch, &Batch::progress, [&](int, int total) { totals << total; });
    const ReadResult r = finish(readSettings(batch, 1, allSettings(), memory));
    QCOMPARE(r.status, Status::Done);
    QCOMPARE(r.profile.values, expected.values);
    QCOMPARE(runner.requests.size(), firstRead);
    QCOMPARE(batch.done(), firstRead);
    QCOMPARE(totals.last(), firstRead);

    runner.requests.clear();
    QCOMPARE(readAll(runner, memory).values, expected.values);
    QCOMPARE(runner.requests.size(), secondRead);
    memory.clear(); // the port was closed: blocks are tried again
    runner.requests.clear();
    readAll(runner, memory);
    // With the memory cleared, the refused blocks are tried again and the count returns to the
    // first read's.
    QCOMPARE(runner.requests.size(), firstRead);
}

void TestProfile::refusedSettingLeftOut()
{
    SimRunner runner;
    runner.blocks = SimRunner::Blocks::Refuse;
    // With blocks refused, these two registers are read alone and refused with exception 02. The
    // read still finishes Done.
    runner.unreadable = {91, 183};
    BlockMemory memory;
    Batch batch(runner, {});
    const ReadResult r = finish(readSettings(batch, 1, allSettings(), memory));
    QCOMPARE(r.status, Status::Done);
    QCOMPARE(r.unreadable.size(), 2);
    // Unreadable settings are listed in register order: 91, then 183.
    QCOMPARE(r.unreadable.at(0)->key, QStringLiteral("backlight_s"));
    QCOMPARE(r.unreadable.at(1)->key, QStringLiteral("T4.relay_upper"));
    QCOMPARE(r.refusals.at(0).exceptionCode, quint8(2));
    QVERIFY(!r.profile.has(QStringLiteral("T4.relay_upper")));
    QVERIFY(r.profile.has(QStringLiteral("T5.relay_upper")));
    // 81 settings less the two refused: 79 values.
    QCOMPARE(r.profile.values.size(), settings().size() - 2);
    // A setting that was not read is left out of the JSON entirely.
    QVERIFY(!toJson(r.profile).contains("backlight_s"));
}

void TestProfile::compareSkipsAddressAndFigures()
{
    SimRunner runner;
    BlockMemory memory;
    const Profile device = readAll(runner, memory);
    Profile file = device;
    file.values[QStringLiteral("address")].number = 9;
    file.values[QStringLiteral("stored_records")].number = 5;
    // Without the address option, neither the address nor the record count counts as a difference.
    QVERIFY(compare(file, device, false).isEmpty());
    // With it, the address gives the one difference; the record count is never compared.
    QCOMPARE(compare(file, device, true).size(), 1);

    file.values[QStringLiteral("ST.calibration")].number = 12;
    Profile partial = device;
    partial.values.remove(QStringLiteral("server"));
    file.values[QStringLiteral("server")].text = QStringLiteral("x");
    // A setting the device did not give still counts as a difference, listed with no device value.
    const QList<Difference> d = compare(file, partial, false);
    QCOMPARE(d.size(), 2);
    QCOMPARE(d.at(0).setting->key, QStringLiteral("server"));
    QVERIFY(!d.at(0).device); // the device did not give it
    QCOMPARE(d.at(1).setting->key, QStringLiteral("ST.calibration"));
    QCOMPARE(d.at(1).device->number, 0);
}

void TestProfile::writeOnlyDifferencesAndVerify()
{
    SimRunner runner;
    BlockMemory memory;
    Profile target = changedEverywhere();
    target.values.remove(QStringLiteral("address"));
    // One setting already as wanted: not written.
    target.values[QStringLiteral("T2.relay_lower")].number = 200;

    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, 1, target, {}, memory));
    QCOMPARE(w.status, Status::Done);
    QVERIFY(w.allVerified());
    // 80 values less the address is 79, and less the one already as wanted is 78 writes.
    QCOMPARE(w.items.size(), target.values.size() - 1);
    for (const WriteItem &item : w.items)
        QCOMPARE(item.state, WriteState::Verified);

    // Register 212 got -55 - 212 = -267 and reads back as that number.
    QCOMPARE(readAll(runner, memory).values.value("T3.hysteresis_lower").number, -55 - 212);
    QCOMPARE(runner.device.serverAddressText(), QByteArray("10.0.0.9,502"));
    QCOMPARE(runner.device.registerValue(183, 0), quint16(-55 - 183));

    // Writes are function 6 one register each, the server address its function-16 block.
    const QStringList trace = runner.trace();
    QCOMPARE(trace.count(QStringLiteral("1:6/191")), 0);
    QCOMPARE(trace.count(QStringLiteral("1:6/183")), 1);
    QCOMPARE(trace.count(QStringLiteral("1:16/70")), 1);
    // Every request that is not a read is a write, and their count equals the items, so each
    // changed setting cost exactly one request.
    const int writes =
        int(std::count_if(trace.begin(), trace.end(), [](const QString &t) { return !t.contains(":3/"); }));
    QCOMPARE(writes, w.items.size());
    // Read first (14 requests: the address is not wanted), then the writes, then the read-back.
    QCOMPARE(trace.mid(0, 14).join(' ').count(":3/"), 14);
    QVERIFY(trace.at(14).contains(":6/"));
    // The last request is a read, part of the read-back that verifies the writes.
    QVERIFY(trace.last().contains(":3/"));
}

void TestProfile::serverAddressWriteIsTheRequestAlone()
{
    // The 39-byte function-16 request and nothing after it: a device that frames by length would take
    // trailing zeros for the start of the next request.
    SimRunner runner;
    BlockMemory memory;
    Profile target;
    target.values.insert(QStringLiteral("server"), Value{0, QStringLiteral("10.0.0.9,502")});
    Batch batch(runner, {});
    QCOMPARE(finish(writeProfile(batch, 1, target, {}, memory)).status, Status::Done);
    const auto write = std::find_if(runner.requests.cbegin(), runner.requests.cend(),
                                    [](const QByteArray &r) { return rtu::byteAt(r, 1) == rtu::WriteMultiple; });
    QVERIFY(write != runner.requests.cend());
    // The request must equal the one serverAddressRequest builds for unit 1, byte for byte.
    QCOMPARE(*write, device::serverAddressRequest(1, QStringLiteral("10.0.0.9,502")));
    QCOMPARE(write->size(), 39);
    QCOMPARE(runner.device.serverAddressText(), QByteArray("10.0.0.9,502"));
}

void TestProfile::writeNothingCostsOneRead()
{
    SimRunner runner;
    BlockMemory memory;
    const Profile same = readAll(runner, memory);
    runner.requests.clear();
    Batch batch(runner, {});
    // Options {true, false} allow the address but are no dry run; the target equals what was read,
    // so nothing is to be written.
    const WriteResult w = finish(writeProfile(batch, 1, same, {true, false}, memory));
    QVERIFY(w.allVerified());
    QVERIFY(w.items.isEmpty());
    // Only the first read goes out, address block included: 15 requests, with no writes and no
    // read-back.
    QCOMPARE(runner.requests.size(), 15);

    // A dry run lists the changes and sends only the read.
    runner.requests.clear();
    Batch dry(runner, {});
    const WriteResult d = finish(writeProfile(dry, 1, changedEverywhere(), {false, true}, memory));
    // A dry run with the address not allowed reads 14 blocks and writes nothing.
    QCOMPARE(runner.requests.size(), 14); // without the address, which is not to be written
    // 81 settings less the record count and the address: 79 planned items.
    QCOMPARE(d.items.size(), settings().size() - 2);
    QCOMPARE(d.items.first().state, WriteState::Planned);
}

void TestProfile::writeAddressOnlyWhenAskedAndLast_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("withAddress");
    QTest::addColumn<int>("readBackUnit");
    QTest::newRow("not asked") << 1 << false << 1;
    QTest::newRow("asked, unit 1") << 1 << true << 7;
    // At unit 0 the read-back stays at 0, while the device itself takes address 7.
    QTest::newRow("asked, broadcast") << 0 << true << 0;
}

void TestProfile::writeAddressOnlyWhenAskedAndLast()
{
    QFETCH(int, unit);
    QFETCH(bool, withAddress);
    QFETCH(int, readBackUnit);
    SimRunner runner;
    BlockMemory memory;
    Profile target;
    target.values.insert(QStringLiteral("address"), Value{7, {}});
    // 555 tenths, i.e. 55.5.
    target.values.insert(QStringLiteral("T1.alarm_upper"), Value{555, {}});
    target.values.insert(QStringLiteral("reconnect"), Value{0, {}});
    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, quint8(unit), target, {withAddress, false}, memory));
    QVERIFY(w.allVerified());
    QCOMPARE(runner.device.address(), quint8(withAddress ? 7 : 1));
    // The address comes last, so the other writes still reach the device at its old unit.
    QCOMPARE(w.items.size(), withAddress ? 3 : 2);
    QCOMPARE(w.items.last().setting->key == QStringLiteral("address"), withAddress);
    QCOMPARE(int(w.unitAfter), readBackUnit);
    // The read-back (the requests after the last write) goes to the unit the device answers at now.
    const QStringList trace = runner.trace();
    const QString lastWrite =
        QStringLiteral(":6/") + (withAddress ? QStringLiteral("1") : QStringLiteral("240"));
    qsizetype at = trace.size() - 1;
    // Searches backwards for the last write; every request after it belongs to the read-back.
    while (at >= 0 && !trace.at(at).endsWith(lastWrite))
        --at;
    // The write must be found and followed by at least one request.
    QVERIFY(at >= 0 && at < trace.size() - 1);
    for (qsizetype i = at + 1; i < trace.size(); ++i)
        QVERIFY2(trace.at(i).startsWith(QString::number(readBackUnit) + ":3/"), qPrintable(trace.at(i)));
}

void TestProfile::writeReportsMismatchAndRefusal()
{
    SimRunner runner;
    runner.ignoredWrites = {21};  // echoed, not stored
    runner.refusedWrites = {250}; // T1.alarm_lower
    BlockMemory memory;
    Profile target;
    target.values.insert(QStringLiteral("storage_interval_s"), Value{600, {}});
    target.values.insert(QStringLiteral("T1.alarm_lower"), Value{-100, {}});
    target.values.insert(QStringLiteral("T2.alarm_lower"), Value{-100, {}});
    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, 1, target, {}, memory));
    QCOMPARE(w.status, Status::Done);
    QVERIFY(!w.allVerified());
    QCOMPARE(w.items.size(), 3);
    // The write was echoed but not stored, so the read-back finds 60, the factory value.
    QCOMPARE(w.items.at(0).state, WriteState::Mismatch);
    QCOMPARE(w.items.at(0).readBack->number, 60);
    QCOMPARE(w.items.at(1).state, WriteState::NotWritten);
    QCOMPARE(w.items.at(1).exchange->outcome, Outcome::Exception);
    // The state text names the exception code the device refused with.
    QVERIFY(stateText(w.items.at(1)).contains(QStringLiteral("02")));
    // A refused write does not stop the writes after it, unlike a lost reply.
    QCOMPARE(w.items.at(2).state, WriteState::Verified);
}

void TestProfile::lostWriteReplyIsReadBack_data()
{
    QTest::addColumn<bool>("taken");     // whether the device stores the write whose reply is lost
    QTest::addColumn<int>("answerCount"); // requests answered before the device goes; -1 for ever
    QTest::addColumn<int>("state");       // of storage_interval_s, the write whose reply is lost
    QTest::newRow("taken, read back") << true << -1 << int(WriteState::Verified);
    QTest::newRow("not taken, read back") << false << -1 << int(WriteState::Mismatch);
    // The read before writing is two requests; the device takes the write and is gone.
    QTest::newRow("taken, device gone") << true << 2 << int(WriteState::Unknown);
}

void TestProfile::lostWriteReplyIsReadBack()
{
    QFETCH(bool, taken);
    QFETCH(int, answerCount);
    QFETCH(int, state);
    SimRunner runner;
    runner.lostWriteReplies = {21};
    if (!taken)
        runner.ignoredWrites = {21};
    runner.answerCount = answerCount;
    BlockMemory memory;
    Profile target;
    target.values.insert(QStringLiteral("storage_interval_s"), Value{600, {}});
    target.values.insert(QStringLiteral("T1.alarm_lower"), Value{-100, {}});
    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, 1, target, {}, memory));
    // The writes stop at the lost reply; what it wrote is asked for once more.
    QCOMPARE(w.status, Status::Failed);
    QCOMPARE(w.failure.outcome, Outcome::NoReply);
    QCOMPARE(w.items.size(), 2);
    const WriteItem &lost = w.items.at(0);
    QCOMPARE(lost.setting->key, QStringLiteral("storage_interval_s"));
    QCOMPARE(int(lost.state), state);
    // The second write is never sent, so it carries no exchange.
    QCOMPARE(w.items.at(1).state, WriteState::NotWritten);
    QVERIFY(!w.items.at(1).exchange);
    // The read for the lost write asks register 21 alone, at unit 1.
    QCOMPARE(runner.trace().last(), QStringLiteral("1:3/21"));
    // 600 if the device took the write, 60 if it ignored it.
    QCOMPARE(runner.device.registerValue(21, 0), quint16(taken ? 600 : 60));
    if (lost.state == WriteState::Mismatch)
        QCOMPARE(lost.readBack->number, 60);
    if (lost.state == WriteState::Unknown)
        QVERIFY2(stateText(lost).startsWith(QStringLiteral("不确定是否已写入")), qPrintable(stateText(lost)));
    // stateCode gives the fixed codes verified, differs and unknown, whatever the wording.
    QCOMPARE(stateCode(lost), state == int(WriteState::Verified)   ? QStringLiteral("verified")
                              : state == int(WriteState::Mismatch) ? QStringLiteral("differs")
                                                                   : QStringLiteral("unknown"));
}

void TestProfile::newAddressWrittenOnlyWhereNobodyAnswers_data()
{
    QTest::addColumn<int>("other"); // another device on the bus at this address; 0 for none
    QTest::newRow("address free") << 0;
    QTest::newRow("address taken") << 5;
}

void TestProfile::newAddressWrittenOnlyWhereNobodyAnswers()
{
    QFETCH(int, other);
    SimRunner runner;
    if (other)
        runner.others = {other};
    BlockMemory memory;
    Profile target;
    target.values.insert(QStringLiteral("address"), Value{5, {}});
    target.values.insert(QStringLiteral("backlight_s"), Value{45, {}});
    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, 1, target, {true, false}, memory));
    // Asked at the new address after the read and before any write.
    const QStringList trace = runner.trace();
    QVERIFY(trace.size() > 2);
    // The first two requests read the blocks of register 1 and register 91. The third asks unit 5
    // for register 1.
    QCOMPARE(trace.at(2), QStringLiteral("5:3/1"));
    // Nobody answers at 5, so the address is free: both writes go out and verify.
    if (!other) {
        QVERIFY(w.allVerified());
        QCOMPARE(runner.device.address(), quint8(5));
        QVERIFY(!w.addressTaken);
        return;
    }
    QCOMPARE(w.status, Status::Failed);
    QCOMPARE(w.addressTaken, std::optional<quint8>(5));
    // The two reads and the probe; no write was sent.
    QCOMPARE(trace.size(), 3); // nothing written
    QCOMPARE(runner.device.address(), quint8(1));
    // The backlight keeps 30: a taken address stops every write, not only the address write.
    QCOMPARE(runner.device.registerValue(91, 0), quint16(30));
    for (const WriteItem &item : w.items)
        QCOMPARE(item.state, WriteState::NotWritten);
}

void TestProfile::deviceGoneHalfWay_data()
{
    QTest::addColumn<int>("answered"); // requests the device answers before it goes
    QTest::addColumn<int>("verified");
    QTest::addColumn<int>("unverified");
    QTest::addColumn<int>("sent");
    // The read before writing is 14 requests (the address is not wanted). Gone during it: nothing
    // written; a silent block read is tried once more as a single register before giving up.
    QTest::newRow("during the read") << 7 << 0 << 0 << 7 + 2;
    // Gone after five writes: those five were written but are not reported as verified; the sixth,
    // unanswered, is unknown after one more read (its block, then its first register alone).
    QTest::newRow("during the writes") << 14 + 5 << 0 << 5 << 14 + 5 + 1 + 2;
    // Gone during the read-back after all 79 writes: the first block read back (registers 20-21)
    // verifies those two; register 44 gets no reply and the rest stay unverified.
    QTest::newRow("during the read-back") << 14 + 79 + 1 << 2 << 77 << 14 + 79 + 1 + 1;
}

void TestProfile::deviceGoneHalfWay()
{
    QFETCH(int, answered);
    QFETCH(int, verified);
    QFETCH(int, unverified);
    QFETCH(int, sent);
    SimRunner runner;
    runner.answerCount = answered;
    BlockMemory memory;
    Profile target = changedEverywhere();
    target.values.remove(QStringLiteral("address"));
    Batch batch(runner, {});
    const WriteResult w = finish(writeProfile(batch, 1, target, {}, memory));
    QCOMPARE(w.status, Status::Failed);
    QCOMPARE(w.failure.outcome, Outcome::NoReply);
    QCOMPARE(runner.requests.size(), sent); // stopped at the first silence
    int v = 0, u = 0;
    for (const WriteItem &item : w.items) {
        v += item.state == WriteState::Verified;
        u += item.state == WriteState::Unverified;
        // Silence never counts as a value that differs.
        QVERIFY(item.state != WriteState::Mismatch);
    }
    QCOMPARE(v, verified);
    QCOMPARE(u, unverified);
}

void TestProfile::cancelStopsAfterRequestInFlight()
{
    SimRunner runner;
    BlockMemory memory;
    Batch batch(runner, {});
    connect(&batch, &Batch::exchanged, &batch, [&] {
        // Cancels once 17 requests are done: 14 reads and 3 writes.
        if (batch.done() == 14 + 3)
            batch.cancel(); // as the dialog's button does, inside the wait of request 18
    });
    Profile target = changedEverywhere();
    target.values.remove(QStringLiteral("address"));
    const WriteResult w = finish(writeProfile(batch, 1, target, {}, memory));
    QCOMPARE(w.status, Status::Cancelled);
    // No request goes out after the cancel; the request under way finishes and the batch stops
    // before the next one.
    QCOMPARE(runner.requests.size(), 14 + 3);
    const auto written = std::count_if(w.items.begin(), w.items.end(),
                                       [](const WriteItem &i) { return i.state == WriteState::Unverified; });
    // The three writes that went out were never read back, so they stay Unverified.
    QCOMPARE(written, 3);
    QVERIFY(!w.allVerified());
}

void TestProfile::parseValueText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    // Tenths: 25.5 becomes 255.
    QTest::newRow("tenths") << "T1.relay_upper"
                            << "25.5" << true << 255;
    // -0.3 becomes -3.
    QTest::newRow("negative tenths") << "T1.calibration"
                                     << "-0.3" << true << -3;
    QTest::newRow("tenths too fine") << "T1.calibration"
                                     << "0.25" << false << 0;
    QTest::newRow("switch on") << "reconnect"
                               << "on" << true << 1;
    QTest::newRow("switch false") << "reconnect"
                                  << "false" << true << 0;
    QTest::newRow("switch other") << "reconnect"
                                  << "yes" << false << 0;
    QTest::newRow("connection ip") << "connection"
                                   << "ip" << true << 0;
    QTest::newRow("address") << "address"
                             << "12" << true << 12;
    QTest::newRow("address 0") << "address"
                               << "0" << false << 0;
    // 65535 is the largest 16-bit value; 65536 is refused.
    QTest::newRow("unsigned") << "storage_interval_s"
                              << "65535" << true << 65535;
    QTest::newRow("unsigned over") << "storage_interval_s"
                                   << "65536" << false << 0;
    QTest::newRow("not a number") << "backlight_s"
                                  << "ten" << false << 0;
}

void TestProfile::parseValueText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, number);
    QString error;
    // On failure the error names the setting's key.
    const auto v = profile::parseValueText(*findSetting(key), text, &error);
    QCOMPARE(bool(v), ok);
    if (ok)
        QCOMPARE(v->number, number);
    else
        QVERIFY(error.contains(key));
}

// Only QCoreApplication is needed; no widgets are shown.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
