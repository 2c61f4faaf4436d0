// The Oracle function library of the embedded database: registers on a
// SQLite connection the functions that translated statements call (ORA_*),
// bound to the connection's Session.
#pragma once

#include "platform/oracle/Session.h"

#include <memory>

struct sqlite3;

namespace platform::oracle {

// Registers the library on `db` and switches off SQLite's double-quoted
// string literals in statements, so that a mistyped quoted name fails instead
// of becoming text. The functions keep `session` alive until they are
// replaced or the connection closes; calling install again replaces them.
// Throws platform::db::DbError when SQLite refuses a registration.
void install(sqlite3 *db, std::shared_ptr<Session> session);

} // namespace platform::oracle
