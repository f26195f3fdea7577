// CSV lines of exchanges and the append-only log file they go to.
#include "exchangelog.h"

#include "rtuframe.h"

#include "files/files.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// RFC 4180 quoting, only where a field needs it (a port path may hold a comma).
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A request field in decimal, empty when the request is too short to hold it (a refusal may carry no
// request at all, and a 0 there would read as the broadcast address).
QString number(bool present, int value)
{
    return present ? QString::number(value) : QString();
}

// Local time with milliseconds and its offset from UTC, "2024-03-05T14:07:09.045+08:00": the offset keeps
// the line unambiguous across a change of daylight saving time, and is written as digits even at UTC.
QString isoLocalTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
               .arg(qAbs(offset) / 60 % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace exchangelog {

QString csvHeader()
{
    return QStringLiteral("time,port,unit,function,register,count,request,reply,outcome,ms,seq");
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString cutHexBytes(const QByteArray &bytes, qsizetype keep, qsizetype size, Marker marker)
{
    // The CSV file has the marker as it always had, whatever the interface's language.
    static const char *const Cut = QT_TRANSLATE_NOOP("exchangelog", " …（共 %1 字节）");
    if (size < 0)
        size = bytes.size();
    QString text = hexBytes(bytes.left(keep));
    if (size > std::min(keep, bytes.size()))
        text += (marker == Marker::File ? QString::fromUtf8(Cut)
                                        : QCoreApplication::translate("exchangelog", Cut))
                    .arg(size);
    return text;
}

QString csvLine(const Exchange &exchange, qsizetype requestSize, qsizetype replySize)
{
    const qsizetype size = exchange.request.size();
    const bool single = size >= 2 && exchange.function() == rtu::WriteSingle;
    const QString time = exchange.time.isValid() ? isoLocalTime(exchange.time) : QString();
    const bool sent = exchange.outcome != Outcome::Refused && exchange.outcome != Outcome::NotOpen;
    const QStringList fields = {
        field(time),
        field(exchange.port),
        number(size >= 1, exchange.unit()),
        number(size >= 2, exchange.function()),
        number(size >= 4, exchange.reg()),
        number(single || size >= 6, exchange.count()),
        cutHexBytes(exchange.request, LineBytes, requestSize, Marker::File),
        cutHexBytes(exchange.reply, LineBytes, replySize, Marker::File),
        field(outcomeCode(exchange)),
        number(sent && exchange.elapsedMs >= 0, int(qMin<qint64>(exchange.elapsedMs, INT_MAX))),
        exchange.seq ? QString::number(exchange.seq) : QString(),
    };
    return fields.join(QLatin1Char(','));
}

} // namespace exchangelog

bool ExchangeLogFile::open(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        m_file.close();
        if (error)
            *error = why;
        return false;
    };
    m_file.close();
    m_path = path;
    // Unbuffered: each line is one write() on a file opened with O_APPEND, so it lands whole and at once.
    // Readable too, for the look at its first line.
    const QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    // Without waiting: a named pipe with no reader would block open() until one comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (fd < 0)
        return fail(files::errnoText(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(files::notRegularText(path));
    }
    if (!m_file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(files::reasonText(m_file.errorString()));
    }
#else
    if (const QString notRegular = files::notRegularText(path); !notRegular.isEmpty())
        return fail(notRegular);
    m_file.setFileName(path);
    if (!m_file.open(mode))
        return fail(files::reasonText(m_file.errorString()));
#endif
    if (m_file.size() == 0)
        return writeLine(exchangelog::csvHeader(), error);

    // Lines appended to another file (a mistyped name, a spreadsheet) would spoil both.
    const QByteArray header = exchangelog::csvHeader().toUtf8();
    m_file.seek(0);
    const QByteArray first = m_file.readLine(header.size() + 3);
    if (first == header + '\n' || first == header + "\r\n")
        return true;
    // An older version's log has fewer columns: lines of this one would not line up with its header.
    const QByteArray firstLine = first.trimmed();
    if (firstLine.startsWith("time,") && header.startsWith(firstLine + ','))
        return fail(QCoreApplication::translate(
                        "exchangelog", "文件是旧版本程序的通信记录，列与本版本不同（本版本的表头：%1），"
                                       "不在其后追加；请另选一个文件")
                        .arg(exchangelog::csvHeader()));
    return fail(
        QCoreApplication::translate(
            "exchangelog", "文件已有内容，但第一行不是通信记录的表头（%1），不在其后追加；请另选一个文件")
            .arg(exchangelog::csvHeader()));
}

bool ExchangeLogFile::append(const Exchange &exchange, QString *error)
{
    if (!m_file.isOpen()) {
        if (error)
            *error = QCoreApplication::translate("exchangelog", "文件未打开");
        return false;
    }
    return writeLine(exchangelog::csvLine(exchange), error);
}

bool ExchangeLogFile::writeLine(const QString &line, QString *error)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const qint64 before = m_file.size();
    const qint64 written = m_file.write(bytes);
    if (written == bytes.size())
        return true;
    QString why = files::reasonText(m_file.errorString());
    // A write cut short gives no reason; the next attempt at the rest returns the system's (or, should
    // the disk have room again, completes the line).
    if (written > 0 && written < bytes.size()) {
        const qint64 rest = m_file.write(bytes.constData() + written, bytes.size() - written);
        if (rest == bytes.size() - written)
            return true;
        why = files::reasonText(m_file.errorString());
    }
    // What part of the line did land is taken back: the file keeps whole lines only.
    if (m_file.size() > before)
        m_file.resize(before);
    m_file.close();
    if (error)
        *error = why.isEmpty() ? QCoreApplication::translate("exchangelog", "写入未完成，磁盘可能已满") : why;
    return false;
}
