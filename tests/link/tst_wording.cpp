// Texts under a translation: what people read follows the translator, what files and qm27ctl's JSON
// carry stays the Chinese source (Wording::Untranslated, the CSV file's cut marker), and a reason
// joined onto one line keeps its sentences apart when they end in ASCII punctuation.
#include "link/exchangelog.h"
#include "profile/profile.h"
#include "words/words.h"

#include <QTranslator>
#include <QtTest>
#include <functional>

namespace {

// A stand-in for English: every text marked, its Chinese full stops made ASCII ones.
class PseudoEnglish : public QTranslator
{
public:
    // A QTranslator that has loaded no file reports itself empty; this one answers every text
    // without any file, so it reports content.
    bool isEmpty() const override { return false; }
    // Context, disambiguation and plural count are ignored, and every source text comes back with
    // the same changes.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        // Turning U+3002 into '.' lets reasonOnOneLineKeepsSentencesApart see whether the joined
        // reason adds a space after a sentence that ends in ASCII punctuation.
        return QStringLiteral("[en]") + QString::fromUtf8(source).replace(QChar(0x3002), QLatin1Char('.'));
    }
};

// Each row renders from the same fixed request, a 40 ms time and the given reply and outcome, so
// the Translated and Untranslated renderings differ only by wording.
Exchange exchange(Outcome outcome, QByteArray reply = {})
{
    Exchange e;
    e.request = QByteArray::fromHex("010300010001D5CA");
    e.reply = reply;
    e.outcome = outcome;
    e.elapsedMs = 40;
    return e;
}

// The exception code is what the outcome text names; rows use 2, 0x20, 4 and 6 with the same reply
// bytes.
Exchange refusedBy(quint8 code)
{
    Exchange e = exchange(Outcome::Exception, QByteArray::fromHex("0183"));
    e.exceptionCode = code;
    return e;
}

using Text = std::function<QString(Wording)>;

} // namespace

// Registering the std::function type lets QTest carry a renderer per row, so one test function
// checks many different text producers against a Wording.
Q_DECLARE_METATYPE(Text)

class TestWording : public QObject
{
    Q_OBJECT

private slots:
    // These run around every test function and data row, so each test starts translated, and one
    // that removes the translator part-way does not carry that into the next; removing an already
    // removed translator just returns false.
    void init() { QCoreApplication::installTranslator(&m_english); }
    void cleanup() { QCoreApplication::removeTranslator(&m_english); }

    void untranslatedIsTheSource_data();
    void untranslatedIsTheSource();
    void csvKeepsItsCutMarker();
    void reasonOnOneLineKeepsSentencesApart();

private:
    PseudoEnglish m_english;
};

void TestWording::untranslatedIsTheSource_data()
{
    QTest::addColumn<Text>("text");
    const profile::Setting *upper = profile::findSetting(QStringLiteral("T1.relay_upper"));
    // Captures by value so the closures stay valid after the data function returns; the setting
    // pointer and the optional exchange are copied into each row.
    const auto state = [upper](profile::WriteState s, std::optional<Exchange> e) {
        return Text([=](Wording w) {
            return profile::stateText(
                {upper, profile::Value{250, {}}, std::nullopt, profile::Value{240, {}}, s, e}, w);
        });
    };
    const auto outcome = [](const Exchange &e) { return Text([=](Wording w) { return outcomeText(e, w); }); };
    // Built by a lambda called at once, so the late flag is set on the exchange before it is
    // captured.
    QTest::newRow("late ok") << outcome([] {
        Exchange e = exchange(Outcome::Ok);
        e.late = true;
        return e;
    }());
    QTest::newRow("no reply") << outcome(exchange(Outcome::NoReply));
    QTest::newRow("named exception") << outcome(refusedBy(2));
    QTest::newRow("unnamed exception") << outcome(refusedBy(0x20));
    QTest::newRow("write unknown") << state(profile::WriteState::Unknown, refusedBy(4));
    QTest::newRow("not written") << state(profile::WriteState::NotWritten,
                                          exchange(Outcome::BadCheck, "\x01"));
    QTest::newRow("read back differs") << state(profile::WriteState::Mismatch, std::nullopt);
    scan::Answer late;
    late.address = 5;
    late.late = true;
    QTest::newRow("late answer") << Text([=](Wording w) { return scan::answerText(late, w); });
    scan::Answer odd;
    odd.outcome = Outcome::Unexpected;
    odd.exchange = exchange(Outcome::Unexpected, QByteArray::fromHex("0103020005"));
    QTest::newRow("odd answer") << Text([=](Wording w) { return scan::answerText(odd, w); });
    scan::Result stopped;
    stopped.failure = refusedBy(6);
    QTest::newRow("scan failure") << Text([=](Wording w) { return scan::failureText(stopped, w); });
}

void TestWording::untranslatedIsTheSource()
{
    QFETCH(Text, text);
    // Both renderings are taken while the translator is installed.
    const QString shown = text(Wording::Translated);
    const QString untranslated = text(Wording::Untranslated);
    // Without the marker the translator was not consulted, and the comparison below would prove
    // nothing.
    QVERIFY2(shown.startsWith(QLatin1String("[en]")), qPrintable(shown));
    QCoreApplication::removeTranslator(&m_english);
    // With no translator installed, Translated yields the source text, so equality shows that
    // Untranslated bypassed the translator.
    QCOMPARE(untranslated, text(Wording::Translated));
}

void TestWording::csvKeepsItsCutMarker()
{
    // One byte more than LineBytes, e.g. LineBytes + 1 bytes of 0x55, forces both renderings to
    // cut the reply and add the count marker.
    const Exchange burst = exchange(Outcome::BadCheck, QByteArray(exchangelog::LineBytes + 1, '\x55'));
    const QString marker = QStringLiteral(" …（共 %1 字节）").arg(exchangelog::LineBytes + 1);
    // The CSV line carries the untranslated marker, followed by the comma that ends its field.
    QVERIFY(exchangelog::csvLine(burst).contains(marker + QLatin1Char(',')));
    // The on-screen hex carries the marker as translated, i.e. with the "[en]" prefix added in
    // front of its leading space.
    QVERIFY(exchangelog::cutHexBytes(burst.reply, exchangelog::LineBytes)
                .endsWith(QLatin1String("[en]") + marker));
}

void TestWording::reasonOnOneLineKeepsSentencesApart()
{
    QString error;
    // A non-ASCII server address is refused, and its reason joins at least two sentences onto one
    // line.
    QVERIFY(!profile::parseValueText(*profile::findSetting(QStringLiteral("server")), QStringLiteral("é"),
                                     &error));
    // Translated, the first sentence ends in '.', so a space separates it from the next sentence.
    QVERIFY2(error.contains(QStringLiteral("设备. 只能")), qPrintable(error));
    QCoreApplication::removeTranslator(&m_english);
    QVERIFY(!profile::parseValueText(*profile::findSetting(QStringLiteral("server")), QStringLiteral("é"),
                                     &error));
    // In the source, the sentence ends in the Chinese full stop, and the next sentence follows
    // with no space.
    QVERIFY2(error.contains(QStringLiteral("设备。只能")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"
