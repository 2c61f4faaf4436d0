// Fuzz target: the Oracle -> SQLite statement translator. Text it cannot
// translate must end in platform::db::DbError, never in a crash or another
// exception.
#include "platform/db/Error.h"
#include "platform/oracle/Translator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)platform::oracle::Translator::translateText(sql);
    } catch (const platform::db::DbError &) {
        // refused with a message: the expected outcome for bad text
    }
    return 0;
}
