// Builders of every device request from the command table and the window's texts (stub bodies).
#include "commands.h"

namespace commands {

std::span<const CommandRow> commandTable()
{
    return {};
}

const CommandRow *findCommand(QStringView)
{
    return nullptr;
}

Request buildSingleRegister(const CommandRow &, quint8, int, const QString &, const QLocale &)
{
    Request r;
    r.error = QStringLiteral("尚未实现");
    return r;
}

std::optional<quint8> parseUnitAddress(const QString &)
{
    return quint8(0);
}

QString unitAddressError(const QString &)
{
    return {};
}

std::optional<double> parseTypedNumber(const QString &, const QLocale &)
{
    return std::nullopt;
}

QString clockText(const QDateTime &)
{
    return {};
}

Request buildClockWrite(const Clock &, quint8)
{
    Request r;
    r.error = QStringLiteral("尚未实现");
    return r;
}

Request buildServerAddressWrite(const QString &, quint8)
{
    Request r;
    r.error = QStringLiteral("尚未实现");
    return r;
}

} // namespace commands
