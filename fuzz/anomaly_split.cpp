// Fuzz target: the splitter of a reading's anomaly text into codes.
#include "report/AnomalySplit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList items = report::splitAnomalias(text);
    // Every item but the empty one a trailing comma adds uses at least one
    // character of the text, so there can never be more items than characters
    // plus one.
    if (items.size() > text.size() + 1)
        std::abort();
    return 0;
}
