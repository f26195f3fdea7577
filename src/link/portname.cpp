// Turning the port box's text into a port: the number reading the box has always done, device paths,
// and TCP addresses.
#include "portname.h"

#include <QCoreApplication>

namespace {

const QString TcpScheme = QStringLiteral("tcp://");

QString tcpFormatHint()
{
    return QCoreApplication::translate("portname",
                                       "TCP 地址应写作 tcp://主机:端口，例如 tcp://192.168.1.10:502 或 "
                                       "tcp://[::1]:502，端口为 1 到 65535。");
}

bool hasBlankOrSlash(QStringView s)
{
    for (const QChar c : s) {
        if (c.isSpace() || c == QLatin1Char('/'))
            return true;
    }
    return false;
}

PortName tcpName(const QString &text)
{
    PortName name;
    name.text = text;
    const QStringView rest = QStringView(text).mid(TcpScheme.size());
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    QStringView host = colon < 0 ? rest : rest.left(colon);
    const QStringView port = colon < 0 ? QStringView() : rest.mid(colon + 1);
    if (host.startsWith(QLatin1Char('['))) {
        // An IPv6 literal: its colons sit inside the brackets.
        if (!host.endsWith(QLatin1Char(']')) || host.size() < 3 || !host.contains(QLatin1Char(':'))) {
            name.error = QCoreApplication::translate("portname", "TCP 地址中的 IPv6 地址无效。\n%1")
                             .arg(tcpFormatHint());
            return name;
        }
        host = host.mid(1, host.size() - 2);
    } else if (host.contains(QLatin1Char(':')) || host.contains(QLatin1Char(']'))) {
        name.error = QCoreApplication::translate("portname", "TCP 地址中的 IPv6 地址要放在方括号里。\n%1")
                         .arg(tcpFormatHint());
        return name;
    }
    if (host.isEmpty() || hasBlankOrSlash(host)) {
        name.error = QCoreApplication::translate("portname", "TCP 地址缺少主机名，或主机名无效。\n%1")
                         .arg(tcpFormatHint());
        return name;
    }
    bool digitsOnly = !port.isEmpty() && port.size() <= 5;
    for (const QChar c : port)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int number = digitsOnly ? port.toInt() : 0;
    if (number < 1 || number > 65535) {
        name.error = QCoreApplication::translate("portname", "TCP 地址的端口无效。\n%1").arg(tcpFormatHint());
        return name;
    }
    name.kind = PortName::Kind::Tcp;
    name.host = host.toString();
    name.tcpPort = static_cast<quint16>(number);
    return name;
}

} // namespace

PortName parsePortName(const QString &text)
{
    if (text.startsWith(TcpScheme, Qt::CaseInsensitive))
        return tcpName(text);

    PortName name;
    name.text = text;
    if (text.startsWith(QLatin1Char('/'))) {
        name.kind = PortName::Kind::Path;
        name.path = text;
        return name;
    }
    int number = 0;
    if (!portNumberFromText(text, &number)) {
        name.error = QCoreApplication::translate("portname", "串口号超出范围");
        return name;
    }
    if (number <= 0) {
        name.error = QCoreApplication::translate("portname", "无效的串口号");
        return name;
    }
    name.kind = PortName::Kind::Number;
    name.number = number;
    return name;
}

QStringList comPortNames()
{
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
}

bool portNumberFromText(const QString &portText, int *number)
{
    // The text from its fourth character on, read as a decimal number the way the port box always
    // has been: blanks anywhere are skipped, reading stops at the first character that can't continue
    // the number, and no digits at all give 0.
    QString whole, fraction;
    bool negative = false, signSeen = false, pointSeen = false;
    for (qsizetype i = 3; i < portText.size(); ++i) {
        const QChar c = portText.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        const bool atStart = !signSeen && !pointSeen && whole.isEmpty();
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && atStart) {
            signSeen = true;
            negative = c == QLatin1Char('-');
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (pointSeen ? fraction : whole) += c;
        } else {
            break;
        }
    }

    // Rounded from the digits themselves, so a long run of digits neither overflows nor loses the
    // exact half: above .5 goes up, exactly .5 goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 6) {
        if (number)
            *number = 0;
        return false;
    }
    qint64 magnitude = whole.isEmpty() ? 0 : whole.toLongLong();
    if (!fraction.isEmpty()) {
        const QChar first = fraction.at(0);
        const bool restZero = QStringView(fraction).mid(1).count(QLatin1Char('0')) == fraction.size() - 1;
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (!restZero || magnitude % 2 != 0)))
            magnitude += 1;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) {
        if (number)
            *number = 0;
        return false;
    }
    if (number)
        *number = static_cast<int>(value);
    return true;
}
