// ExchangeRunner over the device link as it stands: sends a request with reply kind 0 (nothing decoded
// into the window) and names what came back. Goes away once DeviceLink implements transact itself.
#pragma once

#include "link/exchange.h"

class DeviceLink;

class LinkRunner : public ExchangeRunner
{
public:
    explicit LinkRunner(DeviceLink &link, int replyWaitMs = 100) : m_link(link), m_waitMs(replyWaitMs) {}
    void setReplyWait(int ms) override { m_waitMs = ms; }
    int replyWait() const override { return m_waitMs; }
    void setPortText(const QString &text) { m_portText = text; }
    Exchange transact(const QByteArray &request) override;

private:
    DeviceLink &m_link;
    int m_waitMs;
    QString m_portText;
};
