// Error texts of the dialect translator: Oracle's own codes and wording where
// Oracle would refuse the statement too, ORA-03001 (unimplemented feature)
// naming the construct where only the embedded database cannot follow.
#pragma once

#include "platform/db/Error.h"
#include "platform/oracle/Tokenizer.h"

#include <QString>

namespace platform::oracle::detail {

// The message with the place it refers to. No literal of the statement goes
// into an error: one may be a user's search word, and SET ROLE holds a
// password (its errors name nothing of the statement at all).
[[noreturn]] inline void failAt(const QString &sql, qsizetype offset, const QString &message)
{
    const TextPosition p = positionOf(sql, offset);
    throw db::DbError(QStringLiteral("%1 (line %2, column %3)").arg(message).arg(p.line).arg(p.column));
}

inline QString unimplemented(const QString &construct)
{
    return QStringLiteral("ORA-03001: unimplemented feature: %1").arg(construct);
}

} // namespace platform::oracle::detail
