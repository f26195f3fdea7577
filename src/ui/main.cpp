// qm27-config: the configuration tool's entry point. Options: --port NAME puts NAME into the port box.
#include "commands/commands.h"
#include "controls.h"
#include "link/serialadapter.h"
#include "link/systemports.h"
#include "mainwindow.h"
#include "portbox.h"
#include "settings/cfggrid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm27-config"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QM27 温湿度报警器设置工具（Modbus RTU，RS-485）"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("启动时放入端口框的串口名，如 COM3 或 /dev/ttyUSB0。"),
                                        QStringLiteral("NAME"));
    parser.addOption(portOption);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QStringLiteral("qm27-config: 多余的参数：%1（用 --help 查看用法）")
                                        .arg(parser.positionalArguments().join(QLatin1Char(' ')))));
        return 2;
    }

    // The adapter outlives the window, whose link holds it.
    SerialAdapter port;
    const commands::SystemClock clock;
    MainWindow window(&port, SettingsFile::defaultPath(), &clock);
    // The port box lists the system's ports, read again as its list opens and as adapters come and go.
    PortListKeeper portList(window.control<EditableCombo>(QStringLiteral("ComboPort")), systemPortInfos);
    if (parser.isSet(portOption))
        window.setPortText(parser.value(portOption));
    window.show();
    // The program ends when its last window closes; an open help window keeps it running.
    return app.exec();
}
