// The table of qm27ctl's subcommands: one line each.
#include "cli.h"

// Each run gets the Cli with the global options filled in and the positional arguments, the
// command name first, and returns the exit code.
int runRead(Cli &cli, const QStringList &args);
int runWrite(Cli &cli, const QStringList &args);
int runDiff(Cli &cli, const QStringList &args);
int runGet(Cli &cli, const QStringList &args);
int runSet(Cli &cli, const QStringList &args);
int runClock(Cli &cli, const QStringList &args);
int runScan(Cli &cli, const QStringList &args);
int runPorts(Cli &cli, const QStringList &args);

const QList<Subcommand> &subcommands()
{
    // Built once, on the first call; this order is the order of the help's listing and of main's
    // search. The summaries are only marked under the "Cli" context, so Cli::tr(c.summary) finds
    // their translation when the help is printed.
    static const QList<Subcommand> table = {
        {"read", QT_TRANSLATE_NOOP("Cli", "读取设备的全部设置（JSON 配置）"), runRead},
        {"write", QT_TRANSLATE_NOOP("Cli", "把配置文件写入设备（只写不同的设置，写后读回核对）"), runWrite},
        {"diff", QT_TRANSLATE_NOOP("Cli", "比较设备与配置文件（相同返回 0，不同返回 1，出错返回 2）"),
         runDiff},
        {"get", QT_TRANSLATE_NOOP("Cli", "读取一项设置"), runGet},
        {"set", QT_TRANSLATE_NOOP("Cli", "写入一项设置并读回核对"), runSet},
        {"clock", QT_TRANSLATE_NOOP("Cli", "把设备时钟设为电脑的当前时间"), runClock},
        {"scan", QT_TRANSLATE_NOOP("Cli", "查找总线上的设备（逐个地址读取通信地址）"), runScan},
        {"ports", QT_TRANSLATE_NOOP("Cli", "列出系统现有的串口及其信息"), runPorts},
    };
    return table;
}
