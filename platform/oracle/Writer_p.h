// Writes a parsed Oracle statement as SQLite SQL with Oracle's meaning:
// (+) outer joins as LEFT JOINs, schema names flattened, Oracle functions and
// operators as calls of the ORA_* library, NULLs last in ascending order.
#pragma once

#include "platform/oracle/Ast_p.h"

#include <QString>

namespace platform::oracle::detail {

// `sql` is the original text, for the positions in error messages.
QString write(const QString &sql, const ast::Statement &statement);

// SCHEMA.NAME -> SCHEMA__NAME, the storage name of schema objects.
QString flatten(const QStringList &parts);

} // namespace platform::oracle::detail
