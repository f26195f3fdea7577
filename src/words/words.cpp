// Outcomes, scan answers and write states in words.
#include "words.h"

#include "device/rtuframe.h"
#include "link/exchangelog.h"

#include <QCoreApplication>

namespace {

// A text of this file as its reader wants it: translated for people, the Chinese source for JSON.
QString say(Wording wording, const char *source)
{
    // Untranslated returns the UTF-8 source text itself; otherwise the text is looked up in the
    // "words" context at run time, which is why every QT_TRANSLATE_NOOP below names that same
    // context: a text marked under another context would not be found by this lookup.
    return wording == Wording::Untranslated ? QString::fromUtf8(source)
                                            : QCoreApplication::translate("words", source);
}

// Two upper-case hex digits, as exception codes are written.
QString hexByte(quint8 value)
{
    // Pads to two digits before upper-casing: 2 gives "02" and 26 gives "1A"; quint8 keeps every
    // value within two hex digits.
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Named codes map to fixed texts; any other code, 12 for instance, falls to the default and reads
// as the numbered form with "0C" in place of %1.
QString exceptionName(quint8 code, Wording wording)
{
    switch (code) {
    case rtu::IllegalFunction:
        return say(wording, QT_TRANSLATE_NOOP("words", "非法功能"));
    case rtu::IllegalDataAddress:
        return say(wording, QT_TRANSLATE_NOOP("words", "非法数据地址"));
    case rtu::IllegalDataValue:
        return say(wording, QT_TRANSLATE_NOOP("words", "非法数据值"));
    case rtu::ServerDeviceFailure:
        return say(wording, QT_TRANSLATE_NOOP("words", "从站设备故障"));
    case rtu::Acknowledge:
        return say(wording, QT_TRANSLATE_NOOP("words", "确认（处理中）"));
    case rtu::ServerDeviceBusy:
        return say(wording, QT_TRANSLATE_NOOP("words", "从站设备忙"));
    case rtu::MemoryParityError:
        return say(wording, QT_TRANSLATE_NOOP("words", "存储奇偶性差错"));
    case rtu::GatewayPathUnavailable:
        return say(wording, QT_TRANSLATE_NOOP("words", "网关路径不可用"));
    case rtu::GatewayTargetNoResponse:
        return say(wording, QT_TRANSLATE_NOOP("words", "网关目标设备无响应"));
    default:
        // The placeholder is filled after translation, so a translated text must keep its %1.
        return say(wording, QT_TRANSLATE_NOOP("words", "异常码 %1")).arg(hexByte(code));
    }
}

QString outcomeText(const Exchange &exchange, Wording wording)
{
    // Each case returns, so the empty QString() after the switch is reached only by a value
    // outside the enumerators.
    switch (exchange.outcome) {
    case Outcome::Ok:
        // Both forms carry elapsedMs as milliseconds; only a late reply adds the lateness to the
        // text.
        return exchange.late
                   ? say(wording, QT_TRANSLATE_NOOP("words", "成功（迟到，%1 ms）")).arg(exchange.elapsedMs)
                   : say(wording, QT_TRANSLATE_NOOP("words", "成功（%1 ms）")).arg(exchange.elapsedMs);
    case Outcome::NoReply:
        // A silence the exchange marks as expected reads as no device at that address rather than
        // as a missing reply.
        return exchange.silenceExpected
                   ? say(wording, QT_TRANSLATE_NOOP("words", "无设备（%1 ms 无应答）"))
                         .arg(exchange.elapsedMs)
                   : say(wording, QT_TRANSLATE_NOOP("words", "无应答（%1 ms）")).arg(exchange.elapsedMs);
    case Outcome::BadCheck:
        // The byte count is the length of what did arrive as the reply, not what was expected.
        return say(wording, QT_TRANSLATE_NOOP("words", "校验错误（收到 %1 字节）"))
            .arg(exchange.reply.size());
    case Outcome::Incomplete:
        return say(wording, QT_TRANSLATE_NOOP("words", "应答未收完（收到 %1 字节）"))
            .arg(exchange.reply.size());
    case Outcome::Exception:
        // Gives the code twice, by name and in hex: a named code shows its name followed by its
        // two hex digits in brackets.
        return say(wording, QT_TRANSLATE_NOOP("words", "设备拒绝——%1（%2）"))
            .arg(exceptionName(exchange.exceptionCode, wording), hexByte(exchange.exceptionCode));
    case Outcome::Unexpected:
        return say(wording, QT_TRANSLATE_NOOP("words", "应答不符（写入可能未生效）"));
    case Outcome::Refused:
        return say(wording, QT_TRANSLATE_NOOP("words", "输入有误，未发送"));
    case Outcome::NotOpen:
        return say(wording, QT_TRANSLATE_NOOP("words", "串口未打开，未发送"));
    }
    return QString();
}

namespace scan {

QString answerText(const Answer &answer, Wording wording)
{
    switch (answer.outcome) {
    // An answer without an address prints 0 through value_or.
    case Outcome::Ok: {
        return (answer.late ? say(wording, QT_TRANSLATE_NOOP("words", "通信地址 %1（应答迟到）"))
                            : say(wording, QT_TRANSLATE_NOOP("words", "通信地址 %1")))
            .arg(answer.address.value_or(0));
    }
    case Outcome::Unexpected:
        // A mismatched answer shows the raw reply bytes in hex instead of the generic outcome
        // text.
        return say(wording, QT_TRANSLATE_NOOP("words", "应答不符：%1"))
            .arg(exchangelog::hexBytes(answer.exchange.reply));
    default:
        // Every other outcome reads exactly as for a single exchange.
        return outcomeText(answer.exchange, wording);
    }
}

QString failureText(const Result &result, Wording wording)
{
    // Empty when the scan recorded no failure, so callers can test the result with isEmpty().
    return result.failure ? outcomeText(*result.failure, wording) : QString();
}

} // namespace scan

namespace profile {

QString stateText(const WriteItem &item, Wording wording)
{
    switch (item.state) {
    case WriteState::Planned:
        return say(wording, QT_TRANSLATE_NOOP("words", "将写入"));
    case WriteState::Verified:
        return say(wording, QT_TRANSLATE_NOOP("words", "已写入并核对"));
    case WriteState::Mismatch:
        // Dereferences both setting and readBack, so a Mismatch item must carry both.
        return say(wording, QT_TRANSLATE_NOOP("words", "已写入，但读回的值为 %1"))
            .arg(valueText(*item.setting, *item.readBack));
    case WriteState::Unverified:
        return say(wording, QT_TRANSLATE_NOOP("words", "设备已应答写入，但未能读回核对"));
    case WriteState::Unknown:
        // Without an exchange, the inner part falls back to the plain no-reply text.
        return say(wording, QT_TRANSLATE_NOOP("words", "不确定是否已写入：写入时%1，读回核对也没有结果"))
            .arg(item.exchange ? outcomeText(*item.exchange, wording)
                               : say(wording, QT_TRANSLATE_NOOP("words", "无应答")));
    case WriteState::NotWritten:
        // With an exchange the reason is appended after the colon; without one only the bare state
        // is said.
        return item.exchange ? say(wording, QT_TRANSLATE_NOOP("words", "未写入：%1"))
                                   .arg(outcomeText(*item.exchange, wording))
                             : say(wording, QT_TRANSLATE_NOOP("words", "未写入"));
    }
    // Reached only by a state outside the enumerators.
    return {};
}

QString stateCode(const WriteItem &item)
{
    // Codes are fixed English words for scripts and never pass through say(), so they are the same
    // in every language.
    switch (item.state) {
    case WriteState::Verified:
        return QStringLiteral("verified");
    case WriteState::Mismatch:
        return QStringLiteral("differs");
    // Unverified and Unknown share one code: in both the write may have taken effect without
    // confirmation.
    case WriteState::Unverified:
    case WriteState::Unknown:
        return QStringLiteral("unknown");
    case WriteState::Planned:
    // Planned and NotWritten break out to the final return, so a dry run's planned write reports
    // the same as one never written, as does any value outside the enumerators.
    case WriteState::NotWritten:
        break;
    }
    return QStringLiteral("not_written");
}

} // namespace profile
