// The module's own Oracle statements, verbatim (report/sql, the host's
// original report text and the lookup texts), on a hand-made plant: session set-up, production lines,
// lookups with the dialogs' search wrapping, report, totals, anomalies and
// legend. Expected rows are worked out by hand from Oracle's semantics; the
// stored packages are small test doubles with fixed answers.
#include "TestDb.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace oracle_test;

namespace {

QString sqlFile(const char *name)
{
    return moduleStatement(QLatin1String(name));
}

// What the lookup dialogs send around a lookup statement.
QString dialogSearch(const QString &lookup, const QString &condition, const QString &activityLine = {})
{
    // The lookup becomes the derived table T, so the dialog's condition can use the lookup's
    // quoted column aliases such as "Descrição"; the comment markers sit between the parts as the
    // dialogs send them.
    QStringList lines { QStringLiteral("SELECT T.*  FROM ("), lookup, QStringLiteral(") T "),
        QStringLiteral("/* Clausula WHERE */"), condition, QStringLiteral("/* Clausula ORDER BY */") };
    // Only a null activity line is left out: QString() adds nothing, while QString("") adds an
    // empty last line, the text sent with both situation boxes ticked.
    if (!activityLine.isNull())
        lines.append(activityLine);
    return lines.join(QLatin1Char('\n'));
}

const char *const kPlant = R"~(
CREATE TABLE NEXOR_FIS__EMPRESA (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY, SIF VARCHAR2(10), CIDADE VARCHAR2(40), UF CHAR(2), LOGOTIPO BLOB);
INSERT INTO NEXOR_FIS__EMPRESA VALUES (1, '999', 'Goiânia', 'GO', x'424D00'), (2, '888', 'Cuiabá', 'MT', NULL), (3, '777', 'Outra', 'SP', NULL);
CREATE TABLE NEXOR_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(5), DESCRICAO VARCHAR2(60),
  SIF VARCHAR2(10), LOCAL_PRODUCAO VARCHAR2(40), ATIVA NUMBER(1), TIPO_PROCESSO CHAR(1));
INSERT INTO NEXOR_PCP__LINHA_PRODUCAO VALUES (10, 1, 'Linha Bovinos', '1234', 'Centro', 1, 'M'), (11, 1, 'Abate Auxiliar', NULL, NULL, 1, 'M'),
  (12, 1, 'Desossa', NULL, NULL, 1, 'D'), (13, 1, 'Antiga', NULL, NULL, 0, 'M'), (20, 2, 'Linha Cuiabá', '5678', NULL, 1, 'M'),
  (30, 3, 'Sem permissão', NULL, NULL, 1, 'M');
CREATE TABLE NEXOR_PEC__PARAMETROS (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY, UTILIZA_DESCLASSIFICACAO_BANDA NUMBER(1), DATA_EMISSAO_RELATORIO NUMBER(1));
INSERT INTO NEXOR_PEC__PARAMETROS VALUES (1, 1, 1);
CREATE TABLE NEXOR_MAT__CAMARA (ID_CAMARA NUMBER(10) PRIMARY KEY, CODIGO_CAMARA NUMBER(5), DESCRICAO VARCHAR2(40), ATIVO NUMBER(1), TIPO_CAMARA CHAR(1));
INSERT INTO NEXOR_MAT__CAMARA VALUES (1, 101, 'Câmara 1', 1, 'C'), (2, 102, 'Câmara 2', 0, 'C'), (3, 103, 'Túnel', 1, 'X'), (4, 104, 'Câmara Cuiabá', 1, 'C');
CREATE TABLE NEXOR_MAT__ALMOXARIFADO (CODIGO_ALMOXARIFADO NUMBER(5) PRIMARY KEY, CODIGO_EMPRESA NUMBER(5));
INSERT INTO NEXOR_MAT__ALMOXARIFADO VALUES (1, 1), (2, 2);
CREATE TABLE NEXOR_MAT__ENDERECO_ALMOXARIFADO (ID_ENDERECO NUMBER(10) PRIMARY KEY, CODIGO_ALMOXARIFADO NUMBER(5), ID_CAMARA NUMBER(10));
INSERT INTO NEXOR_MAT__ENDERECO_ALMOXARIFADO VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 2, 4);
CREATE TABLE NEXOR_VEN__ENTIDADE (ID_ENTIDADE NUMBER(10) PRIMARY KEY);
INSERT INTO NEXOR_VEN__ENTIDADE VALUES (50);
CREATE TABLE NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA NUMBER(10) PRIMARY KEY, ID_CAMARA NUMBER(10),
  ID_LINHA_PRODUCAO NUMBER(10), DATA_ABATE DATE, ID_ENTIDADE_FUNCIONARIO NUMBER(10));
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA VALUES
  (1001, 1, 10, '2025-12-16 00:00:00', 50), (1002, 1, 10, '2025-12-16 00:00:00', 51), (1003, 2, 10, '2025-12-16 00:00:00', 50),
  (1004, 3, 10, '2025-12-16 00:00:00', 50), (1005, 1, 10, '2025-12-15 00:00:00', 50), (1006, 1, 20, '2025-12-16 00:00:00', NULL);
CREATE TABLE NEXOR_PEC__DESTINO_ABATE (ID_DESTINO_ABATE NUMBER(10) PRIMARY KEY, SIGLA VARCHAR2(5), CLASSIFICACAO_RASTREABILIDADE VARCHAR2(20),
  TIPO_DESTINO CHAR(1), DESCRICAO VARCHAR2(40), ATIVO NUMBER(1), PRIORIDADE NUMBER(3));
INSERT INTO NEXOR_PEC__DESTINO_ABATE VALUES (1, 'UE', 'LISTA UE', 'P', 'União Europeia', 1, 2), (2, 'CH', 'LISTA CH', 'P', 'China', 1, 1),
  (3, 'HI', 'HILTON', 'P', 'Cota Hilton', 0, 3), (4, 'MI', 'MERCADO', 'M', 'Mercado interno', 1, 0);
CREATE TABLE NEXOR_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(5));
INSERT INTO NEXOR_PEC__ORDEM_COMPRA_GADO VALUES (1, 1), (2, 2);
CREATE TABLE NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, SEQUENCIA NUMBER(4), ID_DESTINO_ABATE NUMBER(10), DATA DATE,
  ID_ORDEM_COMPRA_GADO NUMBER(10));
INSERT INTO NEXOR_PEC__LOTE_ABATE VALUES (501, 1, 1, '2025-12-16 00:00:00', 1), (502, 2, 2, '2025-12-16 00:00:00', 2), (503, 3, 1, '2025-12-15 00:00:00', 1);
CREATE TABLE NEXOR_PEC__DIA (ID_DIA NUMBER(10) PRIMARY KEY, NUMERO_DIA NUMBER(15));
INSERT INTO NEXOR_PEC__DIA VALUES (7001, 3001), (7003, 3003);
CREATE TABLE NEXOR_PEC__IDADE (ID_IDADE NUMBER(3) PRIMARY KEY, DESCRICAO VARCHAR2(30));
INSERT INTO NEXOR_PEC__IDADE VALUES (1, '0-12 meses'), (2, '12-24 meses');
CREATE TABLE NEXOR_PEC__QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA NUMBER(5) PRIMARY KEY, DESCRICAO VARCHAR2(30));
INSERT INTO NEXOR_PEC__QUALIDADE_CARCACA VALUES (1, 'Magra'), (2, 'Mediana');
CREATE TABLE NEXOR_PEC__TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO NUMBER(10) PRIMARY KEY, GRAXARIA NUMBER(1), MOTIVO_DESCLASSIFICACAO VARCHAR2(100));
INSERT INTO NEXOR_PEC__TIPIFICACAO_GADO VALUES (1, 0, NULL), (2, 1, 'CONDENADO'), (3, 0, NULL);
CREATE TABLE NEXOR_PEC__CARCACA_PESAGEM (ID_CARCACA_PESAGEM NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10), PESO1 NUMBER(7,2), PESO2 NUMBER(7,2),
  ID_QUALIDADE_CARCACA NUMBER(5), ID_QUALIDADE_CARCACA_B NUMBER(5));
INSERT INTO NEXOR_PEC__CARCACA_PESAGEM VALUES (8001, 501, 120.5, 118.25, 1, 2), (8002, 501, 100, NULL, NULL, NULL), (8003, 502, 90, 91, NULL, 1);
CREATE TABLE NEXOR_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10), SEQUENCIA_ABATE NUMBER(5),
  ID_DIA NUMBER(10), NUMERO_BRINCO NUMBER(15), ID_IDADE NUMBER(3), SEXO CHAR(1), ID_QUALIDADE NUMBER(5), ID_QUALIDADE_B NUMBER(5),
  ID_CARCACA_PESAGEM NUMBER(10), ID_TIPIFICACAO NUMBER(10), CODIGO_EMPRESA NUMBER(5), RESULTADO_CLASSIFICACAO VARCHAR2(2),
  PROCEDENCIA_PH NUMBER(10), PROCEDENCIA_PH_B NUMBER(10));
INSERT INTO NEXOR_PEC__REGISTRO_ABATE VALUES
  (9001, 501, 12, 7001, 555, 1, 'F', 1, 2, 8001, 1, 1, 'EX', NULL, NULL),
  (9002, 501, 13, NULL, 777, NULL, 'M', NULL, NULL, 8002, 2, 1, 'RJ', 3, NULL),
  (9003, 502, 1, 7003, 888, 2, NULL, NULL, NULL, 8003, 3, 1, NULL, NULL, NULL);
CREATE TABLE NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA NUMBER(10), ID_REGISTRO_ABATE NUMBER(10), BANDA NUMBER(1),
  VALOR_PH NUMBER(4,2), RESULTADO_CLASSIFICACAO VARCHAR2(2));
INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM VALUES
  (1001, 9001, 1, 5.7, 'EX'), (1001, 9001, 2, 5.8, 'EX'), (1001, 9002, 1, 6.2, 'RJ'), (1002, 9002, 1, 6.2, 'RJ'),
  (1002, 9003, 2, 5.5, NULL), (1003, 9001, 1, 5.9, 'EX'), (1004, 9001, 1, 5.9, 'EX'), (1005, 9001, 1, 5.6, 'EX'), (1006, 9003, 1, 5.9, 'EX');
CREATE TABLE NEXOR_PEC__MOTIVO_DESCLASSIFICACAO (CODIGO NUMBER(5) PRIMARY KEY, DESCRICAO VARCHAR2(60));
INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO VALUES (12, 'PH alto'), (15, 'Hematoma'), (7, 'Contusão');
CREATE TEMP TABLE NEXOR__CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(100));
)~";

class ModuleStatements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plant runs as one script for each new fixture, so every test starts from the same
        // rows and an empty CLAUSULA_IN.
        db.exec(QString::fromUtf8(kPlant));
        // SYSDATE is pinned to 09:30 on the slaughter date that the report binds use.
        db.setNow(QDateTime(QDate(2025, 12, 16), QTime(9, 30, 0)));
        // The current company lives in one shared int captured by both GET_EMPRESA and
        // SET_EMPRESA, so a SET changes what later GETs answer; it starts at 1, and m_company lets
        // the tests read it.
        auto company = std::make_shared<int>(1);
        m_company = company;
        db.defineFunction(
            QStringLiteral("NEXOR__PKG_NEXOR__GET_EMPRESA"), 0, [company](const auto &) { return QVariant(*company); });
        db.defineFunction(
            QStringLiteral("NEXOR__PKG_NEXOR__SET_EMPRESA"), 1, [company](const std::vector<QVariant> &a) {
                *company = a[0].toInt();
                return QVariant();
            });
        // Only company 3 is refused (0); every other code is allowed (1).
        db.defineFunction(QStringLiteral("NEXOR__PERMISSAO_EMPRESA"), 1,
            [](const std::vector<QVariant> &a) { return QVariant(a[0].toInt() == 3 ? 0 : 1); });
        // The NLS procedure writes DD/MM/YYYY, ',' and '.' into the fixture's own session, reached
        // through a pointer that stays valid as long as db does.
        platform::oracle::Session *session = &db.session();
        db.defineFunction(QStringLiteral("NEXOR__SET_NLS_PARAMETERS"), 0, [session](const auto &) {
            session->nlsDateFormat = QStringLiteral("DD/MM/YYYY");
            session->decimalChar = QLatin1Char(',');
            session->groupChar = QLatin1Char('.');
            return QVariant();
        });
        // One body serves both argument counts: with a single argument the side is taken as "AB".
        // Animal 9001 answers "UE" for side B and "UE, CH" for any other side; every id other than
        // 9001 and 9002 gets NULL.
        const auto destinations = [](const std::vector<QVariant> &a) -> QVariant {
            const int id = a[0].toInt();
            const QString side = a.size() > 1 ? a[1].toString() : QStringLiteral("AB");
            // Oracle evaluates DECODE lazily: for a typification with
            // GRAXARIA = 1 the function is never called.
            if (id == 9002)
                throw platform::db::DbError(QStringLiteral("CONCATENA_DESTINO called for a GRAXARIA animal"));
            if (id == 9001)
                return side == QLatin1String("B") ? QStringLiteral("UE") : QStringLiteral("UE, CH");
            return QVariant();
        };
        // Registered once per argument count, since the statements call it both with and without a
        // side.
        db.defineFunction(QStringLiteral("NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO"), 1, destinations);
        db.defineFunction(QStringLiteral("NEXOR_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO"), 2, destinations);
        // Of the five arguments only the animal (a[0]), the control point (a[1]) and the side
        // (a[4]) are read; only the control point PH yields lists, and each animal has a list on
        // its listed sides only.
        db.defineFunction(QStringLiteral("NEXOR_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL"), 5,
            [](const std::vector<QVariant> &a) -> QVariant {
                const int id = a[0].toInt();
                const QString side = a[4].toString();
                if (a[1].toString() != QLatin1String("PH"))
                    return QVariant();
                if (id == 9001 && side == QLatin1String("A"))
                    return QStringLiteral("12,15");
                if (id == 9002 && side == QLatin1String("A"))
                    return QStringLiteral("12,15,21,22,23,24,25,26,27,28,29,30,31,32"); // 41 characters
                if (id == 9003 && side == QLatin1String("B"))
                    return QStringLiteral("7");
                if (id == 9003 && side == QLatin1String("AB"))
                    return QStringLiteral("7,8");
                return QVariant();
            });
        // Lot 501 gets fixed names that end up in the lot lookup's "Propriedade Rural" text; any
        // other lot gets "Outro" and "Outra".
        db.defineFunction(
            QStringLiteral("NEXOR_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE"), 1, [](const std::vector<QVariant> &a) {
                return QVariant(a[0].toInt() == 501 ? QStringLiteral("João da Silva") : QStringLiteral("Outro"));
            });
        db.defineFunction(
            QStringLiteral("NEXOR_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE"), 1, [](const std::vector<QVariant> &a) {
                return QVariant(a[0].toInt() == 501 ? QStringLiteral("Fazenda Boa Vista") : QStringLiteral("Outra"));
            });
    }

    // The session set-up of the data module: role, NLS, company.
    void setUpSession(double company)
    {
        db.session().onSetRole = [](const QString &, const QString &) {};
        // The steps follow the data module: the NLS procedure must run before lookups compare
        // dates written as DD/MM/YYYY, and SET_EMPRESA fixes what GET_EMPRESA answers afterwards.
        db.query(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ123"));
        db.query(QStringLiteral("BEGIN NEXOR.SET_NLS_PARAMETERS; END;"));
        // The company is bound as a double, e.g. 2.0, and SET_EMPRESA turns it into the int 2.
        db.query(QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"),
            { { QStringLiteral("empresa"), company } });
    }

    // InsereClausulaIn's three lines.
    void insertList(int key, const char *column, const QVariant &value)
    {
        // Builds the middle line as the host writes it: "DATA )" with no trailing blank for the
        // date column and "<column> ) " for the others; the three lines are joined with newlines
        // and the value goes to :DADOS. Nothing stops duplicates, so one key and value can be
        // inserted twice.
        const QString second = QLatin1String(column) == QLatin1String("DATA")
            ? QStringLiteral("DATA )")
            : QLatin1String(column) + QStringLiteral(" ) ");
        db.query(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN ( CHAVE , \n") + second
                + QStringLiteral("\nVALUES ( :CHAVE , :DADOS )"),
            { { QStringLiteral("CHAVE"), key }, { QStringLiteral("DADOS"), value } });
    }

    void clearList(int key)
    {
        // Oracle's DELETE without FROM: every row of the key goes, and a key with no rows deletes
        // nothing without error.
        db.query(QStringLiteral("DELETE NEXOR.CLAUSULA_IN WHERE CHAVE = :Chave"), { { QStringLiteral("Chave"), key } });
    }

    static Binds reportBinds(
        int situacao, int camara = 0, int procedencia = 0, int lote = 0, int idade = 0, double line = 10)
    {
        // Every filter defaults to 0 (off) and the line to 10, bound as a double; the slaughter
        // date is bound as text in the stored form. The tests show SITUACAO 0 giving "Conforme", 1
        // only the rejected animal, 2 "Todas" and 3 nothing. A filter set to 1 keeps rows whose
        // value is listed under its CLAUSULA_IN key: FILTRARCAMARA key 2, FILTRARPROCEDENCIA key
        // 3, FILTRARLOTE key 4, FILTRARIDADE key 6.
        return { { QStringLiteral("ID_LINHA_PRODUCAO"), line },
            { QStringLiteral("DATA_ABATE"), QStringLiteral("2025-12-16 00:00:00") },
            { QStringLiteral("SITUACAO"), situacao }, { QStringLiteral("FILTRARPROCEDENCIA"), procedencia },
            { QStringLiteral("FILTRARLOTE"), lote }, { QStringLiteral("FILTRARCAMARA"), camara },
            { QStringLiteral("FILTRARIDADE"), idade } };
    }

    // The report's rows as the layout reads them.
    QStringList report(const Binds &binds)
    {
        // Keeps 19 of the statement's columns in the layout's order and joins each row with '|',
        // so a row compares with one kRow string; column(n) gives that column's printed values,
        // indexed by row.
        const Result r = db.query(sqlFile("relatorio.sql"), binds);
        const QStringList names { QStringLiteral("LOTE"), QStringLiteral("SEQUENCIAL"), QStringLiteral("BANDA"),
            QStringLiteral("NUMERO_DIA"), QStringLiteral("VALOR_PH"), QStringLiteral("STATUS1"),
            QStringLiteral("STATUS"), QStringLiteral("SEQUENCIA_ABATE"),
            QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("PROCEDENCIA"), QStringLiteral("ANOMALIAS"),
            QStringLiteral("IDADE"), QStringLiteral("SEXO"), QStringLiteral("PESO_BANDA"), QStringLiteral("PESO_TOTAL"),
            QStringLiteral("ACABAMENTO"), QStringLiteral("QUALIDADE_BANDA_A"), QStringLiteral("QUALIDADE_BANDA_B"),
            QStringLiteral("TOTAL_CABECAS") };
        QStringList out;
        for (size_t row = 0; row < r.rows.size(); ++row) {
            QStringList cells;
            for (const QString &n : names)
                cells.append(r.column(n)[qsizetype(row)]);
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    }

    TestDb db;
    // The same shared company value the package functions capture.
    std::shared_ptr<int> m_company;
};

// Animal 9001, lot 501, side A, from opening 1001: NUMERO_DIA 3001 comes from DIA 7001, PESO_BANDA
// 120.5 is PESO1 and PESO_TOTAL 238.75 = 120.5 + 118.25, STATUS is CONCATENA_DESTINO's answer for
// a side other than B, LISTA UE and UE come from the lot's destination 1, and only the side A
// quality is filled.
const QString kRow12A = QStringLiteral(
    "1|12|A|3001|5.7|EX|UE, CH|12-A|LISTA UE|UE|12,15|0-12 meses|FÊMEA|120.5|238.75|Magra|Magra|NULL|1");
// The same animal's side B: PESO_BANDA 118.25 is PESO2, STATUS is the side B answer "UE", side B
// has no PH anomalies, and both the finish and the side B quality are Mediana, quality 2.
const QString kRow12B = QStringLiteral(
    "1|12|B|3001|5.8|EX|UE|12-B|LISTA UE|UE|NULL|0-12 meses|FÊMEA|118.25|238.75|Mediana|NULL|Mediana|1");
// Read twice in two openings with the same pH: one line, weights summed over
// both readings (the statement's SUM), counted twice in TOTAL_CABECAS. No DIA
// record (the ear tag instead), no age, no finish; anomalies cut at 40.
const QString kRow13A = QStringLiteral("1|13|A|777|6.2|RJ|CONDENADO|13-A|HILTON|HI|12,15,21,22,23,24,25,26,27,28,29,30,"
                                       "31,3|NULL|MACHO|200|200|NULL|NULL|NULL|2");
// Side B without PROCEDENCIA_PH_B nor PROCEDENCIA_PH: the lot's destination.
const QString kRow1B
    = QStringLiteral("2|1|B|3003|5.5|NULL|NULL|1-B|LISTA CH|CH|7|12-24 meses|NULL|91|181|NULL|NULL|Magra|1");

TEST_F(ModuleStatements, SessionSetUpAndProductionLines)
{
    setUpSession(2.0);
    // setUpSession's SET_EMPRESA reached the shared value.
    EXPECT_EQ(*m_company, 2);
    EXPECT_EQ(db.session().nlsDateFormat, QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(db.lines(sqlFile("linha_producao.sql")),
        (QStringList { QStringLiteral("20|2|Linha Cuiabá|1"), QStringLiteral("11|1|Abate Auxiliar|2"),
            QStringLiteral("10|1|Linha Bovinos|2") }));
    // Back on company 1 the groups swap: CAMPO_ORDEM 1 now marks company 1's lines.
    db.query(
        QStringLiteral("BEGIN NEXOR.PKG_NEXOR.SET_EMPRESA(:empresa); END;"), { { QStringLiteral("empresa"), 1.0 } });
    const Result lines = db.query(sqlFile("linha_producao.sql"));
    EXPECT_EQ(lines.columns,
        (QStringList { QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("DESCRICAO"), QStringLiteral("CAMPO_ORDEM") }));
    EXPECT_EQ(lines.lines(),
        (QStringList { QStringLiteral("11|1|Abate Auxiliar|1"), QStringLiteral("10|1|Linha Bovinos|1"),
            QStringLiteral("20|2|Linha Cuiabá|2") }));
}

TEST_F(ModuleStatements, DatabaseRoutines)
{
    setUpSession(1.0);
    // The BLOB x'424D00' prints as lowercase hex.
    EXPECT_EQ(db.lines(QStringLiteral(
                  "SELECT LOGOTIPO FROM NEXOR_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = NEXOR.PKG_NEXOR.GET_EMPRESA")),
        QStringList { QStringLiteral("424d00") });
    // A quoted alias keeps its case as the column name.
    const Result clock = db.query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    EXPECT_EQ(clock.columns, QStringList { QStringLiteral("Data") });
    EXPECT_EQ(clock.lines(), QStringList { QStringLiteral("2025-12-16 09:30:00") });
    const QString emissionDate = QStringLiteral(
        "select data_emissao_relatorio\n  from nexor_pec.parametros\n  where codigo_empresa = :codigo_empresa");
    // Bind names match the statement's placeholders without regard to case; company 2 has no
    // PARAMETROS row, so it gets no lines rather than an error.
    EXPECT_EQ(
        db.lines(emissionDate, { { QStringLiteral("CODIGO_EMPRESA"), 1.0 } }), QStringList { QStringLiteral("1") });
    EXPECT_TRUE(db.lines(emissionDate, { { QStringLiteral("codigo_empresa"), 2.0 } }).isEmpty());

    insertList(4, "NUMERO", 2);
    insertList(4, "NUMERO", 2);
    insertList(3, "CARACTER", QStringLiteral("UE"));
    insertList(7, "DATA", QStringLiteral("2025-12-16 00:00:00"));
    clearList(9); // a key without rows is no error
    // TO_CHAR(DATA) uses the DD/MM/YYYY format that setUpSession installed. The two key-4 rows are
    // identical, so ORDER BY CHAVE alone fixes the listing.
    EXPECT_EQ(
        db.lines(QStringLiteral("SELECT CHAVE, NUMERO, CARACTER, TO_CHAR(DATA) FROM NEXOR.CLAUSULA_IN ORDER BY CHAVE")),
        (QStringList { QStringLiteral("3|NULL|UE|NULL"), QStringLiteral("4|2|NULL|NULL"),
            QStringLiteral("4|2|NULL|NULL"), QStringLiteral("7|NULL|NULL|16/12/2025") }));
    // Both duplicate rows of key 4 go, leaving the rows of keys 3 and 7.
    clearList(4);
    EXPECT_EQ(db.lines(QStringLiteral("SELECT COUNT(*) FROM NEXOR.CLAUSULA_IN")), QStringList { QStringLiteral("2") });
}

TEST_F(ModuleStatements, DestinationLookupAndDialogSearch)
{
    // Run before any session set-up: the lookup keeps destinations of type P ordered by
    // PRIORIDADE, so CH (1), UE (2), HI (3); MI, of type M, is left out. Key 3 of CLAUSULA_IN
    // holds destinations already picked.
    const QString lookup
        = QStringLiteral("select 0 SEL       ,d.sigla \"Destino\"       ,d.descricao \"Descrição\"       , d.ativo     "
                         "from nexor_pec.destino_abate d  where d.tipo_destino = 'P'    and not exists (select 1 from "
                         "nexor.clausula_in c where c.chave = 3 and c.caracter = d.sigla)  order by prioridade ");
    EXPECT_EQ(db.lines(lookup),
        (QStringList { QStringLiteral("0|CH|China|1"), QStringLiteral("0|UE|União Europeia|1"),
            QStringLiteral("0|HI|Cota Hilton|0") }));
    // Both situation boxes ticked: an empty activity line; the priority order stays.
    EXPECT_EQ(db.lines(dialogSearch(lookup, QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%A%' "), QString(""))),
        (QStringList { QStringLiteral("0|CH|China|1"), QStringLiteral("0|UE|União Europeia|1"),
            QStringLiteral("0|HI|Cota Hilton|0") }));
    // Once UE is listed under key 3 it drops out; LIKE '%%' matches every row, so only the
    // activity line filters.
    insertList(3, "CARACTER", QStringLiteral("UE"));
    EXPECT_EQ(db.lines(dialogSearch(
                  lookup, QStringLiteral("WHERE Upper(\"Destino\") LIKE '%%' "), QStringLiteral("AND ATIVO = 1"))),
        QStringList { QStringLiteral("0|CH|China|1") });
    EXPECT_EQ(db.lines(dialogSearch(
                  lookup, QStringLiteral("WHERE Upper(\"Destino\") LIKE '%%' "), QStringLiteral("AND ATIVO = 0"))),
        QStringList { QStringLiteral("0|HI|Cota Hilton|0") });
    // "Idêntico": the word as typed, case-sensitive.
    EXPECT_TRUE(db.lines(dialogSearch(lookup, QStringLiteral("WHERE \"Descrição\" LIKE 'china%' "))).isEmpty());
    EXPECT_EQ(db.lines(dialogSearch(lookup, QStringLiteral("WHERE \"Destino\" = 'CH' "))),
        QStringList { QStringLiteral("0|CH|China|1") });
}

QString lotLookup(const QString &company, const QString &date)
{
    // The company and date are pasted into the text; the date becomes a quoted literal compared
    // with the DATE column l.data, so it is read with the session's date format. Sequences listed
    // under key 4 are left out.
    return QStringLiteral("select 0 SEL       ,l.sequencia \"Sequência\"      ,'( '||l.sequencia||' "
                          ")'||nexor_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)||' - "
                          "'||nexor_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\"   "
                          " from nexor_pec.lote_abate l       ,nexor_pec.ordem_compra_gado o  where "
                          "l.id_ordem_compra_gado = o.id_ordem_compra_gado    and o.codigo_empresa = ")
        + company + QStringLiteral("   and l.data =  '") + date
        + QStringLiteral(
            "'   and not exists (select 1 from nexor.clausula_in c where c.chave = 4 and c.numero = l.sequencia) ")
        + QStringLiteral(" order by l.sequencia ");
}

TEST_F(ModuleStatements, LotLookupComparesTheDateInTheSessionFormat)
{
    const QString lookup = lotLookup(QStringLiteral("1"), QStringLiteral("16/12/2025"));
    // Before the NLS procedure the session reads dates as DD-MON-RR.
    EXPECT_TRUE(db.error(lookup).startsWith(QStringLiteral("ORA-01843")));
    setUpSession(1.0);
    // Only lot 501 matches: 502 belongs to company 2 through its purchase order and 503 is a day
    // earlier; '( '||1||' )' gives "( 1 )".
    EXPECT_EQ(db.lines(lookup), QStringList { QStringLiteral("0|1|( 1 )João da Silva - Fazenda Boa Vista") });
    EXPECT_EQ(
        db.lines(dialogSearch(lookup, QStringLiteral("WHERE Upper(\"Propriedade Rural\") LIKE '%JO%' "))).size(), 1);
    // "Maiúsculas" capitalises only a-z, so "joão" is searched as "JOãO" and
    // does not find "JOÃO".
    EXPECT_TRUE(
        db.lines(dialogSearch(lookup, QStringLiteral("WHERE Upper(\"Propriedade Rural\") LIKE '%JOãO%' "))).isEmpty());
    // The numeric column compares with the text '1', and Upper works on its printed text, so both
    // searches find the lot.
    EXPECT_EQ(db.lines(dialogSearch(lookup, QStringLiteral("WHERE \"Sequência\" = '1' "))).size(), 1);
    EXPECT_EQ(db.lines(dialogSearch(lookup, QStringLiteral("WHERE Upper(\"Sequência\") LIKE '1%' "))).size(), 1);
    // Listing sequence 1 under key 4 removes the only lot.
    insertList(4, "NUMERO", 1);
    EXPECT_TRUE(db.lines(lookup).isEmpty());
    // No production line loaded: the company is empty and the statement is refused.
    EXPECT_TRUE(db.error(lotLookup(QString(), QStringLiteral("16/12/2025"))).startsWith(QStringLiteral("ORA-00936")));
}

QString chamberLookup(const QString &company, const QString &date)
{
    // Chambers of type C, not listed under key 1, held in a warehouse of the pasted company and
    // opened on the pasted date, which the session format reads.
    return QStringLiteral(
               "SELECT 0 SEL,        C.CODIGO_CAMARA \"Código\",        C.DESCRICAO \"Descrição\" ,        C.ATIVO     "
               "                FROM NEXOR_MAT.CAMARA C  WHERE  C.TIPO_CAMARA = 'C'   AND C.CODIGO_CAMARA NOT IN "
               "(SELECT NUMERO FROM NEXOR.CLAUSULA_IN C WHERE C.CHAVE = 1)    AND EXISTS (SELECT 1                   "
               "FROM NEXOR_MAT.ENDERECO_ALMOXARIFADO E                      ,NEXOR_MAT.ALMOXARIFADO A                 "
               "WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO                   AND A.CODIGO_EMPRESA = ")
        + company + QStringLiteral("                  AND E.ID_CAMARA = C.ID_CAMARA) ")
        + QStringLiteral("   AND EXISTS (SELECT 1  ")
        + QStringLiteral("                FROM NEXOR_PEC.HISTORICO_ABERTURA_CAMARA H ")
        + QStringLiteral("               WHERE H.ID_CAMARA   =  C.ID_CAMARA  ")
        + QStringLiteral("                 AND H.DATA_ABATE  =  ") + QLatin1Char('\'') + date + QLatin1Char('\'')
        + QStringLiteral(")") + QStringLiteral(" ORDER BY C.CODIGO_CAMARA ASC   ");
}

TEST_F(ModuleStatements, ChamberAndAgeLookups)
{
    setUpSession(1.0);
    const QString lookup = chamberLookup(QStringLiteral("1"), QStringLiteral("16/12/2025"));
    // Chamber 101 and the inactive 102 qualify; 103 is of type X and 104 sits in company 2's
    // warehouse. A date with no opening gives nothing.
    EXPECT_EQ(
        db.lines(lookup), (QStringList { QStringLiteral("0|101|Câmara 1|1"), QStringLiteral("0|102|Câmara 2|0") }));
    EXPECT_EQ(
        db.lines(dialogSearch(lookup, QStringLiteral("WHERE \"Código\" = '101' "), QStringLiteral("AND ATIVO = 1"))),
        QStringList { QStringLiteral("0|101|Câmara 1|1") });
    // The numeric code compares with the text '102', so 101 falls out.
    EXPECT_EQ(db.lines(dialogSearch(lookup, QStringLiteral("WHERE \"Código\" >= '102' "))),
        QStringList { QStringLiteral("0|102|Câmara 2|0") });
    EXPECT_TRUE(db.lines(chamberLookup(QStringLiteral("1"), QStringLiteral("17/12/2025"))).isEmpty());
    insertList(1, "NUMERO", 101);
    EXPECT_EQ(db.lines(lookup), QStringList { QStringLiteral("0|102|Câmara 2|0") });

    // The age lookup leaves out ages listed under key 6; '12-%' matches "12-24 meses" but not
    // "0-12 meses".
    const QString age = QStringLiteral(
        "SELECT 0 SEL,        I.ID_IDADE \"Código\",        I.DESCRICAO \"Descrição\"   FROM NEXOR_PEC.IDADE I  WHERE  "
        "I.ID_IDADE NOT IN (SELECT NUMERO FROM NEXOR.CLAUSULA_IN C WHERE C.CHAVE = 6)  ORDER BY I.ID_IDADE ASC   ");
    EXPECT_EQ(db.lines(age), (QStringList { QStringLiteral("0|1|0-12 meses"), QStringLiteral("0|2|12-24 meses") }));
    EXPECT_EQ(db.lines(dialogSearch(age, QStringLiteral("WHERE Upper(\"Descrição\") LIKE '12-%' "))),
        QStringList { QStringLiteral("0|2|12-24 meses") });
}

TEST_F(ModuleStatements, ReportAllSituations)
{
    setUpSession(1.0);
    // The statement runs once here for its other columns and again through report() for the row
    // texts.
    const Result r = db.query(sqlFile("relatorio.sql"), reportBinds(2));
    // All four rows in this order. The B row of lot 2 works out as PESO_BANDA 91, PESO2 of
    // weighing 8003, PESO_TOTAL 181 = 90 + 91, and anomalies "7", the side B list for animal 9003.
    EXPECT_EQ(report(reportBinds(2)), (QStringList { kRow12A, kRow12B, kRow13A, kRow1B }));
    for (const QString &sif : r.column(QStringLiteral("SIF")))
        EXPECT_EQ(sif, QStringLiteral("Serviço de Inspeção Federal - 1234 - Centro"));
    EXPECT_EQ(r.column(QStringLiteral("USUARIO")).first(), QStringLiteral("OPERADOR"));
    EXPECT_EQ(r.column(QStringLiteral("SITUACAO_FILTRO")).first(), QStringLiteral("Todas"));
    EXPECT_EQ(r.column(QStringLiteral("DESCRICAO_LINHA")).first(), QStringLiteral("Linha Bovinos"));
    EXPECT_EQ(r.column(QStringLiteral("DATA_ABATE")).first(), QStringLiteral("2025-12-16 00:00:00"));
    // Of the statement's 25 columns report() reads 19.
    EXPECT_EQ(r.columns.size(), 25);
    // The unnamed window column is the lot again.
    EXPECT_EQ(r.column(r.columns[22]), r.column(QStringLiteral("LOTE")));
}

TEST_F(ModuleStatements, ReportSituationsAndFilters)
{
    setUpSession(1.0);
    // Situation 0 keeps only animal 9001, whose result is EX.
    EXPECT_EQ(report(reportBinds(0)), (QStringList { kRow12A, kRow12B }));
    EXPECT_EQ(db.query(sqlFile("relatorio.sql"), reportBinds(0)).column(QStringLiteral("SITUACAO_FILTRO")).first(),
        QStringLiteral("Conforme"));
    // "Não Conforme" leaves out the animal whose result is not set.
    EXPECT_EQ(report(reportBinds(1)), QStringList { kRow13A });
    EXPECT_TRUE(report(reportBinds(3)).isEmpty());

    // Lists build up across the steps, as nothing is cleared, but each call turns on one filter
    // only, so an earlier list does not narrow a later call; sequence 2 under key 4 with
    // FILTRARLOTE selects lot 502.
    insertList(4, "NUMERO", 2);
    EXPECT_EQ(report(reportBinds(2, 0, 0, 1)), QStringList { kRow1B });
    // Age 1 under key 6 keeps animal 9001's two rows.
    insertList(6, "NUMERO", 1);
    EXPECT_EQ(report(reportBinds(2, 0, 0, 0, 1)), (QStringList { kRow12A, kRow12B }));
    // HI under key 3 keeps the row whose PROCEDENCIA is HI.
    insertList(3, "CARACTER", QStringLiteral("HI"));
    EXPECT_EQ(report(reportBinds(2, 0, 1)), QStringList { kRow13A });
    insertList(2, "NUMERO", 102); // an inactive chamber: nothing
    EXPECT_TRUE(report(reportBinds(2, 1)).isEmpty());
    // With 101 also listed under key 2, all four rows come back.
    insertList(2, "NUMERO", 101);
    EXPECT_EQ(report(reportBinds(2, 1)).size(), 4);
    EXPECT_TRUE(report(reportBinds(2, 0, 0, 0, 0, 11)).isEmpty()); // a line without readings
}

TEST_F(ModuleStatements, Totals)
{
    setUpSession(1.0);
    const Result r = db.query(sqlFile("total.sql"), reportBinds(2));
    EXPECT_EQ(r.columns,
        (QStringList { QStringLiteral("STATUS"), QStringLiteral("SITUACAO"), QStringLiteral("QUANTIDADE"),
            QStringLiteral("QTDE_TOTAL") }));
    QStringList lines = r.lines();
    // The statement's line order is not fixed here, so lines are sorted before the comparison.
    lines.sort();
    // QTDE_TOTAL repeats the sum of QUANTIDADE: 2 + 1 + 2 = 5 under situation 2; under situation 0
    // only the approved line remains, so both are 2.
    EXPECT_EQ(lines,
        (QStringList { QStringLiteral("CONDENADO|Número de Carcaças Reprovadas:|2|5"),
            QStringLiteral("NULL|Número de Carcaças Reprovadas:|1|5"),
            QStringLiteral("UE, CH|Número de Carcaças Aprovadas:|2|5") }));
    EXPECT_EQ(db.lines(sqlFile("total.sql"), reportBinds(0)),
        QStringList { QStringLiteral("UE, CH|Número de Carcaças Aprovadas:|2|2") });
}

TEST_F(ModuleStatements, AnomaliesAndLegend)
{
    setUpSession(1.0);
    // Sorted because no row order is fixed; both HI rows carry animal 9002's side A list.
    QStringList a = db.lines(sqlFile("anomalias.sql"), reportBinds(2));
    a.sort();
    // The list of 41 characters whole: a cut at 40 would turn 32 into 3.
    EXPECT_EQ(a,
        (QStringList { QStringLiteral("12,15,21,22,23,24,25,26,27,28,29,30,31,32|HI"),
            QStringLiteral("12,15,21,22,23,24,25,26,27,28,29,30,31,32|HI"), QStringLiteral("12,15|UE"),
            QStringLiteral("7|CH"), QStringLiteral("NULL|UE") }));
    // A company without settings row: the side text is "AB"; the opening has no employee.
    EXPECT_EQ(
        db.lines(sqlFile("anomalias.sql"), reportBinds(2, 0, 0, 0, 0, 20)), QStringList { QStringLiteral("7,8|CH") });

    // The legend counts codes listed under key 6: 12 twice, 15 once and 99, which has no
    // MOTIVO_DESCLASSIFICACAO row and does not appear; the '7' under key 5 is not counted, so QTDE
    // gives 2 for 12 and 1 for 15.
    clearList(6);
    for (const char *code : { "12", "15", "12", "99" }) {
        db.query(QStringLiteral(
                     "INSERT INTO NEXOR.CLAUSULA_IN (CHAVE, CARACTER, NUMERO) VALUES (:CHAVE, :CARACTER, :NUMERO)"),
            { { QStringLiteral("CHAVE"), 6 }, { QStringLiteral("CARACTER"), QString::fromLatin1(code) },
                { QStringLiteral("NUMERO"), 1 } });
    }
    db.query(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN (CHAVE, CARACTER, NUMERO) VALUES (5, '7', 1)"));
    const Result legend = db.query(sqlFile("legenda.sql"));
    EXPECT_EQ(legend.columns,
        (QStringList { QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTDE") }));
    EXPECT_EQ(legend.lines(), (QStringList { QStringLiteral("12|PH alto|2"), QStringLiteral("15|Hematoma|1") }));
}

} // namespace
