// The ODBC driver's pure parts, exposed for tests: the connection string and
// the reading of ODBC column descriptions as Oracle's driver gives them.
#pragma once

#include "platform/db/Dialect.h"
#include "platform/db/Driver_p.h"

#include <QString>

namespace platform::db {

// What SQLDescribeCol / SQLColAttribute say of a column.
struct OdbcColumnDescription
{
    int sqlType = 0; // SQL_DECIMAL, SQL_TYPE_TIMESTAMP, ...
    qulonglong columnSize = 0; // precision of numbers, length of text
    int decimalDigits = 0; // scale of numbers
    QString typeName; // SQL_DESC_TYPE_NAME: "DATE" for Oracle's DATE
};

// Oracle's DATE arrives as a timestamp (or a date) named "DATE" -> DateTime;
// DECIMAL/NUMERIC(p,0) -> BCD(p,0), (p,s>0) -> FmtBCD(p,s), and without a
// precision (NUMBER of counts, sums, analytic results) -> Double; character
// types -> String; binary types -> Blob.
SourceType odbcSourceType(const OdbcColumnDescription &column);

// A value in braces, a '}' inside doubled: no value can end its attribute
// and start another. Throws DbError for a NUL character, which would cut the
// string short.
QString odbcBraced(const QString &value);
// The value as the ODBC grammar wants it: braced (as above) when it holds one
// of []{}(),;?*=!@ or blanks at its ends, as it is otherwise. Some drivers
// (the SQLite ODBC driver) take braces around a plain value literally.
QString odbcValue(const QString &value);

// DRIVER={driver};<keyword>=<database>;UID=<user>;PWD=<password>, the driver
// always braced, the other values as odbcValue gives them.
QString odbcConnectionString(const QString &driver, const QString &databaseKeyword, const ConnectInfo &info);
// Through a configured data source: DSN=...;UID=...;PWD=...
QString odbcDsnConnectionString(const QString &dataSource, const ConnectInfo &info);

} // namespace platform::db
