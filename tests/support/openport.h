// Opening a port or an engine in a test, waiting for the answer: a serial port answers at once, a network
// connection from the event loop.
#pragma once

#include "link/portname.h"
#include "link/requestengine.h"
#include "link/serialport.h"

#include <QTest>
#include <optional>
#include <utility>

template <typename Start>
bool awaitOpen(Start start, QString *error, int timeoutMs)
{
    std::optional<std::pair<bool, QString>> opened;
    start([&opened](bool ok, const QString &why) { opened.emplace(ok, why); });
    if (!opened && !QTest::qWaitFor([&opened] { return opened.has_value(); }, timeoutMs))
        opened.emplace(false, QStringLiteral("no answer to open within %1 ms").arg(timeoutMs));
    if (error)
        *error = opened->second;
    return opened->first;
}

inline bool openPort(SerialPortInterface &port, QString *error = nullptr, int timeoutMs = 60000)
{
    return awaitOpen([&port](SerialPortInterface::Opened done) { port.open(std::move(done)); }, error, timeoutMs);
}

inline bool openEngine(RequestEngine &engine, const QString &portText, QString *error = nullptr,
                       int timeoutMs = 60000)
{
    return awaitOpen(
        [&](SerialPortInterface::Opened done) { engine.open(parsePortName(portText), portText, std::move(done)); },
        error, timeoutMs);
}
