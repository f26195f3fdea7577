<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BatchPanel</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>BusView</name>
    <message>
        <source>总线设备</source>
        <translation>Bus devices</translation>
    </message>
    <message>
        <source>参考配置：（未选）</source>
        <translation>Reference: (none)</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>与参考配置比较</source>
        <translation>Compared with the reference</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>从选中设备读取</source>
        <translation>Read from selected</translation>
    </message>
    <message>
        <source>请在列表中选中一台设备作为参考。</source>
        <translation>Select one device in the list as the reference.</translation>
    </message>
    <message>
        <source>从文件载入…</source>
        <translation>Load from file…</translation>
    </message>
    <message>
        <source>参考配置</source>
        <translation>Reference configuration</translation>
    </message>
    <message>
        <source>QM27 配置 (*.json)</source>
        <translation>QM27 configuration (*.json)</translation>
    </message>
    <message>
        <source>读取并比较</source>
        <translation>Read and compare</translation>
    </message>
    <message>
        <source>写入参考配置</source>
        <translation>Write reference</translation>
    </message>
    <message>
        <source>设置时钟</source>
        <translation>Set clock</translation>
    </message>
    <message>
        <source>保存各自配置…</source>
        <translation>Save to folder…</translation>
    </message>
    <message>
        <source>保存到文件夹</source>
        <translation>Save to folder</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>正在查找设备…</source>
        <translation>Finding devices…</translation>
    </message>
    <message>
        <source>查找中断：%1</source>
        <translation>Search interrupted: %1</translation>
    </message>
    <message numerus="yes">
        <source>地址 %1 到 %2（已停止，查找了 %3 个地址）：找到 %n 台设备。</source>
        <translation>
            <numerusform>Addresses %1 to %2 (stopped after %3 addresses): found %n device.</numerusform>
            <numerusform>Addresses %1 to %2 (stopped after %3 addresses): found %n devices.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>地址 %1 到 %2：找到 %n 台设备。</source>
        <translation>
            <numerusform>Addresses %1 to %2: found %n device.</numerusform>
            <numerusform>Addresses %1 to %2: found %n devices.</numerusform>
        </translation>
    </message>
    <message>
        <source>读取参考配置</source>
        <translation>Reading the reference</translation>
    </message>
    <message>
        <source>总线设备：读取参考配置</source>
        <translation>Bus: read reference</translation>
    </message>
    <message>
        <source>没有读到设备地址 %1 的配置，参考配置未变。</source>
        <translation>Could not read the configuration of address %1; the reference is unchanged.</translation>
    </message>
    <message>
        <source>设备地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>参考配置：%1</source>
        <translation>Reference: %1</translation>
    </message>
    <message numerus="yes">
        <source>参考配置取自设备地址 %1（%n 项设置）。</source>
        <translation>
            <numerusform>Reference read from address %1 (%n setting).</numerusform>
            <numerusform>Reference read from address %1 (%n settings).</numerusform>
        </translation>
    </message>
    <message>
        <source>配置文件有误：
%1

%2</source>
        <translation>Invalid configuration file:
%1

%2</translation>
    </message>
    <message numerus="yes">
        <source>参考配置取自文件（%n 项设置）。</source>
        <translation>
            <numerusform>Reference loaded from the file (%n setting).</numerusform>
            <numerusform>Reference loaded from the file (%n settings).</numerusform>
        </translation>
    </message>
    <message>
        <source>请先选定参考配置：从一台设备读取，或从文件载入。</source>
        <translation>Choose a reference first: read it from a device or load it from a file.</translation>
    </message>
    <message>
        <source>总线设备：读取并比较</source>
        <translation>Bus: read and compare</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>比较完成</source>
        <translation>Comparison done</translation>
    </message>
    <message numerus="yes">
        <source>将参考配置（%1）写入设备地址 %2 的 %n 台设备？
各台保留自己的通信地址，写入后逐项读回核对。</source>
        <translation>
            <numerusform>Write the reference (%1) to the device at address %2?
The device keeps its own address; every setting is read back and checked after writing.</numerusform>
            <numerusform>Write the reference (%1) to the %n devices at addresses %2?
Each device keeps its own address; every setting is read back and checked after writing.</numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>不写入</source>
        <translation>Don&apos;t write</translation>
    </message>
    <message>
        <source>没有写入。</source>
        <translation>Nothing written.</translation>
    </message>
    <message>
        <source>总线设备：写入参考配置</source>
        <translation>Bus: write reference</translation>
    </message>
    <message>
        <source>正在写入…</source>
        <translation>Writing…</translation>
    </message>
    <message numerus="yes">
        <source>%n 项未写入或读回不同</source>
        <translation>
            <numerusform>%n setting not written or read back different</numerusform>
            <numerusform>%n settings not written or read back different</numerusform>
        </translation>
    </message>
    <message>
        <source>写入完成</source>
        <translation>Writing done</translation>
    </message>
    <message>
        <source>总线设备：设置时钟</source>
        <translation>Bus: set clock</translation>
    </message>
    <message>
        <source>时钟已设置</source>
        <translation>Clocks set</translation>
    </message>
    <message>
        <source>保存各自配置</source>
        <translation>Saving configurations</translation>
    </message>
    <message>
        <source>总线设备：保存各自配置</source>
        <translation>Bus: save configurations</translation>
    </message>
    <message>
        <source>无法保存 %1：%2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>保存完成</source>
        <translation>Saving done</translation>
    </message>
    <message>
        <source>已找到</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>与参考配置一致</source>
        <translation>Same as the reference</translation>
    </message>
    <message>
        <source>有不同：%1</source>
        <translation>Differs: %1</translation>
    </message>
    <message>
        <source>写入后一致</source>
        <translation>Same after writing</translation>
    </message>
    <message>
        <source>写入后仍不一致：%1</source>
        <translation>Still differs after writing: %1</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>无应答：%1</source>
        <translation>No reply: %1</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>时钟已设为 %1</source>
        <translation>Clock set to %1</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>串口已关闭，设备列表已清空。</source>
        <translation>Port closed; the device list is cleared.</translation>
    </message>
    <message numerus="yes">
        <source>%n 台一致</source>
        <translation>
            <numerusform>%n same</numerusform>
            <numerusform>%n same</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 台写入后一致</source>
        <translation>
            <numerusform>%n same after writing</numerusform>
            <numerusform>%n same after writing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 台有不同</source>
        <translation>
            <numerusform>%n differs</numerusform>
            <numerusform>%n differ</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 台写入失败或读回不同</source>
        <translation>
            <numerusform>%n not written or read back different</numerusform>
            <numerusform>%n not written or read back different</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 台无应答</source>
        <translation>
            <numerusform>%n no reply</numerusform>
            <numerusform>%n no reply</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 台已完成</source>
        <translation>
            <numerusform>%n done</numerusform>
            <numerusform>%n done</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1。%n 台设备：%2</source>
        <translation>
            <numerusform>%1. %n device: %2</numerusform>
            <numerusform>%1. %n devices: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%n 项（%1）</source>
        <translation>
            <numerusform>%n setting (%1)</numerusform>
            <numerusform>%n settings (%1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>通信记录 %1 已停止记录：写入时出错：%2；此后的通信不再记入该文件</source>
        <translation>Exchange log %1 stopped: write error: %2; further exchanges are not logged to that file</translation>
    </message>
    <message>
        <source>用 “qm27ctl %1--help” 查看用法</source>
        <translation>Run &quot;qm27ctl %1--help&quot; for usage</translation>
    </message>
    <message>
        <source>%1失败：%2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>qm27ctl [全局选项] %1</source>
        <translation>qm27ctl [global options] %1</translation>
    </message>
    <message>
        <source>用法：</source>
        <translation>Usage: </translation>
    </message>
    <message>
        <source>[选项]</source>
        <translation>[options]</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>参数：</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <source>显示本命令的用法。</source>
        <translation>Show this command&apos;s usage.</translation>
    </message>
    <message>
        <source>%1：缺少参数</source>
        <translation>%1: missing argument</translation>
    </message>
    <message>
        <source>%1：多余的参数：%2</source>
        <translation>%1: too many arguments: %2</translation>
    </message>
    <message>
        <source>没有指定串口（--port NAME，如 COM3 或 /dev/ttyUSB0）</source>
        <translation>No port given (--port NAME, e.g. COM3 or /dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>无法打开通信记录 %1：%2</source>
        <translation>Cannot open exchange log %1: %2</translation>
    </message>
    <message>
        <source>打开串口出错 串口号：%1：%2</source>
        <translation>Cannot open port %1: %2</translation>
    </message>
    <message>
        <source>串口已断开：%1</source>
        <translation>Port disconnected: %1</translation>
    </message>
    <message>
        <source>设备地址 0 上有多台设备应答（%1），写入会改动总线上的每一台，什么也没有写入：请用 --unit N 指定设备地址（qm27ctl scan 可查找总线上的设备）</source>
        <translation>Several devices answer at address 0 (%1); a write would change every device on the bus, nothing was written: give the device address with --unit N (qm27ctl scan finds the devices on the bus)</translation>
    </message>
    <message>
        <source>确认设备地址 0 上的设备</source>
        <translation>Checking the device at address 0</translation>
    </message>
    <message>
        <source>发给设备地址 0，同时设置总线上所有设备的时钟（几台设备同时应答，应答相互碰撞不算失败）。</source>
        <translation>Send to address 0 and set the clock of every device on the bus at once (several devices reply at once; colliding replies are not a failure).</translation>
    </message>
    <message>
        <source>把设备时钟设为电脑的当前时间。</source>
        <translation>Set the device clock to the computer&apos;s current time.</translation>
    </message>
    <message>
        <source>--broadcast 发给设备地址 0，不能同时给出 --unit %1</source>
        <translation>--broadcast sends to address 0 and cannot be combined with --unit %1</translation>
    </message>
    <message>
        <source>已发给总线上的所有设备（几台设备同时应答：%1）</source>
        <translation>Sent to every device on the bus (several devices replied at once: %1)</translation>
    </message>
    <message>
        <source>设置设备时钟</source>
        <translation>Setting the device clock</translation>
    </message>
    <message>
        <source>也比较通信地址。</source>
        <translation>Compare the device address too.</translation>
    </message>
    <message>
        <source>以 JSON 输出：比较的每项设置一个对象，state 为 unchanged（相同）或 differs（不同）。</source>
        <translation>Output JSON: one object per compared setting, state unchanged (same) or differs (different).</translation>
    </message>
    <message>
        <source>配置文件（JSON；- 为标准输入）。</source>
        <translation>Configuration file (JSON; - for standard input).</translation>
    </message>
    <message>
        <source>比较设备与配置文件中的设置，并逐行列出不同的设置：键、名称、设备值、文件值。
退出码：0 相同；1 不同；2 出错（配置文件有误、串口打不开、设备无应答等）。</source>
        <translation>Compare the device with the settings in a configuration file and list each setting that differs: key, name, device value, file value.
Exit code: 0 same; 1 different; 2 error (bad configuration file, port won&apos;t open, no reply, ...).</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>读取设备</source>
        <translation>Reading the device</translation>
    </message>
    <message>
        <source>（设备不提供）</source>
        <translation>(not provided by the device)</translation>
    </message>
    <message numerus="yes">
        <source>%n 项设置与配置文件不同</source>
        <translation>
            <numerusform>%n setting differs from the file</numerusform>
            <numerusform>%n settings differ from the file</numerusform>
        </translation>
    </message>
    <message>
        <source>配置中的键，如 storage_interval_s、server、stored_records；通道设置写作 T1.relay_upper。</source>
        <translation>Key in the configuration, e.g. storage_interval_s, server, stored_records; channel settings are written T1.relay_upper.</translation>
    </message>
    <message>
        <source>读取一项设置并输出它的值。</source>
        <translation>Read one setting and print its value.</translation>
    </message>
    <message>
        <source>未知的设置：%1</source>
        <translation>Unknown setting: %1</translation>
    </message>
    <message>
        <source>读取 %1 </source>
        <translation>Reading %1</translation>
    </message>
    <message>
        <source>以 JSON 输出。</source>
        <translation>Output JSON.</translation>
    </message>
    <message>
        <source>列出系统现有的串口及其信息（描述、厂商、序列号、USB 厂商:产品号）。
标准输出每行一个串口：串口名、制表符、信息。</source>
        <translation>List the system&apos;s serial ports with their details (description, manufacturer, serial number, USB vendor:product ID).
One port per line on standard output: port name, tab, details.</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>系统没有报告任何串口</source>
        <translation>The system reports no serial ports</translation>
    </message>
    <message>
        <source>把配置写入 FILE（普通文件，整体替换；- 为标准输出）。</source>
        <translation>Write the configuration to FILE (a regular file, replaced whole; - for standard output).</translation>
    </message>
    <message>
        <source>读取设备的全部设置，输出 JSON 配置。</source>
        <translation>Read all settings of the device and print them as a JSON configuration.</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>无法写入 %1：%2；原来的文件保持原样</source>
        <translation>Cannot write %1: %2; the old file is unchanged</translation>
    </message>
    <message>
        <source>起始设备地址（默认 %1）。</source>
        <translation>First device address (default %1).</translation>
    </message>
    <message>
        <source>结束设备地址（默认 %1）。</source>
        <translation>Last device address (default %1).</translation>
    </message>
    <message>
        <source>每个地址等待应答的毫秒数（默认同全局 --timeout，即 100）；9600 波特时 30 左右即可快速查找。</source>
        <translation>Milliseconds to wait for a reply at each address (default: the global --timeout, 100); about 30 scans quickly at 9600 baud.</translation>
    </message>
    <message>
        <source>以 JSON 输出结果。</source>
        <translation>Output the result as JSON.</translation>
    </message>
    <message>
        <source>查找总线上的设备：逐个地址读取通信地址寄存器，列出应答的设备。
标准输出每行一个地址：设备地址、制表符、结果。
退出码：0 至少一台设备应答；1 没有设备应答或通信失败；2 用法有误。</source>
        <translation>Find the devices on the bus: read the address register at each address and list the devices that reply.
One address per line on standard output: device address, tab, result.
Exit code: 0 at least one device replied; 1 no device replied or the link failed; 2 bad usage.</translation>
    </message>
    <message>
        <source>--from、--to 和 --timeout 应为整数</source>
        <translation>--from, --to and --timeout must be whole numbers</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>查找中断：%1（已查找 %2/%3 个地址，找到 %4 台设备）</source>
        <translation>Scan stopped: %1 (%2/%3 addresses scanned, devices found: %4)</translation>
    </message>
    <message>
        <source>地址 %1 到 %2：找到 %3 台设备，用时 %4 秒</source>
        <translation>Addresses %1 to %2: devices found: %3, took %4 s</translation>
    </message>
    <message>
        <source>配置中的键，通道设置写作 T1.relay_upper。</source>
        <translation>Key in the configuration; channel settings are written T1.relay_upper.</translation>
    </message>
    <message>
        <source>新值，写法与配置相同：25.5、300、true/false、domain/ip、服务器地址文本。</source>
        <translation>New value, written as in the configuration: 25.5, 300, true/false, domain/ip, server address text.</translation>
    </message>
    <message>
        <source>写入一项设置（与设备相同时不写），再读回核对。set address N 改变设备地址，之后按新地址核对。</source>
        <translation>Write one setting (not when the device already holds it) and read it back to verify. set address N changes the device address and verifies at the new address.</translation>
    </message>
    <message>
        <source>%1 只能读取</source>
        <translation>%1 is read-only</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>也写入配置中的通信地址（最后写入；之后按新地址读回核对）。</source>
        <translation>Write the configuration&apos;s device address too (last; then verify at the new address).</translation>
    </message>
    <message>
        <source>只读取设备并列出要写入的设置，不写入。</source>
        <translation>Only read the device and list the settings that would be written; write nothing.</translation>
    </message>
    <message>
        <source>以 JSON 输出结果：每项设置一个对象，state 为 verified（已写入并核对）、differs（读回不同）、unknown（不确定是否已写入或未能核对）、not_written（未写入）或 unchanged（本来相同）。</source>
        <translation>Output the result as JSON: one object per setting, state verified (written and verified), differs (read back differently), unknown (not sure it was written, or not verified), not_written (not written) or unchanged (already the same).</translation>
    </message>
    <message>
        <source>把配置文件写入设备：先读取设备，只写入不同的设置，再逐项读回核对。通信地址只在给出 --with-address 时写入。</source>
        <translation>Write a configuration file to the device: read the device first, write only the settings that differ, then read each back to verify. The device address is written only with --with-address.</translation>
    </message>
    <message>
        <source>配置中的通信地址 %1 不写入（需要时加 --with-address）</source>
        <translation>Device address %1 in the configuration is not written (add --with-address to write it)</translation>
    </message>
    <message>
        <source>收到信号 %1，当前请求完成后已停止</source>
        <translation>Received signal %1; stopped after the current request</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>每个命令都有 --help，如 qm27ctl read --help。
退出码：0 成功；1 设备或通信失败（无应答、设备拒绝、核对不符），或文件没能写完整（--log 的记录不全、-o 的文件没有写成）；2 用法或输入有误（什么也没有发送）。diff 相同为 0，不同为 1，出错（含记录不全）为 2。write 收到 SIGTERM、SIGINT 或 SIGHUP 时，当前请求完成后停止，报告已做的部分，退出码为 128 加信号值。
向设备地址 0 写入（set、write、clock）前先确认只有一台设备应答。
</source>
        <translation>Every command has --help, e.g. qm27ctl read --help.
Exit codes: 0 success; 1 device or link failure (no reply, exception, verify mismatch), or a file not written whole (--log incomplete, -o file not written); 2 bad usage or input (nothing was sent). diff: 0 same, 1 different, 2 error (including an incomplete log). On SIGTERM, SIGINT or SIGHUP, write stops after the current request, reports what was done, and exits with 128 plus the signal number.
Before writing to address 0 (set, write, clock), qm27ctl checks that only one device answers.
</translation>
    </message>
    <message>
        <source>QM27 设备配置的命令行工具：读取、保存、比较和写入设备的全部设置。</source>
        <translation>Command-line tool for QM27 device configuration: read, save, compare and write all settings of a device.</translation>
    </message>
    <message>
        <source>显示用法。</source>
        <translation>Show usage.</translation>
    </message>
    <message>
        <source>显示版本。</source>
        <translation>Show version.</translation>
    </message>
    <message>
        <source>串口名，与窗口的端口框相同：COMn、设备路径（如 /dev/ttyUSB0）或 tcp://主机:端口。</source>
        <translation>Port name, as in the window&apos;s port box: COMn, a device path (e.g. /dev/ttyUSB0) or tcp://host:port.</translation>
    </message>
    <message>
        <source>设备地址 0 到 %1（默认 0：总线上所有设备都会响应）。</source>
        <translation>Device address 0 to %1 (default 0: every device on the bus responds).</translation>
    </message>
    <message>
        <source>每个请求等待应答的毫秒数（默认 100）。</source>
        <translation>Milliseconds to wait for each reply (default 100).</translation>
    </message>
    <message>
        <source>把每个请求、应答及结果追加到 CSV 文件（与窗口的通信记录格式相同）。</source>
        <translation>Append each request, reply and result to a CSV file (the window&apos;s exchange log format).</translation>
    </message>
    <message>
        <source>要执行的命令（见下）。</source>
        <translation>Command to run (see below).</translation>
    </message>
    <message>
        <source>命令的参数与选项。</source>
        <translation>The command&apos;s arguments and options.</translation>
    </message>
    <message>
        <source>缺少命令</source>
        <translation>Missing command</translation>
    </message>
    <message>
        <source>--timeout：应为 1 到 60000 之间的毫秒数，实际为“%1”</source>
        <translation>--timeout: must be 1 to 60000 milliseconds, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>未知的命令：%1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>%1（%2%3）</source>
        <translation>%1 (%2%3)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>配置文件有误，什么也没有发送</source>
        <translation>Bad configuration file; nothing was sent</translation>
    </message>
    <message>
        <source>设备不提供 %1：%2，已略去</source>
        <translation>Device does not provide %1: %2; skipped</translation>
    </message>
    <message>
        <source>%1已取消</source>
        <translation>%1 cancelled</translation>
    </message>
    <message>
        <source>写入前读取设备</source>
        <translation>Reading the device before writing</translation>
    </message>
    <message>
        <source>通信地址 %1 上已有设备应答（%2），什么也没有写入：两台设备不能用同一个地址，请另选一个地址</source>
        <translation>A device already answers at address %1 (%2); nothing was written: two devices cannot share an address, choose another one</translation>
    </message>
    <message>
        <source>设备已与配置相同，没有需要写入的设置</source>
        <translation>The device already matches the configuration; nothing to write</translation>
    </message>
    <message>
        <source>通信中断，已停止：%1</source>
        <translation>Communication failed, stopped: %1</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>设备现在的地址为 %1</source>
        <translation>The device address is now %1</translation>
    </message>
    <message>
        <source>读取设备的全部设置（JSON 配置）</source>
        <translation>Read all settings of the device (JSON configuration)</translation>
    </message>
    <message>
        <source>把配置文件写入设备（只写不同的设置，写后读回核对）</source>
        <translation>Write a configuration file to the device (only what differs, verified by reading back)</translation>
    </message>
    <message>
        <source>比较设备与配置文件（相同返回 0，不同返回 1，出错返回 2）</source>
        <translation>Compare the device with a configuration file (0 same, 1 different, 2 error)</translation>
    </message>
    <message>
        <source>读取一项设置</source>
        <translation>Read one setting</translation>
    </message>
    <message>
        <source>写入一项设置并读回核对</source>
        <translation>Write one setting and verify it</translation>
    </message>
    <message>
        <source>把设备时钟设为电脑的当前时间</source>
        <translation>Set the device clock to the computer&apos;s time</translation>
    </message>
    <message>
        <source>查找总线上的设备（逐个地址读取通信地址）</source>
        <translation>Find the devices on the bus (read the address at each address)</translation>
    </message>
    <message>
        <source>列出系统现有的串口及其信息</source>
        <translation>List the system&apos;s serial ports with their details</translation>
    </message>
</context>
<context>
    <name>CommandCaption</name>
    <message>
        <source>%1·%2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>请选择通道</source>
        <translation>Please choose a channel.</translation>
    </message>
</context>
<context>
    <name>ControlTable</name>
    <message>
        <source>上限读取</source>
        <translation>Read high</translation>
    </message>
    <message>
        <source>下限读取</source>
        <translation>Read low</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>上限设置</source>
        <translation>Set high</translation>
    </message>
    <message>
        <source>下限设置</source>
        <translation>Set low</translation>
    </message>
    <message>
        <source>请选择通道</source>
        <translation>Select channel</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>设置为当前时间</source>
        <translation>Set to PC time</translation>
    </message>
    <message>
        <source>通信地址设置</source>
        <translation>Communication address</translation>
    </message>
    <message>
        <source>读取通信地址</source>
        <translation>Read address</translation>
    </message>
    <message>
        <source>设置通信地址</source>
        <translation>Set address</translation>
    </message>
    <message>
        <source>域名设置</source>
        <translation>Set server</translation>
    </message>
    <message>
        <source>域名格式一定要注意</source>
        <translation>Mind the domain format</translation>
    </message>
    <message>
        <source>读取域名</source>
        <translation>Read server</translation>
    </message>
    <message>
        <source>连接方式设置</source>
        <translation>Connect by</translation>
    </message>
    <message>
        <source>域名</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>重连设置</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>温度报警使能设置</source>
        <translation>Temperature alarm</translation>
    </message>
    <message>
        <source>动作值设置</source>
        <translation>Trip values</translation>
    </message>
    <message>
        <source>回差值</source>
        <translation>Hysteresis</translation>
    </message>
    <message>
        <source>RYH继电器动作测试</source>
        <translation>RYH relay test</translation>
    </message>
    <message>
        <source>RYL继电器动作测试</source>
        <translation>RYL relay test</translation>
    </message>
    <message>
        <source>FLASH保存使能设置</source>
        <translation>Flash logging</translation>
    </message>
    <message>
        <source>保存数据间隔(S)</source>
        <translation>Log interval (s)</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>当前保存数据个数</source>
        <translation>Records saved</translation>
    </message>
    <message>
        <source>温度值校正（-12.7--+12.7）</source>
        <translation>Temp. offset (-12.7 to +12.7)</translation>
    </message>
    <message>
        <source>测量更新速度（S）</source>
        <translation>Update interval (s)</translation>
    </message>
    <message>
        <source>上下限设置</source>
        <translation>Alarm limits</translation>
    </message>
    <message>
        <source>背光时间（秒）（0为常亮）</source>
        <translation>Backlight (s) (0 = always on)</translation>
    </message>
    <message>
        <source>基本</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>继电器设置</source>
        <translation>Relays</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>传感器</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>声光</source>
        <translation>Alarm</translation>
    </message>
</context>
<context>
    <name>ControlTips</name>
    <message>
        <source>设置为当前时间</source>
        <translation>Set the device clock to this computer&apos;s time</translation>
    </message>
    <message>
        <source>域名设置</source>
        <translation>Send the server&apos;s domain name and port to the device</translation>
    </message>
    <message>
        <source>温度报警使能设置</source>
        <translation>Temperature alarm: on or off</translation>
    </message>
    <message>
        <source>动作值设置</source>
        <translation>Relay trip values, upper and lower</translation>
    </message>
    <message>
        <source>回差值</source>
        <translation>Hysteresis of the upper and lower trip values</translation>
    </message>
    <message>
        <source>上下限设置</source>
        <translation>Upper and lower alarm limits</translation>
    </message>
    <message>
        <source>上限设置</source>
        <translation>Set the upper value</translation>
    </message>
    <message>
        <source>下限设置</source>
        <translation>Set the lower value</translation>
    </message>
    <message>
        <source>RYH继电器动作测试</source>
        <translation>Switch relay RYH on and off to test it</translation>
    </message>
    <message>
        <source>RYL继电器动作测试</source>
        <translation>Switch relay RYL on and off to test it</translation>
    </message>
    <message>
        <source>FLASH保存使能设置</source>
        <translation>Saving measurements to flash: on or off</translation>
    </message>
    <message>
        <source>当前保存数据个数</source>
        <translation>Number of measurements saved so far</translation>
    </message>
    <message>
        <source>温度值校正（-12.7--+12.7）</source>
        <translation>Temperature correction, -12.7 to +12.7</translation>
    </message>
    <message>
        <source>连接方式设置</source>
        <translation>Connection mode: by domain name or by IP address</translation>
    </message>
    <message>
        <source>域名</source>
        <translation>Connect by domain name</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Serial port, or tcp://host:port for a network connection</translation>
    </message>
    <message>
        <source>声光</source>
        <translation>Sound and light alarm</translation>
    </message>
</context>
<context>
    <name>DeviceLink</name>
    <message>
        <source>打开串口出错
串口号：%1

%2</source>
        <translation>Cannot open the port
Port: %1

%2</translation>
    </message>
    <message>
        <source>关闭串口出错</source>
        <translation>Cannot close the port</translation>
    </message>
    <message>
        <source>串口已断开：%1</source>
        <translation>Port disconnected: %1</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>设备地址的使用：0为广播地址，接在总线上的所有设备都将响应指令，当总线上接有多个设备的时候请小心使用。</source>
        <translation>Device address: 0 is the broadcast address; every device on the bus acts on the command. Use it with care when several devices are on the bus.</translation>
    </message>
    <message>
        <source>当要对单个设备进行操作时，请将设备地址改成指定设备的地址号就可</source>
        <translation>To work with a single device, set the device address to that device&apos;s address.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QM27设置系统 www.example.com</source>
        <translation>QM27 Configuration www.example.com</translation>
    </message>
    <message>
        <source>QM27设置系统</source>
        <translation>QM27 Configuration</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NetworkWait</name>
    <message>
        <source>网络等待时间</source>
        <translation>Network wait</translation>
    </message>
    <message>
        <source>保存设置文件出错
文件：%1

%2</source>
        <translation>Cannot save the settings file
File: %1

%2</translation>
    </message>
    <message>
        <source>通过网络（tcp://主机:端口）连接时，每个请求等待回复的时间（毫秒）。
串口不受影响，仍等待 %1 毫秒。</source>
        <translation>How long each request waits for its reply over a network connection (tcp://host:port), in milliseconds.
Serial ports are not affected and still wait %1 ms.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OutcomeViews</name>
    <message>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>无法打开通信记录文件：%1
%2
本次运行不记录到文件。</source>
        <translation>Cannot open the traffic log file: %1
%2
This run is not logged to a file.</translation>
    </message>
    <message>
        <source>通信记录文件已停止记录：%1
写入时出错：%2。
此后的通信不再写入该文件，其中已有的各行完整。</source>
        <translation>The traffic log file has stopped logging: %1
Write error: %2.
Later traffic is not written to it; the lines already in it are complete.</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <source>设备配置</source>
        <translation>Device configuration</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>设备值</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>文件值</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1（只读）</source>
        <translation>%1 (read only)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>尚未读取设备。</source>
        <translation>The device has not been read yet.</translation>
    </message>
    <message>
        <source>同时写入通信地址（复制到另一台设备时不要勾选）</source>
        <translation>Also write the device address (leave unchecked when copying to another device)</translation>
    </message>
    <message>
        <source>全部读取</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save to file…</translation>
    </message>
    <message>
        <source>比较…</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>写入配置…</source>
        <translation>Write from file…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在读取</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>读取全部设置</source>
        <translation>Read all settings</translation>
    </message>
    <message>
        <source>读取已取消，表中仍是上次读到的值。</source>
        <translation>Reading cancelled; the table still shows the values read before.</translation>
    </message>
    <message>
        <source>读取已取消，表中的设备值已清空。</source>
        <translation>Reading cancelled; the device values in the table are cleared.</translation>
    </message>
    <message>
        <source>读取设备地址 %1 失败：%2。表中的设备值已清空。</source>
        <translation>Reading address %1 failed: %2. The device values in the table are cleared.</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %n 项设置。</source>
        <translation>
            <numerusform>Read %n setting.</numerusform>
            <numerusform>Read %n settings.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>设备不提供：%1（未列入配置）。</source>
        <translation>Not provided by the device: %1 (left out of the configuration).</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>配置文件有误，什么也没有发送：
%1

%2</source>
        <translation>Invalid configuration file; nothing was sent:
%1

%2</translation>
    </message>
    <message>
        <source>无法保存配置：
%1
%2。
原来的文件保持原样。</source>
        <translation>Cannot save the configuration:
%1
%2.
The existing file is unchanged.</translation>
    </message>
    <message>
        <source>配置已保存到 %1。</source>
        <translation>Configuration saved to %1.</translation>
    </message>
    <message>
        <source>正在读取设备</source>
        <translation>Reading the device</translation>
    </message>
    <message>
        <source>写入前读取设备</source>
        <translation>Read before writing</translation>
    </message>
    <message>
        <source>读取设备失败，没有写入：%1</source>
        <translation>Reading the device failed, nothing written: %1</translation>
    </message>
    <message>
        <source>设备已与配置文件相同，没有需要写入的设置。</source>
        <translation>The device already matches the configuration file; nothing to write.</translation>
    </message>
    <message>
        <source>%1：%2 → %3</source>
        <translation>%1: %2 → %3</translation>
    </message>
    <message>
        <source>？</source>
        <translation>?</translation>
    </message>
    <message numerus="yes">
        <source>将向设备地址 %1（%2）写入以下 %n 项设置：

%3

确定写入吗？</source>
        <translation>
            <numerusform>Write this setting to address %1 (%2)?

%3

Write now?</numerusform>
            <numerusform>Write these %n settings to address %1 (%2)?

%3

Write now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>
……（共 %n 项）</source>
        <translation>
            <numerusform>
… (%n setting in all)</numerusform>
            <numerusform>
… (%n settings in all)</numerusform>
        </translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>不写入</source>
        <translation>Don&apos;t write</translation>
    </message>
    <message>
        <source>没有写入。</source>
        <translation>Nothing written.</translation>
    </message>
    <message>
        <source>正在写入</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>写入配置</source>
        <translation>Write configuration</translation>
    </message>
    <message>
        <source>总线上已有设备在通信地址 %1 应答，什么也没有写入：两台设备不能用同一个地址。请另选一个地址。</source>
        <translation>A device on the bus already answers at address %1; nothing was written: two devices cannot share an address. Choose another address.</translation>
    </message>
    <message>
        <source>通信中断，已停止：%1。已写入并核对 %2 项，未写入或未核对 %3 项（表中红色）。</source>
        <translation>Communication failed, stopped: %1. Written and verified: %2; not written or not verified: %3 (red in the table).</translation>
    </message>
    <message>
        <source>已取消。已写入并核对 %1 项，未写入或未核对 %2 项（表中红色）。</source>
        <translation>Cancelled. Written and verified: %1; not written or not verified: %2 (red in the table).</translation>
    </message>
    <message>
        <source>已写入并核对 %1 项；%2 项未能写入或读回不同（表中红色）。</source>
        <translation>Written and verified: %1; not written or read back different: %2 (red in the table).</translation>
    </message>
    <message numerus="yes">
        <source>已写入并核对 %n 项设置。</source>
        <translation>
            <numerusform>Wrote and verified %n setting.</numerusform>
            <numerusform>Wrote and verified %n settings.</numerusform>
        </translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save configuration</translation>
    </message>
    <message>
        <source>QM27 配置 (*.json)</source>
        <translation>QM27 configuration (*.json)</translation>
    </message>
    <message>
        <source>比较配置</source>
        <translation>Compare configuration</translation>
    </message>
    <message>
        <source>设备配置 — 设备地址 %1（%2）</source>
        <translation>Device configuration — address %1 (%2)</translation>
    </message>
    <message>
        <source>（设备不提供）</source>
        <translation>(not provided)</translation>
    </message>
    <message>
        <source>设备与配置文件 %1 相同。</source>
        <translation>The device matches the configuration file %1.</translation>
    </message>
    <message numerus="yes">
        <source>设备与配置文件 %1 有 %n 项不同（表中黄色）。</source>
        <translation>
            <numerusform>The device differs from the configuration file %1 in %n setting (yellow in the table).</numerusform>
            <numerusform>The device differs from the configuration file %1 in %n settings (yellow in the table).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProfileMenu</name>
    <message>
        <source>设备配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>全部读取</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save to file…</translation>
    </message>
    <message>
        <source>比较…</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>写入配置…</source>
        <translation>Write from file…</translation>
    </message>
    <message>
        <source>总线设备…</source>
        <translation>Bus devices…</translation>
    </message>
</context>
<context>
    <name>ProfileValue</name>
    <message>
        <source>打开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>域名</source>
        <translation>Domain</translation>
    </message>
</context>
<context>
    <name>ScanDialog</name>
    <message>
        <source>查找设备</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source> 毫秒</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>每个地址等待应答的时间；9600 波特时设备约 20 毫秒内应答</source>
        <translation>How long to wait for a reply at each address; at 9600 baud a device replies within about 20 ms</translation>
    </message>
    <message>
        <source>设备地址从</source>
        <translation>Addresses from</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>每个地址等待</source>
        <translation>Wait per address</translation>
    </message>
    <message>
        <source>开始查找</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>地址 0 发给总线上所有设备，多台设备会同时应答；查找时逐个地址询问。</source>
        <translation>Address 0 goes to every device on the bus, and several devices would answer at once; the search asks one address at a time.</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>通信地址</source>
        <translation>Configured address</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>使用此地址</source>
        <translation>Use this address</translation>
    </message>
    <message>
        <source>把所选设备的地址填入主窗口的“设备地址”</source>
        <translation>Puts the selected device&apos;s address into the main window&apos;s device address box</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在查找：地址 %1</source>
        <translation>Searching: address %1</translation>
    </message>
    <message>
        <source>成功（应答迟到）</source>
        <translation>OK (late reply)</translation>
    </message>
    <message>
        <source>，第 %1 次询问</source>
        <translation>, attempt %1</translation>
    </message>
    <message numerus="yes">
        <source>正在查找：地址 %1（%2/%3），已找到 %n 台设备</source>
        <translation>
            <numerusform>Searching: address %1 (%2/%3), found %n device</numerusform>
            <numerusform>Searching: address %1 (%2/%3), found %n devices</numerusform>
        </translation>
    </message>
    <message>
        <source>查找中断：%1（已查找 %2/%3 个地址）</source>
        <translation>Search interrupted: %1 (%2/%3 addresses asked)</translation>
    </message>
    <message>
        <source>已停止：查找了 %1/%2 个地址</source>
        <translation>Stopped: %1/%2 addresses asked</translation>
    </message>
    <message>
        <source>查找完毕：地址 %1 到 %2，用时 %3 秒</source>
        <translation>Search done: addresses %1 to %2 in %3 s</translation>
    </message>
    <message numerus="yes">
        <source>，找到 %n 台设备</source>
        <translation>
            <numerusform>, found %n device</numerusform>
            <numerusform>, found %n devices</numerusform>
        </translation>
    </message>
    <message>
        <source>，没有设备应答</source>
        <translation>, no device answered</translation>
    </message>
    <message numerus="yes">
        <source>，%n 个地址收到异常数据</source>
        <translation>
            <numerusform>, odd data from %n address</numerusform>
            <numerusform>, odd data from %n addresses</numerusform>
        </translation>
    </message>
    <message>
        <source>。选中一台设备后按“使用此地址”（或双击）。</source>
        <translation>. Select a device and press &quot;Use this address&quot; (or double-click it).</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>SettingsBinder</name>
    <message>
        <source>保存设置文件出错
文件：%1

%2</source>
        <translation>Cannot save the settings file
File: %1

%2</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>已发给总线上的每台设备（地址 0），应答相互碰撞，未能核对</source>
        <translation>Sent to every device on the bus (address 0); the replies collided and could not be checked</translation>
    </message>
    <message>
        <source>校验错误（收到 %1 字节：%2）</source>
        <translation>CRC error (%1 bytes received: %2)</translation>
    </message>
    <message>
        <source>%1——总线上可能有多台设备同时应答，请在“设备地址”中填入要访问的设备的地址</source>
        <translation>%1 - several devices on the bus may have answered at once; enter the address of the device you want under &quot;Address&quot;</translation>
    </message>
    <message>
        <source>应答不符</source>
        <translation>Unexpected reply</translation>
    </message>
    <message>
        <source>%1：收到 %2</source>
        <translation>%1: received %2</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TrafficLogModel</name>
    <message>
        <source>3 读</source>
        <translation>3 Read</translation>
    </message>
    <message>
        <source>6 写</source>
        <translation>6 Write</translation>
    </message>
    <message>
        <source>16 写多个</source>
        <translation>16 Write multiple</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>耗时(ms)</source>
        <translation>Elapsed (ms)</translation>
    </message>
</context>
<context>
    <name>TrafficLogWindow</name>
    <message>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>只显示失败</source>
        <translation>Failures only</translation>
    </message>
    <message>
        <source>隐藏查找时无设备的地址</source>
        <translation>Hide empty scan addresses</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 条（最多保留 %1 条）</source>
        <translation>
            <numerusform>%n row (at most %1 kept)</numerusform>
            <numerusform>%n rows (at most %1 kept)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>显示 %1 条，共 %n 条</source>
        <translation>
            <numerusform>Showing %1 of %n row</numerusform>
            <numerusform>Showing %1 of %n rows</numerusform>
        </translation>
    </message>
    <message>
        <source>导出通信记录</source>
        <translation>Export traffic log</translation>
    </message>
    <message>
        <source>通信记录.csv</source>
        <translation>traffic-log.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>导出通信记录出错：%1
%2</source>
        <translation>Exporting the traffic log failed: %1
%2</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WindowControls</name>
    <message>
        <source>QM27系列设置系统</source>
        <translation>QM27 Setup Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
</context>
<context>
    <name>commands</name>
    <message>
        <source>请输入 %1 到 %2 之间的数（精确到 %3）。</source>
        <translation>Enter a number from %1 to %2 (in steps of %3).</translation>
    </message>
    <message>
        <source>请输入 %1 到 %2 之间的数。</source>
        <translation>Enter a number from %1 to %2.</translation>
    </message>
    <message>
        <source>没有输入数值。
%1</source>
        <translation>No value entered.
%1</translation>
    </message>
    <message>
        <source>%1不是有效的数值。
%2</source>
        <translation>%1 is not a valid number.
%2</translation>
    </message>
    <message>
        <source>%1超出范围。
%2</source>
        <translation>%1 is out of range.
%2</translation>
    </message>
    <message>
        <source>设备地址应为 0 到 %1 之间的整数（0 为广播地址，总线上所有设备都会响应）。</source>
        <translation>The device address must be a whole number from 0 to %1 (0 is broadcast: every device on the bus responds).</translation>
    </message>
    <message>
        <source>没有填写设备地址。
%1</source>
        <translation>No device address entered.
%1</translation>
    </message>
    <message>
        <source>设备地址%1无效。
%2</source>
        <translation>Device address %1 is invalid.
%2</translation>
    </message>
    <message>
        <source>%1年%2月%3日%4时%5分%6秒</source>
        <extracomment>The device clock just set: year, month, day, hour, minute, second</extracomment>
        <translation>%1-%2-%3 %4:%5:%6</translation>
    </message>
    <message>
        <source>无法读取电脑的当前时间，没有设置设备时钟。</source>
        <translation>Cannot read the computer&apos;s current time; the device clock was not set.</translation>
    </message>
</context>
<context>
    <name>device</name>
    <message>
        <source>服务器地址中的字符%1无法写入设备。
只能使用英文字母、数字、空格和半角符号。</source>
        <translation>The character %1 in the server address cannot be written to the device.
Use only English letters, digits, spaces and ASCII symbols.</translation>
    </message>
    <message>
        <source>服务器地址太长：共 %1 个字符，设备最多保存 %2 个字符。</source>
        <translation>Server address too long: %1 characters, the device holds at most %2.</translation>
    </message>
</context>
<context>
    <name>exchangelog</name>
    <message>
        <source> …（共 %1 字节）</source>
        <translation> … (%1 bytes in all)</translation>
    </message>
    <message>
        <source>文件是旧版本程序的通信记录，列与本版本不同（本版本的表头：%1），不在其后追加；请另选一个文件</source>
        <translation>The file is a traffic log of an older version with other columns (this version&apos;s header: %1); not appending to it. Please choose another file</translation>
    </message>
    <message>
        <source>文件已有内容，但第一行不是通信记录的表头（%1），不在其后追加；请另选一个文件</source>
        <translation>The file has contents, but its first line is not the traffic log header (%1); not appending to it. Please choose another file</translation>
    </message>
    <message>
        <source>文件未打开</source>
        <translation>File not open</translation>
    </message>
    <message>
        <source>写入未完成，磁盘可能已满</source>
        <translation>Write incomplete, the disk may be full</translation>
    </message>
</context>
<context>
    <name>files</name>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>不允许该操作</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>磁盘空间已满</source>
        <translation>No space left on the disk</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>文件超出了系统允许的大小</source>
        <translation>File larger than the system allows</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <source>路径中的某一级不是文件夹</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>输入/输出错误（磁盘或设备故障）</source>
        <translation>Input/output error (disk or device fault)</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>符号链接的层数过多</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>本程序打开的文件太多</source>
        <translation>Too many files open in this program</translation>
    </message>
    <message>
        <source>系统打开的文件太多</source>
        <translation>Too many files open in the system</translation>
    </message>
    <message>
        <source>设备正忙（可能正被其他程序使用）</source>
        <translation>Device busy (perhaps in use by another program)</translation>
    </message>
    <message>
        <source>文件正在被执行</source>
        <translation>The file is being executed</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>设备不存在或没有连接</source>
        <translation>No such device, or not connected</translation>
    </message>
    <message>
        <source>没有这个设备</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>该设备不是串口</source>
        <translation>The device is not a serial port</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>不是普通文件（而是文件夹、命名管道或设备）</source>
        <translation>Not a regular file (but a folder, a named pipe or a device)</translation>
    </message>
    <message>
        <source>文件过大（超过 %1 字节的上限）</source>
        <translation>File too large (over the limit of %1 bytes)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <comment>a failure and the system&apos;s reason</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>不是普通文件（而是文件夹、命名管道或设备），不能写入</source>
        <translation>Not a regular file (but a folder, a named pipe or a device), cannot write to it</translation>
    </message>
    <message>
        <source>无法在该位置创建或写入文件</source>
        <translation>Cannot create or write a file there</translation>
    </message>
    <message>
        <source>写入文件时出错，磁盘可能已满</source>
        <translation>Error writing the file, the disk may be full</translation>
    </message>
    <message>
        <source>无法用新内容替换原来的文件</source>
        <translation>Cannot replace the old file with the new contents</translation>
    </message>
</context>
<context>
    <name>lang</name>
    <message>
        <source>界面语言：%1（默认按系统的语言设置）。</source>
        <translation>Interface language: %1 (default: the system&apos;s language settings).</translation>
    </message>
    <message>
        <source>不支持的语言：%1（可用：%2）</source>
        <translation>Unsupported language: %1 (available: %2)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>启动时放入端口框的串口名，如 COM3、/dev/ttyUSB0 或 tcp://192.0.2.10:4001。</source>
        <translation>Port name to put in the port box at start, e.g. COM3, /dev/ttyUSB0 or tcp://192.0.2.10:4001.</translation>
    </message>
    <message>
        <source>启动后立即打开端口框中的串口，如同按下“打开”。</source>
        <translation>Open the port in the port box right after start, as if &quot;Open&quot; were pressed.</translation>
    </message>
    <message>
        <source>把每次通信（时间、端口、请求、应答、结果）追加到 FILE（CSV）。</source>
        <translation>Append every exchange (time, port, request, reply, result) to FILE (CSV).</translation>
    </message>
    <message>
        <source>显示版本。</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>QM27 温湿度报警器设置工具（Modbus RTU，RS-485）</source>
        <translation>QM27 temperature/humidity alarm setup tool (Modbus RTU, RS-485)</translation>
    </message>
    <message>
        <source>qm27-config: 多余的参数：%1（用 --help 查看用法）</source>
        <translation>qm27-config: unexpected arguments: %1 (see --help for usage)</translation>
    </message>
</context>
<context>
    <name>portinfo</name>
    <message>
        <source>序列号 %1</source>
        <translation>serial number %1</translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the parts of a port&apos;s summary</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>设备：%1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>描述：%1</source>
        <translation>Description: %1</translation>
    </message>
    <message>
        <source>厂商：%1</source>
        <translation>Manufacturer: %1</translation>
    </message>
    <message>
        <source>序列号：%1</source>
        <translation>Serial number: %1</translation>
    </message>
    <message>
        <source>USB：%1</source>
        <translation>USB: %1</translation>
    </message>
</context>
<context>
    <name>portname</name>
    <message>
        <source>TCP 地址应写作 tcp://主机:端口，例如 tcp://192.168.1.10:502 或 tcp://[::1]:502，端口为 1 到 65535。</source>
        <translation>Write a TCP address as tcp://host:port, e.g. tcp://192.168.1.10:502 or tcp://[::1]:502, with a port from 1 to 65535.</translation>
    </message>
    <message>
        <source>TCP 地址中的 IPv6 地址无效。
%1</source>
        <translation>Invalid IPv6 address in the TCP address.
%1</translation>
    </message>
    <message>
        <source>TCP 地址中的 IPv6 地址要放在方括号里。
%1</source>
        <translation>An IPv6 address in a TCP address goes in square brackets.
%1</translation>
    </message>
    <message>
        <source>TCP 地址缺少主机名，或主机名无效。
%1</source>
        <translation>The TCP address has no host name, or an invalid one.
%1</translation>
    </message>
    <message>
        <source>TCP 地址的端口无效。
%1</source>
        <translation>Invalid port in the TCP address.
%1</translation>
    </message>
    <message>
        <source>串口号超出范围</source>
        <translation>Port number out of range</translation>
    </message>
    <message>
        <source>无效的串口号</source>
        <translation>Invalid port number</translation>
    </message>
</context>
<context>
    <name>profile</name>
    <message>
        <source>（缺少）</source>
        <translation>(missing)</translation>
    </message>
    <message>
        <source>%1：应为%2，实际为 %3</source>
        <translation>%1: expected%2, got %3</translation>
    </message>
    <message>
        <source>%1：应为%2，实际为 %3（%4）</source>
        <translation>%1: expected%2, got %3 (%4)</translation>
    </message>
    <message>
        <source>%1%2：未知的键（可用的键：%3）</source>
        <translation>%1%2: unknown key (known keys: %3)</translation>
    </message>
    <message>
        <source>缺少分隔各项的逗号，或对象缺少结尾的 }</source>
        <translation>missing comma between items, or missing } at the end of an object</translation>
    </message>
    <message>
        <source>键之后缺少冒号</source>
        <translation>missing colon after a key</translation>
    </message>
    <message>
        <source>缺少分隔各项的逗号，或数组缺少结尾的 ]</source>
        <translation>missing comma between items, or missing ] at the end of an array</translation>
    </message>
    <message>
        <source>缺少分隔各项的逗号</source>
        <translation>missing comma between items</translation>
    </message>
    <message>
        <source>无效的值</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>文件在数字处意外结束</source>
        <translation>file ends unexpectedly in a number</translation>
    </message>
    <message>
        <source>无效的数字</source>
        <translation>invalid number</translation>
    </message>
    <message>
        <source>无效的转义序列</source>
        <translation>invalid escape sequence</translation>
    </message>
    <message>
        <source>文本不是有效的 UTF-8</source>
        <translation>text is not valid UTF-8</translation>
    </message>
    <message>
        <source>文本缺少结尾的引号</source>
        <translation>text lacks its closing quote</translation>
    </message>
    <message>
        <source>应为一个 JSON 对象</source>
        <translation>expected a JSON object</translation>
    </message>
    <message>
        <source>嵌套层数过多</source>
        <translation>nested too deeply</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>JSON 结束之后还有多余的内容</source>
        <translation>extra content after the end of the JSON</translation>
    </message>
    <message>
        <source>语法错误</source>
        <translation>syntax error</translation>
    </message>
    <message>
        <source>第 %1 行第 %2 列</source>
        <translation>line %1, column %2</translation>
    </message>
    <message>
        <source>%1：同一个键出现了两次（第 %2 行），无法确定用哪一个</source>
        <translation>%1: the same key appears twice (line %2); cannot tell which one is meant</translation>
    </message>
    <message>
        <source> true 或 false</source>
        <translation> true or false</translation>
    </message>
    <message>
        <source> &quot;domain&quot;（域名）或 &quot;ip&quot;</source>
        <translation> &quot;domain&quot; (domain name) or &quot;ip&quot;</translation>
    </message>
    <message>
        <source> %1 到 %2 之间的数（精确到 0.1）</source>
        <translation> a number from %1 to %2 (in steps of 0.1)</translation>
    </message>
    <message>
        <source>最多 %1 个半角字符的文本</source>
        <translation> text of at most %1 ASCII characters</translation>
    </message>
    <message>
        <source> %1 到 %2 之间的整数</source>
        <translation> a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <comment>a setting&apos;s key and why its value is refused</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1：应为%2，实际为“%3”</source>
        <translation>%1: expected%2, got &quot;%3&quot;</translation>
    </message>
    <message>
        <source>%1 只能读取</source>
        <translation>%1 is read-only</translation>
    </message>
    <message>
        <source>不是有效的 JSON：%1：%2</source>
        <translation>Not valid JSON: %1: %2</translation>
    </message>
    <message>
        <source>文件的顶层应为一个 JSON 对象</source>
        <translation>The top level of the file must be a JSON object</translation>
    </message>
    <message>
        <source>format：应为 &quot;qm27-profile&quot;，实际为 %1（这不是 QM27 配置文件）</source>
        <translation>format: expected &quot;qm27-profile&quot;, got %1 (this is not a QM27 profile)</translation>
    </message>
    <message>
        <source>version：应为 1 到 %1 之间的整数，实际为 %2</source>
        <translation>version: expected a whole number from 1 to %1, got %2</translation>
    </message>
    <message>
        <source>version：文件的版本 %1 比本程序能读的版本 %2 新，请使用新版程序</source>
        <translation>version: the file&apos;s version %1 is newer than version %2 that this program reads; please use a newer program</translation>
    </message>
    <message>
        <source>source.port：应为文本，实际为 %1</source>
        <translation>source.port: expected text, got %1</translation>
    </message>
    <message>
        <source>source.unit：应为 0 到 %1 之间的整数，实际为 %2</source>
        <translation>source.unit: expected a whole number from 0 to %1, got %2</translation>
    </message>
    <message>
        <source>source.time：应为 ISO 8601 时间文本，实际为 %1</source>
        <translation>source.time: expected an ISO 8601 time, got %1</translation>
    </message>
    <message>
        <source>source：应为 JSON 对象，实际为 %1</source>
        <translation>source: expected a JSON object, got %1</translation>
    </message>
    <message>
        <source>%1：应为 JSON 对象，实际为 %2</source>
        <translation>%1: expected a JSON object, got %2</translation>
    </message>
    <message>
        <source>settings.channels：应为 JSON 对象，实际为 %1</source>
        <translation>settings.channels: expected a JSON object, got %1</translation>
    </message>
    <message>
        <source>settings：应为 JSON 对象，实际为 %1</source>
        <translation>settings: expected a JSON object, got %1</translation>
    </message>
    <message>
        <source>figures：应为 JSON 对象，实际为 %1</source>
        <translation>figures: expected a JSON object, got %1</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>Cannot read: %1</translation>
    </message>
</context>
<context>
    <name>qm27-sim</name>
    <message>
        <source>用法: qm27-sim [选项]

模拟 QM27 温湿度报警设备：在伪终端上按 Modbus RTU（9600 波特，8N1）应答
功能码 3、6、16。启动后标准输出的第一行是伪终端的路径，把它当作串口打开即可。

选项:
  --address N[,N...]
                设备的通信地址（寄存器 1），0 到 255，默认 1。
                发给地址 0 和本机地址的请求都会应答，发给其他地址的不应答。
                用逗号分开的几个地址（如 1,5,9）在同一条总线上模拟几台设备，
                各有各的寄存器；发给地址 0 的请求每台都执行、同时应答，
                应答在线路上相互碰撞，收到的字节校验不对。地址不能重复。
  --single      每个读请求（功能码 3）只读一个寄存器：多于一个的回异常 03，
                服务器地址块（寄存器 70 起 15 个）除外。
  --tcp [HOST:]PORT
                另在 TCP 端口上提供同样的设备（HOST 默认 127.0.0.1，IPv6 写成
                [::1]:PORT）。字节原样收发（RTU 帧，带校验，无 Modbus TCP 报头），
                同一时刻只接受一个连接，另来的连接立即关闭。PORT 为 0 时自选空闲
                端口。标准输出另起一行：tcp HOST:PORT。
  --no-pty      不建伪终端，只在 TCP 上提供（须同时给出 --tcp）。
  --link PATH   另在 PATH 建一个指向伪终端的符号链接（替换那里已有的符号链接），
                退出时删除。
  --pace        按 9600 波特的线路速度逐字节发送应答（约 1.04 ms 一个字节）。
  --split N     把每个应答分成 N 字节一段发送，段与段之间停 20 ms（N 为 1 到 256）。
  --silent      只接收不应答（写入照样生效）。
  --noise       每三个应答在前面多发一个杂散字节 FF。
  --log         每个请求和应答在标准错误输出一行：时间、rx/tx 和十六进制字节；
                总线上有几台设备时写明是哪台应答的，如 tx[unit 5]。
  --lang LANG   %1
  -h, --help    显示本说明并退出。
  --version     显示版本并退出。

设备按线路上的停顿（4 ms）分帧，一次应答一个请求：应答还在发送时到达的请求
在接收缓冲里等这个应答发完再处理，缓冲只容一个请求，再来的丢弃。

按 Ctrl+C 或发送 SIGTERM 结束。退出码：收到信号后 0，选项无效 2，
伪终端、符号链接或 TCP 端口建不起来 1。
</source>
        <translation>Usage: qm27-sim [options]

Simulates QM27 temperature/humidity alarm devices: answers Modbus RTU (9600 baud,
8N1) function codes 3, 6 and 16 on a pseudo-terminal. The first line on standard
output is the pseudo-terminal&apos;s path: open it as a serial port.

Options:
  --address N[,N...]
                Device address (register 1), 0 to 255, default 1.
                Requests to address 0 and to this address are answered, others
                are not. Several comma-separated addresses (e.g. 1,5,9) simulate
                several devices on one bus, each with its own registers; every
                device executes a request to address 0 and replies at once, the
                replies collide on the line and the bytes received fail the check.
                Addresses must not repeat.
  --single      Each read request (function code 3) reads one register only: more
                get exception 03, except the server address block (15 registers
                from register 70).
  --tcp [HOST:]PORT
                Also serve the same devices on a TCP port (HOST default 127.0.0.1,
                IPv6 as [::1]:PORT). Bytes pass as they are (RTU frames with check,
                no Modbus TCP header); one connection at a time, another one is
                closed at once. PORT 0 picks a free port. An extra line on
                standard output: tcp HOST:PORT.
  --no-pty      No pseudo-terminal, TCP only (requires --tcp).
  --link PATH   Also create a symbolic link at PATH to the pseudo-terminal
                (replacing a symbolic link there), removed on exit.
  --pace        Send replies byte by byte at 9600 baud line speed (about 1.04 ms
                a byte).
  --split N     Send each reply in pieces of N bytes, 20 ms apart (N 1 to 256).
  --silent      Receive but never reply (writes still take effect).
  --noise       Send a stray byte FF before every third reply.
  --log         One line on standard error per request and reply: time, rx/tx and
                hex bytes; with several devices on the bus, which one replied,
                e.g. tx[unit 5].
  --lang LANG   %1
  -h, --help    Show this help and exit.
  --version     Show the version and exit.

The devices frame requests by the gaps on the line (4 ms) and answer one request
at a time: a request that arrives while a reply is being sent waits in the receive
buffer until the reply is out; the buffer holds one request, more are dropped.

End with Ctrl+C or SIGTERM. Exit code: 0 after a signal, 2 for invalid options,
1 when the pseudo-terminal, the symbolic link or the TCP port cannot be set up.
</translation>
    </message>
    <message>
        <source>用 qm27-sim --help 查看可用的选项。</source>
        <translation>Run qm27-sim --help for the available options.</translation>
    </message>
    <message>
        <source>%1 的值必须是 %2 到 %3 的整数，而不是“%4”。</source>
        <translation>%1 must be a whole number from %2 to %3, not &quot;%4&quot;.</translation>
    </message>
    <message>
        <source>--address 中的地址 %1 重复了：总线上每台设备的地址都不同。</source>
        <translation>Address %1 repeats in --address: every device on a bus has its own address.</translation>
    </message>
    <message>
        <source>--tcp 的 IPv6 地址要写在方括号里，如 [::1]:5020。</source>
        <translation>An IPv6 address in --tcp goes in square brackets, e.g. [::1]:5020.</translation>
    </message>
    <message>
        <source>--tcp 的主机“%1”不是 IP 地址。</source>
        <translation>The --tcp host &quot;%1&quot; is not an IP address.</translation>
    </message>
    <message>
        <source>选项 %1 不带值。</source>
        <translation>Option %1 takes no value.</translation>
    </message>
    <message>
        <source>选项 %1 缺少值。</source>
        <translation>Option %1 needs a value.</translation>
    </message>
    <message>
        <source>--link 的路径不能为空。</source>
        <translation>The --link path must not be empty.</translation>
    </message>
    <message>
        <source>未知的选项“%1”。</source>
        <translation>Unknown option &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>多余的参数“%1”。</source>
        <translation>Unexpected argument &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Windows 上没有伪终端，须给出 --tcp。</source>
        <translation>Windows has no pseudo-terminals: give --tcp.</translation>
    </message>
    <message>
        <source>--no-pty 须同时给出 --tcp，否则没有可连接的地方。</source>
        <translation>--no-pty requires --tcp, or there is nothing to connect to.</translation>
    </message>
    <message>
        <source>--link 指向伪终端，不能与 --no-pty 同用。</source>
        <translation>--link points to the pseudo-terminal and cannot be combined with --no-pty.</translation>
    </message>
    <message>
        <source>%1 已存在且不是符号链接，不会覆盖它。</source>
        <translation>%1 exists and is not a symbolic link; it is not overwritten.</translation>
    </message>
    <message>
        <source>无法创建符号链接 %1：%2</source>
        <translation>Cannot create symbolic link %1: %2</translation>
    </message>
    <message>
        <source>无法设置信号处理：%1</source>
        <translation>Cannot set up signal handling: %1</translation>
    </message>
    <message>
        <source>无法创建伪终端（%1）。</source>
        <translation>Cannot create a pseudo-terminal (%1).</translation>
    </message>
    <message>
        <source>无法在 TCP 端口 %1 上监听（%2）。</source>
        <translation>Cannot listen on TCP port %1 (%2).</translation>
    </message>
    <message>
        <source>tx  (对端没有接收，丢失 %1 字节)</source>
        <translation>tx  (peer not receiving, %1 bytes lost)</translation>
    </message>
    <message>
        <source>没有地址为 %1 的设备，不应答</source>
        <translation>No device at address %1, no reply</translation>
    </message>
    <message>
        <source>发给地址 %1，不是本机，不应答</source>
        <translation>For address %1, not this device, no reply</translation>
    </message>
    <message>
        <source>%1 台设备同时应答，应答在线路上相互碰撞</source>
        <translation>%1 devices reply at once; the replies collide on the line</translation>
    </message>
    <message>
        <source>校验错误，忽略</source>
        <translation>Bad check, ignored</translation>
    </message>
    <message>
        <source>请求不完整，忽略</source>
        <translation>Incomplete request, ignored</translation>
    </message>
    <message>
        <source>请求校验错误，忽略</source>
        <translation>Request fails the check, ignored</translation>
    </message>
    <message>
        <source>不支持的功能码</source>
        <translation>unsupported function code</translation>
    </message>
    <message>
        <source>寄存器不存在或只读</source>
        <translation>register does not exist or is read-only</translation>
    </message>
    <message>
        <source>数量或数值不合法</source>
        <translation>invalid count or value</translation>
    </message>
    <message>
        <source>异常 %1：%2</source>
        <translation>Exception %1: %2</translation>
    </message>
    <message>
        <source>超过 %1 字节，整块丢弃</source>
        <translation>Over %1 bytes, whole block dropped</translation>
    </message>
    <message>
        <source>正在应答前一个请求，接收缓冲已满，丢弃</source>
        <translation>Still replying to the previous request, receive buffer full, dropped</translation>
    </message>
    <message>
        <source>静默模式，不应答</source>
        <translation>Silent mode, no reply</translation>
    </message>
    <message>
        <source>tcp %1 已有连接，关闭新连接</source>
        <translation>tcp %1 already connected, new connection closed</translation>
    </message>
    <message>
        <source>tcp %1 已连接</source>
        <translation>tcp %1 connected</translation>
    </message>
    <message>
        <source>tcp %1 已断开</source>
        <translation>tcp %1 disconnected</translation>
    </message>
</context>
<context>
    <name>registermap</name>
    <message>
        <source>通信地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>FLASH保存使能</source>
        <translation>Flash storage</translation>
    </message>
    <message>
        <source>保存数据间隔(S)</source>
        <translation>Storage interval (s)</translation>
    </message>
    <message>
        <source>重连设置</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Connect by</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>测量更新速度(S)</source>
        <translation>Update interval (s)</translation>
    </message>
    <message>
        <source>背光时间(S)</source>
        <translation>Backlight (s)</translation>
    </message>
    <message>
        <source>继电器温度报警使能</source>
        <translation>Relay alarm</translation>
    </message>
    <message>
        <source>继电器动作值上限</source>
        <translation>Relay upper limit</translation>
    </message>
    <message>
        <source>继电器动作值下限</source>
        <translation>Relay lower limit</translation>
    </message>
    <message>
        <source>回差值上限</source>
        <translation>Upper hysteresis</translation>
    </message>
    <message>
        <source>回差值下限</source>
        <translation>Lower hysteresis</translation>
    </message>
    <message>
        <source>温度值校正</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>声光报警使能</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>声光报警上限</source>
        <translation>Alarm upper limit</translation>
    </message>
    <message>
        <source>声光报警下限</source>
        <translation>Alarm lower limit</translation>
    </message>
    <message>
        <source>当前保存数据个数</source>
        <translation>Stored records</translation>
    </message>
    <message>
        <source>RYH继电器动作测试</source>
        <translation>RYH relay test</translation>
    </message>
    <message>
        <source>RYL继电器动作测试</source>
        <translation>RYL relay test</translation>
    </message>
    <message>
        <source>设备时钟</source>
        <translation>Device clock</translation>
    </message>
</context>
<context>
    <name>replies</name>
    <message>
        <source>发送:	</source>
        <translation>Sent:	</translation>
    </message>
    <message>
        <source>接收: </source>
        <translation>Received: </translation>
    </message>
</context>
<context>
    <name>scan</name>
    <message>
        <source>设备地址应在 %1 到 %2 之间</source>
        <translation>Device addresses must be from %1 to %2</translation>
    </message>
    <message>
        <source>起始地址 %1 大于结束地址 %2</source>
        <translation>First address %1 is greater than last address %2</translation>
    </message>
    <message>
        <source>等待时间应在 %1 到 %2 毫秒之间</source>
        <translation>The wait must be from %1 to %2 ms</translation>
    </message>
</context>
<context>
    <name>serialport</name>
    <message>
        <source>没有访问该串口的权限。将当前用户加入 %1 组（sudo usermod -aG %1 $USER），然后重新登录</source>
        <translation>No permission to use the port. Add the current user to group %1 (sudo usermod -aG %1 $USER), then log in again</translation>
    </message>
    <message>
        <source>没有访问该串口的权限</source>
        <translation>No permission to use the port</translation>
    </message>
    <message>
        <source>找不到该串口</source>
        <translation>Port not found</translation>
    </message>
    <message>
        <source>串口已被其他程序占用</source>
        <translation>Port in use by another program</translation>
    </message>
    <message>
        <source>串口被占用或没有访问权限</source>
        <translation>Port in use, or no permission to use it</translation>
    </message>
    <message>
        <source>串口已经打开</source>
        <translation>Port already open</translation>
    </message>
    <message>
        <source>串口没有打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>串口设备已不可用（可能已被拔出或关闭）</source>
        <translation>Port no longer available (unplugged or switched off?)</translation>
    </message>
    <message>
        <source>读取串口数据出错</source>
        <translation>Error reading from the port</translation>
    </message>
    <message>
        <source>向串口发送数据出错</source>
        <translation>Error writing to the port</translation>
    </message>
    <message>
        <source>串口不支持所需的通信参数</source>
        <translation>The port does not support the line settings needed</translation>
    </message>
    <message>
        <source>串口操作超时</source>
        <translation>Port operation timed out</translation>
    </message>
    <message>
        <source>串口出错，原因不明</source>
        <translation>Port error, reason unknown</translation>
    </message>
    <message>
        <source>无效的串口号</source>
        <translation>Invalid port number</translation>
    </message>
    <message>
        <source>串口不能打开 TCP 地址：%1</source>
        <translation>A serial port cannot open a TCP address: %1</translation>
    </message>
    <message>
        <source>无法打开串口（错误 %1）</source>
        <translation>Cannot open the port (error %1)</translation>
    </message>
    <message>
        <source>无法打开串口（错误 %1：%2）</source>
        <translation>Cannot open the port (error %1: %2)</translation>
    </message>
    <message>
        <source>Windows 上请用 COMn 形式的串口名（如 COM3），而不是：%1</source>
        <translation>On Windows, name a port COMn (e.g. COM3), not: %1</translation>
    </message>
    <message>
        <source>该设备不是串口（%1）</source>
        <translation>The device is not a serial port (%1)</translation>
    </message>
</context>
<context>
    <name>settings</name>
    <message>
        <source>%1。
设置文件保持原样，没有改动。</source>
        <translation>%1.
The settings file is unchanged.</translation>
    </message>
    <message>
        <source>%1。
原来的设置文件也没能恢复，其中的设置已丢失。</source>
        <translation>%1.
The old settings file could not be restored either; its settings are lost.</translation>
    </message>
    <message>
        <source>设置项的位置超出范围：第 %1 行第 %2 项</source>
        <translation>Setting position out of range: line %1, item %2</translation>
    </message>
    <message>
        <source>无法创建设置文件所在的文件夹</source>
        <translation>Cannot create the folder of the settings file</translation>
    </message>
</context>
<context>
    <name>tcpadapter</name>
    <message>
        <source>正在连接，请稍候</source>
        <translation>Connecting, please wait</translation>
    </message>
    <message>
        <source>无法解析主机名</source>
        <translation>Host name not found</translation>
    </message>
    <message>
        <source>连接被拒绝（该端口没有服务）</source>
        <translation>Connection refused (no service on that port)</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>连接已被服务器关闭</source>
        <translation>Connection closed by the server</translation>
    </message>
    <message>
        <source>网络出错，连接已断开</source>
        <translation>Network error, connection lost</translation>
    </message>
    <message>
        <source>没有使用网络的权限</source>
        <translation>No permission to use the network</translation>
    </message>
    <message>
        <source>系统网络资源不足</source>
        <translation>The system is short of network resources</translation>
    </message>
    <message>
        <source>本机不支持该网络地址</source>
        <translation>This computer does not support that network address</translation>
    </message>
    <message>
        <source>网络出错，原因不明</source>
        <translation>Network error, reason unknown</translation>
    </message>
    <message>
        <source>串口服务器在用 Telnet 方式（RFC 2217）通信，会改动总线上的字节：请在服务器上把该端口设为透明传输（TCP Server 或 Raw 模式）</source>
        <translation>The device server speaks Telnet (RFC 2217), which alters the bytes on the bus: set the port to transparent mode on the server (TCP Server or Raw mode)</translation>
    </message>
    <message>
        <source>串口服务器发来的是文字而不是总线数据：“%1”。该串口可能正被其他程序或连接占用，请在服务器上查看；也请确认它处于透明传输模式</source>
        <translation>The device server sent text instead of bus data: &quot;%1&quot;. The port may be in use by another program or connection; check on the server, and make sure it is in transparent mode</translation>
    </message>
    <message>
        <source>网络连接不能打开串口：%1</source>
        <translation>A network connection cannot open a serial port: %1</translation>
    </message>
    <message>
        <source>连接已经打开</source>
        <translation>Connection already open</translation>
    </message>
    <message>
        <source>没有指定服务器地址</source>
        <translation>No server address given</translation>
    </message>
    <message>
        <source>连接已取消</source>
        <translation>Connection cancelled</translation>
    </message>
</context>
<context>
    <name>words</name>
    <message>
        <source>非法功能</source>
        <translation>Illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>Illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>Illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>Server device failure</translation>
    </message>
    <message>
        <source>确认（处理中）</source>
        <translation>Acknowledge (processing)</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>Server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>Memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>Gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>Gateway target device failed to respond</translation>
    </message>
    <message>
        <source>异常码 %1</source>
        <translation>Exception code %1</translation>
    </message>
    <message>
        <source>成功（迟到，%1 ms）</source>
        <translation>OK (late, %1 ms)</translation>
    </message>
    <message>
        <source>成功（%1 ms）</source>
        <translation>OK (%1 ms)</translation>
    </message>
    <message>
        <source>无设备（%1 ms 无应答）</source>
        <translation>No device (no reply in %1 ms)</translation>
    </message>
    <message>
        <source>无应答（%1 ms）</source>
        <translation>No reply (%1 ms)</translation>
    </message>
    <message>
        <source>校验错误（收到 %1 字节）</source>
        <translation>Check error (%1 bytes received)</translation>
    </message>
    <message>
        <source>应答未收完（收到 %1 字节）</source>
        <translation>Incomplete reply (%1 bytes received)</translation>
    </message>
    <message>
        <source>设备拒绝——%1（%2）</source>
        <translation>Refused by the device: %1 (%2)</translation>
    </message>
    <message>
        <source>应答不符（写入可能未生效）</source>
        <translation>Unexpected reply (the write may not have taken effect)</translation>
    </message>
    <message>
        <source>输入有误，未发送</source>
        <translation>Invalid input, not sent</translation>
    </message>
    <message>
        <source>串口未打开，未发送</source>
        <translation>Port not open, not sent</translation>
    </message>
    <message>
        <source>通信地址 %1（应答迟到）</source>
        <translation>Address %1 (late reply)</translation>
    </message>
    <message>
        <source>通信地址 %1</source>
        <translation>Address %1</translation>
    </message>
    <message>
        <source>应答不符：%1</source>
        <translation>Unexpected reply: %1</translation>
    </message>
    <message>
        <source>将写入</source>
        <translation>Will be written</translation>
    </message>
    <message>
        <source>已写入并核对</source>
        <translation>Written and verified</translation>
    </message>
    <message>
        <source>已写入，但读回的值为 %1</source>
        <translation>Written, but read back as %1</translation>
    </message>
    <message>
        <source>设备已应答写入，但未能读回核对</source>
        <translation>The device acknowledged the write, but it could not be read back to verify</translation>
    </message>
    <message>
        <source>不确定是否已写入：写入时%1，读回核对也没有结果</source>
        <translation>Not known whether written (write: %1); reading back gave no result either</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>未写入：%1</source>
        <translation>Not written: %1</translation>
    </message>
    <message>
        <source>未写入</source>
        <translation>Not written</translation>
    </message>
</context>
</TS>
