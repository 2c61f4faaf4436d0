// The behaviour suite of the database layer, run on every driver: on sqlite
// directly, and on odbc for real through unixODBC and the SQLite ODBC driver
// (registered by main.cpp). That ODBC driver reports declared NUMBER(p,s)
// columns as text, so on odbc the suite checks values; the ODBC type mapping
// is tested as a table in DataTypeTest.cpp.
#include "platform/db/Connection.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/db/TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace platform::db;

namespace {

// Parameterised over the driver name, "sqlite" or "odbc"; SetUp gives each test its own temporary
// directory and database file, so tables created in one test are not seen by another.
class DbBehaviour : public testing::TestWithParam<const char *>
{
protected:
    // The ASSERT stops the test before a path is built if the temporary directory could not be
    // created; createDatabaseFile prepares the file that every connection of the test then opens.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("behaviour.db"));
        dbtest::createDatabaseFile(m_path);
    }

    // Compares the test parameter, so a test can skip checks the SQLite ODBC driver cannot show,
    // such as the types of NUMBER columns.
    bool odbc() const { return QLatin1String(GetParam()) == QLatin1String("odbc"); }

    // Every connection of a test, extra ones included, points at the same file with the same
    // credentials; on odbc the driver name and the keyword for the database in the connection
    // string are set as well.
    void configure(Connection &c) const
    {
        c.setDatabase(m_path);
        c.setUserName(QStringLiteral("tester"));
        c.setPassword(password);
        if (odbc()) {
            c.setOdbcDriver(dbtest::odbcDriverName());
            c.setOdbcDatabaseKeyword(QStringLiteral("Database"));
        }
    }

    // Returns a connection that is not yet open; tests about opening, closing or the after-connect
    // event use these instead of conn() so that they make each open call themselves.
    std::unique_ptr<Connection> makeConnection() const
    {
        auto c = std::make_unique<Connection>(QString::fromLatin1(GetParam()));
        configure(*c);
        return c;
    }

    // The suite's main connection, opened on first use.
    Connection &conn()
    {
        // Lazy creation means a test that never calls conn() never opens it; once opened it stays
        // open for the rest of the test, and tests may change its map rules.
        if (!m_conn) {
            m_conn = makeConnection();
            m_conn->open();
        }
        return *m_conn;
    }

    // Runs a statement without a result set on the main connection and returns what Query::execute
    // reports as rows affected.
    int64_t exec(const QString &sql) { return exec(conn(), sql); }
    // Static overload so a lambda without access to the fixture, such as an after-connect handler,
    // can run SQL on the connection it is given.
    static int64_t exec(Connection &c, const QString &sql)
    {
        Query q(c);
        q.setSql(sql);
        return q.execute();
    }

    // Reads the single COUNT(*) row through field 0; the table name is joined to the SQL unquoted,
    // so it must be a plain identifier.
    int64_t count(const QString &table)
    {
        Query q(conn());
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        q.open();
        return q.field(0).asInteger();
    }

    // Braces and a semicolon: the connection string must quote it.
    const QString password = QStringLiteral("S3cr}t;pw");
    // Removed together with its contents when the fixture is destroyed, so the database file lasts
    // exactly one test.
    QTemporaryDir m_dir;
    QString m_path;
    // Declared after m_dir, so it is destroyed first and the connection goes away before the
    // directory and its file are removed.
    std::unique_ptr<Connection> m_conn;
};

// Checks that open and close can each be repeated without error and that a closed connection opens
// again.
TEST_P(DbBehaviour, OpensRunsAndClosesAgain)
{
    auto c = makeConnection();
    EXPECT_FALSE(c->connected());
    c->open();
    EXPECT_TRUE(c->connected());
    c->open(); // already open: nothing happens
    {
        Query q(*c);
        q.setSql(QStringLiteral("SELECT 41 + 1 AS ANSWER"));
        q.open();
        // Lookup by name ignores case: the column is aliased ANSWER and found as "answer".
        EXPECT_EQ(q.fieldByName(QStringLiteral("answer")).asInteger(), 42);
    }
    c->close();
    EXPECT_FALSE(c->connected());
    c->close(); // idempotent
    c->open();
    EXPECT_TRUE(c->connected());
}

// A name used twice, in two cases, is one parameter; names inside a string literal, a block
// comment or a line comment are not parameters at all.
TEST_P(DbBehaviour, RepeatedNamedParameterTakesOneValue)
{
    exec(QStringLiteral("CREATE TABLE P (A NUMBER(8,0), B NUMBER(8,0))"));
    exec(QStringLiteral("INSERT INTO P VALUES (1, 10)"));
    exec(QStringLiteral("INSERT INTO P VALUES (2, 20)"));
    exec(QStringLiteral("INSERT INTO P VALUES (3, 1)"));

    Query q(conn());
    q.addLine(QStringLiteral("SELECT ':V' AS T, A FROM P /* :W */"));
    q.addLine(QStringLiteral(" WHERE A = :V OR B = :v -- :Z"));
    q.addLine(QStringLiteral(" ORDER BY A"));
    // Only V is found: ':V' in quotes, :W in the block comment and :Z after -- are skipped, and :v
    // merges with :V.
    ASSERT_EQ(q.params().size(), 1u);
    EXPECT_EQ(q.params()[0].name(), QStringLiteral("V"));
    // Setting it through "v" fills the one parameter, so A = 1 matches row 1 and B = 1 matches row
    // 3 (A 3, B 1); row 2 matches neither.
    q.param(QStringLiteral("v")).setInt32(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // The quoted ':V' comes back as literal text, so nothing was substituted inside the string.
    EXPECT_EQ(q.fieldByName(QStringLiteral("T")).asString(), QStringLiteral(":V"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("A")).asInteger(), 1);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("A")).asInteger(), 3);
}

// One row of values for every parameter kind.
struct KindRow
{
    int id;
    int8_t i8;
    int16_t i16;
    int32_t i32;
    double dbl;
    // Passed to setCurrency as a whole count; the read-back check divides by 10000, so
    // -123456789012 is expected as -12345678.9012.
    int64_t currency; // ten-thousandths
    // A day number with a fraction; after setDate the DT column is expected to hold std::trunc of
    // it, so 45000.75 reads back as 45000.
    double date; // bound with setDate: the time is cut off
    // Bound with setDateTime and expected back unchanged, fraction of the day included.
    double dateTime;
    QString text;
    // May hold zero and 0xff bytes; the explicit length given to QByteArray keeps the embedded
    // zeros.
    QByteArray bytes;
};

// Three rows covering the limits of each integer width, long text, binary data and quote
// characters, then a row of typed nulls; all four are read back in ID order.
TEST_P(DbBehaviour, EveryParameterKindRoundTrips)
{
    exec(QStringLiteral("CREATE TABLE K (ID NUMBER(4,0), I8 NUMBER(3,0), I16 NUMBER(5,0), I32 NUMBER(10,0),"
                        " DBL NUMBER, CUR NUMBER(19,4), DT DATE, DTT DATE, S VARCHAR2(4000), B BLOB)"));
    // The fraction of a day for 06:15:30: 22530 seconds over 86400, about 0.26076.
    const double sixFifteen = (6 * 3600 + 15 * 60 + 30) / 86400.0;
    const QString accents = QStringLiteral("Ação — 'aspas' \"duplas\" ü 日本 €");
    // Row 1 holds each integer type's minimum and a negative currency, row 2 each maximum, 5000
    // characters and 3000 bytes, row 3 zeros and a string that would end the statement early if it
    // were pasted into the SQL instead of bound.
    const std::vector<KindRow> rows {
        { 1, std::numeric_limits<int8_t>::min(), std::numeric_limits<int16_t>::min(),
            std::numeric_limits<int32_t>::min(), -98765.4321, -123456789012LL, 45000.75, 45000.0 + sixFifteen, accents,
            QByteArray("\x00\x01\xff\x00", 4) },
        { 2, std::numeric_limits<int8_t>::max(), std::numeric_limits<int16_t>::max(),
            std::numeric_limits<int32_t>::max(), 6.02214076e23, 123456789012LL, -1.25, -1.25, QString(5000, u'x'),
            QByteArray(3000, '\x7f') },
        { 3, 0, 0, 0, 1e-300, 1, 2.0, 61.5, QStringLiteral("O'Brien; DROP TABLE K; --"), QByteArray("z") },
    };
    Query ins(conn());
    // One prepared statement reused for every row; each pass of the loop sets all ten parameters
    // before execute.
    ins.setSql(QStringLiteral("INSERT INTO K VALUES (:ID, :I8, :I16, :I32, :DBL, :CUR, :DT, :DTT, :S, :B)"));
    for (const KindRow &r : rows) {
        // The id is narrowed to int16_t for setInt16; ids 1 to 4 fit.
        ins.param(QStringLiteral("ID")).setInt16(int16_t(r.id));
        ins.param(QStringLiteral("I8")).setInt8(r.i8);
        ins.param(QStringLiteral("I16")).setInt16(r.i16);
        ins.param(QStringLiteral("I32")).setInt32(r.i32);
        ins.param(QStringLiteral("DBL")).setDouble(r.dbl);
        ins.param(QStringLiteral("CUR")).setCurrency(r.currency);
        ins.param(QStringLiteral("DT")).setDate(r.date);
        ins.param(QStringLiteral("DTT")).setDateTime(r.dateTime);
        ins.param(QStringLiteral("S")).setString(r.text);
        ins.param(QStringLiteral("B")).setBlob(r.bytes);
        // Each insert must report exactly one affected row.
        EXPECT_EQ(ins.execute(), 1);
    }
    // A row of typed nulls.
    ins.param(QStringLiteral("ID")).setInt16(4);
    // Each remaining parameter is made null with its own kind, so a null of that type is bound
    // rather than one without a type.
    for (auto [name, kind] :
        { std::pair { "I8", ParamKind::Int8 }, { "I16", ParamKind::Int16 }, { "I32", ParamKind::Int32 },
            { "DBL", ParamKind::Double }, { "CUR", ParamKind::Currency }, { "DT", ParamKind::Date },
            { "DTT", ParamKind::DateTime }, { "S", ParamKind::String }, { "B", ParamKind::Blob } })
        ins.param(QString::fromLatin1(name)).setNull(kind);
    EXPECT_EQ(ins.execute(), 1);

    Query q(conn());
    q.setSql(QStringLiteral("SELECT * FROM K ORDER BY ID"));
    q.open();
    // Four rows: the three from the table and the null row, which the loop below leaves current
    // after its third next().
    ASSERT_EQ(q.recordCount(), 4);
    for (const KindRow &r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(q.fieldByName(QStringLiteral("I8")).asInteger(), r.i8);
        EXPECT_EQ(q.fieldByName(QStringLiteral("I16")).asInteger(), r.i16);
        EXPECT_EQ(q.fieldByName(QStringLiteral("I32")).asInteger(), r.i32);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so 6.02214076e23 and 1e-300 need
        // not come back bit for bit.
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DBL")).asFloat(), r.dbl);
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("CUR")).asFloat(), double(r.currency) / 10000.0);
        // setDate drops the time of day: 45000.75 is expected as 45000 and -1.25 as -1, since
        // trunc rounds toward zero.
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DT")).asDateTime(), std::trunc(r.date));
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DTT")).asDateTime(), r.dateTime);
        EXPECT_EQ(q.fieldByName(QStringLiteral("S")).asString(), r.text);
        EXPECT_EQ(q.fieldByName(QStringLiteral("B")).asBytes(), r.bytes);
        q.next();
    }
    // The fourth row (ID 4) is now current; index 0 is ID, which is not null, so the check starts
    // at 1.
    for (int i = 1; i < q.fieldCount(); ++i)
        EXPECT_TRUE(q.field(i).isNull()) << q.field(i).name().toStdString();
}

// Applies oracleMapRules to the main connection and checks each column's field type and value; the
// end shows that an empty rule list leaves the driver's defaults.
TEST_P(DbBehaviour, MappingRulesPickTheFieldTypes)
{
    exec(QStringLiteral("CREATE TABLE M (N2 NUMBER(2,0), N4 NUMBER(4,0), N8 NUMBER(8,0), N10 NUMBER(10,2),"
                        " N12 NUMBER(12,0), D DATE, S VARCHAR2(10))"));
    // The check on D below expects this text as day number 45000 plus 22530/86400 for 06:15:30.
    exec(QStringLiteral("INSERT INTO M VALUES (-99, 9999, 99999999, 12345678.25, 999999999999,"
                        " '2023-03-15 06:15:30', 'x')"));
    // Rules are set on the connection before the query opens; reopening with other rules below
    // gives other field types.
    conn().setMapRules(oracleMapRules());
    Query q(conn());
    q.setSql(QStringLiteral("SELECT N2, N4, N8, N10, N12, D, S FROM M"));
    q.open();
    // Values are checked on both drivers, even where the ODBC driver reports the column as text.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N2")).asInteger(), -99);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N4")).asInteger(), 9999);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N8")).asInteger(), 99999999);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("N10")).asFloat(), 12345678.25);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N12")).asInteger(), 999999999999LL);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("D")).asDateTime(), 45000.0 + (6 * 3600 + 15 * 60 + 30) / 86400.0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("S")).asString(), QStringLiteral("x"));
    // DATE is recognised on both drivers (by its type name on ODBC).
    EXPECT_EQ(q.fieldByName(QStringLiteral("D")).dataType(), DataType::DateTimeStamp);
    EXPECT_EQ(q.fieldByName(QStringLiteral("D")).value().userType(), QMetaType::QDateTime);
    if (odbc())
        return; // the SQLite ODBC driver reports the NUMBER columns as text
    // With the rules, NUMBER(2,0) becomes SByte, (4,0) Int16, (8,0) Int32, a scale above zero
    // Double, and NUMBER(12,0), with no rule, stays BCD.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N2")).dataType(), DataType::SByte);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N4")).dataType(), DataType::Int16);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N8")).dataType(), DataType::Int32);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N10")).dataType(), DataType::Double);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N12")).dataType(), DataType::BCD);
    EXPECT_EQ(q.fieldByName(QStringLiteral("S")).dataType(), DataType::String);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N10")).precision(), 10);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N10")).scale(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N10")).value().userType(), QMetaType::Double);
    // An Int32 field is expected to hold its value as a LongLong QVariant, while the Double field
    // holds a double.
    EXPECT_EQ(q.fieldByName(QStringLiteral("N8")).value().userType(), QMetaType::LongLong);

    // Without rules every column keeps the driver's default.
    conn().setMapRules({});
    // Reopening the same Query rereads the column types under the now empty rules: NUMBER(2,0)
    // falls back to BCD, NUMBER(10,2) to FmtBCD and DATE to DateTime.
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N2")).dataType(), DataType::BCD);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N10")).dataType(), DataType::FmtBCD);
    EXPECT_EQ(q.fieldByName(QStringLiteral("D")).dataType(), DataType::DateTime);
}

// One all-null row of every column kind: each accessor gives its zero or empty value instead of
// throwing, and value() is an invalid QVariant.
TEST_P(DbBehaviour, NullsReadAsEmptyValues)
{
    exec(QStringLiteral("CREATE TABLE N (A NUMBER(8,0), B NUMBER(10,2), C DATE, D VARCHAR2(10), E BLOB)"));
    exec(QStringLiteral("INSERT INTO N VALUES (NULL, NULL, NULL, NULL, NULL)"));
    Query q(conn());
    q.setSql(QStringLiteral("SELECT * FROM N"));
    q.open();
    ASSERT_EQ(q.fieldCount(), 5);
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field &f = q.field(i);
        SCOPED_TRACE(f.name().toStdString());
        EXPECT_TRUE(f.isNull());
        EXPECT_FALSE(f.value().isValid());
        EXPECT_EQ(f.asFloat(), 0.0);
        EXPECT_EQ(f.asInteger(), 0);
        EXPECT_EQ(f.asString(), QString());
        EXPECT_EQ(f.asDateTime(), 0.0);
        EXPECT_TRUE(f.asBytes().isEmpty());
    }
}

// Computed decimals read as the database's NUMBER would print them, not as
// the shortest text of their nearest double.
TEST_P(DbBehaviour, ComputedNumbersReadAsTextWithFifteenSignificantDigits)
{
    // Declared scale 3, yet the expected sum 133.3215 shows that 131.3215 is stored with its
    // fourth decimal.
    exec(QStringLiteral("CREATE TABLE W (A NUMBER(10,3), B NUMBER(10,3))"));
    exec(QStringLiteral("INSERT INTO W VALUES (131.3215, 2)"));
    exec(QStringLiteral("INSERT INTO W VALUES (0.1, 0.2)"));
    exec(QStringLiteral("INSERT INTO W VALUES (2.5, 0.75)"));
    exec(QStringLiteral("INSERT INTO W VALUES (-0.5, 0.5)"));
    Query q(conn());
    q.setSql(QStringLiteral("SELECT A * B AS P, A + B AS S, A / B AS Q FROM W"));
    q.open();
    // Each row lists product, sum and quotient: 0.1 * 0.2 reads as 0.02 rather than the longer
    // text of its double, and 2.5 / 0.75 is cut at fifteen significant digits as 3.33333333333333.
    const char *expected[][3] = {
        { "262.643", "133.3215", "65.66075" },
        { "0.02", "0.3", "0.5" },
        { "1.875", "3.25", "3.33333333333333" },
        { "-0.25", "0", "-1" },
    };
    // No ORDER BY is given; the loop expects the rows in the order they were inserted.
    for (const auto &row : expected) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(q.field(c).asString(), QLatin1String(row[c])) << q.field(c).name().toStdString();
        q.next();
    }
}

// One mebibyte of pseudo-random bytes from a fixed seed, so a failure repeats with the same data;
// any byte value, zero included, can occur.
TEST_P(DbBehaviour, BlobOfOneMebibyteRoundTrips)
{
    exec(QStringLiteral("CREATE TABLE L (ID NUMBER(4,0), DATA BLOB)"));
    // Qt::Uninitialized skips the zero fill, since the loop below overwrites every byte.
    QByteArray data(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(20240229);
    for (char &b : data)
        b = char(random.bounded(256));
    Query ins(conn());
    ins.setSql(QStringLiteral("INSERT INTO L (ID, DATA) VALUES (1, :DATA)"));
    ins.param(QStringLiteral("DATA")).setBlob(data);
    ins.execute();
    Query q(conn());
    q.setSql(QStringLiteral("SELECT DATA FROM L WHERE ID = 1"));
    q.open();
    const QByteArray back = q.fieldByName(QStringLiteral("DATA")).asBytes();
    EXPECT_EQ(back.size(), data.size());
    // With == under EXPECT_TRUE, a failure reports no dump of the two mebibyte arrays.
    EXPECT_TRUE(back == data);
    // No odbc() guard: the declared BLOB column is expected as DataType::Blob on both drivers.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).dataType(), DataType::Blob);
}

TEST_P(DbBehaviour, ABlobReadAsTextKeepsEveryByte)
{
    exec(QStringLiteral("CREATE TABLE Z (ID NUMBER(4,0), DATA BLOB)"));
    Query ins(conn());
    ins.setSql(QStringLiteral("INSERT INTO Z (ID, DATA) VALUES (1, :DATA)"));
    // Five bytes with a zero in the middle; the explicit length keeps QByteArray from stopping at
    // the zero.
    ins.param(QStringLiteral("DATA")).setBlob(QByteArray("ab\0cd", 5));
    ins.execute();
    Query q(conn());
    q.setSql(QStringLiteral("SELECT DATA FROM Z WHERE ID = 1"));
    q.open();
    // A NUL byte is a character like any other, not the end of the text.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asString(), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
}

// Three failures, an unknown table on open, a primary-key clash on execute and a syntax error,
// each thrown as DbError with the database's own text in its message.
TEST_P(DbBehaviour, ErrorsCarryTheDatabaseMessage)
{
    Query q(conn());
    q.setSql(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: NO_SUCH_TABLE"))) << e.what();
        // what() and message() carry the same text, so either one gives the full database message.
        EXPECT_EQ(std::string(e.what()), e.message().toStdString());
    }
    // A failed open leaves the query closed.
    EXPECT_FALSE(q.isOpen());

    exec(QStringLiteral("CREATE TABLE U (ID NUMBER(4,0) PRIMARY KEY)"));
    Query ins(conn());
    ins.setSql(QStringLiteral("INSERT INTO U VALUES (:ID)"));
    ins.param(QStringLiteral("ID")).setInt32(1);
    ins.execute();
    try {
        // The same ID 1 a second time breaks the primary key.
        ins.execute();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE constraint failed"))) << e.what();
    }
    // The statement that failed runs again with another value.
    ins.param(QStringLiteral("ID")).setInt32(2);
    // The failed statement is reused with a new value; a count of 2 shows the failed insert added
    // no row.
    EXPECT_EQ(ins.execute(), 1);
    EXPECT_EQ(count(QStringLiteral("U")), 2);

    // setSql replaces the statement of q, which is still usable after its failed open.
    q.setSql(QStringLiteral("SELEC 1"));
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("syntax error"))) << e.what();
    }
}

// The handler runs once per real opening; an open() while already connected does not fire it, so
// three open, open, close cycles give three calls and three rows.
TEST_P(DbBehaviour, AfterConnectRunsOnEveryOpening)
{
    exec(QStringLiteral("CREATE TABLE LOGINS (N NUMBER(4,0))"));
    int calls = 0;
    auto c = makeConnection();
    // calls is captured by reference and also used as the inserted value, so the rows hold 1, 2
    // and 3.
    c->setAfterConnect([&calls](Connection &opened) {
        ++calls;
        // The connection is usable inside its event.
        Query q(opened);
        q.setSql(QStringLiteral("INSERT INTO LOGINS VALUES (:N)"));
        q.param(QStringLiteral("N")).setInt32(calls);
        q.execute();
    });
    for (int i = 0; i < 3; ++i) {
        c->open();
        c->open(); // no second event while open
        c->close();
    }
    EXPECT_EQ(calls, 3);
    // Counted through the main connection, which sees the rows written through c because both use
    // the same file.
    EXPECT_EQ(count(QStringLiteral("LOGINS")), 3);
}

// An error from the after-connect handler leaves open() and leaves the connection closed; with the
// handler cleared, the same connection and query work again.
TEST_P(DbBehaviour, FailingAfterConnectFailsTheOpening)
{
    auto c = makeConnection();
    // Uses the static exec overload, as the lambda captures nothing.
    c->setAfterConnect([](Connection &opened) { exec(opened, QStringLiteral("DELETE FROM NO_SUCH_ROLE_TABLE")); });
    // The query is bound to c before c is open, and its open() fails while c is closed.
    Query q(*c);
    q.setSql(QStringLiteral("SELECT 1 AS X"));
    try {
        c->open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: NO_SUCH_ROLE_TABLE"))) << e.what();
    }
    EXPECT_FALSE(c->connected());
    EXPECT_THROW(q.open(), DbError);

    // Any exception closes it too.
    c->setAfterConnect([](Connection &) { throw std::runtime_error("set-up refused"); });
    // An exception that is not a DbError comes out of open() with its own type, not wrapped in
    // DbError.
    EXPECT_THROW(c->open(), std::runtime_error);
    EXPECT_FALSE(c->connected());

    // nullptr removes the handler, so open() runs no set-up step.
    c->setAfterConnect(nullptr);
    c->open();
    // The same q that failed above opens once c is connected again.
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_P(DbBehaviour, PasswordNeverInErrorTexts)
{
    // Checks both the QString message and the std::string from what().
    auto expectNoPassword = [this](const DbError &e) {
        EXPECT_FALSE(e.message().contains(password)) << e.what();
        EXPECT_EQ(std::string(e.what()).find(password.toStdString()), std::string::npos);
    };
    // Messages are built without secrets, not masked afterwards: a set-up
    // step's error reaches the caller whole even when the password is a
    // letter it contains (masking every "e" would mangle it and give the
    // password away).
    auto c = makeConnection();
    c->setPassword(QStringLiteral("e"));
    c->setAfterConnect([](Connection &) { throw DbError(QStringLiteral("login refused: the role needs a grant")); });
    try {
        c->open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        // Exact equality: not one character of the handler's message may be replaced, though it
        // contains the password "e".
        EXPECT_EQ(e.message(), QStringLiteral("login refused: the role needs a grant"));
    }

    // The driver's own failure to connect.
    auto bad = makeConnection();
    // Each driver gets its own way to fail: on odbc a driver name that is not registered, on
    // sqlite a database file that was never created in the temporary directory.
    if (odbc())
        bad->setOdbcDriver(QStringLiteral("No Such ODBC Driver"));
    else
        bad->setDatabase(m_dir.filePath(QStringLiteral("missing.db")));
    try {
        bad->open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        expectNoPassword(e);
        // The message must still say something, so the check cannot pass on an empty text.
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// execute() reports the changes of that statement only: CREATE TABLE and SELECT give 0 even right
// after an UPDATE of three rows.
TEST_P(DbBehaviour, ExecuteReturnsRowsAffected)
{
    EXPECT_EQ(exec(QStringLiteral("CREATE TABLE R (A NUMBER(4,0))")), 0);
    EXPECT_EQ(exec(QStringLiteral("INSERT INTO R VALUES (1)")), 1);
    exec(QStringLiteral("INSERT INTO R VALUES (2)"));
    exec(QStringLiteral("INSERT INTO R VALUES (3)"));
    // All three rows change: 1, 2 and 3 become 11, 12 and 13.
    EXPECT_EQ(exec(QStringLiteral("UPDATE R SET A = A + 10")), 3);
    // Neither a change of schema nor a query repeats the count of the last update.
    EXPECT_EQ(exec(QStringLiteral("CREATE TABLE R2 (A NUMBER(4,0))")), 0);
    EXPECT_EQ(exec(QStringLiteral("SELECT * FROM R")), 0);
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM R WHERE A > 100")), 0);
    // A > 11 removes 12 and 13, giving 2; the earlier A > 100 matched none.
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM R WHERE A > 11")), 2);
}

// open() accepts only statements that return rows; the INSERT is refused and, as the zero count
// shows, never run.
TEST_P(DbBehaviour, OpenRefusesAStatementWithoutRowsBeforeRunningIt)
{
    exec(QStringLiteral("CREATE TABLE W (A NUMBER(4,0))"));
    Query q(conn());
    q.setSql(QStringLiteral("INSERT INTO W VALUES (1)"));
    EXPECT_THROW(q.open(), DbError);
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(count(QStringLiteral("W")), 0);
}

TEST_P(DbBehaviour, NavigationOverTheFetchedRows)
{
    exec(QStringLiteral("CREATE TABLE V (A NUMBER(4,0))"));
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO V VALUES (%1)").arg(i * 10));
    Query q(conn());
    q.setSql(QStringLiteral("SELECT A FROM V ORDER BY A"));
    q.open();
    // A reference kept across moves; after each navigation call it shows the current row's value.
    Field &a = q.field(0);
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.recNo(), 0);
    // On the first row bof is already true, while eof stays false until a move past the last row;
    // otherwise the loop below would stop before reading 30.
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    std::vector<int64_t> seen;
    while (!q.eof()) {
        seen.push_back(a.asInteger());
        q.next();
    }
    EXPECT_EQ(seen, (std::vector<int64_t> { 10, 20, 30 }));
    // Running off the end keeps the last row current.
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(a.asInteger(), 30);
    q.prior();
    // prior() from the eof state goes to row 1 and clears eof.
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(a.asInteger(), 20);
    q.first();
    EXPECT_TRUE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(a.asInteger(), 10);
    q.last();
    // Unlike next() onto the last row, last() sets eof at once, as first() sets bof.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(a.asInteger(), 30);
    q.moveTo(1);
    EXPECT_EQ(q.recNo(), 1);
    // cell(row, column) reads any fetched row without moving: row 2, column 0 is 30 while recNo
    // stays 1.
    EXPECT_EQ(q.cell(2, 0).toLongLong(), 30);
    // Rows count from 0, so 3 is one past the end for both moveTo and cell.
    EXPECT_THROW(q.moveTo(3), DbError);
    EXPECT_THROW(q.cell(3, 0), DbError);

    q.setSql(QStringLiteral("SELECT A FROM V WHERE A > 100"));
    // An empty result: the query is open with no rows, both ends are true, recNo is -1 and fields
    // read as null.
    q.open();
    EXPECT_TRUE(q.isOpen());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), -1);
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(q.field(0).isNull());
    q.close();
    EXPECT_FALSE(q.isOpen());
    // close() also drops the field list, so fieldCount goes to 0.
    EXPECT_EQ(q.fieldCount(), 0);
}

// Duplicate column names: the second ALPHA, equal to Alpha but for case, gets the suffix _1;
// lookups ignore case.
TEST_P(DbBehaviour, FieldsByNameAndPosition)
{
    Query q(conn());
    q.setSql(QStringLiteral("SELECT 1 AS Alpha, 'b' AS beta, 2 AS ALPHA"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList { "Alpha", "beta", "ALPHA_1" }));
    EXPECT_EQ(q.fieldByName(QStringLiteral("alpha")).index(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("BETA")).asString(), QStringLiteral("b"));
    EXPECT_EQ(q.field(2).asInteger(), 2);
    // findField gives nullptr for an unknown name, while fieldByName throws a DbError whose
    // message names the column.
    EXPECT_EQ(q.findField(QStringLiteral("gamma")), nullptr);
    try {
        q.fieldByName(QStringLiteral("gamma"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("gamma")));
    }
    // Valid positions run from 0 to fieldCount() - 1; 3 and -1 both throw.
    EXPECT_THROW(q.field(3), DbError);
    EXPECT_THROW(q.field(-1), DbError);
}

// Provider flags and required, changed by the caller, persist through close and reopen of the same
// SQL, while another statement gets fresh fields.
TEST_P(DbBehaviour, ProviderFlagsAndRequiredSurviveAReopen)
{
    Query q(conn());
    q.setSql(QStringLiteral("SELECT 1 AS K, 2 AS V"));
    q.open();
    Field &k = q.fieldByName(QStringLiteral("K"));
    // Defaults of a new field: InUpdate and InWhere set, required false.
    EXPECT_EQ(k.providerFlags(), unsigned(ProviderFlag::InUpdate) | unsigned(ProviderFlag::InWhere));
    EXPECT_FALSE(k.required());
    k.setProviderFlags(unsigned(ProviderFlag::InWhere) | unsigned(ProviderFlag::InKey));
    k.setRequired(true);
    q.close();
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("K")), &k); // the same field object: references held stay good
    EXPECT_EQ(q.fieldByName(QStringLiteral("K")).providerFlags(),
        unsigned(ProviderFlag::InWhere) | unsigned(ProviderFlag::InKey));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("K")).required());
    EXPECT_FALSE(q.fieldByName(QStringLiteral("V")).required());
    q.setSql(QStringLiteral("SELECT 1 AS K"));
    q.open();
    // After setSql with other SQL, K starts again with required false.
    EXPECT_FALSE(q.fieldByName(QStringLiteral("K")).required()); // another statement starts afresh
}

// Closing the connection closes its open queries; once it is open again the same query reopens,
// and after the connection is destroyed every use of the query throws DbError.
TEST_P(DbBehaviour, ClosingTheConnectionClosesItsQueriesAndAQueryMayOutliveIt)
{
    auto c = makeConnection();
    c->open();
    Query q(*c);
    q.setSql(QStringLiteral("SELECT 7 AS X"));
    q.open();
    c->close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.open(), DbError);
    c->open();
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 7);
    // reset() destroys the connection while q still refers to it.
    c.reset();
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.open(), DbError);
    EXPECT_THROW(q.execute(), DbError);
    EXPECT_THROW(q.connection(), DbError);
    // q is destroyed after its connection: nothing to release twice.
}

// A row inserted through the main connection is visible to a second connection opened before the
// insert, without an explicit commit.
TEST_P(DbBehaviour, EachStatementCommitsOnItsOwn)
{
    exec(QStringLiteral("CREATE TABLE C (A NUMBER(4,0))"));
    auto other = makeConnection();
    other->open();
    exec(QStringLiteral("INSERT INTO C VALUES (5)"));
    Query q(*other);
    q.setSql(QStringLiteral("SELECT A FROM C"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 5);
}

// One prepared insert run 100 times with strings of one letter and length i % 17; i = 20 gives
// "uuu", and each row must hold its own values, none left from the previous binding.
TEST_P(DbBehaviour, AReusedStatementBindsFreshValuesEachTime)
{
    exec(QStringLiteral("CREATE TABLE S (ID NUMBER(8,0), T VARCHAR2(200))"));
    Query ins(conn());
    ins.setSql(QStringLiteral("INSERT INTO S VALUES (:ID, :T)"));
    for (int i = 0; i < 100; ++i) {
        ins.param(QStringLiteral("ID")).setInt32(i);
        // i = 0 and i = 17 both give an empty string.
        ins.param(QStringLiteral("T")).setString(QString(i % 17, QChar(char16_t(u'a' + i % 26))));
        ins.execute();
    }
    Query q(conn());
    q.setSql(QStringLiteral("SELECT ID, T FROM S ORDER BY ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 100);
    // ASSERT stops at the first wrong row, so one mismatch does not bring a hundred failures.
    for (int i = 0; i < 100; ++i, q.next()) {
        ASSERT_EQ(q.field(0).asInteger(), i);
        ASSERT_EQ(q.field(1).asString(), QString(i % 17, QChar(char16_t(u'a' + i % 26))));
    }
}

// Every parameter in the SQL needs a value before open; asking for a name the SQL lacks throws,
// while findParam returns nullptr.
TEST_P(DbBehaviour, ParametersMustBeKnownAndSet)
{
    Query q(conn());
    q.setSql(QStringLiteral("SELECT :FIRST AS X"));
    try {
        // FIRST was never set, so open fails with a message naming it.
        q.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FIRST"))) << e.what();
    }
    EXPECT_THROW(q.param(QStringLiteral("SECOND")), DbError);
    EXPECT_EQ(q.findParam(QStringLiteral("second")), nullptr);
    // Lookup ignores case: "first" sets FIRST.
    q.param(QStringLiteral("first")).setString(QStringLiteral("ok"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ok"));
    // A day number no calendar holds is refused before anything runs.
    q.param(QStringLiteral("first")).setDateTime(std::numeric_limits<double>::quiet_NaN());
    try {
        // The NaN is accepted by setDateTime and rejected by open, with the text below in the
        // message.
        q.open();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("data fora do intervalo"))) << e.what();
    }
}

// Runs each TEST_P once per driver; the name generator uses the driver string, so test names end
// in /sqlite or /odbc.
INSTANTIATE_TEST_SUITE_P(Drivers, DbBehaviour, testing::Values("sqlite", "odbc"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
