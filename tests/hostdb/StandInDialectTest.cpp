// The stand-in through the database-access layer: login, the module's
// session set-up, USER, the role gate on translated statements, and the
// selection-list table shared by nothing but its own connection.
#include "ModuleConnection.h"
#include "TestDatabase.h"

#include "platform/db/Error.h"
#include "platform/hostdb/FaultSwitch.h"
#include "platform/hostdb/StandInDialect.h"

#include <gtest/gtest.h>

using namespace hostdbtest;
using platform::db::Connection;
using platform::db::DbError;
using platform::db::Query;

namespace {

// Returns an empty string when the opening works, so a success compares equal to QString(). The
// opened connection is dropped right away.
QString openError(const QString &path, const QString &user, const QString &password, const QString &role)
{
    try {
        openModuleConnection(path, 1, user, password, role);
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

class StandIn : public testing::Test
{
protected:
    // Two companies, so the role check at the end of TablesNeedTheRole can expect a count of 2.
    void SetUp() override
    {
        db.exec(
            QStringLiteral("INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B')"));
    }
    // Gives the first column of the first row, or an invalid QVariant when the query returns no
    // rows.
    QVariant value(Connection &c, const QString &sql)
    {
        Query q(c);
        q.setSql(sql);
        q.open();
        return q.recordCount() ? q.field(0).value() : QVariant();
    }
    TestDatabase db;
};

TEST_F(StandIn, LoginFailuresAreOraclesWithoutThePassword)
{
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    struct
    {
        QString user, password;
    } cases[] = { { kUser, QStringLiteral("wrong-password") }, { QStringLiteral("nobody"), kPassword },
        { kUser, kPassword.toUpper() }, { QString(QLatin1String("")), QString(QLatin1String("")) } };
    for (const auto &c : cases) {
        const QString error = openError(db.path(), c.user, c.password, kRolePassword);
        EXPECT_TRUE(error.contains(denied)) << qPrintable(error);
        // The password check is skipped when it is empty, because every string contains the empty
        // string.
        EXPECT_FALSE(!c.password.isEmpty() && error.contains(c.password));
    }
    EXPECT_EQ(openError(db.path(), kUser.toUpper(), kPassword, kRolePassword), QString()) << "names ignore case";
}

TEST_F(StandIn, WrongRolePasswordFailsTheOpening)
{
    const QString error = openError(db.path(), kUser, kPassword, QStringLiteral("WRBVK5VBSX9PVYMAWSI217544172U"));
    EXPECT_TRUE(error.contains(QStringLiteral("ORA-01979"))) << qPrintable(error);
    EXPECT_FALSE(error.contains(QStringLiteral("WRBVK5VBSX9PVYMAWSI217544172U"))) << "no password in error texts";
}

TEST_F(StandIn, AFileThatIsNoStandInIsRefused)
{
    const QString other = db.dir() + QStringLiteral("/plain.db");
    {
        // A plain SQLite file with one ordinary table, opened through the access layer's own
        // wrapper, has to be refused with the Portuguese message.
        platform::hostdb::detail::Database plain(other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        platform::hostdb::detail::exec(plain.handle(), "CREATE TABLE T (X)");
    }
    EXPECT_TRUE(openError(other, kUser, kPassword, kRolePassword).contains(QStringLiteral("não é um banco de dados substituto do sistema")));
}

TEST_F(StandIn, SessionSetUpGivesUserCompanyAndDateFormat)
{
    // The second argument is the default company, which the session set-up makes the package's
    // current company.
    auto c = openModuleConnection(db.path(), 2);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("TESTER"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT NEXOR.PKG_NEXOR.GET_EMPRESA FROM DUAL")).toDouble(), 2);
    // After the NLS procedure a DATE turns into text as dd/mm/yyyy.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT TO_CHAR(TO_DATE('2024-03-05', 'YYYY-MM-DD')) FROM DUAL")).toString(),
        QStringLiteral("05/03/2024"));
    // A company the package rejects leaves the session's company.
    EXPECT_THROW(execute(*c, QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(77); END;")), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT NEXOR.PKG_NEXOR.GET_EMPRESA FROM DUAL")).toDouble(), 2);
}

TEST_F(StandIn, UnknownDefaultCompanyFailsTheOpening)
{
    try {
        // Only companies 1 and 2 exist, so 55 is unknown and the opening itself must fail.
        openModuleConnection(db.path(), 55);
        FAIL() << "opened";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-20001"))) << qPrintable(e.message());
    }
}

TEST_F(StandIn, TablesNeedTheRole)
{
    // Built by hand, without openModuleConnection, so the session is logged in but the role has
    // not been enabled.
    Connection c(QStringLiteral("sqlite"));
    c.setDialect(platform::hostdb::makeStandInDialect());
    c.setDatabase(db.path());
    c.setUserName(kUser);
    c.setPassword(kPassword);
    c.open(); // no session set-up: logged in, role not enabled
    EXPECT_THROW(value(c, QStringLiteral("SELECT COUNT(*) FROM NEXOR_FIS.EMPRESA")), DbError);
    EXPECT_THROW(execute(c, QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = 1")), DbError);
    // DUAL stays open without the role, so the refusals above come from the role gate and not from
    // the login.
    EXPECT_EQ(value(c, QStringLiteral("SELECT 1 FROM DUAL")).toInt(), 1);
    EXPECT_THROW(execute(c, QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY WRONG")), DbError);
    EXPECT_THROW(value(c, QStringLiteral("SELECT COUNT(*) FROM NEXOR_FIS.EMPRESA")), DbError);
    execute(c, QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ") + kRolePassword);
    EXPECT_EQ(value(c, QStringLiteral("SELECT COUNT(*) FROM NEXOR_FIS.EMPRESA")).toInt(), 2);
}

TEST_F(StandIn, SelectionListRowsBelongToTheirConnection)
{
    auto a = openModuleConnection(db.path());
    auto b = openModuleConnection(db.path());
    // Inserting the same key and value twice gives two rows, so the table keeps no uniqueness.
    insertList(*a, 2, 101);
    insertList(*a, 2, 101); // the same value twice: two rows
    insertList(*b, 3, QStringLiteral("UE"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM NEXOR.CLAUSULA_IN");
    EXPECT_EQ(value(*a, count).toInt(), 2);
    EXPECT_EQ(value(*b, count).toInt(), 1);
    // Connection b deletes key 2, but a still counts 2 rows, because each session sees only its
    // own rows.
    execute(*b, QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = 2"));
    EXPECT_EQ(value(*a, count).toInt(), 2) << "another session's delete does not reach these rows";
    // Rows survive the connection's automatic commits, and go with the session.
    execute(*a, QStringLiteral("UPDATE NEXOR.CLAUSULA_IN SET NUMERO = 102 WHERE CHAVE = 2"));
    // Both of a's rows now hold 102, so the sum is 102 + 102 = 204. This shows the rows outlived
    // the update's automatic commit.
    EXPECT_EQ(value(*a, QStringLiteral("SELECT SUM(NUMERO) FROM NEXOR.CLAUSULA_IN")).toInt(), 204);
    a->close();
    // Reopening starts a new session, so the rows inserted before it are gone.
    a->open();
    EXPECT_EQ(value(*a, count).toInt(), 0);
}

TEST_F(StandIn, EmptyStringBindsAsNull)
{
    auto c = openModuleConnection(db.path());
    insertList(*c, 3, QString(QLatin1String("")));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM NEXOR.CLAUSULA_IN WHERE CARACTER IS NULL")).toInt(), 1);
}

// The fault switch that the window's fault tests stand on: counting across
// connections, one failure, a drop that holds for its connection alone until
// it is reopened, and an idle switch that keeps nothing.
TEST_F(StandIn, TheFaultSwitchFailsTheNthStatementOrDropsItsConnectionOnly)
{
    using platform::hostdb::FaultSwitch;
    FaultSwitch &faults = FaultSwitch::instance();
    const QString one = QStringLiteral("SELECT 1 FROM DUAL");
    auto a = openModuleConnection(db.path());
    auto b = openModuleConnection(db.path());
    const auto runs = [&](Connection &c) {
        try {
            value(c, one);
            return QString();
        } catch (const DbError &e) {
            return e.message();
        }
    };

    value(*a, one);
    EXPECT_EQ(faults.statementsSeen(), 0) << "idle, it keeps nothing";

    faults.arm(FaultSwitch::Kind::FailStatement, 3, QStringLiteral("ORA-01089: falha"));
    EXPECT_EQ(runs(*a), QString());
    EXPECT_EQ(runs(*b), QString());
    EXPECT_EQ(runs(*a), QStringLiteral("ORA-01089: falha")) << "the third statement, whatever its connection";
    EXPECT_TRUE(faults.fired());
    EXPECT_EQ(runs(*a), QString()) << "once";
    // Records all four statements, the failed one included.
    EXPECT_EQ(faults.statements(), QStringList({ one, one, one, one }));

    // Drops the connection that runs the next statement. That connection then reports end-of-file
    // once and "not connected" after that.
    faults.arm(FaultSwitch::Kind::DropConnection, 1);
    EXPECT_EQ(runs(*b), QStringLiteral("ORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(runs(*b), QStringLiteral("ORA-03114: not connected to ORACLE"));
    EXPECT_EQ(runs(*a), QString()) << "the other connection lives";
    faults.reset();
    // reset disarms the switch but does not bring b back; only close and open do.
    EXPECT_EQ(runs(*b), QStringLiteral("ORA-03114: not connected to ORACLE")) << "lost until reopened";
    b->close();
    b->open();
    EXPECT_EQ(runs(*b), QString());
    // Statements run after the reset are not counted, so an idle switch holds nothing.
    EXPECT_EQ(faults.statementsSeen(), 0);
}

} // namespace
