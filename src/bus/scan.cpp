// The bus scan driver: asks each unit address of the range for its communication address, retries once
// after a damaged reply, and credits a reply that came too late for its own wait to the unit that sent
// it, so that a short wait loses no device.
#include "scan.h"

#include "device/rtuframe.h"
#include "profile/settingsmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

const quint16 scan::AddressRegister = profile::findSetting(u"address")->reg;

namespace scan {

namespace {

// Requests to one unit address: the first and one retry.
constexpr int MaxAttempts = 2;


// The answer an exchange gives for its unit.
Answer answerOf(quint8 unit, const Exchange &exchange, int attempts)
{
    Answer answer;
    answer.unit = unit;
    answer.outcome = exchange.outcome;
    answer.exceptionCode = exchange.exceptionCode;
    answer.late = exchange.late;
    answer.attempts = attempts;
    answer.exchange = exchange;
    // classifyReply has checked the shape: unit, 03, byte count 2, the register, the check.
    if (exchange.outcome == Outcome::Ok && exchange.reply.size() >= 5)
        answer.address = rtu::wordAt(exchange.reply, 3);
    return answer;
}

// Exceptions a gateway answers for a unit that is not there: no path (0A), or no response from it (0B).
bool isGatewayException(quint8 code)
{
    return code == rtu::GatewayPathUnavailable || code == rtu::GatewayTargetNoResponse;
}

} // namespace

QString optionsError(const Options &options)
{
    const auto inRange = [](int unit) { return unit >= LowestUnit && unit <= HighestUnit; };
    if (!inRange(options.from) || !inRange(options.to))
        return QCoreApplication::translate("scan", "设备地址应在 %1 到 %2 之间")
            .arg(LowestUnit)
            .arg(HighestUnit);
    if (options.from > options.to)
        return QCoreApplication::translate("scan", "起始地址 %1 大于结束地址 %2")
            .arg(options.from)
            .arg(options.to);
    if (options.waitMs < ShortestWaitMs || options.waitMs > LongestWaitMs)
        return QCoreApplication::translate("scan", "等待时间应在 %1 到 %2 毫秒之间")
            .arg(ShortestWaitMs)
            .arg(LongestWaitMs);
    return QString();
}

QByteArray addressRequest(quint8 unit)
{
    return rtu::header(unit, rtu::ReadHolding, AddressRegister, 1);
}


int Result::foundCount() const
{
    return static_cast<int>(
        std::count_if(answers.cbegin(), answers.cend(), [](const Answer &a) { return a.found(); }));
}

Scanner::Scanner(ExchangeRunner &runner) : m_runner(runner), m_batch(runner, RequestOptions{}) {}

Task<Result> Scanner::run(Options options)
{
    QElapsedTimer clock;
    clock.start();
    Result result;
    result.total = options.to - options.from + 1;
    QMap<int, Answer> answers;
    const auto record = [&](const Answer &answer) {
        answers.insert(answer.unit, answer);
        if (answered)
            answered(answer);
    };

    // A reply to a unit asked earlier (or to the current one, once its own request has ended: the
    // engine never takes a reply to the request in flight for a late one), whose wait had ended without
    // it: that unit is there after all. Returns whether the exchange was such a reply.
    int current = options.from;
    const auto creditLate = [&](const Exchange &exchange) {
        if (exchange.reply.size() < 4)
            return false;
        const int sender = rtu::byteAt(exchange.reply, 0);
        if (sender < options.from || sender > current || answers.contains(sender))
            return false;
        Exchange late = exchange;
        late.request = rtu::withCrc(addressRequest(static_cast<quint8>(sender)));
        late.outcome = classifyReply(late.request, late.reply, &late.exceptionCode);
        if (late.outcome != Outcome::Ok && late.outcome != Outcome::Exception)
            return false;
        late.late = true;
        late.elapsedMs = -1; // counted from another unit's request: meaningless for this one
        record(answerOf(static_cast<quint8>(sender), late, 1));
        return true;
    };
    m_runner.setLateReplyHandler([&](const Exchange &exchange) { creditLate(exchange); });
    // The handler refers to this frame: it goes when the frame goes, also when the task is dropped.
    struct LateHandlerReset
    {
        ExchangeRunner &runner;
        ~LateHandlerReset() { runner.setLateReplyHandler({}); }
    } lateHandlerReset{m_runner};

    // The scan asks a silent address once: silence is how an empty address answers. A damaged reply is
    // asked again below, where the attempts are counted.
    RequestOptions requestOptions;
    requestOptions.waitMs = options.waitMs;
    requestOptions.retries = 0;
    requestOptions.retrySilence = false; // and the traffic log tells such silence from a failure
    requestOptions.caption = m_caption;
    m_batch.setOptions(requestOptions);
    m_batch.addToTotal(result.total);

    for (int unit = options.from; unit <= options.to && !cancelled(); ++unit) {
        current = unit;
        std::optional<Answer> odd;
        bool decided = false;
        for (int attempt = 1; attempt <= MaxAttempts && !decided; ++attempt) {
            if (attempt > 1) {
                if (cancelled())
                    break;
                m_batch.addToTotal(1);
            }
            const std::optional<Exchange> sent = co_await m_batch.run(addressRequest(static_cast<quint8>(unit)));
            if (!sent)
                break; // cancelled before a retry
            const Exchange &exchange = *sent;
            ++result.requests;
            switch (exchange.outcome) {
            case Outcome::Exception:
                if (isGatewayException(exchange.exceptionCode)) {
                    // A gateway saying that nothing answers behind it at this address.
                    odd.reset();
                    decided = true;
                    break;
                }
                [[fallthrough]];
            case Outcome::Ok:
                odd.reset();
                record(answerOf(static_cast<quint8>(unit), exchange, attempt));
                decided = true;
                break;
            case Outcome::NoReply:
                odd.reset();
                decided = true;
                break;
            case Outcome::BadCheck:
            case Outcome::Incomplete:
                odd = answerOf(static_cast<quint8>(unit), exchange, attempt);
                break;
            case Outcome::Unexpected:
                // A late reply of an earlier unit ended this wait; this unit's own reply may follow it,
                // so it is asked again. Anything else is odd.
                if (creditLate(exchange))
                    odd.reset();
                else
                    odd = answerOf(static_cast<quint8>(unit), exchange, attempt);
                break;
            case Outcome::Refused:
            case Outcome::NotOpen:
                result.failure = exchange;
                break;
            }
            if (result.failure)
                break;
        }
        if (result.failure)
            break;
        if (odd && !answers.contains(unit)) // a late reply may have shown the unit there meanwhile
            record(*odd);
        ++result.asked;
        if (progress)
            progress(result.asked, result.total);
    }

    if (!cancelled() && !result.failure && options.waitMs < LateReplyWindowMs && result.asked > 0) {
        RequestOptions pause;
        pause.waitMs = LateReplyWindowMs;
        co_await m_runner.exchange({}, pause);
    }

    result.cancelled = cancelled() && result.asked < result.total;
    result.answers = answers.values();
    result.elapsedMs = clock.elapsed();
    co_return result;
}

} // namespace scan
