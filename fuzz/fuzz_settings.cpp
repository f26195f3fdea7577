// Fuzzes the Configure.txt reader: any bytes parse without a crash, and what the writer makes of the
// grid reads back to the same bytes in fields 0 to 2 of every line.
#include "settings/cfggrid.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CfgGrid grid;
    grid.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray written = grid.compose();
    CfgGrid again;
    again.parse(written);
    for (int line = 0; line < CfgGrid::Lines; ++line)
        for (int field = 0; field < 3; ++field)
            if (again.cellBytes(field, line) != grid.cellBytes(field, line))
                std::abort();
    if (again.compose() != written)
        std::abort();
    return 0;
}
