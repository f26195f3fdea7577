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
// separated by blanks (at most LineBytes of each, see cutHexBytes), the outcome code ("ok", "no_reply", "exception:02", ...) and the elapsed
// milliseconds (empty when nothing was sent). A field holding a comma, a quote or a line break is quoted.
// requestSize and replySize, when given, are the whole lengths of a request and reply that the exchange
// holds cut copies of (the traffic log keeps the first bytes of each).
QString csvLine(const Exchange &exchange, qsizetype requestSize = -1, qsizetype replySize = -1);

// Bytes as a technician reads them off a monitor: "00 03 00 01 00 01 D4 1B".
QString hexBytes(const QByteArray &bytes);
// Who reads the marker of cut bytes: a person (in the interface's language) or the CSV file (always
// " …（共 N 字节）", so that a log reads alike whoever wrote it).
enum class Marker { Shown, File };
// The first keep bytes of bytes as hexBytes does, followed by " …（共 N 字节）" when there were more; N is
// size when given (bytes may already be a cut copy), else bytes.size().
QString cutHexBytes(const QByteArray &bytes, qsizetype keep, qsizetype size = -1,
                    Marker marker = Marker::Shown);

// Bytes of a request or a reply kept on one line: every frame the device speaks fits; a burst of garbage
// (a noisy line, a peer that is not a device) is cut, its full length still given, so that a line stays
// a few kilobytes however much came.
inline constexpr qsizetype LineBytes = 512;

} // namespace exchangelog

// A CSV file that exchanges are appended to as they happen. Only a regular file is taken (a named pipe is
// refused without waiting for a reader); a new or empty file gets the header line first, and a file
// whose first line is anything else is refused, so that the log never runs on inside another file.
// Every line goes to the system in one write before append() returns, so a crash of the program loses
// nothing already appended, and another program appending at the same time never splits a line. A line
// the system takes only in part (a full disk) is taken back, and logging stops there: the file holds
// whole lines only.
class ExchangeLogFile
{
public:
    ExchangeLogFile() = default;
    ExchangeLogFile(const ExchangeLogFile &) = delete;
    ExchangeLogFile &operator=(const ExchangeLogFile &) = delete;

    // Opens (or creates) path for appending; false with the reason in Chinese in *error when it can't.
    bool open(const QString &path, QString *error = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_path; }
    // Appends one line. When the system refuses it, false with the reason in Chinese in *error, and the
    // file is closed: nothing more is appended until it is opened again.
    bool append(const Exchange &exchange, QString *error = nullptr);
    void close() { m_file.close(); }

private:
    bool writeLine(const QString &line, QString *error);

    QFile m_file;
    QString m_path;
};
