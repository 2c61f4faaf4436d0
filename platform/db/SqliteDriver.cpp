// The sqlite driver: the SQLite C API directly, so an embedded database can
// register its own functions on the native handle (through its Dialect).
// Prepared statements are kept in a small cache keyed by the translated text
// and reset (never left running) after each use.
#include "platform/db/Driver_p.h"
#include "platform/db/SqliteDriver_p.h"

#include "platform/compat/SystemReason.h"

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"

#include <sqlite3.h>
#include <unordered_map>

namespace platform::db {

SourceType sqliteSourceType(QStringView declaredType)
{
    const QString text = declaredType.trimmed().toString().toUpper();
    if (text.isEmpty())
        return {};
    const qsizetype open = text.indexOf(u'(');
    const QString base = (open < 0 ? text : text.left(open)).simplified();
    QList<int> args;
    bool starPrecision = false;
    if (open >= 0) {
        const qsizetype close = text.indexOf(u')', open);
        const QString inside = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        for (const QString &part : inside.split(u',')) {
            // "30 CHAR" / "30 BYTE" size qualifiers keep their number.
            const QString item = part.trimmed().section(u' ', 0, 0);
            if (item == QLatin1String("*")) {
                starPrecision = true;
                args.append(38);
                continue;
            }
            bool ok = false;
            const int v = item.toInt(&ok);
            if (!ok)
                return {};
            args.append(v);
        }
    }
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
        if (args.isEmpty())
            return { DataType::Double, 0, 0 };
        const int precision = starPrecision ? 38 : args.value(0);
        const int scale = args.value(1);
        if (scale > 0)
            return { DataType::FmtBCD, precision, scale };
        return { DataType::BCD, precision, 0 };
    }
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT"))
        return { DataType::BCD, 38, 0 }; // Oracle's INTEGER is NUMBER(38)
    if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE")
        || base == QLatin1String("DOUBLE PRECISION") || base == QLatin1String("BINARY_FLOAT")
        || base == QLatin1String("BINARY_DOUBLE"))
        return { DataType::Double, 0, 0 };
    if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR2")
        || base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER"))
        return { DataType::String, args.value(0, base.endsWith(QLatin1String("CHAR")) ? 1 : 0), 0 };
    if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("LONG")
        || base == QLatin1String("TEXT"))
        return { DataType::String, 0, 0 };
    if (base == QLatin1String("DATE"))
        return { DataType::DateTime, 0, 0 };
    if (base.startsWith(QLatin1String("TIMESTAMP")))
        return { DataType::DateTimeStamp, 0, 0 };
    if (base == QLatin1String("BLOB") || base == QLatin1String("RAW") || base == QLatin1String("LONG RAW"))
        return { DataType::Blob, args.value(0), 0 };
    return {};
}

namespace {

    // SQLite's words for a result code alone, in Portuguese: the program
    // speaks one language. A text that says more (a table, a column, a
    // syntax error) is SQLite's own and stays as it is.
    QString sqliteReason(const char *text, int rc)
    {
        const QString message = QString::fromUtf8(text);
        static const struct
        {
            int code;
            const char *portuguese;
        } reasons[] = {
            { SQLITE_AUTH, "não autorizado" },
            { SQLITE_FULL, "o banco de dados ou o disco está cheio" },
            { SQLITE_READONLY, "o banco de dados só pode ser lido" },
            { SQLITE_CANTOPEN, "não foi possível abrir o arquivo do banco de dados" },
            { SQLITE_NOTADB, "o arquivo não é um banco de dados" },
            { SQLITE_CORRUPT, "o arquivo do banco de dados está corrompido" },
            { SQLITE_IOERR, "erro de entrada/saída no disco" },
            { SQLITE_BUSY, "o banco de dados está bloqueado por outro programa" },
            { SQLITE_LOCKED, "uma tabela do banco de dados está bloqueada" },
            { SQLITE_PERM, "acesso negado" },
            { SQLITE_NOMEM, "memória insuficiente" },
            { SQLITE_TOOBIG, "o texto ou o dado é grande demais" },
        };
        for (const auto &r : reasons) {
            if ((rc & 0xff) != r.code)
                continue;
            // The authorizer's refusal reads "not authorized", the code's own text otherwise.
            if (message == QString::fromUtf8(sqlite3_errstr(r.code))
                || message == QString::fromUtf8(sqlite3_errstr(rc))
                || (r.code == SQLITE_AUTH && message == QLatin1String("not authorized")))
                return QString::fromUtf8(r.portuguese);
        }
        return message;
    }

    constexpr int busyTimeoutMs = 5000;

    class SqliteConnection final : public DriverConnection
    {
    public:
        ~SqliteConnection() override { close(); }

        void open(const DriverSettings &settings) override;
        void close() noexcept override;
        bool isOpen() const override { return m_db != nullptr; }
        void *nativeHandle() const override { return m_db; }
        int64_t run(const QString &sql, const std::vector<Param> &params, ResultSet *rows) override;

    private:
        struct Cached
        {
            sqlite3_stmt *stmt = nullptr;
            quint64 lastUse = 0;
            bool busy = false;
        };

        // Hands out a prepared statement for one run and takes it back (reset,
        // bindings cleared) on every path; a statement prepared while the cached
        // one is busy (re-entrant use) is finalized instead.
        class Lease
        {
        public:
            Lease(sqlite3_stmt *stmt, Cached *cached)
                : m_stmt(stmt)
                , m_cached(cached)
            { }
            ~Lease()
            {
                if (m_cached) {
                    sqlite3_reset(m_stmt);
                    sqlite3_clear_bindings(m_stmt);
                    m_cached->busy = false;
                } else {
                    sqlite3_finalize(m_stmt);
                }
            }
            Lease(const Lease &) = delete;
            Lease &operator=(const Lease &) = delete;
            sqlite3_stmt *get() const { return m_stmt; }

        private:
            sqlite3_stmt *m_stmt;
            Cached *m_cached;
        };

        [[noreturn]] void fail() const
        {
            const int code = sqlite3_extended_errcode(m_db) & 0xff;
            QString message = sqliteReason(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
            // The embedded database writes (the selection lists, its journal)
            // even for a report: say what it needs rather than only "readonly".
            // Past the opening, a file that cannot be opened is its journal
            // (or the write-ahead log's index) in a folder it cannot write.
            if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN)
                message += QStringLiteral(" (o banco de dados embutido precisa gravar no arquivo e criar o seu diário "
                                          "na mesma pasta: dê permissão de escrita ao arquivo e à pasta)");
            throw DbError(message);
        }
        sqlite3_stmt *prepare(const QByteArray &text, bool persistent);
        Lease lease(const QString &text);
        void bind(sqlite3_stmt *stmt, const std::vector<Param> &params);
        void finalizeAll() noexcept;

        sqlite3 *m_db = nullptr;
        std::shared_ptr<Dialect> m_dialect;
        // Node-based, so a leased entry stays put while other statements are cached.
        std::unordered_map<QString, Cached> m_cache;
        quint64 m_useCounter = 0;
    };

    void SqliteConnection::open(const DriverSettings &settings)
    {
        close();
        const QString &path = settings.info.database;
        if (path.isEmpty())
            throw DbError(QStringLiteral("Nenhum arquivo de banco de dados foi informado (configuração SERVER NAME)"));
        // Never SQLITE_OPEN_CREATE: a mistyped path must fail, not leave an empty database behind.
        sqlite3 *db = nullptr;
        const int rc
            = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc != SQLITE_OK) {
            // The system's reason (no such file, permission denied) says more
            // than SQLite's "unable to open database file".
            const int system = db ? sqlite3_system_errno(db) : 0;
            const QString message = system != 0 ? platform::compat::systemReason(system)
                                                : sqliteReason(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
            sqlite3_close_v2(db);
            throw DbError(QStringLiteral("Não foi possível abrir o arquivo de banco de dados \"%1\": %2").arg(path, message));
        }
        m_db = db;
        try {
            // A double-quoted name must be an identifier, so a mistyped column
            // fails instead of silently becoming a string.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_busy_timeout(m_db, busyTimeoutMs);
            // Reading the journal mode reads the header: a file that is not a
            // database fails here rather than at the first statement.
            ResultSet mode;
            try {
                run(QStringLiteral("PRAGMA journal_mode"), {}, &mode);
            } catch (const DbError &e) {
                throw DbError(QStringLiteral("Não foi possível abrir o arquivo de banco de dados \"%1\": %2").arg(path, e.message()));
            }
            if (!mode.cells.empty() && mode.cells.front().toString().compare(u"wal", Qt::CaseInsensitive) == 0) {
                // With a write-ahead log, NORMAL keeps the database consistent
                // and spares a sync on every auto-committed statement.
                run(QStringLiteral("PRAGMA synchronous = NORMAL"), {}, nullptr);
            }
            if (settings.dialect) {
                // Kept only once attached: a failed attach gets no detach, the
                // native close below drops whatever it had registered.
                settings.dialect->attach(m_db, settings.info);
                m_dialect = settings.dialect;
            }
        } catch (...) {
            close();
            throw;
        }
    }

    void SqliteConnection::finalizeAll() noexcept
    {
        for (auto &entry : m_cache)
            sqlite3_finalize(entry.second.stmt);
        m_cache.clear();
    }

    void SqliteConnection::close() noexcept
    {
        if (!m_db)
            return;
        finalizeAll();
        if (m_dialect) {
            try {
                m_dialect->detach(m_db);
            } catch (...) {
                // Closing must go on; the dialect has nothing left to tell anyone.
            }
            m_dialect.reset();
        }
        // _v2 defers the close should the dialect still hold a statement.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    sqlite3_stmt *SqliteConnection::prepare(const QByteArray &text, bool persistent)
    {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(
                m_db, text.constData(), int(text.size()) + 1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail)
            != SQLITE_OK)
            fail();
        if (!stmt)
            throw DbError(QStringLiteral("O texto do comando SQL está vazio"));
        // Whatever follows must be blanks, comments or semicolons: a driver runs one statement at a time.
        while (tail && *tail) {
            sqlite3_stmt *next = nullptr;
            const char *rest = nullptr;
            const int rc = sqlite3_prepare_v3(m_db, tail, -1, 0, &next, &rest);
            if (rc != SQLITE_OK || next) {
                sqlite3_finalize(next);
                sqlite3_finalize(stmt);
                throw DbError(QStringLiteral("Só um comando SQL pode ser executado por vez"));
            }
            if (rest == tail)
                break;
            tail = rest;
        }
        return stmt;
    }

    SqliteConnection::Lease SqliteConnection::lease(const QString &text)
    {
        auto it = m_cache.find(text);
        if (it != m_cache.end() && !it->second.busy) {
            it->second.busy = true;
            it->second.lastUse = ++m_useCounter;
            return Lease(it->second.stmt, &it->second);
        }
        const QByteArray utf8 = text.toUtf8();
        if (it != m_cache.end())
            return Lease(prepare(utf8, false), nullptr);
        if (m_cache.size() >= kStatementCacheSize) {
            auto oldest = m_cache.end();
            for (auto i = m_cache.begin(); i != m_cache.end(); ++i) {
                if (!i->second.busy && (oldest == m_cache.end() || i->second.lastUse < oldest->second.lastUse))
                    oldest = i;
            }
            if (oldest == m_cache.end())
                return Lease(prepare(utf8, false), nullptr);
            sqlite3_finalize(oldest->second.stmt);
            m_cache.erase(oldest);
        }
        sqlite3_stmt *stmt = prepare(utf8, true);
        Cached &cached = m_cache[text];
        cached.stmt = stmt;
        cached.busy = true;
        cached.lastUse = ++m_useCounter;
        return Lease(stmt, &cached);
    }

    void SqliteConnection::bind(sqlite3_stmt *stmt, const std::vector<Param> &params)
    {
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char *rawName = sqlite3_bind_parameter_name(stmt, i);
            if (!rawName)
                throw DbError(QStringLiteral("Marcadores de parâmetro posicionais (?) não são aceitos; use :NOME"));
            // SQLite keeps the prefix; ":a" and ":A" are two of its parameters but one of ours.
            const Param &p = boundParam(params, QString::fromUtf8(rawName + 1));
            int rc = SQLITE_OK;
            if (p.isNull()) {
                rc = sqlite3_bind_null(stmt, i);
            } else {
                switch (p.kind()) {
                case ParamKind::Int8:
                case ParamKind::Int16:
                case ParamKind::Int32:
                    rc = sqlite3_bind_int64(stmt, i, p.asInt64());
                    break;
                case ParamKind::Double:
                case ParamKind::Currency:
                    rc = sqlite3_bind_double(stmt, i, p.asDouble());
                    break;
                case ParamKind::Date:
                case ParamKind::DateTime: {
                    QDate date;
                    QTime time;
                    if (!splitDays(p.asDouble(), date, time))
                        throw DbError(QStringLiteral("Parâmetro '%1': data fora do intervalo").arg(p.name()));
                    const QByteArray text = dateTimeText(date, time).toLatin1();
                    rc = sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    break;
                }
                case ParamKind::String:
                    if (p.asString().isEmpty() && m_dialect && m_dialect->emptyStringIsNull()) {
                        rc = sqlite3_bind_null(stmt, i);
                    } else {
                        const QByteArray text = p.asString().toUtf8();
                        rc = sqlite3_bind_text64(
                            stmt, i, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                    }
                    break;
                case ParamKind::Blob:
                    // The parameter outlives the run (bindings are cleared before it returns).
                    rc = sqlite3_bind_blob64(
                        stmt, i, p.asBytes().constData(), sqlite3_uint64(p.asBytes().size()), SQLITE_STATIC);
                    break;
                case ParamKind::Unset:
                    break; // boundParam refuses a parameter without a value
                }
            }
            if (rc != SQLITE_OK)
                fail();
        }
    }

    QVariant readCell(sqlite3_stmt *stmt, int column)
    {
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, column);
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        }
        case SQLITE_BLOB: {
            // The pointer first, then the size (the order SQLite asks for).
            const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
            return QByteArray(data, sqlite3_column_bytes(stmt, column));
        }
        default:
            return {};
        }
    }

    // Columns without a declared type (expressions) take the type of their
    // first value, as Oracle would describe a computed column: numbers are
    // NUMBER without precision (Double).
    DataType typeByValues(const ResultSet &rs, int column)
    {
        const int columns = int(rs.columns.size());
        for (int row = 0; row < rs.rowCount; ++row) {
            switch (rs.cells[size_t(row) * size_t(columns) + size_t(column)].userType()) {
            case QMetaType::LongLong:
            case QMetaType::Double:
                return DataType::Double;
            case QMetaType::QString:
                return DataType::String;
            case QMetaType::QByteArray:
                return DataType::Blob;
            default:
                break;
            }
        }
        return DataType::String;
    }

    int64_t SqliteConnection::run(const QString &sql, const std::vector<Param> &params, ResultSet *rows)
    {
        if (!m_db)
            throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta"));
        if (m_dialect)
            m_dialect->beforeStatement(m_db, sql);
        const QString text = m_dialect ? m_dialect->translate(sql) : sql;
        Lease lease = this->lease(text);
        sqlite3_stmt *stmt = lease.get();
        const int columns = sqlite3_column_count(stmt);
        if (rows && columns == 0)
            throw DbError(QStringLiteral("O comando não retorna linhas"));
        bind(stmt, params);

        if (!rows) {
            const sqlite3_int64 before = sqlite3_total_changes64(m_db);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
            if (rc != SQLITE_DONE)
                fail();
            // changes() keeps the count of the last data change even across
            // other statements; only trust it when this one changed something.
            return sqlite3_total_changes64(m_db) != before ? sqlite3_changes64(m_db) : 0;
        }

        ResultSet &rs = *rows;
        rs.columns.assign(size_t(columns), {});
        for (int c = 0; c < columns; ++c) {
            ColumnInfo &col = rs.columns[size_t(c)];
            col.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            const char *declared = sqlite3_column_decltype(stmt, c);
            const SourceType source = sqliteSourceType(declared ? QString::fromUtf8(declared) : QString());
            col.sourceType = source.type;
            col.precision = source.precision;
            col.scale = source.scale;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                rs.cells.push_back(readCell(stmt, c));
            ++rs.rowCount;
        }
        if (rc != SQLITE_DONE)
            fail();
        for (int c = 0; c < columns; ++c) {
            if (rs.columns[size_t(c)].sourceType == DataType::Unknown)
                rs.columns[size_t(c)].sourceType = typeByValues(rs, c);
        }
        return 0;
    }

} // namespace

std::unique_ptr<DriverConnection> createSqliteDriver()
{
    return std::make_unique<SqliteConnection>();
}

} // namespace platform::db
