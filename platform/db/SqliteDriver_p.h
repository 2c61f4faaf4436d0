// The SQLite driver's reading of declared column types, exposed for tests:
// tables of the embedded database are declared with Oracle types, and a
// column reports the source type Oracle would.
#pragma once

#include "platform/db/Driver_p.h"

#include <QStringView>

namespace platform::db {

// NUMBER(p,0) / NUMBER(p) -> BCD(p,0); NUMBER(p,s>0) -> FmtBCD(p,s); NUMBER,
// FLOAT -> Double; VARCHAR2(n), CHAR(n), CLOB -> String(n); DATE -> DateTime;
// TIMESTAMP -> DateTimeStamp; BLOB, RAW -> Blob. Empty or unknown text gives
// Unknown: the driver then goes by the values (expression columns).
SourceType sqliteSourceType(QStringView declaredType);

} // namespace platform::db
