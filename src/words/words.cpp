// Outcomes, scan answers and write states in words.
#include "words.h"

#include "device/rtuframe.h"
#include "link/exchangelog.h"

namespace {

// Two upper-case hex digits, as exception codes are written.
QString hexByte(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString exceptionName(quint8 code)
{
    switch (code) {
    case rtu::IllegalFunction:
        return QStringLiteral("非法功能");
    case rtu::IllegalDataAddress:
        return QStringLiteral("非法数据地址");
    case rtu::IllegalDataValue:
        return QStringLiteral("非法数据值");
    case rtu::ServerDeviceFailure:
        return QStringLiteral("从站设备故障");
    case rtu::Acknowledge:
        return QStringLiteral("确认（处理中）");
    case rtu::ServerDeviceBusy:
        return QStringLiteral("从站设备忙");
    case rtu::MemoryParityError:
        return QStringLiteral("存储奇偶性差错");
    case rtu::GatewayPathUnavailable:
        return QStringLiteral("网关路径不可用");
    case rtu::GatewayTargetNoResponse:
        return QStringLiteral("网关目标设备无响应");
    default:
        return QStringLiteral("异常码 ") + hexByte(code);
    }
}

QString outcomeText(const Exchange &exchange)
{
    switch (exchange.outcome) {
    case Outcome::Ok:
        return exchange.late ? QStringLiteral("成功（迟到，%1 ms）").arg(exchange.elapsedMs)
                             : QStringLiteral("成功（%1 ms）").arg(exchange.elapsedMs);
    case Outcome::NoReply:
        return exchange.silenceExpected ? QStringLiteral("无设备（%1 ms 无应答）").arg(exchange.elapsedMs)
                                        : QStringLiteral("无应答（%1 ms）").arg(exchange.elapsedMs);
    case Outcome::BadCheck:
        return QStringLiteral("校验错误（收到 %1 字节）").arg(exchange.reply.size());
    case Outcome::Incomplete:
        return QStringLiteral("应答未收完（收到 %1 字节）").arg(exchange.reply.size());
    case Outcome::Exception:
        return QStringLiteral("设备拒绝——%1（%2）").arg(exceptionName(exchange.exceptionCode), hexByte(exchange.exceptionCode));
    case Outcome::Unexpected:
        return QStringLiteral("应答不符（写入可能未生效）");
    case Outcome::Refused:
        return QStringLiteral("输入有误，未发送");
    case Outcome::NotOpen:
        return QStringLiteral("串口未打开，未发送");
    }
    return QString();
}

namespace scan {

QString answerText(const Answer &answer)
{
    switch (answer.outcome) {
    case Outcome::Ok: {
        QString text = QStringLiteral("通信地址 %1").arg(answer.address.value_or(0));
        if (answer.late)
            text += QStringLiteral("（应答迟到）");
        return text;
    }
    case Outcome::Unexpected:
        return QStringLiteral("应答不符：") + exchangelog::hexBytes(answer.exchange.reply);
    default:
        return outcomeText(answer.exchange);
    }
}

QString failureText(const Result &result)
{
    return result.failure ? outcomeText(*result.failure) : QString();
}

} // namespace scan

namespace profile {

QString stateText(const WriteItem &item)
{
    switch (item.state) {
    case WriteState::Planned:
        return QStringLiteral("将写入");
    case WriteState::Verified:
        return QStringLiteral("已写入并核对");
    case WriteState::Mismatch:
        return QStringLiteral("已写入，但读回的值为 %1").arg(valueText(*item.setting, *item.readBack));
    case WriteState::Unverified:
        return QStringLiteral("设备已应答写入，但未能读回核对");
    case WriteState::Unknown:
        return QStringLiteral("不确定是否已写入：写入时%1，读回核对也没有结果")
            .arg(item.exchange ? outcomeText(*item.exchange) : QStringLiteral("无应答"));
    case WriteState::NotWritten:
        return item.exchange ? QStringLiteral("未写入：") + outcomeText(*item.exchange)
                             : QStringLiteral("未写入");
    }
    return {};
}

QString stateCode(const WriteItem &item)
{
    switch (item.state) {
    case WriteState::Verified:
        return QStringLiteral("verified");
    case WriteState::Mismatch:
        return QStringLiteral("differs");
    case WriteState::Unverified:
    case WriteState::Unknown:
        return QStringLiteral("unknown");
    case WriteState::Planned:
    case WriteState::NotWritten:
        break;
    }
    return QStringLiteral("not_written");
}

} // namespace profile
