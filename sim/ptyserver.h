// Serves the simulated device on a pseudo-terminal: the client opens the other end like any serial
// port. Reads what arrives, frames it by silence, lets SimDevice answer and writes the reply shaped by
// LineShape, all from the Qt event loop (a socket notifier and two timers, no blocking calls).
#pragma once

#include "lineshape.h"
#include "rtuframer.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

class QSocketNotifier;

class PtyServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        quint8 address = 1;
        LineShape shape;
        bool silent = false; // requests still act on the registers, but nothing is sent back
        bool log = false;    // one line per request and reply on standard error
    };

    explicit PtyServer(const Options &options, QObject *parent = nullptr);
    ~PtyServer() override;

    // Makes the pseudo-terminal pair and starts serving. False with a description when the system
    // refuses one.
    bool open(QString *error);
    // The path a client opens (/dev/pts/N).
    QString clientPath() const { return m_clientPath; }

private:
    void readAvailable();
    void gapElapsed();
    void serveBlock(const QByteArray &block);
    void queueReply(const QByteArray &reply, const QString &note);
    void flushDue();
    void writeOut(const QByteArray &bytes);
    void logLine(const char *direction, const QByteArray &bytes, const QString &note) const;
    qint64 nowMs() const { return m_clock.elapsed(); }

    struct Pending
    {
        qint64 dueNs;
        QByteArray bytes;
    };

    Options m_options;
    SimDevice m_device;
    RtuFramer m_framer;
    QElapsedTimer m_clock;
    int m_master = -1;
    int m_client = -1; // our own descriptor of the client side: a client closing does not hang us up
    QString m_clientPath;
    QSocketNotifier *m_readNotifier = nullptr;
    QTimer m_gapTimer;
    QTimer m_sendTimer;
    std::deque<Pending> m_pending;
    qint64 m_lastDueNs = 0;
    quint64 m_replies = 0;
};
