// qm27ctl ports [--json]: the serial ports the system has now, with what it knows of each, under the
// names the window's port box offers (a USB adapter's stable name on Linux).
#include "cli.h"

#include "link/systemports.h"

#include <QJsonArray>
#include <QJsonDocument>

int runPorts(Cli &cli, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), Cli::tr("以 JSON 输出。"));
    parser.addOption(json);
    if (const int code =
            cli.parse(parser, args,
                      Cli::tr("列出系统现有的串口及其信息（描述、厂商、序列号、USB 厂商:产品号）。\n"
                              "标准输出每行一个串口：串口名、制表符、信息。"),
                      0, 0);
        code >= 0)
        return code;

    const QList<PortInfo> ports = systemPortInfos();
    if (parser.isSet(json)) {
        QJsonArray list;
        for (const PortInfo &port : ports)
            list.append(portJson(port));
        Cli::out(QJsonDocument(list).toJson(QJsonDocument::Indented));
        return ExitOk;
    }
    QByteArray text;
    for (const PortInfo &port : ports) {
        QString line = port.name();
        const QString details = portSummary(port);
        QStringList extra;
        if (port.name() != port.location)
            extra << port.location;
        if (!details.isEmpty())
            extra << details;
        if (!extra.isEmpty())
            line += QLatin1Char('\t') + extra.join(Cli::tr("，"));
        text += line.toUtf8() + '\n';
    }
    Cli::out(text);
    if (ports.isEmpty())
        Cli::message(Cli::tr("系统没有报告任何串口"));
    return ExitOk;
}
