// The request engine over a fake line: where a reply is found among the bytes that came, how long a
// queued request waits, retries, stale bytes, late replies and sequence numbers, and a caller that goes
// away. The line's timing is scripted: bytes arrive at set times after the request.
#include "fakes.h"
#include "link/framing.h"
#include "link/portname.h"
#include "link/requestengine.h"
#include "link/rtuframe.h"
#include "words/words.h"
#include "support/openport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(Outcome)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
QByteArray block(const char *text)
{
    return rtu::withCrc(QByteArray::fromHex(text));
}

// Bytes that arrive, each after its delay in ms from the request.
using Pieces = QList<QPair<int, QByteArray>>;

// A read of register 1 at unit 1, and the device's answers to it.
const QByteArray kRead = hex("010300010001");
const QByteArray kFive = block("0103020005");

} // namespace

class TestRequestEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findReply_data();
    void findReply();
    void completeBlock_data();
    void completeBlock();

    void replyAmongStrayBytes();
    void replyStillArrivingExtendsTheWait();
    void incompleteReplyIsNamed();
    void retriesOnceAfterSilence();
    void scanStyleAsksSilenceOnce();
    void staleBytesAtOpenAreDropped();
    void bytesBetweenRequestsAreDropped();
    void lateReplyKeepsItsSequenceNumber();
    void lateReplyIsNotTheNextOnes_data();
    void lateReplyIsNotTheNextOnes();
    void abandonedRequestCallsNobody();
    void closingEndsWhatIsQueued();
    void oneRequestAtATime();

private:
    // Answers the next request with these pieces, each after its delay in ms from the request.
    void answerWith(const Pieces &pieces)
    {
        m_port->onWrite = [this, pieces](const QByteArray &) {
            for (const auto &[delay, bytes] : pieces)
                m_port->injectLater(bytes, delay);
            m_port->onWrite = nullptr;
        };
    }
    std::optional<Exchange> run(const QByteArray &request, const RequestOptions &options)
    {
        std::optional<Exchange> got;
        m_engine->start(request, options, [&got](const Exchange &e) { got = e; });
        if (!QTest::qWaitFor([&got] { return got.has_value(); }, 30000))
            return std::nullopt;
        return got;
    }
    static RequestOptions wait(int ms, int retries = 0)
    {
        RequestOptions o;
        o.waitMs = ms;
        o.retries = retries;
        return o;
    }

    FakeSerialPort *m_port = nullptr;
    RequestEngine *m_engine = nullptr;
};

void TestRequestEngine::init()
{
    m_port = new FakeSerialPort;
    m_engine = new RequestEngine(m_port);
    QString error;
    QVERIFY(openEngine(*m_engine, QStringLiteral("COM3"), &error));
}

void TestRequestEngine::cleanup()
{
    delete m_engine;
    delete m_port;
}

void TestRequestEngine::findReply_data()
{
    QTest::addColumn<QByteArray>("request"); // without its check
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind"); // 0 none, 1 partial, 2 complete
    QTest::addColumn<int>("at");
    QTest::newRow("the reply") << kRead << kFive << 2 << 0;
    QTest::newRow("behind a stray byte") << kRead << hex("FF") + kFive << 2 << 1;
    QTest::newRow("behind noise and a damaged copy")
        << kRead << hex("0001030200") + kFive.left(5) + hex("0000") + kFive << 2 << 12;
    // 01 03 02 A1 31 ends with the check of 01 03 02, but the read of one register calls for 7 bytes.
    QTest::newRow("check-like bytes before the end") << kRead << hex("010302A131") << 1 << 0;
    QTest::newRow("the whole of that reply") << kRead << block("010302A131") << 2 << 0;
    QTest::newRow("exception") << kRead << block("018302") << 2 << 0;
    QTest::newRow("another unit's reply") << kRead << block("0503020005") << 0 << 0;
    QTest::newRow("unit 0 is answered by any") << hex("000300010001") << block("0903020009") << 2 << 0;
    QTest::newRow("write echo") << hex("010600140001") << block("010600140001") << 2 << 0;
    QTest::newRow("half of it") << kRead << kFive.left(4) << 1 << 0;
    QTest::newRow("one byte is no sign") << kRead << hex("01") << 0 << 0;
    QTest::newRow("wrong byte count") << kRead << block("01030400050006") << 0 << 0;
}

void TestRequestEngine::findReply()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(int, at);
    const framing::Found found = framing::findReply(rtu::withCrc(request), bytes);
    QCOMPARE(int(found.kind), kind);
    if (kind == 2) {
        QCOMPARE(int(found.at), at);
        QVERIFY(CheckCrc(bytes.mid(found.at, found.length), int(found.length)));
    }
}

void TestRequestEngine::completeBlock_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::newRow("read reply") << kFive << true;
    QTest::newRow("check-like bytes before the end") << hex("010302A131") << false;
    QTest::newRow("unit 0, 0xF0F1") << hex("000302F0F1") << false;
    QTest::newRow("write echo") << block("000600140001") << true;
    QTest::newRow("exception") << block("008302") << true;
    QTest::newRow("unknown function: the check alone") << hex("00BF40") << true;
    QTest::newRow("damaged") << hex("00030200054500") << false;
}

void TestRequestEngine::completeBlock()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QCOMPARE(framing::isCompleteBlock(bytes), complete);
}

void TestRequestEngine::replyAmongStrayBytes()
{
    answerWith({{2, hex("FF")}, {4, kFive}});
    const auto e = run(kRead, wait(1000));
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::Ok);
    QCOMPARE(e->reply, kFive);
}

void TestRequestEngine::replyStillArrivingExtendsTheWait()
{
    // The wait is 40 ms; the reply starts at 20 and its rest comes at 70, within a silence of 80 ms.
    m_port->silenceMs = 80;
    answerWith({{20, kFive.left(3)}, {70, kFive.mid(3)}});
    const auto e = run(kRead, wait(40));
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::Ok);
    QCOMPARE(e->reply, kFive);
}

void TestRequestEngine::incompleteReplyIsNamed()
{
    // The start of a reply, then silence: the wait ends, and its name says what came.
    answerWith({{5, kFive.left(4)}});
    const auto e = run(kRead, wait(40));
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::Incomplete);
    QCOMPARE(outcomeText(*e), QStringLiteral("应答未收完（收到 4 字节）"));
}

void TestRequestEngine::retriesOnceAfterSilence()
{
    QSignalSpy told(m_engine, &RequestEngine::exchanged);
    int writes = 0;
    m_port->onWrite = [&](const QByteArray &) {
        if (++writes == 2)
            m_port->injectLater(kFive, 5);
    };
    const auto e = run(kRead, wait(40, 1));
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::Ok);
    QCOMPARE(m_port->writes.size(), 2);
    QCOMPARE(m_port->writes.at(1), rtu::withCrc(kRead));
    // Both tries are told, each under its own number.
    QCOMPARE(told.size(), 2);
    const Exchange first = told.at(0).at(0).value<Exchange>();
    QCOMPARE(first.outcome, Outcome::NoReply);
    QVERIFY(first.seq < e->seq);
}

void TestRequestEngine::scanStyleAsksSilenceOnce()
{
    RequestOptions options = wait(20, 1);
    options.retrySilence = false;
    const auto e = run(kRead, options);
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::NoReply);
    QCOMPARE(m_port->writes.size(), 1);

    // A damaged reply is still asked again.
    int writes = 0;
    m_port->onWrite = [&](const QByteArray &) {
        m_port->injectLater(++writes == 1 ? hex("0103020005FFFF") : kFive, 2);
    };
    const auto again = run(kRead, options);
    QVERIFY(again);
    QCOMPARE(again->outcome, Outcome::Ok);
    QCOMPARE(writes, 2);
}

void TestRequestEngine::staleBytesAtOpenAreDropped()
{
    // A reply to a request of an earlier run waits in the port when it is opened again.
    QString error;
    QVERIFY(m_engine->close(&error));
    m_port->preload(block("010302012C"));
    QVERIFY(openEngine(*m_engine, QStringLiteral("COM3"), &error));
    answerWith({{5, kFive}});
    const auto e = run(kRead, wait(1000));
    QVERIFY(e);
    QCOMPARE(e->reply, kFive);
}

void TestRequestEngine::bytesBetweenRequestsAreDropped()
{
    answerWith({{2, kFive}});
    QVERIFY(run(kRead, wait(1000)));
    // A reply nobody asked for arrives before the next request goes out.
    m_port->inject(block("010302012C"));
    answerWith({{5, kFive}});
    const auto e = run(kRead, wait(1000));
    QVERIFY(e);
    QCOMPARE(e->reply, kFive);
}

void TestRequestEngine::lateReplyKeepsItsSequenceNumber()
{
    QList<Exchange> late;
    m_engine->setLateReplyHandler([&late](const Exchange &e) { late << e; });
    QSignalSpy updated(m_engine, &RequestEngine::exchangeUpdated);
    const auto e = run(kRead, wait(20));
    QVERIFY(e);
    QCOMPARE(e->outcome, Outcome::NoReply);
    m_port->inject(kFive);
    QCOMPARE(updated.size(), 1);
    const Exchange u = updated.at(0).at(0).value<Exchange>();
    QCOMPARE(u.seq, e->seq);
    QCOMPARE(u.outcome, Outcome::Ok);
    QVERIFY(u.late);
    QCOMPARE(u.reply, kFive);
    QCOMPARE(late.size(), 1);
    QCOMPARE(late.first().seq, e->seq);
}

void TestRequestEngine::lateReplyIsNotTheNextOnes_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::newRow("whole") << Pieces{{5, kFive}};
    // The next wait ends while the late reply is under way: it waits for the rest, which is not its own.
    QTest::newRow("first byte, rest after the wait")
        << Pieces{{5, kFive.left(1)}, {40, kFive.mid(1)}};
    QTest::newRow("split across the wait")
        << Pieces{{10, kFive.left(3)}, {40, kFive.mid(3)}};
}

// Unit 1's reply comes during the wait of a request to unit 2 (a slow device in a fast scan): it is
// unit 1's late reply, and unit 2 heard nothing, rather than a damaged reply of unit 2.
void TestRequestEngine::lateReplyIsNotTheNextOnes()
{
    QFETCH(Pieces, pieces);
    QList<Exchange> late;
    m_engine->setLateReplyHandler([&late](const Exchange &e) { late << e; });
    const auto first = run(kRead, wait(20));
    QVERIFY(first);
    QCOMPARE(first->outcome, Outcome::NoReply);

    answerWith(pieces);
    const auto second = run(hex("020300010001"), wait(20));
    QVERIFY(second);
    QCOMPARE(second->outcome, Outcome::NoReply);
    QCOMPARE(second->reply, QByteArray());
    QTRY_COMPARE(late.size(), 1);
    QCOMPARE(late.first().seq, first->seq);
    QCOMPARE(late.first().reply, kFive);
    QCOMPARE(m_port->writes.size(), 2);
}

void TestRequestEngine::abandonedRequestCallsNobody()
{
    QSignalSpy told(m_engine, &RequestEngine::exchanged);
    answerWith({{5, kFive}});
    bool called = false;
    const quint64 ticket = m_engine->start(kRead, wait(1000), [&called](const Exchange &) { called = true; });
    QVERIFY(ticket != 0);
    QTRY_COMPARE(m_port->writes.size(), 1); // on the line
    m_engine->abandon(ticket);
    QTRY_COMPARE(told.size(), 1); // still told to the logs
    QTest::qWait(20);
    QVERIFY(!called);
}

void TestRequestEngine::closingEndsWhatIsQueued()
{
    QList<Outcome> outcomes;
    for (int i = 0; i < 3; ++i)
        m_engine->start(kRead, wait(1000), [&outcomes](const Exchange &e) { outcomes << e.outcome; });
    QTest::qWait(10); // the first is on the line
    QString error;
    QVERIFY(m_engine->close(&error));
    QTRY_COMPARE(outcomes.size(), 3);
    QCOMPARE(outcomes, (QList<Outcome>{Outcome::NoReply, Outcome::NotOpen, Outcome::NotOpen}));
    QCOMPARE(m_port->writes.size(), 1);
    // Closed: refused at once, nothing sent.
    bool refused = false;
    m_engine->start(kRead, wait(10), [&refused](const Exchange &e) { refused = e.outcome == Outcome::NotOpen; });
    QVERIFY(refused);
}

void TestRequestEngine::oneRequestAtATime()
{
    // Three queued at once go out one after another, each after the previous one's reply.
    QString line; // w: a request written, r: a reply delivered
    m_port->onWrite = [this, &line](const QByteArray &request) {
        line += QLatin1Char('w');
        const QByteArray reply = rtu::withCrc(hex("010302") + request.mid(2, 2));
        QTimer::singleShot(3, m_port, [this, &line, reply] {
            line += QLatin1Char('r');
            m_port->inject(reply);
        });
    };
    QList<quint16> values;
    for (quint16 reg = 1; reg <= 3; ++reg)
        m_engine->start(rtu::header(1, rtu::ReadHolding, reg, 1), wait(1000),
                        [&values](const Exchange &e) { values << rtu::wordAt(e.reply, 3); });
    QTRY_COMPARE(values.size(), 3);
    QCOMPARE(values, (QList<quint16>{1, 2, 3}));
    QCOMPARE(line, QStringLiteral("wrwrwr"));
}

QTEST_GUILESS_MAIN(TestRequestEngine)
#include "tst_requestengine.moc"
