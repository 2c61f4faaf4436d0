// A small hand-made plant for the statement files: one slaughter day
// (05/03/2024) on line 1 with eleven animals, each there for a reason given
// beside its rows in ReportFixture.cpp.
#pragma once

#include <QDate>

namespace hostdbtest {

inline const QDate kSlaughterDay(2024, 3, 5);

// Raw SQL (flattened table names) that fills a database made by TestDatabase.
const char *reportFixtureSql();

} // namespace hostdbtest
