// Translator: a table of Oracle constructs with the SQLite text each becomes
// and the rows it returns on a small fixture; DML, anonymous blocks, SET ROLE,
// the cache, and the refusals with the construct they name.
#include "TestDb.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace oracle_test;
using platform::oracle::Translator;

namespace {

// One row of the construct table: a test name, the Oracle input, the exact SQLite text
// translateText must produce, and the lines db.lines must return on the fixture.
struct Construct
{
    const char *name;
    const char *oracle;
    const char *sqlite;
    std::vector<const char *> rows;
    bool brazilian = false; // the host's NLS settings (dd/mm/yyyy, ",.")
};

// Each case gets a fresh TestDb with the general schema and a stub package function that returns
// 42.
class TranslatorConstructs : public ::testing::TestWithParam<Construct>
{
protected:
    void SetUp() override
    {
        createGeneralSchema(db);
        // The stub is registered under the flattened name, with schema, package and function
        // joined by double underscores. The PackageFunctionWithoutParentheses case calls this
        // name.
        db.defineFunction(QStringLiteral("NEXOR__PKG_TESTE__VALOR"), 0, [](const auto &) { return QVariant(42); });
    }
    TestDb db;
};

TEST_P(TranslatorConstructs, TranslatesAndAnswersAsOracle)
{
    const Construct &c = GetParam();
    // The session settings change before the query runs and apply to this case only. With ',' as
    // the decimal character, VALOR 5.7 reads as text "5,7", which is what LIKE '%,7%' matches.
    if (c.brazilian) {
        db.session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
        db.session().decimalChar = QLatin1Char(',');
        db.session().groupChar = QLatin1Char('.');
    }
    const QString oracle = QString::fromUtf8(c.oracle);
    // translateText is static and checks only the text. db.lines then runs the same statement
    // through the fixture's translator and session.
    EXPECT_EQ(Translator::translateText(oracle), QString::fromUtf8(c.sqlite));
    QStringList expected;
    for (const char *r : c.rows)
        expected.append(QString::fromUtf8(r));
    EXPECT_EQ(db.lines(oracle), expected);
}

// Fixture NEXOR_PEC.AMOSTRA (ID, NOME, DATA, VALOR, GRUPO):
//   1 'alfa' 2025-12-16 5.7 'X' | 2 'Beta' 2025-12-17 0.5 'X' | 10 'gama' - - 'Y' | 20 - 2025-12-16 10:30 6.15 -
INSTANTIATE_TEST_SUITE_P(Constructs, TranslatorConstructs,
    ::testing::Values(
        Construct { "TextAgainstNumberColumn", "SELECT A.ID FROM NEXOR_PEC.AMOSTRA A WHERE A.ID = '10'",
            R"~(SELECT "A"."ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "A" WHERE ORA_EQ("A"."ID", '10'))~", { "10" } },
        Construct { "DateLiteralInSessionFormat",
            "SELECT ID, NOME FROM NEXOR_PEC.AMOSTRA WHERE DATA = '16/12/2025' ORDER BY ID DESC",
            R"~(SELECT "ID" AS "ID", "NOME" AS "NOME" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE ORA_EQ("DATA", '16/12/2025') ORDER BY "ID" DESC NULLS FIRST)~",
            { "1|alfa" }, true },
        Construct { "QualifiedNamesInAndBetweenWithText",
            "SELECT NEXOR_PEC.AMOSTRA.ID FROM NEXOR_PEC.AMOSTRA WHERE AMOSTRA.GRUPO IN ('X', 'Y') AND ID BETWEEN '2' "
            "AND 10",
            R"~(SELECT "AMOSTRA"."ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE ORA_IN("AMOSTRA"."GRUPO", 'X', 'Y') AND ORA_BETWEEN("ID", '2', 10))~",
            { "2", "10" } },
        Construct { "EmptyStringIsNull", "SELECT COUNT(*) FROM NEXOR_PEC.AMOSTRA WHERE NOME = ''",
            R"~(SELECT COUNT(*) AS "COUNT(*)" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE "NOME" = NULL)~", { "0" } },
        Construct { "NullsLastAscending", "SELECT ID FROM NEXOR_PEC.AMOSTRA ORDER BY NOME",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "NOME" ASC NULLS LAST)~",
            { "2", "1", "10", "20" } }, // binary order: capitals first
        Construct { "NullsFirstDescending", "SELECT ID FROM NEXOR_PEC.AMOSTRA ORDER BY VALOR DESC",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "VALOR" DESC NULLS FIRST)~",
            { "10", "20", "1", "2" } },
        Construct { "ExplicitNullsFirst", "SELECT ID FROM NEXOR_PEC.AMOSTRA ORDER BY VALOR NULLS FIRST",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "VALOR" ASC NULLS FIRST)~",
            { "10", "2", "1", "20" } },
        Construct { "WindowOrderingNullsLast",
            "SELECT ID, ROW_NUMBER() OVER (ORDER BY VALOR) RN FROM NEXOR_PEC.AMOSTRA ORDER BY ID",
            R"~(SELECT "ID" AS "ID", ROW_NUMBER() OVER (ORDER BY "VALOR" ASC NULLS LAST) AS "RN" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "ID" ASC NULLS LAST)~",
            { "1|2", "2|1", "10|4", "20|3" } },
        Construct { "DistinctStarWithWindowColumn",
            "SELECT DISTINCT T.*, COUNT(*) OVER (PARTITION BY T.GRUPO ORDER BY T.GRUPO) QTD FROM (SELECT GRUPO FROM "
            "NEXOR_PEC.AMOSTRA) T ORDER BY T.GRUPO",
            R"~(SELECT DISTINCT "T".*, COUNT(*) OVER (PARTITION BY "T"."GRUPO" ORDER BY "T"."GRUPO" ASC NULLS LAST) AS "QTD" FROM (SELECT "GRUPO" AS "GRUPO" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA") AS "T" ORDER BY "T"."GRUPO" ASC NULLS LAST)~",
            { "X|2", "Y|1", "NULL|1" } },
        Construct { "QuotedAliasWithAccents",
            "SELECT \"Descrição\" FROM (SELECT NOME \"Descrição\" FROM NEXOR_PEC.AMOSTRA WHERE ID = 1)",
            R"~(SELECT "Descrição" AS "Descrição" FROM (SELECT "NOME" AS "Descrição" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE "ID" = 1))~",
            { "alfa" } },
        Construct { "UnionAllAndMinus",
            "SELECT ID FROM NEXOR_PEC.AMOSTRA UNION ALL SELECT ID_DIA FROM NEXOR_PEC.DIA MINUS SELECT 2 FROM DUAL "
            "ORDER BY 1 DESC",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" UNION ALL SELECT "ID_DIA" AS "ID_DIA" FROM "NEXOR_PEC__DIA" AS "DIA" EXCEPT SELECT 2 AS "2" FROM (SELECT 'X' AS "DUMMY") AS "DUAL" ORDER BY 1 DESC NULLS FIRST)~",
            { "20", "10", "3", "1" } },
        Construct { "NestedInlineViews",
            "SELECT * FROM (SELECT * FROM (SELECT ID, GRUPO FROM NEXOR_PEC.AMOSTRA WHERE GRUPO = 'X') WHERE ID > 1)",
            R"~(SELECT * FROM (SELECT * FROM (SELECT "ID" AS "ID", "GRUPO" AS "GRUPO" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE ORA_EQ("GRUPO", 'X')) WHERE "ID" > 1))~",
            { "2|X" } },
        Construct { "OrderedInlineViewKeepsItsOrder",
            "SELECT T.* FROM (SELECT ID, NOME FROM NEXOR_PEC.AMOSTRA ORDER BY NOME DESC) T WHERE ID < 20",
            R"~(SELECT "T".* FROM (SELECT "ID" AS "ID", "NOME" AS "NOME" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "NOME" DESC NULLS FIRST LIMIT -1) AS "T" WHERE "ID" < 20)~",
            { "10|gama", "1|alfa", "2|Beta" } },
        Construct { "LikeIsCaseSensitive", "SELECT ID FROM NEXOR_PEC.AMOSTRA WHERE NOME LIKE 'b%' OR NOME LIKE '_lf%'",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE ORA_LIKE("NOME", 'b%') OR ORA_LIKE("NOME", '_lf%'))~",
            { "1" } },
        Construct { "LikeOnNumbersUsesOracleText",
            "SELECT ID FROM NEXOR_PEC.AMOSTRA WHERE VALOR LIKE '%,7%' OR UPPER(VALOR) LIKE ',5' ORDER BY ID",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE ORA_LIKE("VALOR", '%,7%') OR ORA_LIKE(ORA_UPPER("VALOR"), ',5') ORDER BY "ID" ASC NULLS LAST)~",
            { "1", "2" }, true },
        Construct { "LookupDialogSearch",
            "SELECT T.*  FROM (\nSELECT ID \"Código\", NOME \"Nome\" FROM NEXOR_PEC.AMOSTRA ORDER BY NOME\n) T \n"
            "/* Clausula WHERE */\nWHERE Upper(\"Nome\") LIKE '%A%' \n/* Clausula ORDER BY */\n",
            R"~(SELECT "T".* FROM (SELECT "ID" AS "Código", "NOME" AS "Nome" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "NOME" ASC NULLS LAST LIMIT -1) AS "T" WHERE ORA_LIKE(ORA_UPPER("Nome"), '%A%'))~",
            { "2|Beta", "1|alfa", "10|gama" } },
        Construct { "LookupDialogEqualityOnNumber",
            "SELECT T.*  FROM (\nSELECT ID \"Código\", NOME \"Nome\" FROM NEXOR_PEC.AMOSTRA ORDER BY NOME\n) T \n"
            "/* Clausula WHERE */\nWHERE \"Código\" = '10' \n/* Clausula ORDER BY */\nORDER BY \"Nome\"",
            R"~(SELECT "T".* FROM (SELECT "ID" AS "Código", "NOME" AS "Nome" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" ORDER BY "NOME" ASC NULLS LAST LIMIT -1) AS "T" WHERE ORA_EQ("Código", '10') ORDER BY "Nome" ASC NULLS LAST)~",
            { "10|gama" } },
        Construct { "ConcatenationTakesNullAsEmpty",
            "SELECT ID || '-' || NOME || '-' || VALOR X FROM NEXOR_PEC.AMOSTRA WHERE ID IN (1, 10) ORDER BY ID",
            R"~(SELECT ORA_CONCAT("ID", '-', "NOME", '-', "VALOR") AS "X" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE "ID" IN (1, 10) ORDER BY "ID" ASC NULLS LAST)~",
            { "1-alfa-5.7", "10-gama-" } },
        Construct { "DecodeGroupByHaving",
            "SELECT GRUPO, DECODE(GRUPO, NULL, 'sem grupo', 'X', 'xis', 'outro') D, COUNT(*) N FROM NEXOR_PEC.AMOSTRA "
            "GROUP BY GRUPO HAVING COUNT(*) >= 1 ORDER BY GRUPO",
            R"~(SELECT "GRUPO" AS "GRUPO", CASE ORA_DECODE_MATCH("GRUPO", NULL, 'X') WHEN 1 THEN 'sem grupo' WHEN 2 THEN 'xis' ELSE 'outro' END AS "D", COUNT(*) AS "N" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" GROUP BY "GRUPO" HAVING COUNT(*) >= 1 ORDER BY "GRUPO" ASC NULLS LAST)~",
            { "X|xis|2", "Y|outro|1", "NULL|sem grupo|1" } },
        Construct { "PackageFunctionWithoutParentheses", "SELECT NEXOR.PKG_TESTE.VALOR FROM DUAL",
            R"~(SELECT NEXOR__PKG_TESTE__VALOR() AS "NEXOR.PKG_TESTE.VALOR" FROM (SELECT 'X' AS "DUMMY") AS "DUAL")~",
            { "42" } },
        Construct { "SubqueryInWhere",
            "SELECT A.ID FROM NEXOR_PEC.AMOSTRA A WHERE A.ID IN (SELECT D.ID_DIA FROM NEXOR_PEC.DIA D WHERE D.ATIVO = "
            "1) ORDER BY 1",
            R"~(SELECT "A"."ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "A" WHERE "A"."ID" IN (SELECT "D"."ID_DIA" AS "ID_DIA" FROM "NEXOR_PEC__DIA" AS "D" WHERE "D"."ATIVO" = 1) ORDER BY 1 ASC NULLS LAST)~",
            { "1" } },
        Construct { "CommentTagsAndHintsRemoved",
            "SELECT /*+ FIRST_ROWS */ ID /*PRG#8431*/ FROM NEXOR_PEC.AMOSTRA -- fim\n WHERE ID = 2",
            R"~(SELECT "ID" AS "ID" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA" WHERE "ID" = 2)~", { "2" } },
        Construct { "Dual", "SELECT * FROM DUAL", R"~(SELECT * FROM (SELECT 'X' AS "DUMMY") AS "DUAL")~", { "X" } },
        Construct { "UnnamedExpressionColumn", "SELECT MAX(ID) + 1 FROM NEXOR_PEC.AMOSTRA",
            R"~(SELECT ORA_ADD(MAX("ID"), 1) AS "MAX(ID)+1" FROM "NEXOR_PEC__AMOSTRA" AS "AMOSTRA")~", { "21" } }),
    [](const ::testing::TestParamInfo<Construct> &info) { return std::string(info.param.name); });

// Result columns carry Oracle names. Unquoted names are upper case and a quoted alias keeps its
// spelling. An expression is named by its upper-cased text without blanks, so 'valor * 2' becomes
// 'VALOR*2', and a qualified column drops its qualifier.
TEST(Translator, ResultColumnsCarryOracleNames)
{
    TestDb db;
    createGeneralSchema(db);
    const Result r = db.query(
        QStringLiteral("select id, nome \"Nome do Animal\", valor * 2, t.grupo from nexor_pec.amostra t where id = 1"));
    EXPECT_EQ(r.columns,
        (QStringList { QStringLiteral("ID"), QStringLiteral("Nome do Animal"), QStringLiteral("VALOR*2"),
            QStringLiteral("GRUPO") }));
}

TEST(Translator, DataManipulationAndNamedParameters)
{
    TestDb db;
    createGeneralSchema(db);
    // The temporary table uses the flattened name, which the statements below reach through a
    // schema-qualified name.
    db.exec(QStringLiteral(
        "CREATE TEMP TABLE NEXOR__CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(100))"));

    const QString insert
        = QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    EXPECT_EQ(Translator::translateText(insert),
        QStringLiteral(R"~(INSERT INTO "NEXOR__CLAUSULA_IN" ("CHAVE", "NUMERO") VALUES (:CHAVE, :DADOS))~"));
    // The same insert runs twice, which gives two identical rows because the table has no key.
    db.query(insert, { { QStringLiteral("CHAVE"), 2 }, { QStringLiteral("DADOS"), 101 } });
    db.query(insert, { { QStringLiteral("CHAVE"), 2 }, { QStringLiteral("DADOS"), 101 } });
    // '' is stored as NULL, so both NUMERO and CARACTER read NULL for key 3.
    db.query(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, '')"));
    EXPECT_EQ(db.lines(QStringLiteral("SELECT CHAVE, NUMERO, CARACTER FROM NEXOR.CLAUSULA_IN ORDER BY CHAVE")),
        (QStringList { QStringLiteral("2|101|NULL"), QStringLiteral("2|101|NULL"), QStringLiteral("3|NULL|NULL") }));

    // Oracle allows DELETE without FROM. The translation adds FROM and an alias, and keeps the
    // bind as written.
    const QString remove = QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = :Chave");
    EXPECT_EQ(Translator::translateText(remove),
        QStringLiteral(R"~(DELETE FROM "NEXOR__CLAUSULA_IN" AS "CLAUSULA_IN" WHERE "CHAVE" = :Chave)~"));
    // The bind name 'Chave' matches ':Chave', and the delete removes both rows with key 2, leaving
    // one.
    db.query(remove, { { QStringLiteral("Chave"), 2 } });
    EXPECT_EQ(db.lines(QStringLiteral("SELECT COUNT(*) FROM NEXOR.CLAUSULA_IN")), QStringList { QStringLiteral("1") });

    // SET targets lose their alias, so A.NOME becomes NOME, while the right-hand sides keep it.
    // Division goes through ORA_DIV, so 5.7 / 2 gives 2.85 for row 1.
    const QString update
        = QStringLiteral("UPDATE NEXOR_PEC.AMOSTRA A SET A.NOME = UPPER(A.NOME), VALOR = VALOR / 2 WHERE A.ID = :ID");
    EXPECT_EQ(Translator::translateText(update),
        QStringLiteral(
            R"~(UPDATE "NEXOR_PEC__AMOSTRA" AS "A" SET "NOME" = ORA_UPPER("A"."NOME"), "VALOR" = ORA_DIV("VALOR", 2) WHERE "A"."ID" = :ID)~"));
    db.query(update, { { QStringLiteral("ID"), 1 } });
    EXPECT_EQ(db.lines(QStringLiteral("SELECT NOME, VALOR FROM NEXOR_PEC.AMOSTRA WHERE ID = 1")),
        QStringList { QStringLiteral("ALFA|2.85") });
}

// An anonymous block of procedure calls becomes one SELECT of function calls in the same order,
// and NULL; becomes a NULL column.
TEST(Translator, AnonymousBlocksCallProcedures)
{
    TestDb db;
    QStringList calls;
    // The stubs append to calls, so the test sees which calls ran and in what order.
    db.defineFunction(QStringLiteral("NEXOR__PKG_NEXOR__SET_EMPRESA"), 1, [&calls](const std::vector<QVariant> &a) {
        calls.append(QStringLiteral("empresa=") + a[0].toString());
        return QVariant();
    });
    db.defineFunction(QStringLiteral("NEXOR__SET_NLS_PARAMETERS"), 0, [&calls](const auto &) {
        calls.append(QStringLiteral("nls"));
        return QVariant();
    });
    struct
    {
        const char *oracle;
        const char *sqlite;
    } cases[] = {
        { "BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;", "SELECT NEXOR__PKG_NEXOR__SET_EMPRESA(:empresa)" },
        { "BEGIN NEXOR.SET_NLS_PARAMETERS; END;", "SELECT NEXOR__SET_NLS_PARAMETERS()" },
        { "begin\n  nexor.set_nls_parameters;\n  null;\n  NEXOR.PKG_NEXOR.SET_EMPRESA(2);\nend;",
            "SELECT NEXOR__SET_NLS_PARAMETERS(), NULL, NEXOR__PKG_NEXOR__SET_EMPRESA(2)" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Translator::translateText(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
    // 3.0 is a double, so bind passes it as a real. The stub's toString prints it as "3".
    db.query(
        QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"), { { QStringLiteral("empresa"), 3.0 } });
    db.query(QString::fromUtf8(cases[2].oracle));
    // The first query adds empresa=3, and the three-call block adds nls and empresa=2 in the order
    // written.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("empresa=3"), QStringLiteral("nls"), QStringLiteral("empresa=2") }));
}

TEST(Translator, SetRoleCallsTheSessionHook)
{
    TestDb db;
    QString role, password;
    // The hook receives the upper-cased role name and the password as written. A DbError it throws
    // comes back as the statement's error.
    db.session().onSetRole = [&](const QString &r, const QString &p) {
        role = r;
        password = p;
        // Any other password is refused with an ORA-01979 message.
        if (p != QLatin1String("Segredo29"))
            throw platform::db::DbError(QStringLiteral("ORA-01979: missing or invalid password for role 'NEXOR_USER'"));
    };
    const QString ok = QStringLiteral("SET ROLE nexor_user IDENTIFIED BY Segredo29");
    // The role name is folded to upper case and quoted as text, and the password keeps its case.
    EXPECT_EQ(Translator::translateText(ok), QStringLiteral("SELECT ORA_SET_ROLE('NEXOR_USER', 'Segredo29')"));
    EXPECT_EQ(db.error(ok), QString());
    EXPECT_EQ(role, QStringLiteral("NEXOR_USER"));
    EXPECT_EQ(password, QStringLiteral("Segredo29"));
    // A password that reads as a number and a name is one word; quotes in a
    // password are doubled in the statement text.
    EXPECT_EQ(Translator::translateText(QStringLiteral("SET ROLE R IDENTIFIED BY 7ABC9;")),
        QStringLiteral("SELECT ORA_SET_ROLE('R', '7ABC9')"));
    // A double-quoted password keeps its single quote, which is doubled inside the generated text
    // literal.
    EXPECT_EQ(Translator::translateText(QStringLiteral("SET ROLE R IDENTIFIED BY \"a'b\"")),
        QStringLiteral("SELECT ORA_SET_ROLE('R', 'a''b')"));
    EXPECT_EQ(db.error(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY errado")),
        QStringLiteral("ORA-01979: missing or invalid password for role 'NEXOR_USER'"));

    // Without a hook the statement fails; errors never repeat the password.
    TestDb bare;
    // With no hook installed on the session, the same statement fails with an ORA-01924 message.
    EXPECT_TRUE(bare.error(ok).startsWith(QStringLiteral("ORA-01924")));
    // Trailing words make the statement a syntax error, and its message echoes neither the
    // password nor the extra word.
    const QString bad = db.error(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY Segredo29 extra"));
    EXPECT_TRUE(bad.startsWith(QStringLiteral("ORA-00933")));
    EXPECT_FALSE(bad.contains(QStringLiteral("Segredo29")));
    EXPECT_FALSE(bad.contains(QStringLiteral("extra")));
}

TEST(Translator, CachesByText)
{
    // The cache holds at most two entries and evicts the least recently used. stats() counts hits,
    // misses and entries.
    Translator t(2);
    const QString a = QStringLiteral("SELECT 1 FROM DUAL");
    const QString b = QStringLiteral("SELECT 2 FROM DUAL");
    const QString c = QStringLiteral("SELECT 3 FROM DUAL");
    // The first translation of a is a miss and the second is a hit, giving hits 1 and misses 1.
    const QString first = t.translate(a);
    EXPECT_EQ(t.translate(a), first);
    EXPECT_EQ(t.stats().hits, 1);
    EXPECT_EQ(t.stats().misses, 1);
    t.translate(b);
    t.translate(a); // a becomes the most recently used
    // The order is a, b, then a again, so b is the least recently used entry when c arrives. The
    // cache then holds a and c.
    t.translate(c); // evicts b
    EXPECT_EQ(t.stats().entries, 2);
    const qint64 misses = t.stats().misses;
    t.translate(a);
    EXPECT_EQ(t.stats().misses, misses);
    // b was evicted, so translating it again costs exactly one more miss.
    t.translate(b);
    EXPECT_EQ(t.stats().misses, misses + 1);
    // Failures and role passwords are not cached.
    EXPECT_THROW(t.translate(QStringLiteral("SELECT FROM")), platform::db::DbError);
    EXPECT_THROW(t.translate(QStringLiteral("SELECT FROM")), platform::db::DbError);
    // The SET ROLE translation succeeds but is not stored, so entries stay at 2.
    t.translate(QStringLiteral("SET ROLE R IDENTIFIED BY P"));
    EXPECT_EQ(t.stats().entries, 2);
    t.clear();
    EXPECT_EQ(t.stats().entries, 0);
}

// Double quotes always form names. A misspelled quoted name therefore reaches SQLite as an unknown
// column, and "alfa" on the right of '=' is a column too, not text.
TEST(Translator, DoubleQuotedStringsAreNames)
{
    TestDb db;
    createGeneralSchema(db);
    // A mistyped quoted name fails instead of becoming the text "Nmoe".
    EXPECT_TRUE(
        db.error(QStringLiteral("SELECT \"Nmoe\" FROM NEXOR_PEC.AMOSTRA")).contains(QStringLiteral("no such column")));
    EXPECT_TRUE(db.error(QStringLiteral("SELECT ID FROM NEXOR_PEC.AMOSTRA WHERE NOME = \"alfa\""))
                    .contains(QStringLiteral("no such column")));
}

// Pairs an input with the required start of its DbError message.
struct Refusal
{
    const char *oracle;
    const char *message; // the start of the error text
};

class TranslatorRefusals : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(TranslatorRefusals, NameTheConstruct)
{
    const Refusal &r = GetParam();
    QString message;
    try {
        // If translateText does not throw, message stays empty and both checks below fail.
        Translator::translateText(QString::fromUtf8(r.oracle));
    } catch (const platform::db::DbError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(r.message))) << r.oracle << "\n -> " << message.toStdString();
    // Every refusal also reports a position, marked by "(line ".
    EXPECT_TRUE(message.contains(QStringLiteral("(line "))) << message.toStdString();
}

// The table covers lexical errors, syntax errors, and functions that are unknown or given the
// wrong number of arguments. It also covers misplaced window clauses and each feature refused as
// unimplemented. Names outside the function library, SQLite's own included, are refused as invalid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Constructs, TranslatorRefusals,
    ::testing::Values(Refusal { "", "ORA-00900: invalid SQL statement" },
        Refusal { "SELECT 'abc FROM DUAL", "ORA-01756: quoted string not properly terminated" },
        Refusal { "SELECT \"abc FROM DUAL", "ORA-01740: missing double quote in identifier" },
        Refusal { "SELECT 1 /* FROM DUAL", "ORA-01742: comment not properly terminated" },
        Refusal { "SELECT 1", "ORA-00923: FROM keyword not found where expected" },
        Refusal { "SELECT 1 FROM DUAL WHERE", "ORA-00936: missing expression" },
        Refusal { "SELECT (1 FROM DUAL", "ORA-00907: missing right parenthesis" },
        Refusal { "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "ORA-00911: invalid character" },
        Refusal { "SELECT 1 FROM DUAL garbage more", "ORA-00933: SQL command not properly ended" },
        Refusal { "SELECT NOSUCH(1) FROM DUAL", "ORA-00904: \"NOSUCH\": invalid identifier" },
        Refusal { "SELECT SQLITE_VERSION() FROM DUAL", "ORA-00904: \"SQLITE_VERSION\": invalid identifier" },
        Refusal { "SELECT SUBSTR('a') FROM DUAL", "ORA-00938: not enough arguments for function" },
        Refusal { "SELECT NVL(1, 2, 3) FROM DUAL", "ORA-00939: too many arguments for function" },
        Refusal { "SELECT ROW_NUMBER() FROM DUAL", "ORA-30484: missing OVER clause for this function" },
        Refusal { "SELECT RANK() OVER (PARTITION BY 1) FROM DUAL", "ORA-30485: missing ORDER BY expression" },
        Refusal { "SELECT UPPER('a') OVER () FROM DUAL", "ORA-30483: window functions are not allowed here" },
        Refusal { "SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3", "ORA-03001: unimplemented feature: CONNECT BY" },
        Refusal { "SELECT ROWNUM FROM DUAL", "ORA-03001: unimplemented feature: ROWNUM" },
        Refusal { "SELECT S.NEXTVAL FROM DUAL", "ORA-03001: unimplemented feature: sequences (NEXTVAL)" },
        Refusal { "SELECT * FROM T@LINK", "ORA-03001: unimplemented feature: database links" },
        Refusal { "SELECT 1 FROM DUAL FOR UPDATE", "ORA-03001: unimplemented feature: FOR UPDATE" },
        Refusal { "SELECT LISTAGG(X, ',') WITHIN GROUP (ORDER BY X) FROM T",
            "ORA-03001: unimplemented feature: WITHIN GROUP" },
        Refusal { "SELECT MAX(X) KEEP (DENSE_RANK FIRST ORDER BY Y) FROM T", "ORA-03001: unimplemented feature: KEEP" },
        Refusal { "SELECT SYSTIMESTAMP FROM DUAL", "ORA-03001: unimplemented feature: SYSTIMESTAMP" },
        Refusal { "SELECT INTERVAL '1' DAY FROM DUAL", "ORA-03001: unimplemented feature: INTERVAL literals" },
        Refusal {
            "SELECT X FROM T WHERE X > ANY (SELECT Y FROM U)", "ORA-03001: unimplemented feature: > ANY comparisons" },
        Refusal { "SELECT * FROM TABLE(F(1))", "ORA-03001: unimplemented feature: TABLE(...) in FROM" },
        Refusal { "SELECT COUNT(DISTINCT X) OVER () FROM T",
            "ORA-03001: unimplemented feature: DISTINCT in analytic functions" },
        Refusal { "SELECT X FROM T WHERE X IS NAN", "ORA-03001: unimplemented feature: IS NAN conditions" },
        Refusal { "SELECT 1 FROM DUAL WHERE REGEXP_LIKE('a', 'a')", "ORA-03001: unimplemented feature: REGEXP_LIKE" },
        Refusal { "SELECT F(A => 1) FROM DUAL", "ORA-03001: unimplemented feature: named arguments" },
        Refusal { "CREATE TABLE T (X NUMBER)", "ORA-03001: unimplemented feature: CREATE statements" },
        Refusal { "DECLARE X NUMBER; BEGIN NULL; END;", "ORA-03001: unimplemented feature: PL/SQL declarations" },
        Refusal { "BEGIN X := 1; END;", "ORA-03001: unimplemented feature: PL/SQL assignments" },
        Refusal { "BEGIN IF 1 = 1 THEN NULL; END IF; END;",
            "ORA-03001: unimplemented feature: PL/SQL statements other than procedure calls" },
        Refusal {
            "BEGIN UPPER('x'); END;", "ORA-03001: unimplemented feature: calls of procedures without their schema" },
        Refusal { "SET ROLE ALL", "ORA-03001: unimplemented feature: SET ROLE NONE and SET ROLE ALL" },
        Refusal { "SET ROLE A, B", "ORA-03001: unimplemented feature: SET ROLE with several roles" },
        Refusal {
            "INSERT ALL INTO T VALUES (1) SELECT 1 FROM DUAL", "ORA-03001: unimplemented feature: multi-table INSERT" },
        Refusal { "UPDATE T SET (A, B) = (SELECT 1, 2 FROM DUAL)",
            "ORA-03001: unimplemented feature: UPDATE of a column list" },
        Refusal { "SELECT DATE '2025-02-30' FROM DUAL", "ORA-01861: literal does not match format string" },
        Refusal { "SELECT A.B.C.D FROM T", "ORA-00904: invalid identifier" }));

} // namespace

namespace {

// The SQLite driver types a column by its declared type: translation keeps
// plain column references plain, through inline views and lookup wrapping.
TEST(Translator, DeclaredTypesReachTheDriver)
{
    TestDb db;
    createGeneralSchema(db);
    // The statement has the lookup-wrapper shape: an inline view named T, followed by empty WHERE
    // and ORDER BY marker comments.
    const QString sql = Translator::translateText(
        QStringLiteral("SELECT T.*  FROM (\nSELECT 0 SEL, A.ID \"Código\", A.DATA, A.VALOR, A.NOME || 'x' NOME FROM "
                       "NEXOR_PEC.AMOSTRA A ORDER BY A.ID\n) T \n"
                       "/* Clausula WHERE */\n/* Clausula ORDER BY */"));
    sqlite3_stmt *stmt = nullptr;
    // Preparing is enough to read declared types, so nothing is stepped.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    QStringList types;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // Expressions have no declared type and show as "-". SEL (a constant) and NOME (a
        // concatenation) get none, while plain columns keep NUMBER(5), DATE and NUMBER(4,2)
        // through the inline view.
        const char *t = sqlite3_column_decltype(stmt, i);
        types.append(QStringLiteral("%1:%2").arg(
            QString::fromUtf8(sqlite3_column_name(stmt, i)), t ? QString::fromUtf8(t) : QStringLiteral("-")));
    }
    sqlite3_finalize(stmt);
    EXPECT_EQ(types,
        (QStringList { QStringLiteral("SEL:-"), QStringLiteral("Código:NUMBER(5)"), QStringLiteral("DATA:DATE"),
            QStringLiteral("VALOR:NUMBER(4,2)"), QStringLiteral("NOME:-") }));
}

// SYSDATE is one instant for a whole statement and a new one for each run
// of a prepared statement, as on Oracle.
TEST(Translator, SysdateOncePerExecution)
{
    TestDb db;
    createGeneralSchema(db);
    int ticks = 0;
    // Each clock read returns one second more than the last, so two reads within one run would
    // differ.
    db.session().clock = [&ticks] { return QDateTime(QDate(2025, 12, 16), QTime(10, 0, 0)).addSecs(++ticks); };
    const QString sql
        = Translator::translateText(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'HH24:MI:SS') FROM NEXOR_PEC.AMOSTRA"));
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    QStringList runs;
    for (int run = 0; run < 2; ++run) {
        QStringList values;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        // After removing duplicates, one value remains if SYSDATE was read once for the run.
        // Separate reads for the four rows would leave four values.
        values.removeDuplicates();
        runs.append(values.join(QLatin1Char(',')));
        // Resetting starts a new execution, which must read the clock again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].count(QLatin1Char(',')), 0) << runs[0].toStdString(); // one value for all four rows
    // The second run must show a later instant than the first.
    EXPECT_NE(runs[0], runs[1]);
}

} // namespace
