// What every qm27ctl subcommand shares: the global options, the link opened on demand, output helpers
// (data on standard output, messages on standard error), exit codes and the progress bar.
//
// Adding a subcommand: one file cmd_NAME.cpp defining `int runName(Cli &cli, const QStringList &args)`
// and one line in the table in subcommands.cpp.
#pragma once

#include "bus/batch.h"
#include "bus/deviceio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>

class AnyPort;
class ExchangeLogFile;
class RequestEngine;

// Exit codes scripts can test.
enum Exit : int {
    ExitOk = 0,     // done; for diff: the device matches (diff says 1 for different, 2 for trouble)
    ExitFailed = 1, // the device or the link failed (no reply, exception, verify mismatch), or the --log or
                    // -o file was not written whole
    ExitBadUsage = 2, // bad usage or bad input: nothing was sent
};

class Cli
{
    // Every text qm27ctl prints goes through Cli::tr (context "Cli"), also in the subcommands' files.
    Q_DECLARE_TR_FUNCTIONS(Cli)

public:
    Cli();
    ~Cli();

    // Global options, checked by main before a subcommand runs.
    QString portText;
    quint8 unit = 0;
    int timeoutMs = 100;
    QString logPath; // --log: every exchange appended as a CSV line; empty for none

    // Parses a subcommand's own arguments (args[0] is the subcommand's name). Returns -1 to go on, or
    // the exit code to end with: 0 after printing --help, 2 after a usage error.
    int parse(QCommandLineParser &parser, const QStringList &args, const QString &description,
              int minPositional, int maxPositional);

    // The parser's help with the program named as the user types it ("qm27ctl [全局选项] read") and
    // headings in the program's language; command is empty for qm27ctl's own help.
    static QString helpText(const QCommandLineParser &parser, const QString &command);

    // Opens the port named by --port (once) and returns the runner over it, or nullptr after saying why
    // on standard error; *exitCode is then 2 for a missing or malformed port name, 1 when it won't open.
    ExchangeRunner *runner(int *exitCode);
    // A batch over runner() that draws the progress bar on standard error when it is a terminal. Its
    // requests wait --timeout and are tried once more after a silent wait or a damaged reply.
    std::unique_ptr<Batch> batch(ExchangeRunner &runner, const QString &what);
    // The options of one request: --timeout, and retries further tries.
    RequestOptions requestOptions(int retries) const;

    // Before a write to unit 0, which every device on the bus takes: asks unit 0 for its address. One
    // device answers it whole; several answer at once and their replies, different in that register,
    // overlay into a damaged one. Returns -1 when exactly one device answers (or when cli.unit is not 0),
    // else the exit code after saying why (and, for several, what to do instead).
    int requireOneDeviceAtUnit0(ExchangeRunner &runner);

    // SIGTERM, SIGINT and SIGHUP from now on cancel batch: the request in flight finishes, the task
    // ends as cancelled, and the subcommand reports and closes the port as after any cancel.
    void cancelOnSignal(Batch &batch);
    // The signal that cancelled, or 0.
    int signalled() const;

    // Runs task on the program's event loop until it ends, and returns its result. Called from the
    // subcommands, outside any event loop.
    template <typename T> static T await(Task<T> task)
    {
        std::optional<T> result;
        task.start([&result](T value) {
            result = std::move(value);
            QCoreApplication::exit(0);
        });
        if (!result)
            QCoreApplication::exec();
        return std::move(*result);
    }
    // One request on runner, as a task.
    static Task<Exchange> exchange(ExchangeRunner &runner, QByteArray request, RequestOptions options);
    // Whether the --log file missed an exchange (it is then told once on standard error, and the
    // program exits non-zero).
    bool logIncomplete() const { return m_logFailed; }
    profile::BlockMemory &memory() { return m_memory; }

    // Data: standard output, as is. Messages: standard error, one line each, prefixed "qm27ctl: ".
    static void out(const QByteArray &data);
    static void message(const QString &line);
    // A usage error: the line, a hint at --help, and ExitBadUsage to return.
    static int usage(const QString &line, const QString &command = {});
    // The one-line reason of a failed exchange: "读取 T1.relay_upper 失败：无应答（100 ms）".
    static QString failureLine(const QString &what, const Exchange &exchange);

private:
    void logExchange(const Exchange &exchange);

    std::unique_ptr<AnyPort> m_port;
    std::unique_ptr<RequestEngine> m_engine;
    std::unique_ptr<ExchangeLogFile> m_log; // --log
    bool m_logFailed = false;
    profile::BlockMemory m_memory;
};

struct Subcommand
{
    const char *name;
    const char *summary; // one line for the command list of qm27ctl --help (QT_TRANSLATE_NOOP("Cli"))
    int (*run)(Cli &cli, const QStringList &args);
};

// Every subcommand, in the order qm27ctl --help lists them.
const QList<Subcommand> &subcommands();
