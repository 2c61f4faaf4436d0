// Tests of the traceability field registry: contents and order of the eight
// lists, the kinds, lookups, and the registry's life from load to unload.
#include "mapping/MapeamentoDadosParaJSON.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <type_traits>

using namespace mapping;

namespace {

// One list as "key|json field|kind code" lines, in list order.
QStringList dump(const TMapaJSON &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const TDeDadosParaJSON &e = list.entry(i);
        // The two-argument arg fills %1 and %2, then the next arg fills %3, so the second row of
        // the slaughter lot list dumps as "DATA_ABATE|dt_abate|4". The key comes from the list
        // itself and not from the entry, which keeps key and entry column separately checkable.
        out << QStringLiteral("%1|%2|%3").arg(list.key(i), e.NomeColunaAPI()).arg(int(e.TipoDoCampoJSON()));
    }
    return out;
}

// The registry is built before each TEST_F and released after it, so every fixture test starts
// from freshly built lists; the lifecycle test below is a plain TEST and drives build and release
// itself.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override { buildRegistry(); }
    void TearDown() override { releaseRegistry(); }
};

} // namespace

TEST(TJSONTipoCampo, StoredInOneByteWithTheRecordFormatsCodes)
{
    // The kind must stay one byte wide, and the codes are pinned to 0 through 6 in declaration
    // order because the dumps and the expected rows compare those numbers.
    static_assert(sizeof(TJSONTipoCampo) == 1);
    const struct
    {
        TJSONTipoCampo kind;
        int code;
        const char *name;
    } cases[] = {
        { TJSONTipoCampo::tpString, 0, "tpString" },
        { TJSONTipoCampo::tpNumeric, 1, "tpNumeric" },
        { TJSONTipoCampo::tpInteger, 2, "tpInteger" },
        { TJSONTipoCampo::tpBoolean, 3, "tpBoolean" },
        { TJSONTipoCampo::tpDate, 4, "tpDate" },
        { TJSONTipoCampo::tpDateTime, 5, "tpDateTime" },
        { TJSONTipoCampo::tpMoney, 6, "tpMoney" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(int(c.kind), c.code);
        EXPECT_EQ(tipoCampoName(c.kind), QLatin1String(c.name));
    }
    // Code 7 lies past the last kind, and tipoCampoName answers it with an empty name rather than
    // failing.
    EXPECT_TRUE(tipoCampoName(TJSONTipoCampo(7)).isEmpty());
}

TEST(TDeDadosParaJSON, PropertiesReadWhatWasWritten)
{
    // Constructor arguments go in the order dataset column, API name, kind.
    TDeDadosParaJSON e(QStringLiteral("PESO"), QStringLiteral("in_peso"), TJSONTipoCampo::tpNumeric);
    EXPECT_EQ(e.NomeColunaDataSet(), QStringLiteral("PESO"));
    EXPECT_EQ(e.NomeColunaAPI(), QStringLiteral("in_peso"));
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpNumeric);

    // A single blank is a valid column name; it is the key the five blank rows of the slaughter
    // lot list carry.
    e.setNomeColunaDataSet(QStringLiteral(" "));
    e.setNomeColunaAPI(QStringLiteral("x"));
    e.setTipoDoCampoJSON(TJSONTipoCampo::tpMoney);
    EXPECT_EQ(e.NomeColunaDataSet(), QStringLiteral(" "));
    EXPECT_EQ(e.NomeColunaAPI(), QStringLiteral("x"));
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
}

// The eight counts add up as 36+3+23+5+4+4+8+4 = 87, the total checked after the loop.
TEST_F(Registry, ListsAreBuiltInOrderWithTheirCounts)
{
    const struct
    {
        const char *name;
        int count;
    } expected[kMapaCount] = {
        { "MapaLoteAbateJSON", 36 },
        { "MapaNotaFiscalJSON", 3 },
        { "MapaClassificacaoJSON", 23 },
        { "MapaCarcacaPesoLoteJSON", 5 },
        { "MapaCarcacaPesoJSON", 4 },
        { "MapaCarcacaLoteJSON", 4 },
        { "MapaFornecedorLoteJSON", 8 },
        { "MapaLadoJSON", 4 },
    };
    // registryLists gives the lists in a fixed order, each paired with its name, so index i here
    // must match expected[i].
    const auto lists = registryLists();
    int total = 0;
    for (int i = 0; i < kMapaCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(lists[size_t(i)].name, expected[i].name);
        // ASSERT stops this test before a null list would be dereferenced on the next line.
        ASSERT_NE(lists[size_t(i)].list, nullptr);
        EXPECT_EQ(lists[size_t(i)].list->count(), expected[i].count);
        total += lists[size_t(i)].list->count();
    }
    EXPECT_EQ(total, 87);
    // The named accessors are the same lists as the ordered view.
    const TMapaJSON *named[kMapaCount]
        = { MapaLoteAbateJSON(), MapaNotaFiscalJSON(), MapaClassificacaoJSON(), MapaCarcacaPesoLoteJSON(),
              MapaCarcacaPesoJSON(), MapaCarcacaLoteJSON(), MapaFornecedorLoteJSON(), MapaLadoJSON() };
    for (int i = 0; i < kMapaCount; ++i)
        EXPECT_EQ(named[i], lists[size_t(i)].list) << expected[i].name;
    // instancesAlive counts live entry objects; 87 means the registry holds exactly one entry
    // object per row and has made no extra ones.
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), 87);
}

TEST_F(Registry, LoteAbateHoldsItsRowsInOrderWithFiveBlankKeys)
{
    // Kind codes: 0 string, 1 numeric, 2 integer, 4 date.
    const QStringList expected = {
        "NUMERO_ORDEM_PRODUCAO|nr_op|0",
        "DATA_ABATE|dt_abate|4",
        "CNPJ_FRIGORIFICO|cnpj_emp_destino|0",
        "PROPRIEDADE_RURAL|faz_nome|0",
        "NUMERO_CAR|faz_num_car|0",
        "INCRA|faz_num_incra|0",
        " |faz_num_lar_lau|0",
        " |faz_num_licenca_ambiental|0",
        " |faz_num_licenca_operacao|0",
        "NIRF|faz_num_nirf|0",
        " |faz_num_sisbov|0",
        "PROPRIEDADE_ENDERECO|faz_endereco|0",
        "PROPRIEDADE_CIDADE|faz_cidade|0",
        "PROPRIEDADE_ESTADO|faz_estado|0",
        "PROPRIEDADE_CEP|faz_cep|0",
        "ID_LOTE_ECOTRACE|nr_lote_abate|0",
        "SEQUENCIA|nr_escala_abate|0",
        "SEQUENCIA_INICIAL_LOTE|nr_seq_abate|0",
        "CURRAIS|nr_currais|0",
        "SIGLA|mercado|0",
        "QUANTIDADE|qtde|2",
        "ESPECIE|tipo_animal|0",
        "GTAS|gtas|0",
        "NOME_PRODUTOR|prod_nome_razaosocial|0",
        "CNPJ_PROPRIEDADE|prod_cpf_cnpj|0",
        "INSCRICAO_PRODUTOR|prod_num_ie|0",
        "NUMERO_RG|prod_rg|0",
        "RG_ORGAO_EMISSOR|prod_rg_orgaoemissor|0",
        "DATA_NASCIMENTO_FORNECEDOR|prod_dt_nascimento|4",
        "ENDERECO|prod_endereco|0",
        "CIDADE|prod_cidade|0",
        "UF|prod_estado|0",
        "CEP|prod_cep|0",
        "E_MAIL|prod_email|0",
        " |dt_alteracao_escala|4",
        "NUMERO_MONITORAMENTO_TAC|id_monitoramento|0",
    };
    ASSERT_NE(MapaLoteAbateJSON(), nullptr);
    EXPECT_EQ(dump(*MapaLoteAbateJSON()), expected);

    // Blank keys are counted by comparing each key with a single space; five of the 36 rows carry
    // one.
    int blanks = 0;
    for (int i = 0; i < MapaLoteAbateJSON()->count(); ++i)
        blanks += MapaLoteAbateJSON()->key(i) == QLatin1String(" ") ? 1 : 0;
    EXPECT_EQ(blanks, 5);
}

TEST_F(Registry, SmallerListsHoldTheirRowsInOrder)
{
    const struct
    {
        const TMapaJSON *list;
        QStringList rows;
    } cases[] = {
        { MapaNotaFiscalJSON(), { "CHAVE_ACESSO|chave|0", "NUMERO_NOTA_FISCAL_PRODUTOR|numero|0", "SERIE|serie|0" } },
        { MapaClassificacaoJSON(),
            { "id_acabamento|in_id_acabamento|2", "id_conformacao|in_id_conformacao|2",
                "id_contusao|in_flag_contusao|2", "data_abate|in_dt_abate|4", "id_destino_abate|in_id_destino_abate|2",
                "id_destino_mercado|in_id_destino_mercado|1", "st_genero_animal|in_st_genero_animal|0",
                "st_forn_cpf_cnpj|in_st_forn_cpf_cnpj|0", "id_escala_abate|in_nr_escala_abate|2",
                "id_empresa_abate|in_id_empresa_abate|0", "st_forn_ie|in_st_forn_ie|0",
                "id_status_integracao|in_id_status_integracao|2", "nr_banda|in_nr_banda|2",
                "id_maturidade|in_id_maturidade|2", "nr_lote_abate|in_nr_lote_abate|0", "id_raca|in_id_raca|2",
                "nr_sequencial|in_nr_sequencial|2", "nr_sequencial_final|in_nr_sequencial_final|2",
                "st_sisbov|in_st_sisbov|0", "st_chip|in_st_chip|0", "peso|in_peso|1", "in_dif|in_dif|0",
                "cod_barra_ind|in_cod_barra_ind|0" } },
        { MapaFornecedorLoteJSON(),
            { "data_abate|v_dt_abate|4", "st_forn_cpf_cnpj|v_forn_cpf_cnpj|0", "st_forn_ie|v_forn_ie|0",
                "forn_nfs|v_forn_nfes|0", "nr_lote_abate|v_nr_lote_abate|0", "nr_sequencial|v_nr_sequencial|2",
                "nr_sequencial_final|v_nr_sequencial_final|2", "id_escala_abate|v_nr_escala_abate|2" } },
        { MapaLadoJSON(),
            { "dt_abate|in_dt_abate|4", "nr_sequencial|in_nr_sequencial|2", "nr_lote_abate|in_nr_lote_abate|0",
                "nr_lado|in_nr_lado|2" } },
    };
    for (const auto &c : cases) {
        ASSERT_NE(c.list, nullptr);
        EXPECT_EQ(dump(*c.list), c.rows);
    }
}

TEST_F(Registry, CarcassListsShareThreeRowsAndDifferInWeightAndLot)
{
    // All three carcass lists start with these three rows in this order; only the tail differs.
    const QStringList shared = { "DATA_ABATE|in_dt_abate|4", "SEQUENCIA|in_nr_sequencial|2", "CARCACA|in_nr_banda|2" };
    const QString weight = "PESO|in_peso|1";
    const QString lot = "ID_LOTE_ECOTRACE|in_nr_lote_abate|0";

    // The weight-and-lot list appends weight before lot, and the other two lists each append just
    // one of them.
    EXPECT_EQ(dump(*MapaCarcacaPesoLoteJSON()), (shared + QStringList { weight, lot }));
    EXPECT_EQ(dump(*MapaCarcacaPesoJSON()), shared + QStringList { weight });
    EXPECT_EQ(dump(*MapaCarcacaLoteJSON()), shared + QStringList { lot });
}

// This walks all 87 rows of the eight lists: each key equals its entry's dataset column, no API
// name is empty, and the boolean, date-time and money kinds (3, 5, 6) appear in no row.
TEST_F(Registry, EveryKeyIsItsEntrysColumnAndUnusedKindsNeverOccur)
{
    for (const NamedMapa &m : registryLists()) {
        for (int i = 0; i < m.list->count(); ++i) {
            const TDeDadosParaJSON &e = m.list->entry(i);
            EXPECT_EQ(m.list->key(i), e.NomeColunaDataSet()) << m.name << " #" << i;
            EXPECT_FALSE(e.NomeColunaAPI().isEmpty()) << m.name << " #" << i;
            const TJSONTipoCampo k = e.TipoDoCampoJSON();
            EXPECT_TRUE(
                k != TJSONTipoCampo::tpBoolean && k != TJSONTipoCampo::tpDateTime && k != TJSONTipoCampo::tpMoney)
                << m.name << " #" << i;
        }
    }
}

// Matching ignores case but nothing else: surrounding blanks are kept, an empty key finds nothing,
// and among repeated keys the lowest index wins.
TEST_F(Registry, LookupsFindTheFirstEntryOfAKeyIgnoringCase)
{
    const struct
    {
        const TMapaJSON *list;
        const char *key;
        int index; // -1: not there
        const char *api;
    } cases[] = {
        { MapaLoteAbateJSON(), "DATA_ABATE", 1, "dt_abate" },
        { MapaLoteAbateJSON(), "data_abate", 1, "dt_abate" }, // columns reach us in either case
        { MapaClassificacaoJSON(), "PESO", 20, "in_peso" },
        { MapaLoteAbateJSON(), " ", 6, "faz_num_lar_lau" }, // first of the five blank keys
        { MapaLoteAbateJSON(), "", -1, nullptr },
        { MapaLoteAbateJSON(), "DATA_ABATE ", -1, nullptr }, // no trimming
        { MapaCarcacaPesoJSON(), "ID_LOTE_ECOTRACE", -1, nullptr },
        { MapaLadoJSON(), "nr_lado", 3, "in_nr_lado" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // indexOf and find must agree case by case: -1 goes with a null pointer, and any other
        // index goes with that entry.
        EXPECT_EQ(c.list->indexOf(QString::fromLatin1(c.key)), c.index);
        const TDeDadosParaJSON *e = c.list->find(QString::fromLatin1(c.key));
        if (c.index < 0) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            // find hands back the address of the entry stored in the list, the same object
            // entry(index) returns.
            EXPECT_EQ(e, &c.list->entry(c.index));
            EXPECT_EQ(e->NomeColunaAPI(), QLatin1String(c.api));
        }
    }
}

// key and entry check their index and throw std::out_of_range outside it; the invoice list has
// three rows, so 2 is the last valid index, and both -1 and 3 throw.
TEST_F(Registry, IndexOutsideTheListThrows)
{
    const TMapaJSON &l = *MapaNotaFiscalJSON();
    EXPECT_THROW(l.key(-1), std::out_of_range);
    EXPECT_THROW(l.entry(3), std::out_of_range);
    EXPECT_NO_THROW(l.entry(2));
}

TEST(RegistryLifecycle, ExistsFromBuildToReleaseAndLeavesNothing)
{
    // Release runs first so that the baseline count taken below excludes any registry left built
    // by an earlier test.
    releaseRegistry();
    ASSERT_FALSE(registryBuilt());
    for (const NamedMapa &m : registryLists())
        EXPECT_EQ(m.list, nullptr) << m.name;
    const int aliveBefore = TDeDadosParaJSON::instancesAlive();

    buildRegistry();
    EXPECT_TRUE(registryBuilt());
    const TMapaJSON *first = MapaLoteAbateJSON();
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore + 87);

    // Building is idempotent: a second call leaves the same list objects and makes no new entries.
    buildRegistry(); // built once: a second call keeps the lists
    EXPECT_EQ(MapaLoteAbateJSON(), first);
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore + 87);

    releaseRegistry();
    EXPECT_FALSE(registryBuilt());
    // After release, every list pointer is null, both in the ordered view and through the named
    // accessors, and all 87 entries are destroyed.
    for (const NamedMapa &m : registryLists())
        EXPECT_EQ(m.list, nullptr) << m.name;
    EXPECT_EQ(MapaLadoJSON(), nullptr);
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore);

    // A second release with nothing built is a no-op.
    releaseRegistry(); // nothing left to release
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore);

    buildRegistry(); // a library loaded again builds afresh
    EXPECT_EQ(MapaLoteAbateJSON()->count(), 36);
    // The registry is released again so the test ends unbuilt, as it found things after its first
    // step.
    releaseRegistry();
}

// A list owns its entries through unique_ptr and destroys them on clear and on its own
// destruction.
TEST(TMapaJSONList, KeepsDuplicateKeysInOrderAndReleasesItsEntries)
{
    const int aliveBefore = TDeDadosParaJSON::instancesAlive();
    {
        TMapaJSON list;
        list.append(" ", std::make_unique<TDeDadosParaJSON>(" ", "a", TJSONTipoCampo::tpString));
        // A repeated key is appended, not merged, so the list keeps both rows in append order.
        list.append(" ", std::make_unique<TDeDadosParaJSON>(" ", "b", TJSONTipoCampo::tpDate));
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.entry(1).NomeColunaAPI(), QStringLiteral("b"));
        // A null entry is rejected with std::invalid_argument before anything is added, so the
        // count stays at 2.
        EXPECT_THROW(list.append("x", nullptr), std::invalid_argument);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore + 2);
        list.clear();
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore);
        // The entry appended after clear is left for the destructor; the count after the block
        // shows that it was destroyed too.
        list.append("k", std::make_unique<TDeDadosParaJSON>("k", "c", TJSONTipoCampo::tpInteger));
    }
    EXPECT_EQ(TDeDadosParaJSON::instancesAlive(), aliveBefore);
}
