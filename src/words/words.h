// What the core reports, in the words of the faces (the window and qm27ctl say these alike): the outcome
// of an exchange, a scan's answer, a write's state. The core itself reports data only.
#pragma once

#include "bus/deviceio.h"
#include "bus/scan.h"
#include "link/exchange.h"

#include <QString>

// Who reads a text: a person, in the interface's language, or a script: qm27ctl's JSON carries the
// Chinese source texts, the same whatever language the program speaks.
enum class Wording { Translated, Untranslated };

// The outcome: "成功（13 ms）", "成功（迟到，130 ms）", "无应答（100 ms）", "设备拒绝——非法数据地址（02）", ...
QString outcomeText(const Exchange &exchange, Wording wording = Wording::Translated);
// The standard name of a Modbus exception code ("非法功能" for 01, ...); a code without one as its number.
QString exceptionName(quint8 code, Wording wording = Wording::Translated);

namespace scan {
// A unit's answer: "通信地址 5", "设备拒绝——非法数据地址（02）", "校验错误（收到 21 字节）".
QString answerText(const Answer &answer, Wording wording = Wording::Translated);
// Why a scan stopped early (result.failure), empty when it did not.
QString failureText(const Result &result, Wording wording = Wording::Translated);
} // namespace scan

namespace profile {
// A write item's state: "已写入并核对", "已写入，但读回的值为 25.0", ...
QString stateText(const WriteItem &item, Wording wording = Wording::Translated);
// The state as scripts name it: "verified", "differs", "unknown" (also written but not read back) or
// "not_written" (also a dry run's planned write). A setting that needed no write is "unchanged".
QString stateCode(const WriteItem &item);
} // namespace profile
