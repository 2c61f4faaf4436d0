// The one driver interface of the database-access layer. A driver opens the
// native connection, runs one statement at a time with named parameters and
// hands back the whole result set; the Connection and Query above it know
// no driver.
#pragma once

#include "platform/db/DataType.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::db {

struct DriverSettings
{
    ConnectInfo info;
    QString odbcDriver;
    QString odbcDsn;
    QString odbcDatabaseKeyword;
    std::shared_ptr<Dialect> dialect;
};

// The type a driver reports for a column, as Oracle would describe it.
struct SourceType
{
    DataType type = DataType::Unknown;
    int precision = 0;
    int scale = 0;
};

// A column as the driver describes it, before the connection's mapping rules.
struct ColumnInfo
{
    QString name;
    DataType sourceType = DataType::Unknown;
    int precision = 0;
    int scale = 0;
};

// Cells are row-major and hold the driver's natural value of each cell:
// qlonglong, double, QString, QByteArray, QDateTime, or an invalid QVariant
// for null. The query converts a column's cells to its mapped type.
struct ResultSet
{
    std::vector<ColumnInfo> columns;
    std::vector<QVariant> cells;
    int rowCount = 0;
};

// Prepared statements a driver keeps per connection; on Oracle each one is an
// open cursor of the session.
inline constexpr int kStatementCacheSize = 64;

class DriverConnection
{
public:
    virtual ~DriverConnection() = default;

    // Throws DbError with the database's message; on failure nothing stays open.
    virtual void open(const DriverSettings &settings) = 0;
    // Releases every native statement, then the connection. Idempotent.
    virtual void close() noexcept = 0;
    virtual bool isOpen() const = 0;
    virtual void *nativeHandle() const = 0;

    // Runs `sql` (named parameters :NAME, values looked up by name in
    // `params`). With `rows`, the statement must return rows and all of them
    // are fetched into it; without, rows are discarded and the count of rows
    // affected is returned.
    virtual int64_t run(const QString &sql, const std::vector<Param> &params, ResultSet *rows) = 0;
};

std::unique_ptr<DriverConnection> createSqliteDriver();
std::unique_ptr<DriverConnection> createOdbcDriver();

// The parameter a statement names, compared case-insensitively; throws DbError
// when the query has none of that name or its value was never set.
const Param &boundParam(const std::vector<Param> &params, QStringView name);

} // namespace platform::db
