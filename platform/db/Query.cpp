// Parameters, fields and queries: the statement's text and named parameters,
// the whole result set fetched at open, and navigation over it.
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Driver_p.h"
#include "platform/db/Error.h"
#include "platform/db/SqlParams_p.h"
#include "platform/db/Values_p.h"

#include <cmath>

namespace platform::db {

// ---- Param -------------------------------------------------------------

Param::Param(QString name)
    : m_name(std::move(name))
{ }

void Param::setInt8(int8_t v)
{
    m_kind = ParamKind::Int8;
    m_null = false;
    // Integer setters keep both forms, so a parameter reads back the same value through asInt64 or
    // asDouble.
    m_int = v;
    m_double = v;
}

void Param::setInt16(int16_t v)
{
    m_kind = ParamKind::Int16;
    m_null = false;
    m_int = v;
    m_double = v;
}

void Param::setInt32(int32_t v)
{
    m_kind = ParamKind::Int32;
    m_null = false;
    m_int = v;
    m_double = v;
}

void Param::setDouble(double v)
{
    m_kind = ParamKind::Double;
    m_null = false;
    m_double = v;
    m_int = 0;
}

void Param::setCurrency(int64_t tenThousandths)
{
    m_kind = ParamKind::Currency;
    m_null = false;
    m_int = tenThousandths;
    // For example, 12345 ten-thousandths is stored as the integer 12345 and the double 1.2345.
    m_double = double(tenThousandths) / 10000.0;
}

void Param::setDate(double days)
{
    m_kind = ParamKind::Date;
    m_null = false;
    // The day alone; before the epoch the sign belongs to the day (see toDays).
    m_double = std::trunc(days);
    m_int = 0;
}

void Param::setDateTime(double days)
{
    m_kind = ParamKind::DateTime;
    m_null = false;
    m_double = days;
    m_int = 0;
}

void Param::setString(const QString &v)
{
    m_kind = ParamKind::String;
    m_null = false;
    m_string = v;
}

void Param::setBlob(const QByteArray &v)
{
    m_kind = ParamKind::Blob;
    m_null = false;
    m_bytes = v;
}

void Param::setNull(ParamKind kind)
{
    // The kind is kept on a null value, so the driver still binds it with that kind's SQL type.
    m_kind = kind;
    m_null = true;
    m_int = 0;
    m_double = 0;
    m_string.clear();
    m_bytes.clear();
}

const Param &boundParam(const std::vector<Param> &params, QStringView name)
{
    for (const Param &p : params) {
        // Names match regardless of case, and the first match in the list wins.
        if (QStringView(p.name()).compare(name, Qt::CaseInsensitive) == 0) {
            if (p.kind() == ParamKind::Unset)
                throw DbError(QStringLiteral("O parâmetro '%1' não tem valor").arg(p.name()));
            return p;
        }
    }
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name.toString()));
}

// ---- Query -------------------------------------------------------------

struct Query::Private
{
    Connection *connection = nullptr;
    QStringList lines;
    std::vector<Param> params;

    bool open = false;
    std::vector<std::unique_ptr<Field>> fields;
    // These are in row-major order. Row r, column c sits at r × field count + c.
    std::vector<QVariant> cells; // row-major, already in each field's type
    int rowCount = 0;
    // While open this is 0 even when there are no rows, so row access checks it against rowCount.
    int current = -1;
    bool bof = true;
    bool eof = true;

    // Fields of the last open, kept through a close: reopening the same text
    // hands the same Field objects back (references stay good, provider
    // flags and "required" stay set). Dropped when the text changes.
    std::vector<std::unique_ptr<Field>> retired;
};

namespace {

    const QVariant &nullCell()
    {
        static const QVariant null;
        return null;
    }

} // namespace

Query::Query(Connection &connection)
    : d(std::make_unique<Private>())
{
    d->connection = &connection;
    // The connection keeps a record of this query until the destructor or detachFromConnection
    // removes it.
    connection.registerQuery(this);
}

Query::~Query()
{
    // A detached query has a null connection, so it skips unregistering.
    if (d->connection)
        d->connection->unregisterQuery(this);
}

Connection &Query::connection() const
{
    if (!d->connection)
        throw DbError(QStringLiteral("A conexão da consulta não existe mais"));
    return *d->connection;
}

void Query::clearSql()
{
    close();
    d->lines.clear();
    d->params.clear();
}

void Query::addLine(const QString &line)
{
    // setSql replaces the lines with a single joined entry and retires fields when the text
    // changes. The separate lines are put back afterwards, and they join to the same text.
    QStringList lines = d->lines;
    lines.append(line);
    setSql(lines.join(u'\n'));
    d->lines = std::move(lines);
}

void Query::setSql(const QString &text)
{
    close();
    // The comparison has to happen before the lines are replaced, while sql() still returns the
    // old text.
    if (text != sql())
        d->retired.clear();
    d->lines = QStringList { text };
    const QStringList names = distinctParamNames(scanSqlParams(text, false).occurrences);
    std::vector<Param> params;
    params.reserve(size_t(names.size()));
    for (const QString &name : names) {
        // A parameter that survives the text change keeps its value and kind. A new name starts
        // out unset.
        if (Param *old = findParam(name))
            params.push_back(*old);
        else
            params.emplace_back(name);
    }
    d->params = std::move(params);
}

QString Query::sql() const
{
    return d->lines.join(u'\n');
}

Param *Query::findParam(const QString &name)
{
    for (Param &p : d->params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

Param &Query::param(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

std::vector<Param> &Query::params()
{
    return d->params;
}

void Query::open()
{
    Connection &conn = connection();
    // Closing first moves the current fields to retired, so a reopen of the same text can hand
    // them back.
    close();
    if (!conn.connected())
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta"));
    ResultSet rs;
    conn.driverConnection()->run(sql(), d->params, &rs);

    const int columns = int(rs.columns.size());
    std::vector<std::unique_ptr<Field>> fields;
    fields.reserve(size_t(columns));
    QStringList names;
    ZoneCache zones;
    for (int c = 0; c < columns; ++c) {
        const ColumnInfo &col = rs.columns[size_t(c)];
        // A repeated column name gets a suffix, so each field has a name of its own.
        QString name = col.name;
        // A repeated name gets the first free suffix. For example, the columns ID, ID, ID become
        // ID, ID_1, ID_2. The check ignores case.
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = col.name + u'_' + QString::number(n);
        names.append(name);

        std::unique_ptr<Field> field;
        for (auto &old : d->retired) {
            // The null test is needed because a field taken by an earlier column leaves an empty
            // slot in retired.
            if (old && old->m_name.compare(name, Qt::CaseInsensitive) == 0) {
                field = std::move(old);
                break;
            }
        }
        if (!field)
            field = std::make_unique<Field>();
        field->m_query = this;
        field->m_name = name;
        field->m_index = c;
        field->m_sourceType = col.sourceType;
        field->m_precision = col.precision;
        field->m_scale = col.scale;
        // The cells of a column are converted in place to the field's mapped type, so reads later
        // need no conversion.
        field->m_type = applyMapRules(conn.mapRules(), col.sourceType, col.precision, col.scale);
        for (int r = 0; r < rs.rowCount; ++r)
            coerceCell(rs.cells[size_t(r) * size_t(columns) + size_t(c)], field->m_type, zones);
        fields.push_back(std::move(field));
    }
    d->fields = std::move(fields);
    // Retired fields that found no column with the same name are destroyed at this point.
    d->retired.clear();
    d->cells = std::move(rs.cells);
    d->rowCount = rs.rowCount;
    d->open = true;
    d->current = 0;
    d->bof = true;
    d->eof = d->rowCount == 0;
}

int64_t Query::execute()
{
    Connection &conn = connection();
    close();
    if (!conn.connected())
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta"));
    return conn.driverConnection()->run(sql(), d->params, nullptr);
}

void Query::close()
{
    // The fields move to retired instead of being destroyed, so they are kept until the next open
    // or a change of text.
    for (auto &field : d->fields)
        d->retired.push_back(std::move(field));
    d->open = false;
    d->fields.clear();
    d->cells.clear();
    // shrink_to_fit releases the memory of the whole result set, not only its contents.
    d->cells.shrink_to_fit();
    d->rowCount = 0;
    d->current = -1;
    d->bof = true;
    d->eof = true;
}

bool Query::isOpen() const
{
    return d->open;
}

int Query::fieldCount() const
{
    return int(d->fields.size());
}

Field &Query::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Índice de campo %1 fora do intervalo (%2 campos)").arg(index).arg(fieldCount()));
    return *d->fields[size_t(index)];
}

Field *Query::findField(const QString &name)
{
    for (const auto &f : d->fields) {
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names.append(f->m_name);
    return names;
}

int Query::recordCount() const
{
    return d->open ? d->rowCount : 0;
}

int Query::recNo() const
{
    // This returns -1 when the query is closed or has no rows. Otherwise it is the 0-based current
    // row.
    return d->open && d->rowCount > 0 ? d->current : -1;
}

void Query::first()
{
    d->current = 0;
    d->bof = true;
    d->eof = d->rowCount == 0;
}

// Stepping past either end leaves the current row where it is and only sets
// eof/bof, so the last row stays readable after the loop that ran off it.
void Query::next()
{
    if (d->current + 1 < d->rowCount) {
        ++d->current;
        d->bof = false;
        d->eof = false;
    } else {
        d->eof = true;
    }
}

void Query::prior()
{
    if (d->current > 0 && d->rowCount > 0) {
        --d->current;
        d->bof = false;
        d->eof = false;
    } else {
        d->bof = true;
    }
}

void Query::last()
{
    // On an empty set the current row stays at 0, and both eof and bof become true.
    d->current = d->rowCount > 0 ? d->rowCount - 1 : 0;
    d->eof = true;
    d->bof = d->rowCount == 0;
}

void Query::moveTo(int row)
{
    // Only a valid row can be reached, so moving on an empty or closed query always throws.
    if (row < 0 || row >= d->rowCount)
        throw DbError(QStringLiteral("Linha %1 fora do intervalo (%2 linhas)").arg(row).arg(d->rowCount));
    d->current = row;
    d->bof = false;
    d->eof = false;
}

bool Query::eof() const
{
    return !d->open || d->eof;
}

bool Query::bof() const
{
    return !d->open || d->bof;
}

const QVariant &Query::cell(int row, int column) const
{
    if (row < 0 || row >= d->rowCount || column < 0 || column >= int(d->fields.size()))
        throw DbError(QStringLiteral("Célula (%1, %2) fora do intervalo").arg(row).arg(column));
    // The row width is the field count, which equals the column count of the open.
    return d->cells[size_t(row) * d->fields.size() + size_t(column)];
}

void Query::detachFromConnection()
{
    close();
    // After this, connection() throws and the destructor does not unregister.
    d->connection = nullptr;
}

// ---- Field -------------------------------------------------------------

const QVariant &Field::cell() const
{
    const Query::Private &q = *m_query->d;
    // A closed query, or one positioned outside its rows, reads as the shared null QVariant, never
    // out of range.
    if (!q.open || q.current < 0 || q.current >= q.rowCount)
        return nullCell();
    return q.cells[size_t(q.current) * q.fields.size() + size_t(m_index)];
}

bool Field::isNull() const
{
    // A database NULL is stored as an invalid QVariant. Empty text and empty binary values are
    // valid.
    return !cell().isValid();
}

double Field::asFloat() const
{
    return cellAsFloat(cell(), m_name);
}

int64_t Field::asInteger() const
{
    return cellAsInteger(cell(), m_name);
}

QString Field::asString() const
{
    return cellAsString(cell());
}

double Field::asDateTime() const
{
    return cellAsDateTime(cell(), m_name);
}

QByteArray Field::asBytes() const
{
    return cellAsBytes(cell());
}

QVariant Field::value() const
{
    return cell();
}

} // namespace platform::db
