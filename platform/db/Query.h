// A statement on a connection: SQL text set line by line, named parameters
// with a leading colon (one name may occur several times and takes one value),
// run as a row-returning query (open) or a statement (execute). The result set
// is fetched whole at open, so first/next/eof never go back to the database
// and the native statement is released as soon as the rows are read.
#pragma once

#include "platform/db/DataType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::db {

class Connection;

enum class ParamKind { Unset, Int8, Int16, Int32, Double, Currency, Date, DateTime, String, Blob };

class Param
{
public:
    explicit Param(QString name = {});
    const QString &name() const { return m_name; }
    ParamKind kind() const { return m_kind; }
    bool isNull() const { return m_null; }

    void setInt8(int8_t v);
    void setInt16(int16_t v);
    void setInt32(int32_t v);
    void setDouble(double v);
    void setCurrency(int64_t tenThousandths); // 1.2345 is 12345
    void setDate(double days); // days since 1899-12-30, time cut off
    void setDateTime(double days);
    void setString(const QString &v);
    void setBlob(const QByteArray &v);
    void setNull(ParamKind kind); // a typed null

    // Typed access for the drivers.
    int64_t asInt64() const { return m_int; }
    double asDouble() const { return m_double; }
    const QString &asString() const { return m_string; }
    const QByteArray &asBytes() const { return m_bytes; }

private:
    QString m_name;
    ParamKind m_kind = ParamKind::Unset;
    bool m_null = true;
    int64_t m_int = 0;
    double m_double = 0;
    QString m_string;
    QByteArray m_bytes;
};

enum class ProviderFlag : unsigned { InUpdate = 1, InWhere = 2, InKey = 4 };

class Field
{
public:
    const QString &name() const { return m_name; }
    int index() const { return m_index; }
    DataType dataType() const { return m_type; } // after the mapping rules
    DataType sourceType() const { return m_sourceType; }
    int precision() const { return m_precision; }
    int scale() const { return m_scale; }

    bool isNull() const;
    double asFloat() const; // null reads 0
    int64_t asInteger() const; // null reads 0; fractions truncated
    QString asString() const; // null reads ""; numbers with '.', dates "dd/MM/yyyy[ HH:mm:ss]"
    double asDateTime() const; // days since 1899-12-30; null reads 0
    QByteArray asBytes() const;
    // qlonglong, double, QString, QDateTime (wall clock in the system zone) or
    // QByteArray by the mapped type; null is an invalid QVariant.
    QVariant value() const;

    unsigned providerFlags() const { return m_flags; }
    void setProviderFlags(unsigned flags) { m_flags = flags; }
    bool required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }

private:
    friend class Query;
    const QVariant &cell() const;
    class Query *m_query = nullptr;
    QString m_name;
    int m_index = 0;
    DataType m_type = DataType::Unknown;
    DataType m_sourceType = DataType::Unknown;
    int m_precision = 0;
    int m_scale = 0;
    unsigned m_flags = unsigned(ProviderFlag::InUpdate) | unsigned(ProviderFlag::InWhere);
    bool m_required = false;
};

class Query
{
public:
    explicit Query(Connection &connection);
    ~Query(); // releases the native statement on every path
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const;

    // SQL text. Changing it closes the query and re-reads the parameter list
    // (values of parameters whose names remain are kept).
    void clearSql();
    void addLine(const QString &line); // lines are joined with "\n"
    void setSql(const QString &text);
    QString sql() const;

    // Parameters, in order of first occurrence, names without the colon,
    // compared case-insensitively. Throws DbError for an unknown name.
    Param &param(const QString &name);
    Param *findParam(const QString &name);
    std::vector<Param> &params();

    void open(); // row-returning; throws DbError
    int64_t execute(); // no rows; returns rows affected
    void close();
    bool isOpen() const;

    int fieldCount() const;
    Field &field(int index);
    Field &fieldByName(const QString &name); // throws DbError naming the field
    Field *findField(const QString &name);
    QStringList fieldNames() const;

    // Navigation over the fetched rows.
    int recordCount() const;
    int recNo() const; // 0-based current row; -1 when empty
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const; // true when past the last row or empty
    bool bof() const;

    // Raw access for in-memory copies (lookup dialogs, report pipelines).
    const QVariant &cell(int row, int column) const;

    // Internal: called by the connection when it closes.
    void detachFromConnection();

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend class Field;
};

} // namespace platform::db
