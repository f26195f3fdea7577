// Timing of the simulated device's replies on the line: pace, pieces and stray bytes.
#include "lineshape.h"

#include <QTest>

Q_DECLARE_METATYPE(LineShape)

class TestLineShape : public QObject
{
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
};

void TestLineShape::shape_data()
{
    QTest::addColumn<LineShape>("shape");
    QTest::addColumn<quint64>("replyNumber");
    QTest::addColumn<QList<qint64>>("dueUs");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("stray");

    // A default LineShape sends the whole reply at once, as one chunk due at 0 µs. Each of the
    // other shapes changes one or two of its fields.
    const LineShape plain;
    LineShape paced;
    paced.pace = true;
    LineShape split3;
    split3.splitBytes = 3;
    LineShape pacedSplit3 = split3;
    pacedSplit3.pace = true;
    LineShape noisy;
    noisy.noise = true;

    QTest::newRow("at once") << plain << quint64(0) << QList<qint64>{0} << QList<int>{7} << false;
    // With pace, each byte is its own chunk and the k-th byte is due at k × 1042 µs, so the
    // seventh byte is due at 7294 µs.
    QTest::newRow("paced") << paced << quint64(0) << QList<qint64>{1042, 2084, 3126, 4168, 5210, 6252, 7294}
                           << QList<int>{1, 1, 1, 1, 1, 1, 1} << false;
    // Seven bytes in pieces of 3 give sizes 3, 3 and 1, with the pieces starting 20000 µs apart.
    QTest::newRow("pieces of 3") << split3 << quint64(0) << QList<qint64>{0, 20000, 40000}
                                 << QList<int>{3, 3, 1} << false;
    // Pace and pieces add up: each byte keeps its k × 1042 µs and gains 20000 µs for each piece
    // before it, so the fourth byte is due at 4168 + 20000 = 24168 µs.
    QTest::newRow("paced pieces of 3")
        << pacedSplit3 << quint64(0) << QList<qint64>{1042, 2084, 3126, 24168, 25210, 26252, 47294}
        << QList<int>{1, 1, 1, 1, 1, 1, 1} << false;
    QTest::newRow("noise, first reply clean")
        << noisy << quint64(0) << QList<qint64>{0} << QList<int>{7} << false;
    QTest::newRow("noise, second reply clean")
        << noisy << quint64(1) << QList<qint64>{0} << QList<int>{7} << false;
    // Replies 0 and 1 go out clean, while replies 2 and 5 gain one stray byte, so the single chunk
    // grows from 7 to 8 bytes.
    QTest::newRow("noise, third reply") << noisy << quint64(2) << QList<qint64>{0} << QList<int>{8} << true;
    QTest::newRow("noise, sixth reply") << noisy << quint64(5) << QList<qint64>{0} << QList<int>{8} << true;
}

void TestLineShape::shape()
{
    QFETCH(LineShape, shape);
    QFETCH(quint64, replyNumber);
    QFETCH(QList<qint64>, dueUs);
    QFETCH(QList<int>, sizes);
    QFETCH(bool, stray);

    const QByteArray reply = QByteArray::fromHex("00 03 02 00 01 44 44");
    const QList<TimedChunk> chunks = shapeReply(reply, shape, replyNumber);
    QList<qint64> gotDue;
    QList<int> gotSizes;
    QByteArray wire;
    for (const TimedChunk &c : chunks) {
        gotDue.append(c.dueUs);
        gotSizes.append(int(c.bytes.size()));
        wire.append(c.bytes);
    }
    QCOMPARE(gotDue, dueUs);
    QCOMPARE(gotSizes, sizes);
    // The chunks joined in order must equal the reply, with NoiseByte in front when a stray byte
    // was expected.
    QCOMPARE(wire, stray ? LineShape::NoiseByte + reply : reply);
}

QTEST_GUILESS_MAIN(TestLineShape)
#include "tst_lineshape.moc"
