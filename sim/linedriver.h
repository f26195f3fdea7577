// Runs a SimLine from the Qt event loop for one transport: hands it the bytes the transport read,
// writes what is due through the transport, arms one timer for the next block end or reply byte, and
// prints the --log lines.
#pragma once

#include "simline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class LineDriver : public QObject
{
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray &)>;

    // clock is shared by every line of the bus, so the devices see one time.
    LineDriver(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
               Writer writer, QObject *parent = nullptr);

    void received(const QByteArray &bytes);
    void reset()
    {
        m_line.reset();
        m_timer.stop();
    }

private:
    void pump();
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }

    const QElapsedTimer &m_clock;
    Writer m_writer;
    SimLine m_line;
    QTimer m_timer;
};

// One line on standard error, behind the time of day: "12:00:01.234 <text>".
void printLogLine(const QString &text);
// The log text of a line event: "rx 00 03 …  (note)", "tx 00 03 …", or with several devices on the
// bus "tx[unit 5] …" (several units when replies collided).
QString eventText(const SimLine::Event &event, bool nameUnits);
