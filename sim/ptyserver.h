// Serves the simulated bus on a pseudo-terminal: the client opens the other end like any serial port.
// Reads what arrives and writes what the line sends, from the Qt event loop (a socket notifier, no
// blocking calls); LineDriver does the framing, answering and timing.
#pragma once

#include "linedriver.h"

#include <QObject>

class QSocketNotifier;

class PtyServer : public QObject
{
    Q_OBJECT
public:
    PtyServer(SimBus &bus, const SimLine::Options &options, const QElapsedTimer &clock, bool log,
              QObject *parent = nullptr);
    ~PtyServer() override;

    // Makes the pseudo-terminal pair and starts serving. False with a description when the system
    // refuses one.
    bool open(QString *error);
    // The path a client opens (/dev/pts/N).
    QString clientPath() const { return m_clientPath; }

private:
    void readAvailable();
    void writeOut(const QByteArray &bytes);

    bool m_log;
    LineDriver m_driver;
    int m_master = -1;
    int m_client = -1; // our own descriptor of the client side: a client closing does not hang us up
    QString m_clientPath;
    QSocketNotifier *m_readNotifier = nullptr;
};
