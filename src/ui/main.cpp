// qm27-config: the configuration tool's entry point. Options: --port NAME puts NAME into the port box,
// --open opens it at start as "打开" does, --log FILE appends every exchange to FILE as CSV, --lang
// en|zh chooses the language.
#include "commands/commands.h"
#include "controls.h"
#include "lang/lang.h"
#include "link/anyport.h"
#include "link/systemports.h"
#include "mainwindow.h"
#include "outcomeviews.h"
#include "portbox.h"
#include "settings/cfggrid.h"
#ifdef Q_OS_WIN
#include "sessionend_win.h"
#else
#include "quitsignals.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <cstdio>

namespace {

struct Options
{
    QCommandLineOption port{
        QStringLiteral("port"),
        QCoreApplication::translate(
            "main", "启动时放入端口框的串口名，如 COM3、/dev/ttyUSB0 或 tcp://192.0.2.10:4001。"),
        QStringLiteral("NAME")};
    QCommandLineOption open{
        QStringLiteral("open"),
        QCoreApplication::translate("main", "启动后立即打开端口框中的串口，如同按下“打开”。")};
    QCommandLineOption log{
        QStringLiteral("log"),
        QCoreApplication::translate("main", "把每次通信（时间、端口、请求、应答、结果）追加到 FILE（CSV）。"),
        QStringLiteral("FILE")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("main", "显示版本。")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QCoreApplication::translate("main", "QM27 温湿度报警器设置工具（Modbus RTU，RS-485）"));
        parser.addHelpOption();
        parser.addOption(version);
        parser.addOption(port);
        parser.addOption(open);
        parser.addOption(log);
        parser.addOption(lang::option());
    }
};

// --help and --version are answered before the window's application exists, so that they work without
// a display (a terminal over ssh, the manual page generator, a script asking for the version).
bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

int unknownLanguage()
{
    std::fprintf(stderr, "qm27-config: %s\n",
                 qUtf8Printable(lang::unknownLanguageMessage(lang::requestedIn(QCoreApplication::arguments()))));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("qm27-config"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QM27_VERSION));
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication plain(argc, argv);
        if (!lang::install(QCoreApplication::arguments()))
            return unknownLanguage();
        const Options options;
        QCommandLineParser parser;
        options.addTo(parser);
        parser.process(plain); // prints the help and ends the program
        std::printf("qm27-config %s\n", QM27_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    if (!lang::install(QCoreApplication::arguments()))
        return unknownLanguage();
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    const QCommandLineOption &portOption = options.port;
    const QCommandLineOption &openOption = options.open;
    const QCommandLineOption &logOption = options.log;
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QCoreApplication::translate(
                                        "main", "qm27-config: 多余的参数：%1（用 --help 查看用法）")
                                        .arg(parser.positionalArguments().join(QLatin1Char(' ')))));
        return 2;
    }

    // SIGTERM, SIGINT and SIGHUP close the windows like the user does, so that the port is closed (its
    // lock file removed) and the settings saved before the program ends. Made first, so it
    // also holds back a signal that comes while the port is being closed on the way out.
#ifndef Q_OS_WIN
    const QuitSignals quitSignals;
#endif
    // The adapter outlives the window, whose link holds it.
    AnyPort port;
#ifdef Q_OS_WIN
    // Windows has no such signals; logging off or shutting down does the same through its messages.
    ui::closeOnSessionEnd(&port);
#endif
    const commands::SystemClock clock;
    MainWindow window(&port, SettingsFile::defaultPath(), &clock);
    // The port box lists the system's ports, read again as its list opens and as adapters come and go.
    PortListKeeper portList(window.control<EditableCombo>(QStringLiteral("ComboPort")), systemPortInfos);
    if (parser.isSet(portOption))
        window.setPortText(parser.value(portOption));
    window.show();
    if (parser.isSet(openOption)) {
        auto *open = window.findChild<QPushButton *>(QStringLiteral("cmdOpenPort"));
        QMetaObject::invokeMethod(open, &QPushButton::click, Qt::QueuedConnection);
    }
    // After show: a file that can't be opened is told in a box over the window, and the program runs on.
    if (parser.isSet(logOption))
        OutcomeViews::of(&window)->startFileLog(parser.value(logOption));
    // The program ends when its last window closes; an open help window keeps it running.
    return app.exec();
}
