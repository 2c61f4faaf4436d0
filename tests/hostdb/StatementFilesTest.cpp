// Every statement file of the report, run verbatim on the stand-in through
// the database-access layer, against rows worked out by hand from Oracle's
// semantics on the fixture of ReportFixture.cpp.
#include "ModuleConnection.h"
#include "ReportFixture.h"
#include "TestDatabase.h"

#include "platform/db/DateTime.h"
#include "platform/db/Error.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace hostdbtest;
using platform::db::Connection;
using platform::db::Query;

namespace {

// An expected cell: invalid QVariant for NULL, QString, double or QDate.
using Row = std::vector<QVariant>;

// The actual cell in the form of the expected one, so both compare as text.
QString canonical(Query &q, int col, const QVariant &like)
{
    // Reads the actual cell in the branch chosen by the expected cell's type, never by the
    // column's own type. NULL always gives "<null>". Numbers go through asFloat with 12
    // significant digits, so a stored 5.6 prints "5.6" like n(5.6). Dates go through fromDays so
    // they print like an expected QDate taken at the start of its day. Anything else is quoted, so
    // an empty string never matches "<null>".
    platform::db::Field &f = q.field(col);
    if (f.isNull())
        return QStringLiteral("<null>");
    // Int shares the numeric branch, so an expected integer still compares against the float
    // reading of the field.
    switch (like.userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
        return QString::number(f.asFloat(), 'g', 12);
    case QMetaType::QDate:
        return platform::db::fromDays(f.asDateTime()).toString(Qt::ISODate);
    default:
        return QLatin1Char('\'') + f.asString() + QLatin1Char('\'');
    }
}

// Expected-side twin of the function above. Each branch must print exactly as its partner there.
// For example, n(261.75) gives "261.75", and the invalid `null` gives "<null>".
QString canonical(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("<null>");
    case QMetaType::Double:
    case QMetaType::Int:
        return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDate:
        return v.toDate().startOfDay().toString(Qt::ISODate);
    default:
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    }
}

// All rows of an open query as text, each cell read like the column's
// expected cells (the first expected row that is not NULL there decides).
QStringList actualRows(Query &q, const std::vector<Row> &expected)
{
    // One type sample per actual column. If every expected cell of a column is NULL, or the
    // expected rows are shorter, the slot stays invalid and that column is read as quoted text. A
    // NULL actual cell still prints "<null>" there.
    std::vector<QVariant> like(size_t(q.fieldCount()));
    for (size_t c = 0; c < like.size(); ++c)
        for (const Row &r : expected)
            if (c < r.size() && r[c].isValid()) {
                // The first non-NULL expected cell of the column decides, so a column that is NULL
                // in its early rows still reads as a number or date.
                like[c] = r[c];
                break;
            }
    QStringList rows;
    // Starts from first() rather than the current position, so a query can be walked again
    // afterwards, as the report test does for its order keys.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << canonical(q, c, like[size_t(c)]);
        // Cells are joined into one string per row, so an extra or missing column shows up as a
        // text mismatch in the EXPECT_EQ diff.
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Keeps the order of `expected`. Tests that leave the row order open pass both sides through
// sorted() instead.
QStringList expectedRows(const std::vector<Row> &expected)
{
    QStringList rows;
    for (const Row &r : expected) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << canonical(v);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// An invalid QVariant, the expected form of a NULL cell in the rows below.
const QVariant null;
QVariant t(const char *text)
{
    // Decodes as UTF-8, since many expected texts carry accented characters.
    return QString::fromUtf8(text);
}
QVariant n(double value)
{
    // Returned as a double, so the cell compares through the numeric branch of canonical().
    return value;
}

// gtest builds a new fixture per test, so each test starts from a fresh database filled by the
// fixture SQL. `connection` is declared after `db`, so it is destroyed first.
class StatementFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Loads the fixture over a raw connection before the module connection is opened, so the
        // latter sees the loaded rows.
        db.exec(QString::fromUtf8(reportFixtureSql()));
        // The module connection is opened on the file of `db`, the database the fixture SQL just
        // filled.
        connection = openModuleConnection(db.path());
    }

    // Opens a statement file with the seven report parameters.
    std::unique_ptr<Query> report(const QString &file, const ReportParams &p)
    {
        // The Query is tied to `connection` and is returned open, ready to be walked from first().
        auto q = std::make_unique<Query>(*connection);
        q->setSql(statementFile(file));
        // Works on a copy, so the caller's parameters stay as given.
        ReportParams params = p;
        // An invalid date means "not set". `{}` therefore runs the statement on kSlaughterDay.
        if (!params.date.isValid())
            params.date = kSlaughterDay;
        bindReport(*q, params);
        q->open();
        return q;
    }

    // Opens SQL as given, with no parameters bound. It serves statement files without parameters
    // and SQL built by concatenation or wrapping.
    std::unique_ptr<Query> plain(const QString &sql)
    {
        auto q = std::make_unique<Query>(*connection);
        q->setSql(sql);
        q->open();
        return q;
    }

    TestDatabase db;
    std::unique_ptr<Connection> connection;
};

// ---- Production lines and the emission-date setting ---------------------------

TEST_F(StatementFiles, ProductionLinesOfTheSessionCompanyComeFirst)
{
    // In the first session of this connection, company 1's lines have CAMPO_ORDEM 1. Lines tied on
    // it come by ID_LINHA_PRODUCAO (1 before 6).
    const std::vector<Row> company1 = {
        { n(1), n(1), t("Abate Bovinos"), n(1) },
        { n(6), n(1), t("Abate Bubalinos"), n(1) },
        { n(4), n(2), t("Abate Naviraí"), n(2) },
    };
    // Opened before any SET_EMPRESA call, so it runs with the company the connection starts with.
    auto q = plain(statementFile(QStringLiteral("linha_producao.sql")));
    EXPECT_EQ(q->fieldNames(),
        QStringList({ QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("DESCRICAO"), QStringLiteral("CAMPO_ORDEM") }));
    // The four column names above are checked before the rows.
    EXPECT_EQ(actualRows(*q, company1), expectedRows(company1));

    // Changes session state on this connection only. The statement must therefore be reopened
    // below to see company 2's line ranked first.
    execute(*connection, QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(2); END;"));
    const std::vector<Row> company2 = {
        { n(4), n(2), t("Abate Naviraí"), n(1) },
        { n(1), n(1), t("Abate Bovinos"), n(2) },
        { n(6), n(1), t("Abate Bubalinos"), n(2) },
    };
    // Reopened after the company change. The query opened above still holds the rows of company 1.
    q = plain(statementFile(QStringLiteral("linha_producao.sql")));
    EXPECT_EQ(actualRows(*q, company2), expectedRows(company2));
}

TEST_F(StatementFiles, EmissionDateSettingPerCompany)
{
    // Each pair is a company and its expected setting. An expected value of -1 marks a company
    // with no settings row, which must yield an empty result instead of a NULL row.
    for (const auto &[company, expected] : std::vector<std::pair<double, int>> { { 1, 1 }, { 2, 0 }, { 3, -1 } }) {
        Query q(*connection);
        q.setSql(statementFile(QStringLiteral("data_emissao.sql")));
        q.param(QStringLiteral("CODIGO_EMPRESA")).setDouble(company);
        q.open();
        if (expected < 0) {
            EXPECT_TRUE(q.eof()) << "no settings row for company " << company;
        } else {
            // ASSERT stops this test here, so a duplicate settings row does not go on to read the
            // field.
            ASSERT_EQ(q.recordCount(), 1);
            EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO")).asFloat(), expected);
        }
    }
}

// ---- Lookups ---------------------------------------------------------------

TEST_F(StatementFiles, DestinationLookupLeavesOutListedCodesAndOrdersByPriority)
{
    // The destination lookup leaves out codes listed under key 3. "CHI" is therefore missing
    // below, while RUS stays although its ATIVO is 0.
    insertList(*connection, 3, QStringLiteral("CHI"));
    insertList(*connection, 4, QStringLiteral("UE")); // another key: no effect
    // The order is by priority, not by code. For example, RUS comes after HIL and before MI.
    const std::vector<Row> expected = {
        { n(0), t("UE"), t("União Europeia"), n(1) }, { n(0), t("HIL"), t("Cota Hilton"), n(1) },
        { n(0), t("RUS"), t("Rússia"), n(0) }, { n(0), t("MI"), t("Mercado Interno"), n(1) },
        { n(0), t("CHL"), t("Chile"), n(1) }, // no priority: last, as Oracle sorts NULLs
    };
    auto q = plain(statementFile(QStringLiteral("lookup_destino.sql")));
    EXPECT_EQ(q->fieldNames(),
        QStringList({ QStringLiteral("SEL"), QStringLiteral("Destino"), QStringLiteral("Descrição"),
            QStringLiteral("ATIVO") }));
    // The accented column names above must come back unchanged from the statement file.
    EXPECT_EQ(actualRows(*q, expected), expectedRows(expected));

    // As the multi-choice dialog wraps it, with a search and the active rows only.
    q = plain(QStringLiteral("SELECT T.*  FROM (\n") + statementFile(QStringLiteral("lookup_destino.sql"))
        + QStringLiteral("\n) T \n/* Clausula WHERE */\nWHERE Upper(\"Destino\") LIKE '%U%' \n"
                         "/* Clausula ORDER BY */\n AND ATIVO = 1"));
    // The wrapper appends "AND ATIVO = 1" after the ORDER BY marker comment, so it extends the
    // WHERE. Of the codes containing "U" (UE and RUS), only UE is active.
    const std::vector<Row> searched = { { n(0), t("UE"), t("União Europeia"), n(1) } };
    EXPECT_EQ(actualRows(*q, searched), expectedRows(searched));
}

TEST_F(StatementFiles, LotLookupOffersTheDaysLotsOfTheLinesCompany)
{
    // Glues the three fragments of the lot lookup around the company number and a quoted day text.
    // The fragments themselves hold no parameters.
    auto lotLookup = [&](int company, const QString &date) {
        return statementFile(QStringLiteral("lookup_lote_prefix.sql")) + QString::number(company)
            + statementFile(QStringLiteral("lookup_lote_before_date.sql")) + QLatin1Char('\'') + date
            + QLatin1Char('\'') + statementFile(QStringLiteral("lookup_lote_suffix.sql"));
    };
    // Company 1's lots on the slaughter day. Sequence 3 belongs to company 2, so it is absent.
    const std::vector<Row> all = {
        { n(0), n(1), t("( 1 )João Silva - Fazenda Santa Fé") },
        { n(0), n(2), t("( 2 )Maria Souza - ") }, // no farm: NULL joins as empty text
        { n(0), n(4), t("( 4 )Pedro Lima - Sítio Boa Vista") },
    };
    auto q = plain(lotLookup(1, QStringLiteral("05/03/2024")));
    EXPECT_EQ(q->fieldNames(),
        QStringList({ QStringLiteral("SEL"), QStringLiteral("Sequência"), QStringLiteral("Propriedade Rural") }));
    EXPECT_EQ(actualRows(*q, all), expectedRows(all));

    // Key 4 holds lots to leave out. The row with sequence 2 therefore disappears.
    insertList(*connection, 4, 2);
    const std::vector<Row> withoutListed = { all[0], all[2] };
    q = plain(lotLookup(1, QStringLiteral("05/03/2024")));
    EXPECT_EQ(actualRows(*q, withoutListed), expectedRows(withoutListed));

    // Company 2 sees only its own lot (sequence 3), with the same seller and farm text as lot 1.
    const std::vector<Row> company2 = { { n(0), n(3), t("( 3 )João Silva - Fazenda Santa Fé") } };
    q = plain(lotLookup(2, QStringLiteral("05/03/2024")));
    EXPECT_EQ(actualRows(*q, company2), expectedRows(company2));
    // A day without lots gives an empty result, not an error.
    q = plain(lotLookup(1, QStringLiteral("07/03/2024")));
    EXPECT_EQ(q->recordCount(), 0);
}

TEST_F(StatementFiles, ChamberLookupNeedsAddressOfTheCompanyAndOpeningOnTheDay)
{
    // Same three-fragment assembly as the lot lookup, for the chamber fragments.
    auto chamberLookup = [&](int company, const QString &date) {
        return statementFile(QStringLiteral("lookup_camara_prefix.sql")) + QString::number(company)
            + statementFile(QStringLiteral("lookup_camara_before_date.sql")) + QLatin1Char('\'') + date
            + QLatin1Char('\'') + statementFile(QStringLiteral("lookup_camara_suffix.sql"));
    };
    // Every chamber of company 1 opened on the day is listed, including the deactivated 103 with
    // ATIVO 0.
    const std::vector<Row> expected = {
        { n(0), n(101), t("Câmara 01"), n(1) },
        { n(0), n(102), t("Câmara 02"), n(1) },
        { n(0), n(103), t("Câmara 03 desativada"), n(0) },
    };
    auto q = plain(chamberLookup(1, QStringLiteral("05/03/2024")));
    EXPECT_EQ(q->fieldNames(),
        QStringList(
            { QStringLiteral("SEL"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("ATIVO") }));
    EXPECT_EQ(actualRows(*q, expected), expectedRows(expected));

    // Key 1 holds chambers to leave out, so 102 drops.
    insertList(*connection, 1, 102);
    const std::vector<Row> without102 = { expected[0], expected[2] };
    q = plain(chamberLookup(1, QStringLiteral("05/03/2024")));
    EXPECT_EQ(actualRows(*q, without102), expectedRows(without102));

    // Only chamber 101 qualifies on the following day, together with the key-1 exclusion of 102
    // that is still in place.
    const std::vector<Row> nextDay = { expected[0] };
    q = plain(chamberLookup(1, QStringLiteral("06/03/2024")));
    EXPECT_EQ(actualRows(*q, nextDay), expectedRows(nextDay));

    // A search on the code column compares the number with the typed text.
    q = plain(QStringLiteral("SELECT T.*  FROM (\n") + chamberLookup(1, QStringLiteral("05/03/2024"))
        + QStringLiteral("\n) T \n/* Clausula WHERE */\nWHERE \"Código\" = '103' \n/* Clausula ORDER BY */\n"));
    // Only 103 matches the quoted '103', although its column is numeric.
    const std::vector<Row> searched = { expected[2] };
    EXPECT_EQ(actualRows(*q, searched), expectedRows(searched));
}

TEST_F(StatementFiles, AgeLookupLeavesOutListedClasses)
{
    // Key 6 holds age classes to leave out. Class 2 drops, and 1 and 3 remain.
    insertList(*connection, 6, 2);
    const std::vector<Row> expected = {
        { n(0), n(1), t("Dente de leite") },
        { n(0), n(3), t("Até 4 dentes") },
    };
    auto q = plain(statementFile(QStringLiteral("lookup_idade.sql")));
    EXPECT_EQ(
        q->fieldNames(), QStringList({ QStringLiteral("SEL"), QStringLiteral("Código"), QStringLiteral("Descrição") }));
    EXPECT_EQ(actualRows(*q, expected), expectedRows(expected));
}

// ---- Report, totals, anomalies, legend -------------------------------------

const char *const kSif = "Serviço de Inspeção Federal - 1234 - Campo Grande - MS";
// Codes 1 to 18: 44 characters, handed on whole (a cut at 40 would end inside 18).
const char *const kLong = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";

// A report row of the animal `record`: `tail` from LOTE to the two window
// columns, the record carried just before them.
Row reportRow(int record, Row tail)
{
    // Builds all 26 report columns. There are four header columns, then the first 18 tail cells,
    // the record id, the last two tail cells and the report day. The tail must therefore have at
    // least two cells; every tail here has 20.
    Row r { t(kSif), t("Abate Bovinos"), t("TESTER"), t("Todas") };
    r.insert(r.end(), tail.begin(), tail.end() - 2);
    r.push_back(n(record));
    r.insert(r.end(), tail.end() - 2, tail.end());
    // The report day closes each row. The report runs on kSlaughterDay, because the test passes no
    // date.
    r.push_back(QVariant(kSlaughterDay));
    return r;
}

TEST_F(StatementFiles, ReportListsEveryReadHalfWithItsWeightTakenOnce)
{
    // LOTE SEQ BANDA NUMERO_DIA VALOR_PH STATUS1 STATUS SEQUENCIA_ABATE CLASSIFICACAO PROCEDENCIA ANOMALIAS
    // IDADE SEXO PESO_BANDA PESO_TOTAL ACABAMENTO QUALIDADE_A QUALIDADE_B MAX(LOTE) TOTAL_CABECAS
    // (ID_REGISTRO_ABATE, from the first argument, between QUALIDADE_B and MAX(LOTE))
    const std::vector<Row> expected = {
        reportRow(100,
            { n(1), n(1), t("A"), t("105500000000001"), n(5.6), t("EX"), t("UE, MI"), t("1-A"), t("SISBOV"), t("UE"),
                null, t("Dente de leite"), t("MACHO"), n(130.5), n(261.75), t("2 - Escassa"), t("2 - Escassa"), null,
                n(1), n(1) }),
        reportRow(100,
            { n(1), n(1), t("B"), t("105500000000001"), n(5.62), t("EX"), t("HIL, CHI, MI"), t("1-B"), t("SISBOV"),
                t("UE"), null, t("Dente de leite"), t("MACHO"), n(131.25), n(261.75), t("3 - Mediana"), null,
                t("3 - Mediana"), n(1), n(1) }),
        // No DIA record: the ear tag; no age, no quality; the settings decide per side.
        reportRow(101,
            { n(1), n(2), t("A"), t("00012345"), n(6.1), t("NC"), t("MI"), t("2-A"), t("NAO RASTREADO"), t("MI"),
                t("4,12"), null, t("FÊMEA"), n(120), n(241), null, null, null, n(1), n(1) }),
        // Side B destination from its own PROCEDENCIA_PH_B.
        reportRow(101,
            { n(1), n(2), t("B"), t("00012345"), n(5.9), t("EX"), t("CHI, MI"), t("2-B"), t("RASTREADO"), t("CHI"),
                t("12"), null, t("FÊMEA"), n(121), n(241), null, null, null, n(1), n(1) }),
        // Read in two openings with the same pH: listed once, weight once.
        reportRow(103,
            { n(1), n(4), t("A"), t("00099999"), n(5.55), t("EX"), t("UE, HIL, CHI"), t("4-A"), t("SISBOV"), t("HIL"),
                t("5,5"), t("Até 4 dentes"), t("MACHO"), n(110), n(222), t("1 - Magra"), t("1 - Magra"), null, n(1),
                n(2) }),
        // Read in two openings with different pH: one line each, weight once; no conformity: STATUS null.
        reportRow(103,
            { n(1), n(4), t("B"), t("00099999"), n(5.58), t("EX"), null, t("4-B"), t("SISBOV"), t("HIL"), t("3,999"),
                t("Até 4 dentes"), t("MACHO"), n(112), n(222), t("1 - Magra"), null, t("1 - Magra"), n(1), n(2) }),
        reportRow(103,
            { n(1), n(4), t("B"), t("00099999"), n(5.8), t("EX"), null, t("4-B"), t("SISBOV"), t("HIL"), t("3,999"),
                t("Até 4 dentes"), t("MACHO"), n(112), n(222), t("1 - Magra"), null, t("1 - Magra"), n(1), n(2) }),
        // The animal's company (2) decides per animal: side text AB.
        reportRow(108,
            { n(1), n(8), t("A"), t("105500000000005"), n(5.5), t("EX"), t("UE, CHI"), t("8-A"), t("RASTREADO"),
                t("CHI"), t("7,8"), t("Até 2 dentes"), t("FÊMEA"), n(100), n(200.5), t("1 - Magra"), t("1 - Magra"),
                null, n(1), n(2) }),
        reportRow(108,
            { n(1), n(8), t("B"), t("105500000000005"), n(5.52), t("EX"), t("UE, CHI"), t("8-B"), t("NAO RASTREADO"),
                t("MI"), t("7,8"), t("Até 2 dentes"), t("FÊMEA"), n(100.5), n(200.5), t("2 - Escassa"), null,
                t("2 - Escassa"), n(1), n(2) }),
        // Rendering: the reason instead of the destinations; destination from the lot; the whole long list.
        reportRow(102,
            { n(2), n(3), t("A"), t("105500000000002"), n(5.7), t("EX"), t("Condenação total - graxaria"), t("3-A"),
                t("NAO RASTREADO"), t("MI"), t(kLong), t("Até 2 dentes"), null, n(140.125), n(140.125),
                t("3 - Mediana"), t("3 - Mediana"), null, n(2), n(2) }),
        // Second half not weighed: no half weight, total counts it as 0.
        reportRow(102,
            { n(2), n(3), t("B"), t("105500000000002"), n(5.71), null, t("Condenação total - graxaria"), t("3-B"),
                t("NAO RASTREADO"), t("MI"), t(kLong), t("Até 2 dentes"), null, null, n(140.125), t("3 - Mediana"),
                null, t("3 - Mediana"), n(2), n(2) }),
    };
    // Empty parameters, so report() binds kSlaughterDay and the default filters.
    auto q = report(QStringLiteral("report.sql"), {});
    // ASSERT, since removeAt(23) below needs at least 24 columns.
    ASSERT_EQ(q->fieldCount(), 26);
    QStringList names = q->fieldNames();
    // Index 23 is the window column that reportRow places right after the record id. Removing it
    // leaves the 25 named columns.
    names.removeAt(23); // the unnamed window column
    EXPECT_EQ(names,
        QStringList({ QStringLiteral("SIF"), QStringLiteral("DESCRICAO_LINHA"), QStringLiteral("USUARIO"),
            QStringLiteral("SITUACAO_FILTRO"), QStringLiteral("LOTE"), QStringLiteral("SEQUENCIAL"),
            QStringLiteral("BANDA"), QStringLiteral("NUMERO_DIA"), QStringLiteral("VALOR_PH"),
            QStringLiteral("STATUS1"), QStringLiteral("STATUS"), QStringLiteral("SEQUENCIA_ABATE"),
            QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("PROCEDENCIA"), QStringLiteral("ANOMALIAS"),
            QStringLiteral("IDADE"), QStringLiteral("SEXO"), QStringLiteral("PESO_BANDA"), QStringLiteral("PESO_TOTAL"),
            QStringLiteral("ACABAMENTO"), QStringLiteral("QUALIDADE_BANDA_A"), QStringLiteral("QUALIDADE_BANDA_B"),
            QStringLiteral("ID_REGISTRO_ABATE"), QStringLiteral("TOTAL_CABECAS"), QStringLiteral("DATA_ABATE") }));

    // Read before the key loop below walks the same query again from first().
    const QStringList actual = actualRows(*q, expected);
    // Ordered by lot, sequence, animal and side (one animal per lot and sequence
    // here); rows tied on all of them come in any order.
    QStringList actualKeys, expectedKeys;
    // Keys are taken from fields 4 to 6 (LOTE, SEQUENCIAL, BANDA). The expected side uses toInt so
    // that n(1) prints "1", like the field's text.
    for (q->first(); !q->eof(); q->next())
        actualKeys << q->field(4).asString() + QLatin1Char('-') + q->field(5).asString() + QLatin1Char('-')
                + q->field(6).asString();
    for (const Row &r : expected)
        expectedKeys << QString::number(r[4].toInt()) + QLatin1Char('-') + QString::number(r[5].toInt())
                + QLatin1Char('-') + r[6].toString();
    // Only the key order is checked in sequence. The two "1-4-B" rows differ only in pH and may
    // come either way, so full rows are compared sorted.
    EXPECT_EQ(actualKeys, expectedKeys);
    EXPECT_EQ(sorted(actual), sorted(expectedRows(expected)));
}

struct FilterCase
{
    // Printed with each failing expectation to name the case.
    const char *why;
    ReportParams params;
    std::vector<std::pair<int, QVariant>> lists; // rows written under their keys first
    QStringList reportKeys; // LOTE-SEQUENCIAL-BANDA in order
    // Also checked against the QTDE_TOTAL of every totals row.
    int totalReadings; // QTDE_TOTAL of the totals (0: no rows)
    // Expected number of rows from anomalias.sql.
    int anomalyRows;
};

// Inherits the fixture, so each parameter case gets its own fresh database.
class ReportFilters : public StatementFiles, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(ReportFilters, AllThreeStatementsApplyTheSameConditions)
{
    const FilterCase &c = GetParam();
    // Written before any statement opens, so all three statements see the same lists.
    for (const auto &[key, value] : c.lists)
        insertList(*connection, key, value);
    auto q = report(QStringLiteral("report.sql"), c.params);
    QStringList keys;
    for (q->first(); !q->eof(); q->next()) {
        keys << q->fieldByName(QStringLiteral("LOTE")).asString() + QLatin1Char('-')
                + q->fieldByName(QStringLiteral("SEQUENCIAL")).asString() + QLatin1Char('-')
                + q->fieldByName(QStringLiteral("BANDA")).asString();
        // The header echoes the situation filter. Out-of-range values are clamped into the three
        // texts, but the out-of-range case listed here yields no rows, so this check does not run
        // for it.
        const char *situation[] = { "Conforme", "Não Conforme", "Todas" };
        EXPECT_EQ(q->fieldByName(QStringLiteral("SITUACAO_FILTRO")).asString(),
            QString::fromUtf8(situation[std::clamp(c.params.situacao, 0, 2)]));
    }
    EXPECT_EQ(keys, c.reportKeys) << c.why;

    // Totals are grouped. The QUANTIDADE values of all groups must add up to the QTDE_TOTAL that
    // each group repeats. For example, with default filters the groups add 2+1+1+1+1+4+2+2+1 to
    // 15.
    auto total = report(QStringLiteral("total.sql"), c.params);
    int sum = 0;
    for (total->first(); !total->eof(); total->next()) {
        sum += int(total->fieldByName(QStringLiteral("QUANTIDADE")).asInteger());
        EXPECT_EQ(total->fieldByName(QStringLiteral("QTDE_TOTAL")).asInteger(), c.totalReadings) << c.why;
    }
    // With no totals rows the sum stays 0, which matches the cases whose totalReadings is 0.
    EXPECT_EQ(sum, c.totalReadings) << c.why;

    // In every case listed, the anomaly count equals the reading count: one anomaly row per
    // reading.
    EXPECT_EQ(report(QStringLiteral("anomalias.sql"), c.params)->recordCount(), c.anomalyRows) << c.why;
}

// Only the situation is set. The date keeps its default, so report() supplies kSlaughterDay if
// that date is not valid.
ReportParams situation(int s)
{
    ReportParams p;
    p.situacao = s;
    return p;
}

// The cases use these four flags with list keys 2 (chamber), 3 (destination), 4 (lot) and 6 (age).
// In the shown cases, 0 ignores the list, 1 keeps only listed values, and 2 returns nothing.
ReportParams flags(int camara, int procedencia, int lote, int idade)
{
    ReportParams p;
    p.camara = camara;
    p.procedencia = procedencia;
    p.lote = lote;
    p.idade = idade;
    return p;
}

// Report rows and readings differ in count. A half read in two openings with the same pH is one
// report row but two readings, which is why the unfiltered case gives 11 rows and 15 readings.
INSTANTIATE_TEST_SUITE_P(Cases, ReportFilters,
    testing::Values(FilterCase { "conforming animals only", situation(0), {},
                        { "1-1-A", "1-1-B", "1-4-A", "1-4-B", "1-4-B", "1-8-A", "1-8-B" }, 11, 11 },
        FilterCase {
            "non-conforming leaves out animals without a result", situation(1), {}, { "1-2-A", "1-2-B" }, 2, 2 },
        FilterCase { "a situation out of range returns nothing", situation(3), {}, {}, 0, 0 },
        FilterCase { "chamber 102", flags(1, 0, 0, 0), { { 2, 102 } }, { "1-2-B", "1-8-A", "1-8-B" }, 4, 4 },
        FilterCase { "destination MI", flags(0, 1, 0, 0), { { 3, QStringLiteral("MI") } },
            { "1-2-A", "1-8-B", "2-3-A", "2-3-B" }, 5, 5 },
        FilterCase { "lot 2", flags(0, 0, 1, 0), { { 4, 2 } }, { "2-3-A", "2-3-B" }, 3, 3 },
        FilterCase { "age class 1", flags(0, 0, 0, 1), { { 6, 1 } }, { "1-1-A", "1-1-B" }, 4, 4 },
        FilterCase {
            "two lots, as two list rows", flags(0, 0, 1, 0), { { 4, 2 }, { 4, 4 } }, { "2-3-A", "2-3-B" }, 3, 3 },
        FilterCase { "a flag set with an empty list returns nothing", flags(1, 0, 0, 0), {}, {}, 0, 0 },
        FilterCase { "a flag out of range returns nothing", flags(0, 0, 2, 0), { { 4, 2 } }, {}, 0, 0 },
        FilterCase { "lists of another key do not filter", flags(0, 0, 0, 0), { { 2, 999 }, { 4, 999 } },
            { "1-1-A", "1-1-B", "1-2-A", "1-2-B", "1-4-A", "1-4-B", "1-4-B", "1-8-A", "1-8-B", "2-3-A", "2-3-B" }, 15,
            15 }));

TEST_F(StatementFiles, TotalsCountDistinctReadingsPerResultAndStatus)
{
    // Label texts of the SITUACAO column, compared verbatim, accents included.
    const char *ok = "Número de Carcaças Aprovadas:";
    const char *rejected = "Número de Carcaças Reprovadas:";
    // The QUANTIDADE values add up to 15, the QTDE_TOTAL repeated on every row and the unfiltered
    // reading count of the filter cases.
    const std::vector<Row> expected = {
        { t("UE, HIL, CHI, MI"), t(ok), n(2), n(15) }, { t("CHI, MI"), t(rejected), n(1), n(15) },
        { t("CHI, MI"), t(ok), n(1), n(15) }, { t("Condenação total - graxaria"), t(ok), n(1), n(15) },
        { t("Condenação total - graxaria"), t(rejected), n(1), n(15) }, // a reading without result
        { t("UE, HIL, CHI"), t(ok), n(4), n(15) }, // two openings count twice here
        { t("UE"), t(ok), n(2), n(15) }, // no weighing of its lot: still counted
        { t("UE, CHI"), t(ok), n(2), n(15) },
        { t("CHI"), t(ok), n(1), n(15) }, // company without settings: still counted
    };
    // Default parameters, so the totals cover the slaughter day with no filter.
    auto q = report(QStringLiteral("total.sql"), {});
    EXPECT_EQ(q->fieldNames(),
        QStringList({ QStringLiteral("STATUS"), QStringLiteral("SITUACAO"), QStringLiteral("QUANTIDADE"),
            QStringLiteral("QTDE_TOTAL") }));
    // Sorted on both sides, since the grouping leaves the row order open.
    EXPECT_EQ(sorted(actualRows(*q, expected)), sorted(expectedRows(expected)));
}

TEST_F(StatementFiles, AnomaliesPerReadingWithTheLinesCompanySettings)
{
    // Fifteen rows, one per reading, matching the reading count of the totals.
    const std::vector<Row> expected = {
        { null, t("UE") },
        { null, t("UE") },
        { t("4,12"), t("MI") },
        { t("12"), t("CHI") },
        { t(kLong), t("MI") },
        { t(kLong), t("MI") },
        { t("5,5"), t("HIL") },
        { t("5,5"), t("HIL") },
        { t("3,999"), t("HIL") },
        { t("3,999"), t("HIL") },
        { null, t("UE") },
        { t(" "), t("UE") }, // a blank code, not NULL
        { t("7"), t("CHI") }, // line 1's company decides per side, whatever the animal's company
        { t("8"), t("MI") },
        { null, t("MI") },
    };
    // Default parameters, so the anomalies cover every reading of the slaughter day.
    auto q = report(QStringLiteral("anomalias.sql"), {});
    EXPECT_EQ(q->fieldNames(), QStringList({ QStringLiteral("ANOMALIAS"), QStringLiteral("SIGLA") }));
    // Compared sorted, since no order is asserted for these rows.
    EXPECT_EQ(sorted(actualRows(*q, expected)), sorted(expectedRows(expected)));
}

TEST_F(StatementFiles, LegendSumsTalliesOfKnownReasonsByCode)
{
    // Tallies as the report's summary writes them, beside rows of other keys.
    auto tally = [&](int key, const QVariant &code) {
        // Goes through the module connection with named parameters, writing the key into CHAVE,
        // the code into CARACTER and a count of 1 into NUMERO.
        Query q(*connection);
        q.addLine(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)"));
        q.addLine(QStringLiteral("VALUES ( :CHAVE , :HABILITACAO, :QTDE )"));
        q.param(QStringLiteral("CHAVE")).setInt32(key);
        // An invalid code is written as an empty string, which the statement layer stores as NULL
        // according to the comment below.
        if (code.isValid())
            q.param(QStringLiteral("HABILITACAO")).setString(code.toString());
        else
            q.param(QStringLiteral("HABILITACAO")).setString(QString()); // an empty item: NULL
        // Each call adds one row with NUMERO 1, so a code's legend count is the number of calls
        // made with it.
        q.param(QStringLiteral("QTDE")).setDouble(1);
        q.execute();
    };
    // Worked tally for key 6. "12" twice gives 2. "5", "5" and "05" give 3 for reason 5. "999" and
    // "8" have no legend row and so are absent, and the NULL tally adds nothing.
    for (const char *code : { "4", "12", "12", "5", "5", "3", "999", "7", "8", "05" })
        tally(6, QString::fromLatin1(code));
    tally(6, QVariant());
    // Rows under key 5 and a list row under key 2 sit beside the tallies. The legend reads key 6
    // only, so they must not change it.
    for (const char *sigla : { "UE", "MI", "CHI" })
        tally(5, QString::fromLatin1(sigla));
    insertList(*connection, 2, 101);

    // Ordered by reason code, one row per known code that has at least one tally.
    const std::vector<Row> expected = {
        { n(3), t("Contusão grau 3"), n(1) },
        { n(4), t("pH acima de 5,99"), n(1) },
        { n(5), t("Hematoma"), n(3) }, // "05" names reason 5 too: the text is compared as a number
        { n(7), t("Fratura"), n(1) },
        { n(12), t("Tuberculose"), n(2) },
    };
    // The legend takes no parameters, so it is opened through plain().
    auto q = plain(statementFile(QStringLiteral("legenda.sql")));
    EXPECT_EQ(q->fieldNames(),
        QStringList({ QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTDE") }));
    EXPECT_EQ(actualRows(*q, expected), expectedRows(expected));
}

TEST_F(StatementFiles, NoReadingsGiveEmptyResults)
{
    ReportParams p;
    // A day without readings in the fixture.
    p.date = QDate(2024, 3, 7);
    for (const char *file : { "report.sql", "total.sql", "anomalias.sql" })
        EXPECT_EQ(report(QString::fromLatin1(file), p)->recordCount(), 0) << file;
    // No tallies were written in this test, so the legend is empty as well.
    EXPECT_EQ(plain(statementFile(QStringLiteral("legenda.sql")))->recordCount(), 0);
}

} // namespace
