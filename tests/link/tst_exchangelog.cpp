// The CSV record of exchanges: header and line for every outcome, quoting, a burst of garbage cut to a
// bounded line, and the append-only file (header once, each line on disk when append returns, whole lines
// only when the disk fills, open failures reported in Chinese: no pipe, no file of another kind).
#include "link/exchangelog.h"
#include "support/filesizelimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(const char *hexText)
{
    return QByteArray::fromHex(hexText);
}

Exchange exchange(Outcome outcome, const char *request, const char *reply, qint64 ms)
{
    Exchange e;
    e.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    e.port = QStringLiteral("/tmp/qm27.tty");
    e.request = bytes(request);
    e.reply = bytes(reply);
    e.outcome = outcome;
    e.elapsedMs = ms;
    e.caption = QStringLiteral("读取通信地址");
    return e;
}

// The time field as the line must start: local time with milliseconds and the offset from UTC.
QString timeField(const Exchange &e)
{
    const int offset = e.time.offsetFromUtc();
    const QChar sign = offset < 0 ? u'-' : u'+';
    return QStringLiteral("2024-03-05T14:07:09.045%1%2:%3")
        .arg(sign)
        .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
        .arg(qAbs(offset) / 60 % 60, 2, 10, QLatin1Char('0'));
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestExchangeLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A zone east of UTC, so that the offset shows in every time field. Windows' C runtime knows no
        // zone names, only its own notation.
#ifdef Q_OS_WIN
        qputenv("TZ", "CST-8");
#else
        qputenv("TZ", "Asia/Shanghai");
#endif
        tzset();
        QCOMPARE(QDateTime(QDate(2024, 3, 5), QTime(12, 0)).offsetFromUtc(), 8 * 3600);
    }

    void header()
    {
        QCOMPARE(exchangelog::csvHeader(),
                 QStringLiteral("time,port,unit,function,register,count,request,reply,outcome,ms,seq"));
    }

    void line_data()
    {
        QTest::addColumn<Exchange>("exchange");
        QTest::addColumn<QString>("rest"); // the line after the time field

        QTest::newRow("read ok")
            << exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 13)
            << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B,00 03 02 00 01 44 44,ok,13";
        QTest::newRow("write single: count 1")
            << exchange(Outcome::Ok, "01060001000519c9", "01060001000519c9", 9)
            << ",/tmp/qm27.tty,1,6,1,1,01 06 00 01 00 05 19 C9,01 06 00 01 00 05 19 C9,ok,9";
        QTest::newRow("no reply: empty reply, the wait as ms")
            << exchange(Outcome::NoReply, "000300010001d41b", "", 100)
            << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B,,no_reply,100";
        QTest::newRow("bad check: what came")
            << exchange(Outcome::BadCheck, "000300010001d41b", "ff00030200014444", 100)
            << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B,FF 00 03 02 00 01 44 44,bad_check,100";
        Exchange refusedByDevice = exchange(Outcome::Exception, "0103003c0007", "0183023131", 11);
        refusedByDevice.exceptionCode = 2;
        QTest::newRow("exception")
            << refusedByDevice << ",/tmp/qm27.tty,1,3,60,7,01 03 00 3C 00 07,01 83 02 31 31,exception:02,11";
        QTest::newRow("refused: nothing sent, no fields of a request")
            << exchange(Outcome::Refused, "", "", -1) << ",/tmp/qm27.tty,,,,,,,refused,";
        QTest::newRow("not open: the request, no ms")
            << exchange(Outcome::NotOpen, "000300010001d41b", "", 0)
            << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B,,not_open,";
        Exchange late = exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 130);
        late.late = true;
        QTest::newRow("late reply")
            << late << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B,00 03 02 00 01 44 44,ok,130";
        Exchange quoted = exchange(Outcome::Unexpected, "000300010001d41b", "05030200014444", 12);
        quoted.port = QStringLiteral("/dev/serial/by-id/usb-a,b\"c");
        const QString garbage = QStringLiteral("AA ").repeated(exchangelog::LineBytes - 1) + QStringLiteral("AA");
        QTest::newRow("garbage: the first bytes and the length")
            << exchange(Outcome::BadCheck, "000300010001d41b", QByteArray(100000, 'a').constData(), 100)
            << ",/tmp/qm27.tty,0,3,1,1,00 03 00 01 00 01 D4 1B," + garbage +
                   QStringLiteral(" …（共 50000 字节）,bad_check,100");
        QTest::newRow("port with comma and quote is quoted")
            << quoted
            << ",\"/dev/serial/by-id/usb-a,b\"\"c\",0,3,1,1,00 03 00 01 00 01 D4 1B,05 03 02 00 01 44 "
               "44,unexpected,12";
    }
    void line()
    {
        QFETCH(Exchange, exchange);
        QFETCH(QString, rest);
        // The sequence number closes the line (none here: these exchanges were never numbered).
        QCOMPARE(exchangelog::csvLine(exchange), timeField(exchange) + rest + QLatin1Char(','));
        QCOMPARE(exchangelog::csvLine(exchange).count(QLatin1Char(',')) -
                     exchange.port.count(QLatin1Char(',')),
                 exchangelog::csvHeader().count(QLatin1Char(',')));
    }

    void timeIsLocalWithOffset()
    {
        // The field reads back as the same instant.
        const Exchange e = exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 13);
        const QString time = exchangelog::csvLine(e).section(QLatin1Char(','), 0, 0);
        QCOMPARE(QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch(),
                 e.time.toMSecsSinceEpoch());
    }

    void fileGetsHeaderOnceAndEveryLineAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        const Exchange first = exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 13);
        const Exchange second = exchange(Outcome::NoReply, "000300010001d41b", "", 100);
        {
            ExchangeLogFile log;
            QVERIFY(log.open(path));
            QCOMPARE(readLines(path), QStringList{exchangelog::csvHeader()});
            QVERIFY(log.append(first));
            // On disk before the log is closed: a crash now loses nothing.
            QCOMPARE(readLines(path), (QStringList{exchangelog::csvHeader(), exchangelog::csvLine(first)}));
        }
        // Opened again: appended after what is there, no second header.
        ExchangeLogFile log;
        QVERIFY(log.open(path));
        QVERIFY(log.append(second));
        QCOMPARE(readLines(path), (QStringList{exchangelog::csvHeader(), exchangelog::csvLine(first),
                                               exchangelog::csvLine(second)}));
    }

    void diskFullKeepsWholeLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        const Exchange e = exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 13);
        const QByteArray line = exchangelog::csvLine(e).toUtf8() + '\n';
        const QByteArray header = exchangelog::csvHeader().toUtf8() + '\n';
        ExchangeLogFile log;
        QVERIFY(log.open(path));
        QString error;
        int appended = 0;
        {
            // Room for the header, two lines and half of a third.
            FileSizeLimit limit(rlim_t(header.size() + 2 * line.size() + line.size() / 2));
            QVERIFY(limit.isSet());
            while (appended < 10 && log.append(e, &error))
                ++appended;
        }
        QCOMPARE(appended, 2);
        QCOMPARE(error, QStringLiteral("文件超出了系统允许的大小"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), header + line + line);
        // Logging has stopped: nothing more goes to the file, though it would fit now.
        QVERIFY(!log.isOpen());
        QVERIFY(!log.append(e));
        QCOMPARE(file.size(), header.size() + 2 * line.size());
    }

    void openFailure_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QByteArray>("contents"); // written there first, when not empty
        QTest::addColumn<bool>("pipe");           // a named pipe there, with a reader
        QTest::addColumn<QString>("said");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/log.csv") << QByteArray() << false
                                        << QStringLiteral("文件或文件夹不存在");
        QTest::newRow("a folder") << QStringLiteral(".") << QByteArray() << false << QStringLiteral("文件夹");
        QTest::newRow("a named pipe") << QStringLiteral("log.csv") << QByteArray() << true
                                      << QStringLiteral("不是普通文件");
        QTest::newRow("another file") << QStringLiteral("log.csv") << QByteArray("name,value\n1,2\n") << false
                                      << QStringLiteral("第一行不是通信记录的表头");
        QTest::newRow("an older version's log, without seq")
            << QStringLiteral("log.csv") << QByteArray("time,port,unit,function,register,count,request,reply,outcome,ms\n")
            << false << QStringLiteral("旧版本程序的通信记录");
        QTest::newRow("a log's header without its line end")
            << QStringLiteral("log.csv") << exchangelog::csvHeader().toUtf8() << false
            << QStringLiteral("第一行不是通信记录的表头");
    }
    void openFailure()
    {
        QFETCH(QString, relative);
        QFETCH(QByteArray, contents);
        QFETCH(bool, pipe);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(relative);
        const QByteArray nativePath = QFile::encodeName(path);
        if (!contents.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        int reader = -1;
        if (pipe) {
            QCOMPARE(::mkfifo(nativePath.constData(), 0600), 0);
            // A reader, so that even a blocking open would return rather than hang the test.
            reader = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        }
        ExchangeLogFile log;
        QString error;
        const bool opened = log.open(path, &error);
        if (reader >= 0)
            ::close(reader);
        QVERIFY(!opened);
        QVERIFY2(error.contains(said), qPrintable(error));
        QVERIFY(!log.isOpen());
        QVERIFY(!log.append(exchange(Outcome::Ok, "000300010001d41b", "00030200014444", 13), &error));
        // What was there is untouched.
        if (!contents.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), contents);
        }
    }
};

QTEST_GUILESS_MAIN(TestExchangeLog)
#include "tst_exchangelog.moc"
