// Fuzzes the receive handler: arbitrary bytes arrive in arbitrary pieces under every reply kind, with
// requests in between. The accumulator must stay bounded and nothing may crash.
#include "ui/devicelink.h"
#include "ui/linkview.h"
#include "link/serialport.h"
#include "ui/replytable.h"

#include <cstdint>
#include <cstdlib>

namespace {

class Port : public SerialPortInterface
{
public:
    QByteArray pending;
    bool select(const PortName &, QString *) override { return true; }
    void open(Opened done) override { done(true, {}); }
    bool close(QString *) override { return true; }
    bool isOpen() const override { return true; }
    void write(const QByteArray &) override {}
    QByteArray readAll() override { return std::exchange(pending, {}); }
    void arrive(const QByteArray &bytes, int code)
    {
        pending += bytes;
        emit commEvent(code);
    }
};

class View : public LinkView
{
public:
    QString monitor;
    void setMonitorText(const QString &text) override { monitor = text; }
    void appendMonitorText(const QString &text) override { monitor += text; }
    void showText(const QString &, const QString &text) override
    {
        if (text.size() > 255)
            std::abort(); // a reply's count byte can name 255 characters at the most
    }
    void showColour(const QString &, quint32) override {}
    void setPortControls(bool) override {}
    void showMessage(const QString &) override {}
};

} // namespace

// Input: a reply kind, then records of [length byte, that many bytes]. A length byte of 0xFF sends a
// request instead (which empties the accumulator), 0xFE raises a receive event of another code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Replies decode as the window decodes them.
    Port port;
    View view;
    DeviceLink link(&port, &view);
    link.OpenPort(QStringLiteral("/dev/fuzz"));
    // Every request sets the reply kind; none waits.
    link.setReplyWait(0);
    const Outgoing request{QByteArray::fromHex("0003000100010000"), data[0], 8, {}};
    link.send(request);
    size_t i = 1;
    while (i < size) {
        const uint8_t len = data[i++];
        if (len == 0xFF) {
            link.send(request);
            continue;
        }
        const size_t n = std::min<size_t>(len, size - i);
        port.arrive(QByteArray(reinterpret_cast<const char *>(data + i), qsizetype(n)), len == 0xFE ? 1 : 2);
        i += n;
        if (link.revData().size() > 32767)
            std::abort();
    }
    return 0;
}
