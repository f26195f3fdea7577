// Event-loop driving of one line of the simulated bus.
#include "linedriver.h"

#include <QStringList>
#include <QTime>

#include <cstdio>

LineDriver::LineDriver(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
                       Writer writer, QObject *parent)
    : QObject(parent), m_clock(clock), m_writer(std::move(writer)),
      m_line(bus, options,
             log ? SimLine::EventSink(
                       [&bus](const SimLine::Event &e) { printLogLine(eventText(e, bus.several())); })
                 : SimLine::EventSink())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LineDriver::pump);
}

void LineDriver::received(const QByteArray &bytes)
{
    m_line.receive(bytes, nowUs());
    pump();
}

void LineDriver::pump()
{
    const QByteArray due = m_line.take(nowUs());
    if (!due.isEmpty())
        m_writer(due);
    // The time is read again: writing or logging may have taken a while, and a late timer must
    // still be armed for the next event, at once if it is already due.
    if (const std::optional<qint64> next = m_line.nextEventUs())
        m_timer.start(timerIntervalMs(*next, nowUs()));
    else
        m_timer.stop();
}

void printLogLine(const QString &text)
{
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString eventText(const SimLine::Event &event, bool nameUnits)
{
    QString text = event.kind == SimLine::Event::Sent ? QStringLiteral("tx") : QStringLiteral("rx");
    if (event.kind == SimLine::Event::Sent && nameUnits) {
        QStringList units;
        for (const quint8 unit : event.answering)
            units.append(QString::number(unit));
        text += QStringLiteral("[unit %1]").arg(units.join(u','));
    }
    if (!event.bytes.isEmpty())
        text += u' ' + QString::fromLatin1(event.bytes.toHex(' ').toUpper());
    if (!event.note.isEmpty())
        text += QStringLiteral("  (%1)").arg(event.note);
    return text;
}
