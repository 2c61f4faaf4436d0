// Session of the stand-in on a raw SQLite connection: the role gate, the
// stored packages and the per-session selection-list table.
#include "TestDatabase.h"

#include "platform/hostdb/HostSession.h"

#include <gtest/gtest.h>

using namespace hostdbtest;
using platform::db::DbError;
using platform::hostdb::HostSession;

namespace {

// Hand-made rows read by the packages.
const char *const kPackageRows = R"(
INSERT INTO NEXOR_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz'), (2, 'Filial'), (3, 'Outra');
INSERT INTO NEXOR__USUARIO_EMPRESA VALUES ('TESTER', 1), ('TESTER', 2), ('OTHER', 3);
INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES
  (1, 'UE', 'P', 1, 1), (2, 'HIL', 'P', 1, 1), (3, 'CHI', 'P', 1, 2), (6, 'MI', 'P', 1, 9), (8, 'CHL', 'P', 1, NULL);
INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO VALUES
  (100, 'A', 1), (100, 'A', 6), (100, 'A', 8), (100, 'B', 3), (100, 'B', 6),
  (102, 'A', 2), (102, 'A', 1);
INSERT INTO NEXOR_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, PONTO_CONTROLE, BANDA, CODIGO_ANOMALIA) VALUES
  (1, 100, 'PH', 'A', '12'), (2, 100, 'PH', 'A', '5'), (3, 100, 'PH', NULL, '3'), (4, 100, 'PH', 'B', '7'),
  (5, 100, 'PH', 'B', '5'), (6, 100, 'CARC', 'A', '1'), (7, 100, 'PH', 'A', '5'),
  (8, 101, 'PH', 'B', ' '),
  (9, 103, 'PH', NULL, 'X1'), (10, 103, 'PH', NULL, '20'), (11, 103, 'PH', NULL, '3'), (12, 103, 'PH', 'A', NULL);
INSERT INTO NEXOR_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (200, 'João Silva');
INSERT INTO NEXOR_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, NOME) VALUES (300, 200, 'Fazenda Santa Fé');
INSERT INTO NEXOR_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL)
  VALUES (50, 1, 200, 300), (51, 1, 200, NULL);
INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO) VALUES
  (10, 1, '2024-03-05 00:00:00', 50), (11, 2, '2024-03-05 00:00:00', 51);
)";

// Each test gets a fresh test database filled with kPackageRows, a raw SQLite connection to it and
// a session installed on that connection for kUser; no role is set, so the host tables start
// closed.
class HostSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The rows go in through t's own connection before raw is opened and the session
        // installed, so writing them does not depend on the role gate.
        t.exec(QString::fromUtf8(kPackageRows));
        raw = t.openRaw();
        session = HostSession::install(raw.handle(), kUser);
    }
    // Runs before the members are destroyed, so the session is closed while raw's handle is still
    // open.
    void TearDown() override { session->close(); }
    sqlite3 *db() { return raw.handle(); }
    // Reads one value through scalar on the raw connection.
    QVariant value(const QString &sql) { return scalar(db(), sql); }

    TestDatabase t;
    platform::hostdb::detail::Database raw;
    std::shared_ptr<HostSession> session;
};

// Before the role is set, reads and writes on host tables alike fail while a statement on no table
// runs; a wrong password or another role leaves the gate shut, and only the right role and
// kRolePassword open it.
TEST_F(HostSessionTest, HostTablesAreClosedUntilTheRoleIsSet)
{
    const QStringList gated = {
        QStringLiteral("SELECT COUNT(*) FROM NEXOR_FIS__EMPRESA"),
        QStringLiteral("SELECT SIGLA FROM NEXOR_PEC__DESTINO_ABATE"),
        QStringLiteral("INSERT INTO NEXOR__CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"),
        QStringLiteral("DELETE FROM NEXOR__CLAUSULA_IN WHERE CHAVE = 1"),
        QStringLiteral("UPDATE NEXOR_PEC__LOTE_ABATE SET SEQUENCIA = 3"),
    };
    for (const QString &sql : gated)
        EXPECT_FALSE(errorOf(db(), sql).isEmpty()) << qPrintable(sql);
    EXPECT_EQ(value(QStringLiteral("SELECT 1 + 1")).toInt(), 2) << "statements on no table still run";

    // A wrong password or another role changes nothing.
    EXPECT_THROW(session->setRole(QStringLiteral("NEXOR_USER"), QStringLiteral("wrong")), DbError);
    EXPECT_THROW(session->setRole(QStringLiteral("DBA"), kRolePassword), DbError);
    EXPECT_FALSE(session->roleEnabled());
    EXPECT_FALSE(errorOf(db(), gated.first()).isEmpty());

    // The role name is given in lower case here and still accepted, so role names are matched
    // without regard to case.
    session->setRole(QStringLiteral("nexor_user"), kRolePassword);
    EXPECT_TRUE(session->roleEnabled());
    for (const QString &sql : gated)
        EXPECT_EQ(errorOf(db(), sql), QString()) << qPrintable(sql);
}

// The messages carry the Oracle code and text with the role name in upper case, so 'dba' is
// reported as 'DBA', and never include the password that was tried.
TEST_F(HostSessionTest, RoleErrorsAreOraclesMessagesWithoutThePassword)
{
    try {
        session->setRole(QStringLiteral("NEXOR_USER"), QStringLiteral("WRONGPASSWORD"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01979: missing or invalid password for role 'NEXOR_USER'"));
    }
    try {
        session->setRole(QStringLiteral("dba"), kRolePassword);
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01924: role 'DBA' not granted or does not exist"));
    }
}

// The ORA__ account tables stay refused after the role is enabled, for reads, counts, deletes and
// inserts alike.
TEST_F(HostSessionTest, AccountTablesStayClosedWithTheRole)
{
    session->setRole(QStringLiteral("NEXOR_USER"), kRolePassword);
    for (const char *sql : { "SELECT HASH FROM ORA__USERS", "SELECT COUNT(*) FROM ORA__ROLES",
             "DELETE FROM ORA__ROLE_GRANTS", "INSERT INTO ORA__USERS VALUES ('X', x'00', x'00', 1)" })
        EXPECT_FALSE(errorOf(db(), QLatin1String(sql)).isEmpty()) << sql;
}

// The company starts at 0; 2.0 is accepted and read back as the integer 2, an unknown code gives
// ORA-20001, 1.5 and NULL fail too, and a refused call leaves the earlier company; 0 is accepted
// though the rows have no company 0.
TEST_F(HostSessionTest, CompanyStartsAtZeroAndRejectsUnknownCodes)
{
    const QString get = QStringLiteral("SELECT NEXOR__PKG_NEXOR__GET_EMPRESA()");
    EXPECT_EQ(value(get).toLongLong(), 0);
    value(QStringLiteral("SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(2.0)"));
    EXPECT_EQ(value(get).toLongLong(), 2);
    EXPECT_EQ(value(get).userType(), QMetaType::LongLong) << "a whole company code reads as a whole number";
    EXPECT_EQ(errorOf(db(), QStringLiteral("SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(99)")),
        QStringLiteral("ORA-20001: Empresa 99 não cadastrada."));
    EXPECT_FALSE(errorOf(db(), QStringLiteral("SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(1.5)")).isEmpty());
    EXPECT_FALSE(errorOf(db(), QStringLiteral("SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(NULL)")).isEmpty());
    EXPECT_EQ(value(get).toLongLong(), 2) << "a rejected company leaves the session's company";
    value(QStringLiteral("SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(0)"));
    EXPECT_EQ(value(get).toLongLong(), 0);
}

TEST_F(HostSessionTest, CompanyPermissionFollowsTheUserCompanyTable)
{
    // Only 1 and 2 give 1: the rows link TESTER to companies 1 and 2 and OTHER to 3, and no one to
    // 4; the text '2' converts like the number 2, and NULL gives 0.
    for (const auto &[arg, expected] : std::vector<std::pair<const char *, int>> {
             { "1", 1 }, { "2", 1 }, { "'2'", 1 }, { "3", 0 }, { "4", 0 }, { "NULL", 0 } })
        EXPECT_EQ(
            value(QStringLiteral("SELECT NEXOR__PERMISSAO_EMPRESA(%1)").arg(QLatin1String(arg))).toInt(), expected)
            << arg;
}

// Each call of the procedure runs the handler once and marks the NLS parameters as set; from SQL
// it returns NULL, which reads as an invalid QVariant.
TEST_F(HostSessionTest, NlsProcedureCallsTheHandler)
{
    int calls = 0;
    session->setNlsHandler([&] { ++calls; });
    EXPECT_FALSE(session->nlsParametersSet());
    EXPECT_FALSE(value(QStringLiteral("SELECT NEXOR__SET_NLS_PARAMETERS()")).isValid()) << "a procedure returns NULL";
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(session->nlsParametersSet());
}

// A call's argument text and the text it must return.
struct TextCase
{
    const char *call;
    const char *expected; // nullptr: NULL
};

// For (100, 'A') the rows link side A to destinations 1, 6 and 8, that is UE with priority 1, MI
// with 9 and CHL with none, giving 'UE, MI, CHL'; for 'AB' the sides give 1, 3, 6 and 8, and MI,
// on both sides, appears once.
TEST_F(HostSessionTest, ConcatenaDestinoListsConformingDestinationsByPriorityThenCode)
{
    const TextCase cases[] = {
        { "(100, 'A')", "UE, MI, CHL" }, // CHL has no priority: last
        { "(100, 'B')", "CHI, MI" }, { "(100, 'AB')", "UE, CHI, MI, CHL" }, // either side, each destination once
        { "(100)", "UE, CHI, MI, CHL" }, { "(100, NULL)", "UE, CHI, MI, CHL" },
        { "(102, 'A')", "HIL, UE" }, // same priority: by code
        { "(102, 'B')", nullptr }, { "(101, 'AB')", nullptr },
        { "('100', 'A')", "UE, MI, CHL" }, // a key as text converts as on Oracle
    };
    // Packages run with their definer's rights: no role needed.
    for (const TextCase &c : cases) {
        const QVariant v = value(
            QStringLiteral("SELECT NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO%1").arg(QLatin1String(c.call)));
        if (c.expected)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.expected)) << c.call;
        else
            EXPECT_FALSE(v.isValid()) << c.call;
    }
    // The side 'X' gives an error starting with ORA-20002, and a call with no arguments fails too.
    EXPECT_TRUE(errorOf(db(), QStringLiteral("SELECT NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO(100, 'X')"))
                    .startsWith(QStringLiteral("ORA-20002")));
    EXPECT_FALSE(errorOf(db(), QStringLiteral("SELECT NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO()")).isEmpty());
}

// Every call reads the current rows: a change on this connection and one made through t's separate
// connection both show at once, as does a new destination with priority 5 placed between EU (1)
// and MI (9).
TEST_F(HostSessionTest, ConcatenaDestinoFollowsChangedDestinations)
{
    const QString call = QStringLiteral("SELECT NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO(100, 'A')");
    EXPECT_EQ(value(call).toString(), QStringLiteral("UE, MI, CHL"));
    // Set before the UPDATE because writing a host table through this connection needs the role;
    // the package read above ran without it.
    session->setRole(QStringLiteral("NEXOR_USER"), kRolePassword);
    // Changed on this connection...
    platform::hostdb::detail::exec(db(), "UPDATE NEXOR_PEC__DESTINO_ABATE SET PRIORIDADE = 0 WHERE ID_DESTINO_ABATE = 8");
    EXPECT_EQ(value(call).toString(), QStringLiteral("CHL, UE, MI"));
    // ...and on another one.
    t.exec(QStringLiteral("UPDATE NEXOR_PEC__DESTINO_ABATE SET SIGLA = 'EU' WHERE ID_DESTINO_ABATE = 1"));
    EXPECT_EQ(value(call).toString(), QStringLiteral("CHL, EU, MI"));
    t.exec(QStringLiteral("INSERT INTO NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, PRIORIDADE) VALUES (9, 'RU', 5);"
                          "INSERT INTO NEXOR_PEC__REGISTRO_ABATE_DESTINO VALUES (100, 'A', 9)"));
    EXPECT_EQ(value(call).toString(), QStringLiteral("CHL, EU, RU, MI"));
    t.exec(QStringLiteral("DELETE FROM NEXOR_PEC__DESTINO_ABATE WHERE ID_DESTINO_ABATE = 6"));
    EXPECT_EQ(value(call).toString(), QStringLiteral("CHL, EU, RU")) << "a row of a removed destination names nothing";
}

// For (100, 'PH', 0, 0, 'A') the PH rows of 100 are side A codes 12, 5 and 5 and the code 3 with
// no side, giving '3,5,5,12': repeats kept, numeric codes by value. For 103 a NULL code is left
// out and 'X1' comes after the numbers.
TEST_F(HostSessionTest, ConcatenaAnomaliasListsCodesOfTheSideAndTheWholeAnimal)
{
    const TextCase cases[] = {
        { "(100, 'PH', 0, 0, 'A')", "3,5,5,12" }, // side A and whole animal; 5 recorded twice
        { "(100, 'PH', 0, 0, 'B')", "3,5,7" },
        { "(100, 'PH', 0, 0, 'AB')", "3,5,5,5,7,12" },
        { "(100, 'PH', 0, 0, NULL)", "3,5,5,5,7,12" },
        { "(100, 'CARC', 0, 0, 'A')", "1" },
        { "(100, 'ph', 0, 0, 'A')", nullptr }, // control points compare exactly
        { "(101, 'PH', 0, 0, 'B')", " " }, // a blank code gives a blank text, not NULL
        { "(101, 'PH', 0, 0, 'A')", nullptr },
        { "(103, 'PH', 0, 0, 'A')", "3,20,X1" }, // numbers by value, then other codes
        { "(999, 'PH', 0, 0, 'AB')", nullptr },
    };
    for (const TextCase &c : cases) {
        const QVariant v
            = value(QStringLiteral("SELECT NEXOR_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL%1")
                        .arg(QLatin1String(c.call)));
        if (c.expected)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.expected)) << c.call;
        else
            EXPECT_FALSE(v.isValid()) << c.call;
    }
}

// Lot 10 leads through order 50 to owner 200 and farm 300; order 51 of lot 11 has no farm, so only
// the owner's name is found; an unknown lot or NULL gives NULL.
TEST_F(HostSessionTest, LotPackageNamesOwnerAndFarm)
{
    const TextCase cases[] = {
        { "NOME_PECUARISTA_LOTE(10)", "João Silva" },
        { "PROPRIEDADE_RURAL_LOTE(10)", "Fazenda Santa Fé" },
        { "NOME_PECUARISTA_LOTE(11)", "João Silva" },
        { "PROPRIEDADE_RURAL_LOTE(11)", nullptr },
        { "NOME_PECUARISTA_LOTE(99)", nullptr },
        { "PROPRIEDADE_RURAL_LOTE(NULL)", nullptr },
    };
    for (const TextCase &c : cases) {
        const QVariant v = value(QStringLiteral("SELECT NEXOR_PEC__PKG_LOTE_ABATE__%1").arg(QLatin1String(c.call)));
        if (c.expected)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.expected)) << c.call;
        else
            EXPECT_FALSE(v.isValid()) << c.call;
    }
}

// After close, a package call no longer reaches the session and fails with ORA-03114.
TEST_F(HostSessionTest, ClosedSessionFailsCleanly)
{
    session->close();
    EXPECT_EQ(errorOf(db(), QStringLiteral("SELECT NEXOR__PKG_NEXOR__GET_EMPRESA()")),
        QStringLiteral("ORA-03114: not connected to ORACLE"));
}

// Two connections to one database, each with its own session for kUser, see only their own rows of
// NEXOR__CLAUSULA_IN: counts, reads and deletes are limited to the session that inserted them.
TEST(HostSessionTables, SelectionListRowsBelongToTheirSession)
{
    TestDatabase t;
    auto rawA = t.openRaw();
    auto rawB = t.openRaw();
    auto a = HostSession::install(rawA.handle(), kUser);
    auto b = HostSession::install(rawB.handle(), kUser);
    a->setRole(QStringLiteral("NEXOR_USER"), kRolePassword);
    b->setRole(QStringLiteral("NEXOR_USER"), kRolePassword);

    // Each statement commits by itself (auto-commit); the rows stay.
    platform::hostdb::detail::exec(rawA.handle(), "INSERT INTO NEXOR__CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 101)");
    platform::hostdb::detail::exec(rawA.handle(), "INSERT INTO NEXOR__CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 102)");
    platform::hostdb::detail::exec(rawB.handle(), "INSERT INTO NEXOR__CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'UE')");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM NEXOR__CLAUSULA_IN");
    EXPECT_EQ(scalar(rawA.handle(), count).toInt(), 2);
    EXPECT_EQ(scalar(rawB.handle(), count).toInt(), 1);
    EXPECT_EQ(scalar(rawB.handle(), QStringLiteral("SELECT CARACTER FROM NEXOR__CLAUSULA_IN")).toString(),
        QStringLiteral("UE"));
    // Deleting a key in one session leaves the other's rows alone.
    platform::hostdb::detail::exec(rawB.handle(), "DELETE FROM NEXOR__CLAUSULA_IN WHERE CHAVE = 2");
    // B deleted key 2, which only A had inserted, and A still counts both of its rows.
    EXPECT_EQ(scalar(rawA.handle(), count).toInt(), 2);
    // A declared NUMBER column stores '5' as the number 5, as Oracle would convert it.
    platform::hostdb::detail::exec(rawA.handle(), "INSERT INTO NEXOR__CLAUSULA_IN (CHAVE, NUMERO) VALUES (6, '5')");
    EXPECT_EQ(scalar(rawA.handle(), QStringLiteral("SELECT typeof(NUMERO) FROM NEXOR__CLAUSULA_IN WHERE CHAVE = 6"))
                  .toString(),
        QStringLiteral("integer"));
    // The sessions are closed before rawA and rawB go out of scope.
    a->close();
    b->close();
}

} // namespace
