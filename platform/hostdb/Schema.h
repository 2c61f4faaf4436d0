// The host database's tables as the stand-in stores them: Oracle schemas
// flattened into table names (NEXOR_PEC.LOTE_ABATE -> NEXOR_PEC__LOTE_ABATE),
// columns declared with Oracle types so the data-type mapping rules apply as
// on Oracle, and the indexes the report's statements need.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform::hostdb {

// The six schemas the host's objects live in.
const QStringList &schemaNames();

// "NEXOR_PEC", "LOTE_ABATE" -> "NEXOR_PEC__LOTE_ABATE".
QString flattenedName(const QString &schema, const QString &object);

// True for a stand-in table that belongs to one of the six schemas (and so
// is reachable only through the role), compared case-insensitively.
bool isHostTable(const QString &tableName);

// True for the stand-in's own bookkeeping (logins, roles): no statement of
// a session ever reads or writes them.
bool isAccountTable(const QString &tableName);

// CREATE TABLE / CREATE INDEX statements of the persistent schema.
QStringList schemaStatements();

// Creates the persistent schema in an empty database (one transaction).
void createSchema(sqlite3 *db);

// Creates the per-session objects (the selection-list table NEXOR.CLAUSULA_IN
// as a temporary table: each connection sees only its own rows, and they
// survive the connection's automatic commits, as Oracle's global temporary
// table with rows preserved on commit).
void createSessionTables(sqlite3 *db);

} // namespace platform::hostdb
