// What only the sqlite driver does: the file is never created by opening,
// double-quoted strings are refused, one statement at a time, the dialect
// hook (attach, translate, detach, empty strings as NULL), re-entrant use of
// a cached statement, and values typed by declared types and by values.
#include "platform/db/Connection.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/db/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

using namespace platform::db;

namespace {

// Each test gets its own temporary folder holding an existing database file, because opening never
// creates one. `m_conn` points at that file but is opened only by the tests that need it.
class SqliteDriver : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("sqlite.db"));
        dbtest::createDatabaseFile(m_path);
        m_conn.setDatabase(m_path);
    }

    // Returns whatever `execute` returns for the statement.
    int64_t exec(const QString &sql)
    {
        Query q(m_conn);
        q.setSql(sql);
        return q.execute();
    }

    // Returns the `DbError` message, or "<no error>" when the call succeeds, so tests can check
    // the text. Other exceptions pass through.
    QString errorOf(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const DbError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // The folder and every file in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    Connection m_conn { QStringLiteral("sqlite") };
};

TEST_F(SqliteDriver, OpeningNeverCreatesTheFile)
{
    const QString missing = m_dir.filePath(QStringLiteral("typo.db"));
    // The driver id is written as "SQLite". The failure expected is the missing file, not an
    // unknown driver, so this spelling still finds the sqlite driver.
    Connection c(QStringLiteral("SQLite"));
    c.setDatabase(missing);
    const QString message = errorOf([&] { c.open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("o arquivo ou a pasta não existe"))) << message.toStdString();
    EXPECT_TRUE(message.contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(c.connected());

    // An empty database name is refused as well.
    c.setDatabase(QString());
    EXPECT_THROW(c.open(), DbError);
}

#ifdef __linux__
// A read-only view of a folder, made with a bind mount (permissions do not
// stop root, as the tests run on CI); undone when it goes.
class ReadOnlyView
{
public:
    // A bind mount cannot be made read-only in the same call, so the view is bound first and then
    // remounted read-only. If that second step fails, the bind is undone so a writable view is
    // never left behind.
    ReadOnlyView(const QString &folder, const QString &view)
        : m_view(QFile::encodeName(view))
    {
        const QByteArray source = QFile::encodeName(folder);
        m_mounted = mount(source.constData(), m_view.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted
            && mount(nullptr, m_view.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            umount2(m_view.constData(), MNT_DETACH);
            m_mounted = false;
        }
    }
    // The detaching unmount works even if a file in the view is still open.
    ~ReadOnlyView()
    {
        if (m_mounted)
            umount2(m_view.constData(), MNT_DETACH);
    }
    // Copies are deleted so that only one object ever unmounts the view.
    ReadOnlyView(const ReadOnlyView &) = delete;
    ReadOnlyView &operator=(const ReadOnlyView &) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_view;
    bool m_mounted = false;
};

// A database in a folder it cannot write: reading works or fails, but every
// failure says the embedded database needs to write its journal beside the
// file (in write-ahead-log mode SQLite could only say "unable to open").
TEST_F(SqliteDriver, AReadOnlyFolderSaysTheDatabaseMustWriteItsJournalBesideTheFile)
{
    const QString sentence = QStringLiteral("criar o seu diário na mesma pasta");
    // The same checks run once with a rollback journal and once in write-ahead-log mode.
    for (const bool wal : { false, true }) {
        const QString name = wal ? QStringLiteral("wal") : QStringLiteral("journal");
        const QString folder = m_dir.filePath(name);
        const QString view = m_dir.filePath(name + QStringLiteral("-ro"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(view));
        dbtest::createDatabaseFile(QDir(folder).filePath(QStringLiteral("host.db")), wal);
        {
            Connection writer(QStringLiteral("sqlite"));
            writer.setDatabase(QDir(folder).filePath(QStringLiteral("host.db")));
            writer.open();
            Query q(writer);
            q.setSql(QStringLiteral("CREATE TABLE T (X INTEGER)"));
            q.execute();
            q.setSql(QStringLiteral("INSERT INTO T VALUES (1)"));
            q.execute();
        }
        const ReadOnlyView readOnly(folder, view);
        // Mounting needs privileges that some machines lack, so the test is skipped instead of
        // failing.
        if (!readOnly.mounted())
            GTEST_SKIP() << "this machine lets the tests make no read-only bind mount";
        Connection c(QStringLiteral("sqlite"));
        c.setDatabase(QDir(view).filePath(QStringLiteral("host.db")));
        const QString read = errorOf([&] {
            c.open();
            Query q(c);
            q.setSql(QStringLiteral("SELECT X FROM T"));
            q.open();
            if (q.fieldByName(QStringLiteral("X")).asInteger() != 1)
                throw DbError(QStringLiteral("wrong value"));
        });
        // Reading may work. If it fails, the message must still carry the journal sentence.
        EXPECT_TRUE(read == QLatin1String("<no error>") || read.contains(sentence)) << name.toStdString() << ": " << read.toStdString();
        const QString change = errorOf([&] {
            c.open();
            Query q(c);
            q.setSql(QStringLiteral("INSERT INTO T VALUES (2)"));
            q.execute();
        });
        // Writing through the read-only view must fail, and the message must name the journal.
        EXPECT_TRUE(change.contains(sentence)) << name.toStdString() << ": " << change.toStdString();
        c.close();
    }
}
#endif // __linux__: bind mounts

// 2048 bytes of 'x' are enough to fail as "not a database" already at open, before any query runs.
TEST_F(SqliteDriver, AFileThatIsNotADatabaseFailsAtOpen)
{
    const QString path = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    Connection c;
    c.setDatabase(path);
    const QString message = errorOf([&] { c.open(); });
    EXPECT_TRUE(message.contains(QStringLiteral("o arquivo não é um banco de dados"))) << message.toStdString();
    EXPECT_FALSE(c.connected());
}

TEST_F(SqliteDriver, UnknownDriverIsRefused)
{
    Connection c(QStringLiteral("ora"));
    c.setDatabase(m_path);
    // The message names the id it could not find.
    EXPECT_TRUE(errorOf([&] { c.open(); }).contains(QStringLiteral("ora")));
}

// Double-quoted text is never taken as a string literal, so a mistyped name fails as an unknown
// column instead of quietly returning a string.
TEST_F(SqliteDriver, DoubleQuotedNamesAreIdentifiersOnly)
{
    m_conn.open();
    exec(QStringLiteral("CREATE TABLE T (A NUMBER(4,0))"));
    const QString message = errorOf([&] { exec(QStringLiteral("SELECT \"MISTYPED\" FROM T")); });
    EXPECT_TRUE(message.contains(QStringLiteral("no such column: MISTYPED"))) << message.toStdString();
}

// Two statements in one text are refused. A trailing comment and extra ';' after a single
// statement are accepted. Text with only a comment is "vazio". A positional '?' is refused with a
// message pointing to the :NOME form.
TEST_F(SqliteDriver, RunsOneStatementAtATime)
{
    m_conn.open();
    EXPECT_TRUE(errorOf([&] {
        exec(QStringLiteral("CREATE TABLE A (X NUMBER); CREATE TABLE B (X NUMBER)"));
    }).contains(QStringLiteral("um comando SQL")));
    exec(QStringLiteral("CREATE TABLE A (X NUMBER); -- trailing comment\n;  "));
    EXPECT_TRUE(errorOf([&] { exec(QStringLiteral("  -- nothing\n")); }).contains(QStringLiteral("vazio")));
    EXPECT_TRUE(errorOf([&] { exec(QStringLiteral("INSERT INTO A VALUES (?)")); }).contains(QStringLiteral(":NOME")));
}

// The WAL file must read synchronous 1 (NORMAL); the rollback-journal file keeps 2 (FULL).
TEST_F(SqliteDriver, WriteAheadLogGetsNormalSync)
{
    const QString walPath = m_dir.filePath(QStringLiteral("wal.db"));
    dbtest::createDatabaseFile(walPath, true);
    for (const auto &[path, expected] : { std::pair { walPath, 1 }, std::pair { m_path, 2 } }) {
        Connection c;
        c.setDatabase(path);
        c.open();
        Query q(c);
        q.setSql(QStringLiteral("PRAGMA synchronous"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), expected) << path.toStdString();
    }
}

// Columns without a declared type take their type from their value. `COUNT` reads as `Double`, a
// blob literal as `Blob`, and a NULL (including `SUM` over an empty table) as `String`.
TEST_F(SqliteDriver, ColumnsWithoutDeclaredTypeAreTypedByTheirValues)
{
    m_conn.open();
    exec(QStringLiteral("CREATE TABLE T (A NUMBER(4,0))"));
    Query q(m_conn);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS C, SUM(A) AS S, 'x' AS T, X'00FF' AS B, NULL AS N FROM T"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("C")).dataType(), DataType::Double);
    EXPECT_EQ(q.fieldByName(QStringLiteral("C")).value().userType(), QMetaType::Double);
    EXPECT_EQ(q.fieldByName(QStringLiteral("S")).dataType(), DataType::String); // all null
    EXPECT_EQ(q.fieldByName(QStringLiteral("T")).dataType(), DataType::String);
    EXPECT_EQ(q.fieldByName(QStringLiteral("B")).dataType(), DataType::Blob);
    EXPECT_EQ(q.fieldByName(QStringLiteral("B")).asBytes(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).dataType(), DataType::String);
}

// The map rules are set before the query opens, so they apply to its columns. `ORDER BY W DESC`
// puts the rows in the order 123456789012, 7, 6.
TEST_F(SqliteDriver, TypedReadsConvert)
{
    m_conn.open();
    exec(QStringLiteral("CREATE TABLE T (N NUMBER(10,2), W NUMBER(12,0), S VARCHAR2(30), D DATE, E DATE)"));
    exec(QStringLiteral("INSERT INTO T VALUES (-12.75, 123456789012, '2023-03-15 06:00:00', '2023-03-15 06:15:30',"
                        " '2023-03-15')"));
    exec(QStringLiteral("INSERT INTO T VALUES (0.5, 7, ' 12.5 ', NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO T VALUES (0.5, 6, 'abc', NULL, NULL)"));
    m_conn.setMapRules(oracleMapRules());
    Query q(m_conn);
    q.setSql(QStringLiteral("SELECT * FROM T ORDER BY W DESC"));
    q.open();
    // These references stay bound to their columns, so after `next()` the same reference reads the
    // new row.
    const Field &n = q.fieldByName(QStringLiteral("N"));
    const Field &w = q.fieldByName(QStringLiteral("W"));
    const Field &s = q.fieldByName(QStringLiteral("S"));
    const Field &d = q.fieldByName(QStringLiteral("D"));
    const Field &e = q.fieldByName(QStringLiteral("E"));
    EXPECT_EQ(n.asInteger(), -12); // fraction truncated towards zero
    EXPECT_EQ(n.asString(), QStringLiteral("-12.75"));
    EXPECT_EQ(w.asString(), QStringLiteral("123456789012"));
    EXPECT_DOUBLE_EQ(w.asFloat(), 123456789012.0);
    // Text in the DATE format reads as a day number: 06:00 is a quarter day, giving 45000.25.
    EXPECT_DOUBLE_EQ(s.asDateTime(), 45000.25); // text in the DATE format
    EXPECT_EQ(s.asBytes(), QByteArray("2023-03-15 06:00:00"));
    EXPECT_EQ(d.asString(), QStringLiteral("15/03/2023 06:15:30"));
    EXPECT_EQ(e.asString(), QStringLiteral("15/03/2023")); // a whole day shows no time
    EXPECT_DOUBLE_EQ(e.asDateTime(), 45000.0);
    EXPECT_DOUBLE_EQ(d.asFloat(), d.asDateTime());
    EXPECT_EQ(d.value().toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(6, 15, 30)));
    // A failed conversion names the column.
    const QString notANumber = errorOf([&] { s.asFloat(); });
    EXPECT_TRUE(notANumber.contains(QStringLiteral("'S'"))) << notANumber.toStdString();
    q.next();
    // Blanks around a number are accepted: " 12.5 " gives 12.5 as a float and 12 as an integer.
    EXPECT_DOUBLE_EQ(s.asFloat(), 12.5);
    EXPECT_EQ(s.asInteger(), 12);
    q.next();
    // "abc" is neither a number nor a date, so both reads throw.
    EXPECT_THROW(s.asInteger(), DbError);
    EXPECT_THROW(s.asDateTime(), DbError);
}

// A dialect as an embedded database gives one: it registers a function on
// the native handle, rewrites a construct, and may store '' as NULL.
class TestDialect : public Dialect
{
public:
    // Counts the calls and keeps the connection info. When `failAttach` is set it throws before
    // registering anything. Otherwise it registers NESTED with `this` as user data, so the static
    // callback can find this object.
    void attach(void *nativeHandle, const ConnectInfo &info) override
    {
        ++attaches;
        lastInfo = info;
        if (failAttach)
            throw DbError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        auto *db = static_cast<sqlite3 *>(nativeHandle);
        sqlite3_create_function(db, "NESTED", 1, SQLITE_UTF8, this, &TestDialect::nested, nullptr, nullptr);
    }
    void detach(void *) override { ++detaches; }
    // Refuses any text holding CONNECT BY, and otherwise removes every " FROM DUAL".
    QString translate(const QString &sql) override
    {
        if (sql.contains(QStringLiteral("CONNECT BY")))
            throw DbError(QStringLiteral("Cannot translate CONNECT BY"));
        QString out = sql;
        return out.replace(QStringLiteral(" FROM DUAL"), QString());
    }
    // Makes an empty string parameter go to the database as NULL.
    bool emptyStringIsNull() const override { return true; }

    int attaches = 0;
    int detaches = 0;
    bool failAttach = false;
    ConnectInfo lastInfo;
    // Called by NESTED with its argument, and its result becomes the SQL value.
    std::function<int64_t(int64_t)> onNested;

private:
    // A `DbError` is turned into an SQLite error result, so the exception does not unwind through
    // the library's C frames.
    static void nested(sqlite3_context *context, int, sqlite3_value **argv)
    {
        auto *self = static_cast<TestDialect *>(sqlite3_user_data(context));
        try {
            sqlite3_result_int64(context, self->onNested(sqlite3_value_int64(argv[0])));
        } catch (const DbError &e) {
            sqlite3_result_error(context, e.what(), -1);
        }
    }
};

TEST_F(SqliteDriver, DialectAttachesTranslatesAndDetaches)
{
    auto dialect = std::make_shared<TestDialect>();
    m_conn.setDialect(dialect);
    m_conn.setUserName(QStringLiteral("NEXOR"));
    m_conn.setPassword(QStringLiteral("pw"));
    m_conn.open();
    // `attach` gets the database path, user name and password exactly as the connection was given
    // them.
    EXPECT_EQ(dialect->attaches, 1);
    EXPECT_EQ(dialect->lastInfo.database, m_path);
    EXPECT_EQ(dialect->lastInfo.userName, QStringLiteral("NEXOR"));
    EXPECT_EQ(dialect->lastInfo.password, QStringLiteral("pw"));
    // The dialect cannot be changed while the connection is open.
    EXPECT_THROW(m_conn.setDialect(nullptr), DbError); // not while open

    Query q(m_conn);
    q.setSql(QStringLiteral("SELECT 'ok' AS R FROM DUAL"));
    q.open();
    // " FROM DUAL" was removed before preparing, so the query runs.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ok"));
    q.setSql(QStringLiteral("SELECT 1 FROM T CONNECT BY PRIOR A = B"));
    EXPECT_TRUE(errorOf([&] { q.open(); }).contains(QStringLiteral("CONNECT BY")));

    exec(QStringLiteral("CREATE TABLE E (S VARCHAR2(10))"));
    Query ins(m_conn);
    ins.setSql(QStringLiteral("INSERT INTO E VALUES (:S)"));
    // An empty string is stored as NULL because `emptyStringIsNull` returns true.
    ins.param(QStringLiteral("S")).setString(QString());
    ins.execute();
    q.setSql(QStringLiteral("SELECT S FROM E"));
    q.open();
    EXPECT_TRUE(q.field(0).isNull()); // Oracle keeps no empty strings

    m_conn.close();
    // Closing calls `detach` exactly once.
    EXPECT_EQ(dialect->detaches, 1);
}

TEST_F(SqliteDriver, FailingAttachFailsTheOpeningWithoutDetach)
{
    auto dialect = std::make_shared<TestDialect>();
    dialect->failAttach = true;
    m_conn.setDialect(dialect);
    m_conn.setPassword(QStringLiteral("ORA-01017"));
    // The exact-match check shows the password "ORA-01017" did not cause any part of the message
    // to be masked.
    const QString message = errorOf([&] { m_conn.open(); });
    // A password that reads like part of the message leaves the message whole:
    // texts are built without secrets, never masked word by word.
    EXPECT_EQ(message, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_FALSE(m_conn.connected());
    // An attach that failed leaves nothing to detach.
    EXPECT_EQ(dialect->detaches, 0);
}

TEST_F(SqliteDriver, ACachedStatementRunsAgainFromInsideItself)
{
    // NESTED(n) runs the very statement that calls it, with n - 1: the cached
    // prepared statement is busy, so the inner run needs a fresh one.
    auto dialect = std::make_shared<TestDialect>();
    m_conn.setDialect(dialect);
    m_conn.open();
    const QString sql = QStringLiteral("SELECT NESTED(:N) AS R");
    // Each level runs the same SQL with n - 1 and adds 1 to the inner result, so 5 goes down five
    // levels and comes back as 5.
    dialect->onNested = [&](int64_t n) -> int64_t {
        if (n <= 0)
            return 0;
        Query inner(m_conn);
        inner.setSql(sql);
        inner.param(QStringLiteral("N")).setInt32(int32_t(n - 1));
        inner.open();
        return inner.field(0).asInteger() + 1;
    };
    Query q(m_conn);
    q.setSql(sql);
    q.param(QStringLiteral("N")).setInt32(5);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 5);
    // Reopening after the nested runs uses the cached statement again and must give the same
    // result.
    q.open(); // and the cached one is free again
    EXPECT_EQ(q.field(0).asInteger(), 5);
}

TEST_F(SqliteDriver, ManyDistinctStatementsStillRun)
{
    // More texts than the statement cache holds: the oldest are finalized and prepared again.
    m_conn.open();
    // The second round needs the texts again after they were dropped from the cache, so they must
    // be prepared once more.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            Query q(m_conn);
            q.setSql(QStringLiteral("SELECT %1 AS V").arg(i));
            q.open();
            ASSERT_EQ(q.field(0).asInteger(), i);
        }
    }
}

// Connection parameters are a list of names compared case-insensitively.
TEST(ConnectionParams, AddReplaceRemove)
{
    // A new connection defaults to the sqlite driver with no login prompt.
    Connection c;
    EXPECT_EQ(c.driverId(), QStringLiteral("sqlite"));
    EXPECT_FALSE(c.loginPrompt());
    c.setDatabase(QStringLiteral("db"));
    c.setUserName(QStringLiteral("u"));
    c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    // The database and the user name are also readable as the parameters "database" and
    // "USER_NAME".
    EXPECT_EQ(c.param(QStringLiteral("database")), QStringLiteral("db"));
    EXPECT_EQ(c.param(QStringLiteral("USER_NAME")), QStringLiteral("u"));
    EXPECT_EQ(c.param(QStringLiteral("default company")), QStringLiteral("1"));
    // Setting a name that differs only in case replaces the value instead of adding a second
    // entry.
    c.setParam(QStringLiteral("Default Company"), QStringLiteral("2"));
    EXPECT_EQ(c.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
    // Setting the DATABASE parameter changes `database()`.
    c.setParam(QStringLiteral("DATABASE"), QStringLiteral("other"));
    EXPECT_EQ(c.database(), QStringLiteral("other"));
    c.removeParam(QStringLiteral("default COMPANY"));
    EXPECT_FALSE(c.hasParam(QStringLiteral("DEFAULT COMPANY")));
    EXPECT_EQ(c.param(QStringLiteral("DEFAULT COMPANY")), QString());
    c.removeParam(QStringLiteral("never set")); // no error
    c.setConnectionName(QStringLiteral("OracleConnection"));
    EXPECT_EQ(c.connectionName(), QStringLiteral("OracleConnection"));
    // A keyword holding ';' is refused and the previous keyword, DBQ, stays.
    EXPECT_THROW(c.setOdbcDatabaseKeyword(QStringLiteral("DBQ;PWD")), DbError);
    EXPECT_EQ(c.odbcDatabaseKeyword(), QStringLiteral("DBQ"));
}

TEST(QueryText, LinesAndParameterValuesSurviveEdits)
{
    Connection c;
    Query q(c);
    q.addLine(QStringLiteral("SELECT :A AS X"));
    q.param(QStringLiteral("A")).setInt32(3);
    // ":a" is the same parameter as ":A", so the value 3 set before this line is kept.
    q.addLine(QStringLiteral(" WHERE :B = :a"));
    EXPECT_EQ(q.sql(), QStringLiteral("SELECT :A AS X\n WHERE :B = :a"));
    ASSERT_EQ(q.params().size(), 2u);
    EXPECT_EQ(q.param(QStringLiteral("a")).kind(), ParamKind::Int32);
    EXPECT_EQ(q.param(QStringLiteral("a")).asInt64(), 3);
    EXPECT_EQ(q.param(QStringLiteral("B")).kind(), ParamKind::Unset);
    // Clearing the text drops the parameters too.
    q.clearSql();
    EXPECT_TRUE(q.params().empty());
    EXPECT_EQ(q.sql(), QString());
    // An empty first line is kept, which gives the leading "\n".
    q.addLine(QString());
    q.addLine(QStringLiteral("SELECT 1"));
    EXPECT_EQ(q.sql(), QStringLiteral("\nSELECT 1"));
    EXPECT_THROW(q.open(), DbError); // connection not open
}

TEST(ParamValues, KindsAndTypedNulls)
{
    Param p(QStringLiteral("P"));
    EXPECT_EQ(p.kind(), ParamKind::Unset);
    EXPECT_TRUE(p.isNull());
    // Currency is counted in ten-thousandths: 12345 reads as 1.2345.
    p.setCurrency(12345);
    EXPECT_DOUBLE_EQ(p.asDouble(), 1.2345);
    // `setDate` keeps only the whole day: 45000.75 reads back as 45000.
    p.setDate(45000.75);
    EXPECT_EQ(p.kind(), ParamKind::Date);
    EXPECT_DOUBLE_EQ(p.asDouble(), 45000.0);
    p.setDate(-1.25); // before the epoch the day is -1 and the time is cut off
    EXPECT_DOUBLE_EQ(p.asDouble(), -1.0);
    // A typed null keeps its kind while being null.
    p.setNull(ParamKind::String);
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(p.kind(), ParamKind::String);
}

} // namespace
