// The odbc driver: unixODBC (or the system's ODBC manager), for the host's
// Oracle through Oracle's ODBC driver. Text travels through the wide-char
// API (UTF-16 SQLWCHAR), named parameters become '?' markers, and prepared
// statements are kept in a small cache keyed by the statement text.
#include "platform/db/OdbcDriver_p.h"

#include "platform/compat/OdbcHeaders.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Secrets.h"
#include "platform/db/SqlParams_p.h"
#include "platform/db/Values_p.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// Connects through the ODBC driver manager's wide-character API and runs statements with named
// parameters, reading every row into a ResultSet. open() builds a connection string from a data
// source name or from a driver and database, connects, and turns autocommit on. run() leases a
// prepared statement from a cache keyed by the exact SQL text, binds each '?' marker by the name
// it replaced, executes, and then either fetches the rows or returns the affected row count. Every
// ODBC failure becomes a DbError whose diagnostic text has secret values taken out. The
// static_assert is what lets a QString's UTF-16 buffer be passed as SQLWCHAR without any
// conversion.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide-char API must be UTF-16");

namespace platform::db {

SourceType odbcSourceType(const OdbcColumnDescription &column)
{
    // The driver reports the size as an unsigned 64-bit value. It is clamped into int, so a size
    // above 0x7fffffff becomes 0x7fffffff rather than wrapping to a negative number.
    const int size = column.columnSize > 0x7fffffffULL ? 0x7fffffff : int(column.columnSize);
    switch (column.sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Oracle's NUMBER without precision (also every computed number)
        // comes without a size, or with a negative scale: a float.
        if (size == 0 || column.decimalDigits < 0)
            return { DataType::Double, 0, 0 };
        // A column reported as DECIMAL with size 10 and 2 decimal digits becomes FmtBCD(10,2).
        // With size 10 and 0 digits it becomes BCD(10,0). With size 0 it was already turned into
        // Double above.
        if (column.decimalDigits > 0)
            return { DataType::FmtBCD, size, column.decimalDigits };
        return { DataType::BCD, size, 0 };
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL:
        return { DataType::Double, 0, 0 };
    case SQL_BIT:
    case SQL_TINYINT:
        return { DataType::SByte, 0, 0 };
    case SQL_SMALLINT:
        return { DataType::Int16, 0, 0 };
    case SQL_INTEGER:
        return { DataType::Int32, 0, 0 };
    case SQL_BIGINT:
        return { DataType::Int64, 0, 0 };
    case SQL_DATE: // also SQL_DATETIME, the verbose type of every date-time
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        // Oracle's DATE holds a time of day too; its driver reports it as a
        // timestamp whose type name gives it away.
        if (column.typeName.trimmed().compare(u"DATE", Qt::CaseInsensitive) == 0)
            return { DataType::DateTime, 0, 0 };
        // Only a timestamp-family column whose type name is not "DATE" gets here. The date-only
        // SQL types become Date, and the rest become DateTimeStamp.
        if (column.sqlType == SQL_TYPE_DATE || column.sqlType == SQL_DATE)
            return { DataType::Date, 0, 0 };
        return { DataType::DateTimeStamp, 0, 0 };
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return { DataType::Blob, size, 0 };
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        // The reported length is kept as the precision. The default branch below reports 0
        // instead.
        return { DataType::String, size, 0 };
    default:
        // Long text, GUIDs, times of day and whatever else: read as text.
        return { DataType::String, 0, 0 };
    }
}

QString odbcBraced(const QString &value)
{
    // An embedded NUL would end the wide string that SQLDriverConnectW reads at SQL_NTS, and the
    // rest of the string would be lost.
    if (value.contains(QChar(0)))
        throw DbError(QStringLiteral("Uma configuração da conexão contém um caractere NUL"));
    QString braced = value;
    // Doubling each '}' means the only single '}' is the closing brace added below. For example,
    // "x}y" becomes "{x}}y}".
    braced.replace(u'}', QStringLiteral("}}"));
    return u'{' + braced + u'}';
}

QString odbcValue(const QString &value)
{
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    // A value is plain when it has no special character and no blank at either end. The empty
    // string counts as plain.
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); })
        && (value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace()));
    // A plain value holds no '}', so bracing it and then stripping the two braces gives the value
    // back unchanged. This still runs the NUL check. For example, "abc" stays "abc", " a" becomes
    // "{ a}", and "p;w" becomes "{p;w}".
    return plain ? odbcBraced(value).mid(1).chopped(1) : odbcBraced(value);
}

QString odbcConnectionString(const QString &driver, const QString &databaseKeyword, const ConnectInfo &info)
{
    // The database keyword is inserted as given, without bracing. Only the driver is always
    // braced.
    return QStringLiteral("DRIVER=%1;%2=%3;UID=%4;PWD=%5")
        .arg(odbcBraced(driver), databaseKeyword, odbcValue(info.database), odbcValue(info.userName),
            odbcValue(info.password));
}

QString odbcDsnConnectionString(const QString &dataSource, const ConnectInfo &info)
{
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3")
        .arg(odbcValue(dataSource), odbcValue(info.userName), odbcValue(info.password));
}

namespace {

    SQLWCHAR *wide(const QString &text)
    {
        // This points into the QString's own buffer. The pointer is only valid while that string
        // lives and is not modified, which is why callers keep the string in a named variable or a
        // bind buffer for as long as ODBC may read it. The const_cast exists only because the ODBC
        // prototypes take non-const pointers.
        return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(text.utf16())));
    }

    // The database's own words: every diagnostic record of the handle, one
    // per line, as the driver wrote them (diagnostics() is what may be shown).
    QString rawDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
    {
        QStringList lines;
        // Records are numbered from 1. The loop ends at the first record SQLGetDiagRecW cannot
        // return, which is normally SQL_NO_DATA after the last one.
        for (SQLSMALLINT record = 1;; ++record) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            std::vector<SQLWCHAR> message(1024);
            SQLSMALLINT length = 0;
            SQLRETURN rc = SQLGetDiagRecW(
                type, handle, record, state, &native, message.data(), SQLSMALLINT(message.size()), &length);
            // The returned length counts characters, not including the terminator. When it reaches
            // the buffer size the message was cut, so the record is fetched again with room for
            // length plus 1.
            if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
                message.resize(size_t(length) + 1);
                rc = SQLGetDiagRecW(
                    type, handle, record, state, &native, message.data(), SQLSMALLINT(message.size()), &length);
            }
            if (!SQL_SUCCEEDED(rc))
                break;
            const QString line = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(message.data()), qMin<qsizetype>(length, message.size() - 1));
            // Repeated messages are dropped. A record with an empty message is shown by its
            // five-character SQLSTATE instead.
            if (!line.isEmpty() && !lines.contains(line))
                lines.append(line);
            else if (line.isEmpty())
                lines.append(
                    QStringLiteral("SQLSTATE ") + QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5));
        }
        if (lines.isEmpty())
            return QStringLiteral("The ODBC call failed without a diagnostic");
        return lines.join(u'\n');
    }

    // A driver may echo what it was given (the connection string, the role
    // statement) anywhere in its words: no secret value leaves this driver.
    QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
    {
        return withoutSecrets(rawDiagnostics(type, handle));
    }

    // Reads the handle's diagnostics at the moment of failure, before anything else runs on the
    // handle and replaces them.
    [[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle)
    {
        throw DbError(diagnostics(type, handle));
    }

    void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
    {
        if (!SQL_SUCCEEDED(rc))
            fail(type, handle);
    }

    // One handle, freed with its owner.
    class Handle
    {
    public:
        explicit Handle(SQLSMALLINT type)
            : m_type(type)
        { }
        ~Handle() { reset(); }
        Handle(const Handle &) = delete;
        Handle &operator=(const Handle &) = delete;
        // reset() can be called again safely, because the handle is set back to null after
        // freeing. The destructor and the early resets in open() both depend on this.
        void reset()
        {
            if (m_handle != SQL_NULL_HANDLE)
                SQLFreeHandle(m_type, m_handle);
            m_handle = SQL_NULL_HANDLE;
        }
        SQLHANDLE get() const { return m_handle; }
        // This is the output slot for SQLAllocHandle. If a handle is already held, it is
        // overwritten without being freed, so callers reset first, as open() does through close().
        SQLHANDLE *out() { return &m_handle; }

    private:
        SQLSMALLINT m_type;
        SQLHANDLE m_handle = SQL_NULL_HANDLE;
    };

    // A prepared statement with the parameter names of its markers, in order.
    struct Statement
    {
        Handle stmt { SQL_HANDLE_STMT };
        // These are the parameter names in the order their markers occur. A name used twice
        // appears twice, and each occurrence is bound separately by name.
        QStringList markers;
        // This is the column count known after prepare. It can be 0 for a query on drivers that
        // only describe a statement once it runs, which run() takes into account.
        SQLSMALLINT resultColumns = 0;
        // This stamp is taken from m_useCounter on each lease. The cached statement with the
        // lowest stamp that is not busy is the one evicted when the cache is full.
        quint64 lastUse = 0;
        // This is set while a Lease holds the statement, so a nested run of the same text does not
        // reuse a handle whose cursor is still open.
        bool busy = false;
    };

    // The buffers of one bound marker; they must stay put until the execution ends.
    struct BindBuffer
    {
        SQLSMALLINT cType = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT decimalDigits = 0;
        // This is SQL_NULL_DATA for a null value, the byte length for text and binary values, and
        // 0 for fixed-size types.
        SQLLEN indicator = 0;
        SQLSMALLINT smallValue = 0;
        SQLINTEGER intValue = 0;
        double doubleValue = 0;
        SQL_TIMESTAMP_STRUCT timestamp {};
        QString text;
        QByteArray bytes;
        // This points at whichever member above holds the value, or into text or bytes. That is
        // why the buffers vector must never reallocate while statements are bound.
        SQLPOINTER data = nullptr;
        SQLLEN dataLength = 0;
    };

    // Each text chunk is this many bytes. Two of those bytes are kept for the UTF-16 terminator
    // the driver writes, so one call yields at most 4095 characters.
    constexpr SQLLEN textChunkBytes = 8192;
    constexpr SQLLEN blobChunkBytes = 65536;
    // Above this many characters Oracle wants a long-text bind.
    constexpr qsizetype longTextChars = 4000;

    class OdbcConnection final : public DriverConnection
    {
    public:
        ~OdbcConnection() override { close(); }

        void open(const DriverSettings &settings) override;
        void close() noexcept override;
        bool isOpen() const override { return m_connected; }
        void *nativeHandle() const override { return m_dbc.get(); }
        int64_t run(const QString &sql, const std::vector<Param> &params, ResultSet *rows) override;

    private:
        // Takes a statement out of the cache for one run and puts it back with
        // its cursor closed and parameters unbound on every path.
        class Lease
        {
        public:
            Lease(Statement *statement, std::unique_ptr<Statement> owned)
                : m_statement(statement)
                , m_owned(std::move(owned))
            { }
            // Closing the cursor and resetting the parameters leaves the statement ready for its
            // next lease. This happens even when binding, executing or fetching threw. After this
            // body runs, m_owned frees a statement that was never put in the cache.
            ~Lease()
            {
                SQLFreeStmt(m_statement->stmt.get(), SQL_CLOSE);
                SQLFreeStmt(m_statement->stmt.get(), SQL_RESET_PARAMS);
                m_statement->busy = false;
            }
            Lease(const Lease &) = delete;
            Lease &operator=(const Lease &) = delete;
            Statement &operator*() const { return *m_statement; }
            Statement *operator->() const { return m_statement; }

        private:
            Statement *m_statement;
            std::unique_ptr<Statement> m_owned; // set when the cached one was busy
        };

        std::unique_ptr<Statement> prepare(const QString &sql);
        Lease lease(const QString &sql);
        void bind(Statement &st, const std::vector<Param> &params, std::vector<BindBuffer> &buffers);
        void fetch(Statement &st, ResultSet &rs);

        Handle m_env { SQL_HANDLE_ENV };
        Handle m_dbc { SQL_HANDLE_DBC };
        bool m_connected = false;
        // The key is the exact SQL text as passed to run(), so texts that differ only in spacing
        // or case get separate entries.
        std::unordered_map<QString, std::unique_ptr<Statement>> m_cache;
        // This value only ever increases, so a higher lastUse always means a more recent lease.
        quint64 m_useCounter = 0;
    };

    void OdbcConnection::open(const DriverSettings &settings)
    {
        // Opening again first drops any previous connection and its statements.
        close();
        if (settings.odbcDriver.isEmpty() && settings.odbcDsn.isEmpty())
            throw DbError(QStringLiteral("Nenhum driver ODBC foi informado (configuração ODBC DRIVER ou ODBC DSN)"));
        // There is no handle to read diagnostics from yet, so this failure gets a fixed message.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, m_env.out())))
            throw DbError(QStringLiteral("O gerenciador de drivers ODBC não pôde ser iniciado"));
        check(SQLSetEnvAttr(m_env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, m_env.get());
        check(SQLAllocHandle(SQL_HANDLE_DBC, m_env.get(), m_dbc.out()), SQL_HANDLE_ENV, m_env.get());

        // A configured data source name takes precedence. The driver and database keyword are used
        // only when no DSN is set.
        QString connectionString = settings.odbcDsn.isEmpty()
            ? odbcConnectionString(settings.odbcDriver, settings.odbcDatabaseKeyword, settings.info)
            : odbcDsnConnectionString(settings.odbcDsn, settings.info);
        // No output buffer: the completed string would carry the password back.
        const SQLRETURN rc = SQLDriverConnectW(
            m_dbc.get(), nullptr, wide(connectionString), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            QString message = rawDiagnostics(SQL_HANDLE_DBC, m_dbc.get());
            // A third-party driver may echo the connection string it was given:
            // whole, it is named as such; in part, its secret values are taken out.
            message.replace(connectionString, QStringLiteral("<cadeia de conexão>"));
            message = withoutSecrets(message);
            // The copy is wiped on the failure path too, before the throw takes control away.
            std::fill(connectionString.begin(), connectionString.end(), QChar(u' '));
            m_dbc.reset();
            m_env.reset();
            throw DbError(message);
        }
        // The string held the password; wipe it rather than leave it to the heap.
        std::fill(connectionString.begin(), connectionString.end(), QChar(u' '));
        // The connection counts as connected from this point, so the close() in the autocommit
        // failure path below does call SQLDisconnect.
        m_connected = true;
        const SQLRETURN ac = SQLSetConnectAttrW(
            m_dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(ac)) {
            const QString message = diagnostics(SQL_HANDLE_DBC, m_dbc.get());
            close();
            throw DbError(message);
        }
    }

    void OdbcConnection::close() noexcept
    {
        m_cache.clear(); // statements first: their handles belong to the connection
        // A handle that was allocated but never connected is freed without a disconnect.
        if (m_connected)
            SQLDisconnect(m_dbc.get());
        m_connected = false;
        m_dbc.reset();
        m_env.reset();
    }

    std::unique_ptr<Statement> OdbcConnection::prepare(const QString &sql)
    {
        // The scan produces the text with every named parameter replaced by '?', together with the
        // names in the order they occur.
        const SqlParamScan scan = scanSqlParams(sql, true);
        if (scan.positional.trimmed().isEmpty())
            throw DbError(QStringLiteral("O texto do comando SQL está vazio"));
        auto st = std::make_unique<Statement>();
        check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc.get(), st->stmt.out()), SQL_HANDLE_DBC, m_dbc.get());
        // The local copy keeps the wide pointer's backing string alive through SQLPrepareW.
        QString text = scan.positional;
        check(SQLPrepareW(st->stmt.get(), wide(text), SQL_NTS), SQL_HANDLE_STMT, st->stmt.get());
        check(SQLNumResultCols(st->stmt.get(), &st->resultColumns), SQL_HANDLE_STMT, st->stmt.get());
        st->markers = scan.occurrences;
        return st;
    }

    OdbcConnection::Lease OdbcConnection::lease(const QString &sql)
    {
        // There are three cases. A cached statement that is not busy is reused. A busy one gets a
        // fresh, uncached statement for the length of this lease. Text that is not cached is
        // prepared and added to the cache, after evicting the least recently used idle entry when
        // the cache is full.
        auto it = m_cache.find(sql);
        if (it != m_cache.end() && !it->second->busy) {
            it->second->busy = true;
            it->second->lastUse = ++m_useCounter;
            return Lease(it->second.get(), nullptr);
        }
        if (it != m_cache.end()) {
            auto owned = prepare(sql);
            Statement *raw = owned.get();
            return Lease(raw, std::move(owned));
        }
        // When every cached statement is busy, no entry is removed and the cache goes past its
        // limit by one.
        if (m_cache.size() >= kStatementCacheSize) {
            auto oldest = m_cache.end();
            for (auto i = m_cache.begin(); i != m_cache.end(); ++i) {
                if (!i->second->busy && (oldest == m_cache.end() || i->second->lastUse < oldest->second->lastUse))
                    oldest = i;
            }
            if (oldest != m_cache.end())
                m_cache.erase(oldest);
        }
        // Preparing happens before the insert. If prepare throws, the cache is left without an
        // entry for this text.
        auto prepared = prepare(sql);
        Statement *raw = prepared.get();
        raw->busy = true;
        raw->lastUse = ++m_useCounter;
        m_cache.emplace(sql, std::move(prepared));
        return Lease(raw, nullptr);
    }

    void OdbcConnection::bind(Statement &st, const std::vector<Param> &params, std::vector<BindBuffer> &buffers)
    {
        buffers.clear();
        buffers.resize(size_t(st.markers.size())); // never grows again: the driver keeps pointers into it
        for (qsizetype k = 0; k < st.markers.size(); ++k) {
            // Each marker gets its value by name from the caller's list. boundParam throws when a
            // name is missing or has no value, so an incomplete list fails before anything
            // executes.
            const Param &p = boundParam(params, st.markers[k]);
            BindBuffer &b = buffers[size_t(k)];
            switch (p.kind()) {
            case ParamKind::Int8:
            case ParamKind::Int16:
                // Both 8-bit and 16-bit parameters are sent as a signed short.
                b.cType = SQL_C_SSHORT;
                b.sqlType = SQL_SMALLINT;
                b.smallValue = SQLSMALLINT(p.asInt64());
                b.data = &b.smallValue;
                break;
            case ParamKind::Int32:
                b.cType = SQL_C_SLONG;
                b.sqlType = SQL_INTEGER;
                b.intValue = SQLINTEGER(p.asInt64());
                b.data = &b.intValue;
                break;
            case ParamKind::Double:
                b.cType = SQL_C_DOUBLE;
                b.sqlType = SQL_DOUBLE;
                b.columnSize = 15;
                b.doubleValue = p.asDouble();
                b.data = &b.doubleValue;
                break;
            case ParamKind::Currency:
                // Declared as DECIMAL(19,4), so the database rounds to the four places it holds.
                b.cType = SQL_C_DOUBLE;
                b.sqlType = SQL_DECIMAL;
                b.columnSize = 19;
                b.decimalDigits = 4;
                b.doubleValue = p.asDouble();
                b.data = &b.doubleValue;
                break;
            case ParamKind::Date:
            case ParamKind::DateTime: {
                b.cType = SQL_C_TYPE_TIMESTAMP;
                b.sqlType = SQL_TYPE_TIMESTAMP;
                b.columnSize = 19; // whole seconds, as an Oracle DATE holds
                // A null date skips the conversion and leaves the zeroed timestamp in place. The
                // SQL_NULL_DATA indicator set below is what makes the driver ignore it.
                if (!p.isNull()) {
                    QDate d;
                    QTime t;
                    // This splits the day count into a calendar date and a time of day, and fails
                    // when it cannot. Any fraction of a second is dropped, because fraction is set
                    // to 0.
                    if (!splitDays(p.asDouble(), d, t))
                        throw DbError(QStringLiteral("Parâmetro '%1': data fora do intervalo").arg(p.name()));
                    b.timestamp.year = SQLSMALLINT(d.year());
                    b.timestamp.month = SQLUSMALLINT(d.month());
                    b.timestamp.day = SQLUSMALLINT(d.day());
                    b.timestamp.hour = SQLUSMALLINT(t.hour());
                    b.timestamp.minute = SQLUSMALLINT(t.minute());
                    b.timestamp.second = SQLUSMALLINT(t.second());
                    b.timestamp.fraction = 0;
                }
                b.data = &b.timestamp;
                break;
            }
            case ParamKind::String:
                b.cType = SQL_C_WCHAR;
                b.text = p.asString();
                // Text longer than longTextChars is declared as long text. For example, 4001
                // characters is bound as SQL_WLONGVARCHAR.
                b.sqlType = b.text.size() > longTextChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                // The declared size is at least 1, so an empty string is still bound with a
                // nonzero column size.
                b.columnSize = SQLULEN(qMax<qsizetype>(1, b.text.size()));
                b.data = wide(b.text);
                // The length is in bytes, which is two per UTF-16 code unit, and no terminator is
                // counted.
                b.dataLength = SQLLEN(b.text.size() * 2);
                break;
            case ParamKind::Blob:
                b.cType = SQL_C_BINARY;
                b.sqlType = SQL_LONGVARBINARY;
                b.bytes = p.asBytes();
                b.columnSize = SQLULEN(qMax<qsizetype>(1, b.bytes.size()));
                b.data = b.bytes.data();
                b.dataLength = SQLLEN(b.bytes.size());
                break;
            case ParamKind::Unset:
                break; // boundParam refuses a parameter without a value
            }
            // For variable-length types the indicator repeats the byte length. A null value of any
            // kind is sent as SQL_NULL_DATA, whatever the buffer holds.
            if (p.isNull())
                b.indicator = SQL_NULL_DATA;
            else if (b.cType == SQL_C_WCHAR || b.cType == SQL_C_BINARY)
                b.indicator = b.dataLength;
            else
                b.indicator = 0;
            // ODBC parameter numbers start at 1, so marker k is parameter k + 1.
            check(SQLBindParameter(st.stmt.get(), SQLUSMALLINT(k + 1), SQL_PARAM_INPUT, b.cType, b.sqlType,
                      b.columnSize, b.decimalDigits, b.data, b.dataLength, &b.indicator),
                SQL_HANDLE_STMT, st.stmt.get());
        }
    }

    // How a column is asked for: numbers in binary (never as text, whose decimal
    // mark would follow the session's language settings), text in UTF-16.
    enum class Fetch { Integer, Float, Text, Timestamp, Binary };

    Fetch fetchKind(const ColumnInfo &col)
    {
        switch (col.sourceType) {
        case DataType::SByte:
        case DataType::Int16:
        case DataType::Int32:
        case DataType::Int64:
            return Fetch::Integer;
        case DataType::BCD:
            // A BCD column of up to 18 digits always fits in a signed 64-bit integer. From 19
            // digits on, it is read as a double.
            return col.precision <= 18 ? Fetch::Integer : Fetch::Float;
        case DataType::FmtBCD:
        case DataType::Double:
        case DataType::Currency:
            return Fetch::Float;
        case DataType::Date:
        case DataType::DateTime:
        case DataType::DateTimeStamp:
            return Fetch::Timestamp;
        case DataType::Blob:
            return Fetch::Binary;
        default:
            return Fetch::Text;
        }
    }

    // Reads text or binary data in chunks until the driver has no more.
    template <typename Append>
    bool readLong(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN chunk, SQLLEN terminator, Append append)
    {
        // One buffer is reused for every call on the same column.
        std::vector<char> buffer(static_cast<size_t>(chunk));
        bool gotAny = false;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer.data(), chunk, &indicator);
            // SQL_NO_DATA after at least one chunk means the value has been fully read.
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, stmt);
            if (indicator == SQL_NULL_DATA)
                return false;
            gotAny = true;
            // A part is cut when the driver cannot give the total length, or when the remaining
            // length does not fit in the chunk minus the terminator. For example, 20000 bytes of
            // text arrive as 8190 + 8190 + 3620. Each call's indicator reports what is still left.
            const bool truncated = indicator == SQL_NO_TOTAL || indicator > chunk - terminator;
            // The third argument passes the raw indicator on, so the binary reader can size its
            // array from the first chunk.
            append(buffer.data(), truncated ? chunk - terminator : indicator, indicator);
            if (!truncated)
                break;
        }
        return gotAny;
    }

    void OdbcConnection::fetch(Statement &st, ResultSet &rs)
    {
        SQLHSTMT stmt = st.stmt.get();
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt);
        // The columns are read again after execution, not taken from prepare, because some drivers
        // describe a statement only once it has run.
        rs.columns.assign(size_t(columns), {});
        std::vector<Fetch> kinds(static_cast<size_t>(columns));
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            std::vector<SQLWCHAR> name(256);
            SQLSMALLINT nameLength = 0;
            OdbcColumnDescription description;
            SQLSMALLINT sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            check(SQLDescribeColW(
                      stmt, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType, &size, &digits, &nullable),
                SQL_HANDLE_STMT, stmt);
            // A name of 256 or more characters is fetched again into a buffer with room for its
            // terminator.
            if (nameLength >= SQLSMALLINT(name.size())) {
                name.resize(size_t(nameLength) + 1);
                check(SQLDescribeColW(stmt, c, name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType, &size,
                          &digits, &nullable),
                    SQL_HANDLE_STMT, stmt);
            }
            SQLWCHAR typeName[128] = {};
            SQLSMALLINT typeNameBytes = 0;
            // The type name is optional. When the attribute cannot be read, typeName stays empty
            // and only the SQL type decides the column's type.
            if (SQL_SUCCEEDED(
                    SQLColAttributeW(stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName), &typeNameBytes, nullptr)))
                description.typeName = QString::fromUtf16(
                    reinterpret_cast<const char16_t *>(typeName), qMin<qsizetype>(typeNameBytes / 2, 127));
            description.sqlType = sqlType;
            description.columnSize = size;
            description.decimalDigits = digits;
            const SourceType source = odbcSourceType(description);
            ColumnInfo &col = rs.columns[size_t(c - 1)];
            col.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(name.data()),
                qMin<qsizetype>(nameLength, qsizetype(name.size()) - 1));
            col.sourceType = source.type;
            col.precision = source.precision;
            col.scale = source.scale;
            kinds[size_t(c - 1)] = fetchKind(col);
        }

        ZoneCache zones;
        for (;;) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, stmt);
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLLEN indicator = 0;
                QVariant cell;
                switch (kinds[size_t(c - 1)]) {
                case Fetch::Integer: {
                    SQLBIGINT v = 0;
                    // For a fixed-size C type the buffer length argument is ignored, so passing 0
                    // is allowed here.
                    check(SQLGetData(stmt, c, SQL_C_SBIGINT, &v, 0, &indicator), SQL_HANDLE_STMT, stmt);
                    if (indicator != SQL_NULL_DATA)
                        cell = qlonglong(v);
                    break;
                }
                case Fetch::Float: {
                    double v = 0;
                    check(SQLGetData(stmt, c, SQL_C_DOUBLE, &v, 0, &indicator), SQL_HANDLE_STMT, stmt);
                    if (indicator != SQL_NULL_DATA)
                        cell = v;
                    break;
                }
                case Fetch::Timestamp: {
                    SQL_TIMESTAMP_STRUCT ts {};
                    check(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator), SQL_HANDLE_STMT, stmt);
                    if (indicator != SQL_NULL_DATA) {
                        const QDate date(ts.year, ts.month, ts.day);
                        // The fraction is in nanoseconds, and dividing by 1000000 gives
                        // milliseconds. A time the driver reports out of range falls back to
                        // midnight.
                        const QTime time(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
                        cell = wallClock(date, time.isValid() ? time : QTime(0, 0), zones.zone());
                    }
                    break;
                }
                case Fetch::Text: {
                    // An empty string is used as the start value so that an empty text value
                    // becomes an empty cell, while NULL leaves the cell as an invalid QVariant.
                    QString text = QLatin1String("");
                    const bool got = readLong(
                        stmt, c, SQL_C_WCHAR, textChunkBytes, 2, [&](const char *data, SQLLEN bytes, SQLLEN) {
                            text.append(QStringView(reinterpret_cast<const char16_t *>(data), bytes / 2));
                        });
                    if (got)
                        cell = text;
                    break;
                }
                case Fetch::Binary: {
                    // As with text, a non-null empty value becomes an empty, valid cell, not a
                    // null one.
                    QByteArray bytes("");
                    const bool got = readLong(stmt, c, SQL_C_BINARY, blobChunkBytes, 0,
                        [&](const char *data, SQLLEN length, SQLLEN indicator) {
                            // The first chunk tells the whole size when the driver knows it.
                            if (bytes.isEmpty() && indicator > length)
                                bytes.reserve(qsizetype(indicator));
                            bytes.append(data, length);
                        });
                    if (got)
                        cell = bytes;
                    break;
                }
                }
                // Cells are stored row by row, so row r, column c sits at r × columns + c.
                rs.cells.push_back(std::move(cell));
            }
            ++rs.rowCount;
        }
    }

    // Whether the first word, past blanks, comments and parentheses, starts a
    // statement that returns no rows (a change, a definition, a block).
    bool startsAsChange(const QString &sql)
    {
        // This skips blanks, opening parentheses, and both kinds of comment, in any order and any
        // number of times. An unclosed block comment skips to the end of the text.
        qsizetype i = 0;
        const qsizetype n = sql.size();
        while (i < n) {
            if (sql.at(i).isSpace() || sql.at(i) == u'(') {
                ++i;
            } else if (sql.mid(i, 2) == QLatin1String("--")) {
                const qsizetype end = sql.indexOf(u'\n', i);
                i = end < 0 ? n : end + 1;
            } else if (sql.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else {
                break;
            }
        }
        qsizetype end = i;
        while (end < n && sql.at(end).isLetter())
            ++end;
        static const QStringList changes { QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
            QStringLiteral("MERGE"), QStringLiteral("CREATE"), QStringLiteral("DROP"), QStringLiteral("ALTER"),
            QStringLiteral("TRUNCATE"), QStringLiteral("BEGIN"), QStringLiteral("DECLARE"), QStringLiteral("CALL"),
            QStringLiteral("SET"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("COMMENT"),
            QStringLiteral("RENAME"), QStringLiteral("LOCK"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
            QStringLiteral("SAVEPOINT") };
        return changes.contains(sql.mid(i, end - i), Qt::CaseInsensitive);
    }

    int64_t OdbcConnection::run(const QString &sql, const std::vector<Param> &params, ResultSet *rows)
    {
        if (!m_connected)
            throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta"));
        Lease st = lease(sql);
        // Some drivers describe a statement only when it runs and report no
        // columns before: a statement that plainly changes something is refused
        // unrun, anything else runs (so that a fault in it brings the database's
        // own message) and is refused after when it gave no columns.
        if (rows && st->resultColumns == 0 && startsAsChange(sql))
            throw DbError(QStringLiteral("O comando não retorna linhas"));
        std::vector<BindBuffer> buffers;
        // The buffers live in this frame until the return, which covers both SQLExecute and the
        // fetch that reads the rows.
        bind(*st, params, buffers);
        const SQLRETURN rc = SQLExecute(st->stmt.get());
        // SQL_NO_DATA: a searched change that touched no row.
        if (rc == SQL_NO_DATA)
            return 0;
        check(rc, SQL_HANDLE_STMT, st->stmt.get());
        if (rows) {
            fetch(*st, *rows);
            if (rows->columns.empty())
                throw DbError(QStringLiteral("O comando não retorna linhas"));
            return 0;
        }
        // A statement run through execute() that produced a result set reports 0 affected rows,
        // and its rows are not read.
        SQLSMALLINT columns = 0;
        SQLNumResultCols(st->stmt.get(), &columns);
        if (columns > 0)
            return 0;
        SQLLEN count = 0;
        check(SQLRowCount(st->stmt.get(), &count), SQL_HANDLE_STMT, st->stmt.get());
        // A negative count, which drivers use when the count is unknown, is reported as 0.
        return count > 0 ? count : 0;
    }

} // namespace

std::unique_ptr<DriverConnection> createOdbcDriver()
{
    // Construction does not connect. The connection only exists after open() succeeds.
    return std::make_unique<OdbcConnection>();
}

} // namespace platform::db
