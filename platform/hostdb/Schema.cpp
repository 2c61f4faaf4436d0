// DDL of the stand-in host database. Column types are Oracle's; SQLite gives
// NUMBER(...) and DATE numeric affinity and VARCHAR2/CHAR text affinity, and
// the database-access layer reads the declared types back for the mapping
// rules. Dates are stored as 'YYYY-MM-DD HH:MM:SS' text.
#include "platform/hostdb/Schema.h"

#include "platform/hostdb/Sqlite_p.h"

namespace platform::hostdb {

namespace {

    // Prefix of the bookkeeping tables that schemaStatements creates (ORA__PROPERTIES, ORA__USERS,
    // ORA__ROLES, ORA__ROLE_GRANTS). "ORA" is not in schemaNames, so isHostTable rejects these
    // names even though they contain the "__" separator.
    const char *const kAccountPrefix = "ORA__";

    // One entry per table: schema, name, column list. Primary keys name the
    // identifier every statement joins on.
    struct TableDef
    {
        // Joined with name by flattenedName, so it must be one of schemaNames or isHostTable will
        // not recognise the resulting table.
        const char *schema;
        const char *name;
        // Pasted verbatim between the parentheses of CREATE TABLE, so it may end with table
        // constraints such as a composite PRIMARY KEY clause.
        const char *columns;
    };

    // Tables are created in array order. No entry declares FOREIGN KEY clauses, so the order
    // carries no dependency, and every schema used here appears in schemaNames. A table under a
    // new schema needs that list extended as well.
    const TableDef kTables[] = {
        { "NEXOR", "USUARIO_EMPRESA",
            "USUARIO VARCHAR2(30) NOT NULL, CODIGO_EMPRESA NUMBER(4) NOT NULL, PRIMARY KEY (USUARIO, CODIGO_EMPRESA)" },
        { "NEXOR_FIS", "EMPRESA",
            "CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100), NOME_FANTASIA VARCHAR2(60), "
            "SIF NUMBER(6), CIDADE VARCHAR2(60), UF VARCHAR2(2), LOGOTIPO BLOB" },
        { "NEXOR_PCP", "LINHA_PRODUCAO",
            "ID_LINHA_PRODUCAO NUMBER(6) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4) NOT NULL, DESCRICAO VARCHAR2(60), "
            "ATIVA NUMBER(1), TIPO_PROCESSO VARCHAR2(1), SIF NUMBER(6), LOCAL_PRODUCAO VARCHAR2(60)" },
        { "NEXOR_VEN", "ENTIDADE",
            "ID_ENTIDADE NUMBER(10) PRIMARY KEY, NOME VARCHAR2(100), TIPO_ENTIDADE VARCHAR2(1), CPF_CNPJ "
            "VARCHAR2(18)" },
        { "NEXOR_MAT", "CAMARA",
            "ID_CAMARA NUMBER(6) PRIMARY KEY, CODIGO_CAMARA NUMBER(4) NOT NULL, DESCRICAO VARCHAR2(60), "
            "ATIVO NUMBER(1), TIPO_CAMARA VARCHAR2(1), CAPACIDADE NUMBER(6)" },
        { "NEXOR_MAT", "ALMOXARIFADO",
            "CODIGO_ALMOXARIFADO NUMBER(6) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4) NOT NULL, DESCRICAO VARCHAR2(60)" },
        { "NEXOR_MAT", "ENDERECO_ALMOXARIFADO",
            "ID_ENDERECO_ALMOXARIFADO NUMBER(10) PRIMARY KEY, CODIGO_ALMOXARIFADO NUMBER(6) NOT NULL, "
            "ID_CAMARA NUMBER(6), DESCRICAO VARCHAR2(60)" },
        { "NEXOR_PEC", "PARAMETROS",
            "CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, UTILIZA_DESCLASSIFICACAO_BANDA NUMBER(1), "
            "DATA_EMISSAO_RELATORIO NUMBER(1)" },
        { "NEXOR_PEC", "DESTINO_ABATE",
            "ID_DESTINO_ABATE NUMBER(6) PRIMARY KEY, SIGLA VARCHAR2(10) NOT NULL, DESCRICAO VARCHAR2(60), "
            "TIPO_DESTINO VARCHAR2(1), ATIVO NUMBER(1), PRIORIDADE NUMBER(4), CLASSIFICACAO_RASTREABILIDADE "
            "VARCHAR2(30)" },
        { "NEXOR_PEC", "IDADE", "ID_IDADE NUMBER(4) PRIMARY KEY, DESCRICAO VARCHAR2(40)" },
        { "NEXOR_PEC", "QUALIDADE_CARCACA", "ID_QUALIDADE_CARCACA NUMBER(4) PRIMARY KEY, DESCRICAO VARCHAR2(40)" },
        { "NEXOR_PEC", "TIPIFICACAO_GADO",
            "ID_TIPIFICACAO_GADO NUMBER(4) PRIMARY KEY, DESCRICAO VARCHAR2(60), GRAXARIA NUMBER(1), "
            "MOTIVO_DESCLASSIFICACAO VARCHAR2(100)" },
        { "NEXOR_PEC", "MOTIVO_DESCLASSIFICACAO", "CODIGO NUMBER(4) PRIMARY KEY, DESCRICAO VARCHAR2(60)" },
        { "NEXOR_PEC", "PROPRIEDADE_RURAL",
            "ID_PROPRIEDADE_RURAL NUMBER(10) PRIMARY KEY, ID_ENTIDADE NUMBER(10), NOME VARCHAR2(100), "
            "MUNICIPIO VARCHAR2(60), UF VARCHAR2(2)" },
        { "NEXOR_PEC", "ORDEM_COMPRA_GADO",
            "ID_ORDEM_COMPRA_GADO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4) NOT NULL, NUMERO NUMBER(10), "
            "DATA_COMPRA DATE, ID_ENTIDADE_PECUARISTA NUMBER(10), ID_PROPRIEDADE_RURAL NUMBER(10)" },
        { "NEXOR_PEC", "LOTE_ABATE",
            "ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, SEQUENCIA NUMBER(4) NOT NULL, DATA DATE NOT NULL, "
            "ID_ORDEM_COMPRA_GADO NUMBER(10), ID_DESTINO_ABATE NUMBER(6), QUANTIDADE_ANIMAIS NUMBER(5)" },
        { "NEXOR_PEC", "DIA", "ID_DIA NUMBER(10) PRIMARY KEY, NUMERO_DIA VARCHAR2(20), DATA_EMISSAO DATE" },
        { "NEXOR_PEC", "CARCACA_PESAGEM",
            "ID_CARCACA_PESAGEM NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10) NOT NULL, PESO1 NUMBER(7,3), "
            "PESO2 NUMBER(7,3), ID_QUALIDADE_CARCACA NUMBER(4), ID_QUALIDADE_CARCACA_B NUMBER(4), DATA_PESAGEM DATE" },
        { "NEXOR_PEC", "REGISTRO_ABATE",
            "ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10) NOT NULL, SEQUENCIA_ABATE NUMBER(5), "
            "ID_DIA NUMBER(10), NUMERO_BRINCO VARCHAR2(20), ID_IDADE NUMBER(4), SEXO VARCHAR2(1), ID_QUALIDADE "
            "NUMBER(4), "
            "ID_QUALIDADE_B NUMBER(4), ID_CARCACA_PESAGEM NUMBER(10), ID_TIPIFICACAO NUMBER(4), "
            "CODIGO_EMPRESA NUMBER(4), RESULTADO_CLASSIFICACAO VARCHAR2(2), PROCEDENCIA_PH NUMBER(6), "
            "PROCEDENCIA_PH_B NUMBER(6), DATA_ABATE DATE" },
        // The destinations each half conforms to (read by PKG_DESTINO_ABATE).
        { "NEXOR_PEC", "REGISTRO_ABATE_DESTINO",
            "ID_REGISTRO_ABATE NUMBER(10) NOT NULL, BANDA VARCHAR2(1) NOT NULL, ID_DESTINO_ABATE NUMBER(6) NOT NULL, "
            "PRIMARY KEY (ID_REGISTRO_ABATE, BANDA, ID_DESTINO_ABATE)" },
        // Anomalies per animal and control point; BANDA null is the whole animal
        // (read by PKG_HISTORICO_ANOMALIA).
        { "NEXOR_PEC", "HISTORICO_ANOMALIA",
            "ID_HISTORICO_ANOMALIA NUMBER(10) PRIMARY KEY, ID_REGISTRO_ABATE NUMBER(10) NOT NULL, "
            "PONTO_CONTROLE VARCHAR2(10) NOT NULL, BANDA VARCHAR2(1), CODIGO_ANOMALIA VARCHAR2(10), DATA_REGISTRO "
            "DATE" },
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA",
            "ID_HISTORICO_ABERTURA_CAMARA NUMBER(10) PRIMARY KEY, ID_CAMARA NUMBER(6) NOT NULL, "
            "ID_LINHA_PRODUCAO NUMBER(6) NOT NULL, DATA_ABATE DATE NOT NULL, DATA_ABERTURA DATE, "
            "ID_ENTIDADE_FUNCIONARIO NUMBER(10)" },
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA_ITEM",
            "ID_HISTORICO_ABERTURA_CAMARA_ITEM NUMBER(10) PRIMARY KEY, ID_HISTORICO_ABERTURA_CAMARA NUMBER(10) NOT "
            "NULL, "
            "ID_REGISTRO_ABATE NUMBER(10) NOT NULL, BANDA NUMBER(1) NOT NULL, VALOR_PH NUMBER(4,2), "
            "RESULTADO_CLASSIFICACAO VARCHAR2(2), DATA_LEITURA DATE" },
    };

    // Index name and table are both flattened with the one schema field, so an index always lives
    // under its table's schema. For example, HAC_LINHA_DATA becomes NEXOR_PEC__HAC_LINHA_DATA on
    // NEXOR_PEC__HISTORICO_ABERTURA_CAMARA. The prefix keeps index names apart, since SQLite
    // shares one namespace between tables and indexes.
    struct IndexDef
    {
        const char *schema;
        const char *table;
        const char *name;
        // Column list pasted verbatim between the parentheses of CREATE INDEX; its order is the
        // index key order.
        const char *columns;
    };

    // The report's statements start from the openings of one line and date and
    // reach everything else by key; the lookups filter lots by date and chambers
    // by storeroom address and opening date.
    const IndexDef kIndexes[] = {
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA", "HAC_LINHA_DATA", "ID_LINHA_PRODUCAO, DATA_ABATE" },
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA", "HAC_CAMARA_DATA", "ID_CAMARA, DATA_ABATE" },
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA_ITEM", "HACI_ABERTURA", "ID_HISTORICO_ABERTURA_CAMARA" },
        { "NEXOR_PEC", "HISTORICO_ABERTURA_CAMARA_ITEM", "HACI_REGISTRO", "ID_REGISTRO_ABATE" },
        { "NEXOR_PEC", "REGISTRO_ABATE", "RA_LOTE", "ID_LOTE_ABATE, SEQUENCIA_ABATE" },
        { "NEXOR_PEC", "LOTE_ABATE", "LA_DATA", "DATA, SEQUENCIA" },
        { "NEXOR_PEC", "LOTE_ABATE", "LA_ORDEM", "ID_ORDEM_COMPRA_GADO" },
        { "NEXOR_PEC", "CARCACA_PESAGEM", "CP_LOTE", "ID_LOTE_ABATE" },
        { "NEXOR_PEC", "HISTORICO_ANOMALIA", "HA_REGISTRO", "ID_REGISTRO_ABATE, PONTO_CONTROLE" },
        { "NEXOR_MAT", "ENDERECO_ALMOXARIFADO", "EA_CAMARA", "ID_CAMARA, CODIGO_ALMOXARIFADO" },
        { "NEXOR_PCP", "LINHA_PRODUCAO", "LP_EMPRESA", "CODIGO_EMPRESA" },
    };

} // namespace

const QStringList &schemaNames()
{
    // Built once on first call; C++ guarantees thread-safe initialisation of the function-local
    // static. Order does not matter to isHostTable, which only tests membership.
    static const QStringList names { QStringLiteral("NEXOR"), QStringLiteral("NEXOR_FIS"), QStringLiteral("NEXOR_PCP"),
        QStringLiteral("NEXOR_PEC"), QStringLiteral("NEXOR_MAT"), QStringLiteral("NEXOR_VEN") };
    return names;
}

QString flattenedName(const QString &schema, const QString &object)
{
    // Both parts are uppercased, so "nexor_pec", "lote_abate" yields the same name as the
    // uppercase pair. The separator is a double underscore because the schema names themselves
    // contain single ones.
    return schema.toUpper() + QStringLiteral("__") + object.toUpper();
}

bool isHostTable(const QString &tableName)
{
    // The first "__" marks the schema end. In "NEXOR_PEC__LOTE_ABATE" it is at index 9, giving
    // "NEXOR_PEC". In "NEXOR__CLAUSULA_IN" it gives "NEXOR", so the session table also counts as a
    // host table.
    const int sep = tableName.indexOf(QLatin1String("__"));
    // Rejects -1 (no separator) and 0 (a name starting with "__", whose schema part would be
    // empty).
    if (sep <= 0)
        return false;
    return schemaNames().contains(tableName.left(sep), Qt::CaseInsensitive);
}

bool isAccountTable(const QString &tableName)
{
    // Case-insensitive, so "ora__users" matches as well as "ORA__USERS".
    return tableName.startsWith(QLatin1String(kAccountPrefix), Qt::CaseInsensitive);
}

QStringList schemaStatements()
{
    QStringList statements;
    for (const TableDef &t : kTables)
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(flattenedName(QLatin1String(t.schema), QLatin1String(t.name)), QLatin1String(t.columns));
    // Every index statement follows all table statements, so an index may name any table in
    // kTables.
    for (const IndexDef &i : kIndexes)
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(flattenedName(QLatin1String(i.schema), QLatin1String(i.name)),
                              flattenedName(QLatin1String(i.schema), QLatin1String(i.table)), QLatin1String(i.columns));
    // Logins and roles: salted password hashes, never the passwords.
    statements << QStringLiteral("CREATE TABLE ORA__PROPERTIES (NAME TEXT PRIMARY KEY, VALUE TEXT)")
               << QStringLiteral("CREATE TABLE ORA__USERS (USERNAME TEXT PRIMARY KEY, SALT BLOB NOT NULL, "
                                 "HASH BLOB NOT NULL, ITERATIONS INTEGER NOT NULL)")
               << QStringLiteral("CREATE TABLE ORA__ROLES (ROLE TEXT PRIMARY KEY, SALT BLOB NOT NULL, "
                                 "HASH BLOB NOT NULL, ITERATIONS INTEGER NOT NULL)")
               << QStringLiteral("CREATE TABLE ORA__ROLE_GRANTS (USERNAME TEXT NOT NULL, ROLE TEXT NOT NULL, "
                                 "PRIMARY KEY (USERNAME, ROLE))")
               << QStringLiteral("INSERT INTO ORA__PROPERTIES VALUES ('STAND_IN_SCHEMA', '1')");
    return statements;
}

void createSchema(sqlite3 *db)
{
    // If any statement throws, the Transaction destructor rolls back, leaving the database as
    // empty as before rather than half-built. The CREATE statements lack IF NOT EXISTS, so a
    // database that already holds any of these names fails and rolls back.
    detail::Transaction transaction(db);
    for (const QString &statement : schemaStatements())
        detail::exec(db, statement);
    // Reached only when every statement succeeded; a failing COMMIT also throws and the destructor
    // then rolls back.
    transaction.commit();
}

void createSessionTables(sqlite3 *db)
{
    // sqlite3_exec runs both semicolon-separated statements in turn. IF NOT EXISTS lets this run
    // again on the same connection without error. The index name is qualified with temp so it is
    // created in the temporary schema alongside its table.
    detail::exec(db,
        "CREATE TEMP TABLE IF NOT EXISTS NEXOR__CLAUSULA_IN ("
        "CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000));"
        "CREATE INDEX IF NOT EXISTS temp.NEXOR__CLAUSULA_IN_CHAVE ON NEXOR__CLAUSULA_IN (CHAVE)");
}

} // namespace platform::hostdb
