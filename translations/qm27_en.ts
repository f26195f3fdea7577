<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
</TS>
