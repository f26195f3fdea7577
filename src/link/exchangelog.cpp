// CSV lines of exchanges and the append-only log file they go to.
#include "exchangelog.h"

#include "rtuframe.h"

#include <QStringList>
#include <climits>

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

QString csvLine(const Exchange &exchange)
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
        hexBytes(exchange.request),
        hexBytes(exchange.reply),
        field(outcomeCode(exchange)),
        number(sent && exchange.elapsedMs >= 0, int(qMin<qint64>(exchange.elapsedMs, INT_MAX))),
        exchange.seq ? QString::number(exchange.seq) : QString(),
    };
    return fields.join(QLatin1Char(','));
}

} // namespace exchangelog

bool ExchangeLogFile::open(const QString &path, QString *error)
{
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each line is one write() on a file opened with O_APPEND, so it lands whole and at once.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    if (m_file.size() == 0 && !writeLine(exchangelog::csvHeader(), error)) {
        m_file.close();
        return false;
    }
    return true;
}

bool ExchangeLogFile::append(const Exchange &exchange, QString *error)
{
    if (!m_file.isOpen()) {
        if (error)
            *error = QStringLiteral("文件未打开");
        return false;
    }
    return writeLine(exchangelog::csvLine(exchange), error);
}

bool ExchangeLogFile::writeLine(const QString &line, QString *error)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    if (m_file.write(bytes) != bytes.size()) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}
