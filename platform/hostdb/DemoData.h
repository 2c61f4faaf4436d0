// Deterministic demo plant for the stand-in host database: companies, lines,
// chambers, destinations, lots and per day a number of slaughtered animals
// whose halves are weighed and read for pH, with the awkward cases a report
// must cope with planted on purpose (see DemoData.cpp, "planted cases").
#pragma once

#include "platform/hostdb/Database.h"

#include <QDate>
#include <QString>
#include <cstdint>

struct sqlite3;

namespace platform::hostdb {

struct DemoOptions
{
    int animalsPerDay = 1200; // on the main line; 1 to 9999 (slaughter sequences print as four digits)
    int days = 30; // 1 to 3660
    uint64_t seed = 1;
    QDate firstDate; // invalid: the last day is today
};

struct DemoSummary
{
    QDate firstDate;
    QDate lastDate;
    int companies = 0;
    int productionLines = 0;
    int lots = 0;
    int animals = 0;
    int readings = 0;
    int anomalies = 0;
};

// Throws DbError with a clear text for options out of range.
void validate(const DemoOptions &options);

// Fills a database made by createDatabase(), in one transaction. The same
// options give the same rows, whatever the machine. The user gets access to
// the two companies of the plant (not to the third).
DemoSummary generateDemoData(sqlite3 *db, const DemoOptions &options, const QString &userName);

// createDatabase() + generateDemoData() on a new file. On failure the
// partly written file is removed again.
DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options, const DatabaseAccount &account);

// Companies of the demo plant, for tests and the command line.
inline constexpr int kDemoCompanyMain = 1; // logo stored behind the 8-byte header
inline constexpr int kDemoCompanyBranch = 2; // logo stored as a plain bitmap file
inline constexpr int kDemoCompanyNoLogo = 3; // no logo, not granted to the demo user
inline constexpr int kDemoMainLine = 1; // the main slaughter line of company 1

} // namespace platform::hostdb
