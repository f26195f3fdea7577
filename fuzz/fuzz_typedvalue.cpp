// Fuzzes typed-value parsing and encoding: any text in any of a few locales either is refused with a
// message or gives an 8-byte request whose register content decodes back to the rounded typed value.
#include "commands/commands.h"
#include "link/rtuframe.h"
#include "ui/commandtable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Chinese, QLocale::China),
                                      QLocale(QLocale::French, QLocale::France)};
    const QLocale &locale = locales[data[0] % 4];
    const auto table = ui::commandTable();
    const ui::CommandRow &row = table[data[1] % table.size()];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const std::optional<double> number = commands::parseTypedNumber(text, locale);
    if (number && !std::isfinite(*number))
        std::abort();

    const commands::Request req = ui::buildSingleRegister(row, 0, 3, text, locale);
    if (!req.ok()) {
        if (!req.frame.isEmpty())
            std::abort();
        return 0;
    }
    if (req.frame.size() != 8 || quint8(req.frame[0]) != 0)
        std::abort();
    const int content = rtu::wordAt(req.frame, 4);
    if (row.source != ui::Source::Typed)
        return 0; // reads and switches take no typed value
    if (row.entry().encoding == device::Encoding::Tenths) {
        const int value = content > 32767 ? content - 65536 : content;
        if (!number || value != std::nearbyint(*number * 10))
            std::abort();
    } else if (!number || content != std::nearbyint(*number)) {
        std::abort();
    }
    return 0;
}
