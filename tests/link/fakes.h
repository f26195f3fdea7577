// Test doubles for the link: a serial port that records what is written and lets a test deliver bytes,
// receive events and a lost device, and a window that records what the link shows, with replies decoded
// into its controls as the window decodes them. Header only.
#pragma once

#include "ui/linkview.h"
#include "link/serialport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

class FakeSerialPort : public SerialPortInterface
{
public:
    using SerialPortInterface::SerialPortInterface;

    // What the link selected and sent.
    int commPort = 0;
    QString devicePath;
    QList<QByteArray> writes;
    QByteArray written() const
    {
        QByteArray all;
        for (const QByteArray &w : writes)
            all += w;
        return all;
    }

    // Failures to report: a non-empty text makes open or close fail with that description.
    QString openError;
    QString closeError;
    // Called after every write, e.g. to schedule the device's reply.
    std::function<void(const QByteArray &)> onWrite;

    bool select(const PortName &name, QString *error) override
    {
        if (name.kind == PortName::Kind::Path) {
            devicePath = name.path;
            commPort = 0;
            return true;
        }
        if (name.kind != PortName::Kind::Number || name.number <= 0) {
            if (error)
                *error = name.kind == PortName::Kind::Invalid ? name.error : QStringLiteral("无效的串口号");
            return false;
        }
        commPort = name.number;
        devicePath.clear();
        return true;
    }
    void open(Opened done) override
    {
        if (!openError.isEmpty())
            return done(false, openError);
        m_open = true;
        done(true, {});
    }
    bool close(QString *error) override
    {
        if (!closeError.isEmpty()) {
            if (error)
                *error = closeError;
            return false;
        }
        m_open = false;
        return true;
    }
    bool isOpen() const override { return m_open; }
    void write(const QByteArray &bytes) override
    {
        writes << bytes;
        if (onWrite)
            onWrite(bytes);
    }
    QByteArray readAll() override { return std::exchange(m_rx, {}); }
    int frameSilenceMs() const override { return silenceMs; }
    // The silence that ends a frame on this fake line.
    int silenceMs = 4;

    // Bytes the line delivered that the port has not reported yet (the system still holds them).
    void preload(const QByteArray &bytes) { m_rx += bytes; }

    // Bytes arrive now and a receive event is raised for them.
    void inject(const QByteArray &bytes, int code = EvReceive)
    {
        m_rx += bytes;
        emit commEvent(code);
    }
    // Bytes arrive from the event queue after delayMs, e.g. while the link waits for a reply.
    void injectLater(const QByteArray &bytes, int delayMs = 0)
    {
        QTimer::singleShot(delayMs, this, [this, bytes] { inject(bytes); });
    }
    // Bytes received but not yet taken by the link.
    QByteArray pending() const { return m_rx; }
    // The device went away: the port is closed and the link told, as the real adapter does.
    void loseDevice(const QString &description)
    {
        m_open = false;
        emit lost(description);
    }

private:
    bool m_open = false;
    QByteArray m_rx;
};

class RecordingView : public LinkView
{
public:
    QString monitor;
    QList<QPair<QString, QString>> texts;   // (control, text) in call order
    QList<QPair<QString, quint32>> colours; // (control, colour) in call order
    QList<bool> portControls;               // every SetButtonState, true = port open
    QStringList messages;
    QStringList calls; // "controls", "message", "text", "colour" in call order
    std::function<void(const QString &)> onMessage;


    void setMonitorText(const QString &text) override { monitor = text; }
    void appendMonitorText(const QString &text) override { monitor += text; }
    void showText(const QString &control, const QString &text) override
    {
        texts.append({control, text});
        calls << QStringLiteral("text");
    }
    void showColour(const QString &control, quint32 colour) override
    {
        colours.append({control, colour});
        calls << QStringLiteral("colour");
    }
    void setPortControls(bool portOpen) override
    {
        portControls << portOpen;
        calls << QStringLiteral("controls");
    }
    void showMessage(const QString &text) override
    {
        messages << text;
        calls << QStringLiteral("message");
        if (onMessage)
            onMessage(text);
    }
};
