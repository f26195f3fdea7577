// The record of exchanges as CSV: one line per request with its reply and outcome, the same for the
// window's --log file, the traffic log's export and qm27ctl's --log. Qt Core only, no widgets.
#pragma once

#include "exchange.h"

#include <QFile>
#include <QString>

namespace exchangelog {

// "time,port,unit,function,register,count,request,reply,outcome,ms" (no line end).
QString csvHeader();

// One exchange as a CSV line (no line end): time in ISO 8601 local time with milliseconds and the UTC
// offset, unit, function, register and count in decimal, request and reply as upper-case hex bytes
// separated by blanks, the outcome code ("ok", "no_reply", "exception:02", ...) and the elapsed
// milliseconds (empty when nothing was sent). A field holding a comma, a quote or a line break is quoted.
QString csvLine(const Exchange &exchange);

// Bytes as a technician reads them off a monitor: "00 03 00 01 00 01 D4 1B".
QString hexBytes(const QByteArray &bytes);

} // namespace exchangelog

// A CSV file that exchanges are appended to as they happen. Opened in append mode; a new or empty file
// gets the header line first. Every line goes to the system in one write before append() returns, so
// a crash of the program loses nothing already appended, and another program appending at the same time
// never splits a line.
class ExchangeLogFile
{
public:
    ExchangeLogFile() = default;
    ExchangeLogFile(const ExchangeLogFile &) = delete;
    ExchangeLogFile &operator=(const ExchangeLogFile &) = delete;

    // Opens (or creates) path for appending; false with the system's reason in *error when it can't.
    bool open(const QString &path, QString *error = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Appends one line; false with the reason in *error when the system refused it (disk full, ...).
    bool append(const Exchange &exchange, QString *error = nullptr);
    void close() { m_file.close(); }

private:
    bool writeLine(const QString &line, QString *error);

    QFile m_file;
};
