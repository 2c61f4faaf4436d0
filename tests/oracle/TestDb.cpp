// Test connection for the Oracle dialect suites (see TestDb.h).
#include "TestDb.h"

#include "platform/db/Error.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <stdexcept>

namespace oracle_test {

namespace {

    // Owns one prepared statement for a scope. Construction prepares the statement or throws
    // DbError with SQLite's message, destruction finalizes it, and copying is deleted so the
    // handle is finalized exactly once.
    class Statement
    {
    public:
        Statement(sqlite3 *db, const QString &sql)
        {
            const QByteArray text = sql.toUtf8();
            // If this throws, the destructor does not run. SQLite leaves m_stmt null after a
            // failed prepare, so nothing is held.
            if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
                throw platform::db::DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        ~Statement() { sqlite3_finalize(m_stmt); }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        sqlite3_stmt *get() const { return m_stmt; }

    private:
        sqlite3_stmt *m_stmt = nullptr;
    };

    // Walks the statement's parameters by their 1-based index and looks each one up in binds,
    // ignoring case. The first match is bound by its type: null as NULL, Int or LongLong as a
    // 64-bit integer, Double as a real, anything else as text. A parameter with no match stays
    // unbound, which SQLite reads as NULL.
    void bind(sqlite3_stmt *stmt, const Binds &binds)
    {
        // Names compare case-insensitively, as the database layer binds them.
        for (int index = 1; index <= sqlite3_bind_parameter_count(stmt); ++index) {
            // mid(1) drops the leading sign, so ':Chave' is looked up as 'Chave' and also matches
            // a bind named 'CHAVE'.
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, index)).mid(1);
            const auto it = std::find_if(binds.begin(), binds.end(),
                [&name](const auto &b) { return b.first.compare(name, Qt::CaseInsensitive) == 0; });
            if (it == binds.end())
                continue;
            const QVariant &value = it->second;
            if (value.isNull()) {
                sqlite3_bind_null(stmt, index);
            } else if (value.userType() == QMetaType::Int || value.userType() == QMetaType::LongLong) {
                sqlite3_bind_int64(stmt, index, value.toLongLong());
            } else if (value.userType() == QMetaType::Double) {
                sqlite3_bind_double(stmt, index, value.toDouble());
            } else {
                const QByteArray t = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text at once, because t is destroyed at
                // the end of this branch.
                sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
    }

    // Converts a user-function argument into a QVariant. Integers become qlonglong, reals double,
    // text a QString read by byte length, and blobs a QByteArray. NULL and anything else become an
    // invalid QVariant.
    QVariant fromValue(sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        default:
            return QVariant();
        }
    }

    // Registered with SQLite for each defineFunction. It recovers the std::function from the user
    // data, converts the arguments, and maps the result back with the same type rules bind uses. A
    // DbError thrown by the function becomes an SQL error carrying its message, which run then
    // throws again as a DbError.
    void callFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        auto *f = static_cast<TestDb::Function *>(sqlite3_user_data(ctx));
        std::vector<QVariant> args;
        for (int i = 0; i < argc; ++i)
            args.push_back(fromValue(argv[i]));
        try {
            const QVariant r = (*f)(args);
            if (r.isNull()) {
                sqlite3_result_null(ctx);
            } else if (r.userType() == QMetaType::Int || r.userType() == QMetaType::LongLong) {
                sqlite3_result_int64(ctx, r.toLongLong());
            } else if (r.userType() == QMetaType::Double) {
                sqlite3_result_double(ctx, r.toDouble());
            } else {
                const QByteArray t = r.toString().toUtf8();
                sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        } catch (const platform::db::DbError &e) {
            // With length -1, SQLite reads up to the terminator and copies the message, so the
            // temporary byte array can die at the end of this statement.
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
        }
    }

    // SQLite calls this when the function is replaced, when the connection closes, or when
    // registration fails. It frees the heap copy made in defineFunction.
    void deleteFunction(void *p)
    {
        delete static_cast<TestDb::Function *>(p);
    }

    // Gives the text form of a cell as lines() prints it. NULL becomes the word NULL, integers
    // print in decimal, and reals print with up to 15 significant digits, so 5.7 / 2 prints as
    // 2.85 rather than a long binary expansion. Blobs print as hex and text as it is.
    QString cellText(sqlite3_stmt *stmt, int i)
    {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            return QStringLiteral("NULL");
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT:
            return QString::number(sqlite3_column_double(stmt, i), 'g', 15);
        case SQLITE_BLOB:
            return QString::fromLatin1(
                QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i))
                    .toHex());
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
        }
    }

} // namespace

// Joins each row with '|'. For example, the cells 2, 101 and NULL give "2|101|NULL".
QStringList Result::lines() const
{
    QStringList out;
    for (const QStringList &r : rows)
        out.append(r.join(QLatin1Char('|')));
    return out;
}

QStringList Result::column(const QString &name) const
{
    // The lookup is case-sensitive and takes the first column with that name.
    const qsizetype k = columns.indexOf(name);
    if (k < 0)
        throw std::runtime_error(("no column " + name).toStdString());
    QStringList out;
    for (const QStringList &r : rows)
        out.append(r[k]);
    return out;
}

// The session is shared with the installed library. Changes made later through session() or setNow
// are therefore seen by the statements that follow.
TestDb::TestDb()
    : m_session(std::make_shared<platform::oracle::Session>())
{
    // ":memory:" gives each TestDb its own empty database that vanishes on close.
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw std::runtime_error("cannot open an in-memory database");
    m_session->userName = QStringLiteral("operador");
    platform::oracle::install(m_db, m_session);
}

TestDb::~TestDb()
{
    // close_v2 postpones the close while statements remain unfinalized, instead of failing.
    sqlite3_close_v2(m_db);
}

// Runs native SQLite text, which may hold several statements. Any error fails the current test
// with SQLite's message and the text that caused it.
void TestDb::exec(const QString &sqliteSql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sqliteSql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString();
    // sqlite3_exec allocates the message, so it is released with sqlite3_free, which accepts null.
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << text.toStdString() << "\n" << sqliteSql.toStdString();
}

// Prepares and binds the statement, records the column names, then steps to the end and turns
// every cell into text. Any step result other than ROW or DONE throws DbError with the
// connection's message. Statement finalizes on both paths.
Result TestDb::run(const QString &sqliteSql, const Binds &binds)
{
    Statement stmt(m_db, sqliteSql);
    bind(stmt.get(), binds);
    Result result;
    const int n = sqlite3_column_count(stmt.get());
    for (int i = 0; i < n; ++i)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(stmt.get(), i)));
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw platform::db::DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QStringList row;
        for (int i = 0; i < n; ++i)
            row.append(cellText(stmt.get(), i));
        result.rows.push_back(row);
    }
    return result;
}

Result TestDb::query(const QString &oracleSql, const Binds &binds)
{
    // The member translator is used, so repeated texts come from its cache. A translation failure
    // throws DbError before anything runs.
    return run(m_translator.translate(oracleSql), binds);
}

// Returns an empty string when the statement runs, whether or not it returns rows.
QString TestDb::error(const QString &oracleSql, const Binds &binds)
{
    try {
        query(oracleSql, binds);
    } catch (const platform::db::DbError &e) {
        return e.message();
    }
    return {};
}

void TestDb::defineFunction(const QString &name, int nArgs, Function f)
{
    // holder owns the function until release hands it to SQLite, whose deleteFunction frees it
    // later.
    auto holder = std::make_unique<Function>(std::move(f));
    const int rc = sqlite3_create_function_v2(m_db, name.toUtf8().constData(), nArgs, SQLITE_UTF8, holder.release(),
        callFunction, nullptr, nullptr, deleteFunction);
    ASSERT_EQ(rc, SQLITE_OK);
}

void TestDb::setNow(const QDateTime &now)
{
    // now is captured by value, so every SYSDATE read returns that same instant.
    m_session->clock = [now] { return now; };
}

void createGeneralSchema(TestDb &db)
{
    // The columns use Oracle type names, which SQLite keeps as declared types. Row 10 has a NULL
    // date and value, and row 20 a NULL name and group, for the null-handling cases.
    db.exec(QStringLiteral(R"(
CREATE TABLE NEXOR_PEC__AMOSTRA (
  ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20), DATA DATE, VALOR NUMBER(4,2), GRUPO VARCHAR2(5));
INSERT INTO NEXOR_PEC__AMOSTRA VALUES
  (1, 'alfa', '2025-12-16 00:00:00', 5.7, 'X'),
  (2, 'Beta', '2025-12-17 00:00:00', 0.5, 'X'),
  (10, 'gama', NULL, NULL, 'Y'),
  (20, NULL, '2025-12-16 10:30:00', 6.15, NULL);
CREATE TABLE NEXOR_PEC__DIA (ID_DIA NUMBER(10) PRIMARY KEY, NUMERO_DIA NUMBER(15), ATIVO NUMBER(1));
INSERT INTO NEXOR_PEC__DIA VALUES (1, 3001, 1), (2, 3002, 0), (3, 3003, 1);
CREATE TABLE NEXOR_PEC__REGISTRO (ID_REGISTRO NUMBER(10) PRIMARY KEY, ID_DIA NUMBER(10), ID_IDADE NUMBER(3), BRINCO NUMBER(10));
INSERT INTO NEXOR_PEC__REGISTRO VALUES (100, 1, 1, 555), (101, NULL, 2, 556), (102, 2, NULL, 557), (103, 9, 1, 558);
CREATE TABLE NEXOR_PEC__IDADE (ID_IDADE NUMBER(3) PRIMARY KEY, DESCRICAO VARCHAR2(20), FAIXA NUMBER(3));
INSERT INTO NEXOR_PEC__IDADE VALUES (1, '0-12 meses', 10), (2, '12-24 meses', 20);
CREATE TABLE NEXOR_PEC__FAIXA (FAIXA NUMBER(3) PRIMARY KEY, NOME VARCHAR2(20));
INSERT INTO NEXOR_PEC__FAIXA VALUES (10, 'jovem');
)"));
}

QString moduleStatement(const QString &name)
{
    // relatorio.sql comes from the suite's own directory and every other name from the report
    // directory. Both paths are fixed by build-time macros.
    const QString dir = name == QLatin1String("relatorio.sql") ? QStringLiteral(ORACLE_TEST_SQL_DIR)
                                                               : QStringLiteral(REPORT_SQL_DIR);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing statement file " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

QStringList moduleStatementNames()
{
    return { QStringLiteral("relatorio.sql"), QStringLiteral("total.sql"), QStringLiteral("anomalias.sql"),
        QStringLiteral("legenda.sql"), QStringLiteral("linha_producao.sql") };
}

} // namespace oracle_test
