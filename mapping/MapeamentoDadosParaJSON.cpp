// The traceability field registry: the rows of the eight lists and their
// building at load and release at unload.
#include "mapping/MapeamentoDadosParaJSON.h"

#include <span>
#include <stdexcept>

namespace mapping {

namespace {

    using K = TJSONTipoCampo;

    // One compile-time row of a list: buildRegistry turns each row into one TDeDadosParaJSON keyed
    // by the column text, so the row order here becomes the list's index order.
    struct Row
    {
        const char *column; // dataset column, also the key; " " when the field has no source column
        // The JSON field name of the traceability record, read as Latin-1 text into the entry.
        const char *api;
        // The kind passes unchanged from the row into the entry.
        K kind;
    };

    // Five rows share the key " ", so indexOf(" ") on this list returns only the first of them,
    // the faz_num_lar_lau row at index 6. The other four are reachable only by index; the list
    // holds 36 rows in all.
    constexpr Row kLoteAbate[] = {
        { "NUMERO_ORDEM_PRODUCAO", "nr_op", K::tpString },
        { "DATA_ABATE", "dt_abate", K::tpDate },
        { "CNPJ_FRIGORIFICO", "cnpj_emp_destino", K::tpString },
        { "PROPRIEDADE_RURAL", "faz_nome", K::tpString },
        { "NUMERO_CAR", "faz_num_car", K::tpString },
        { "INCRA", "faz_num_incra", K::tpString },
        { " ", "faz_num_lar_lau", K::tpString },
        { " ", "faz_num_licenca_ambiental", K::tpString },
        { " ", "faz_num_licenca_operacao", K::tpString },
        { "NIRF", "faz_num_nirf", K::tpString },
        { " ", "faz_num_sisbov", K::tpString },
        { "PROPRIEDADE_ENDERECO", "faz_endereco", K::tpString },
        { "PROPRIEDADE_CIDADE", "faz_cidade", K::tpString },
        { "PROPRIEDADE_ESTADO", "faz_estado", K::tpString },
        { "PROPRIEDADE_CEP", "faz_cep", K::tpString },
        { "ID_LOTE_ECOTRACE", "nr_lote_abate", K::tpString },
        { "SEQUENCIA", "nr_escala_abate", K::tpString },
        { "SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", K::tpString },
        { "CURRAIS", "nr_currais", K::tpString },
        { "SIGLA", "mercado", K::tpString },
        { "QUANTIDADE", "qtde", K::tpInteger },
        { "ESPECIE", "tipo_animal", K::tpString },
        { "GTAS", "gtas", K::tpString },
        { "NOME_PRODUTOR", "prod_nome_razaosocial", K::tpString },
        { "CNPJ_PROPRIEDADE", "prod_cpf_cnpj", K::tpString },
        { "INSCRICAO_PRODUTOR", "prod_num_ie", K::tpString },
        { "NUMERO_RG", "prod_rg", K::tpString },
        { "RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", K::tpString },
        { "DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", K::tpDate },
        { "ENDERECO", "prod_endereco", K::tpString },
        { "CIDADE", "prod_cidade", K::tpString },
        { "UF", "prod_estado", K::tpString },
        { "CEP", "prod_cep", K::tpString },
        { "E_MAIL", "prod_email", K::tpString },
        { " ", "dt_alteracao_escala", K::tpDate },
        { "NUMERO_MONITORAMENTO_TAC", "id_monitoramento", K::tpString },
    };

    constexpr Row kNotaFiscal[] = {
        { "CHAVE_ACESSO", "chave", K::tpString },
        { "NUMERO_NOTA_FISCAL_PRODUTOR", "numero", K::tpString },
        { "SERIE", "serie", K::tpString },
    };

    // These keys are lower-case while most other lists use upper-case. Because indexOf ignores
    // case, a lookup of "DATA_ABATE" still finds the data_abate row here.
    constexpr Row kClassificacao[] = {
        { "id_acabamento", "in_id_acabamento", K::tpInteger },
        { "id_conformacao", "in_id_conformacao", K::tpInteger },
        { "id_contusao", "in_flag_contusao", K::tpInteger },
        { "data_abate", "in_dt_abate", K::tpDate },
        { "id_destino_abate", "in_id_destino_abate", K::tpInteger },
        { "id_destino_mercado", "in_id_destino_mercado", K::tpNumeric },
        { "st_genero_animal", "in_st_genero_animal", K::tpString },
        { "st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", K::tpString },
        { "id_escala_abate", "in_nr_escala_abate", K::tpInteger },
        { "id_empresa_abate", "in_id_empresa_abate", K::tpString },
        { "st_forn_ie", "in_st_forn_ie", K::tpString },
        { "id_status_integracao", "in_id_status_integracao", K::tpInteger },
        { "nr_banda", "in_nr_banda", K::tpInteger },
        { "id_maturidade", "in_id_maturidade", K::tpInteger },
        { "nr_lote_abate", "in_nr_lote_abate", K::tpString },
        { "id_raca", "in_id_raca", K::tpInteger },
        { "nr_sequencial", "in_nr_sequencial", K::tpInteger },
        { "nr_sequencial_final", "in_nr_sequencial_final", K::tpInteger },
        { "st_sisbov", "in_st_sisbov", K::tpString },
        { "st_chip", "in_st_chip", K::tpString },
        { "peso", "in_peso", K::tpNumeric },
        { "in_dif", "in_dif", K::tpString },
        { "cod_barra_ind", "in_cod_barra_ind", K::tpString },
    };

    // The three carcass lists repeat the same first three rows in the same order, so DATA_ABATE,
    // SEQUENCIA and CARCACA sit at indexes 0 to 2 in each of them.
    constexpr Row kCarcacaPesoLote[] = {
        { "DATA_ABATE", "in_dt_abate", K::tpDate },
        { "SEQUENCIA", "in_nr_sequencial", K::tpInteger },
        { "CARCACA", "in_nr_banda", K::tpInteger },
        { "PESO", "in_peso", K::tpNumeric },
        { "ID_LOTE_ECOTRACE", "in_nr_lote_abate", K::tpString },
    };

    constexpr Row kCarcacaPeso[] = {
        { "DATA_ABATE", "in_dt_abate", K::tpDate },
        { "SEQUENCIA", "in_nr_sequencial", K::tpInteger },
        { "CARCACA", "in_nr_banda", K::tpInteger },
        { "PESO", "in_peso", K::tpNumeric },
    };

    constexpr Row kCarcacaLote[] = {
        { "DATA_ABATE", "in_dt_abate", K::tpDate },
        { "SEQUENCIA", "in_nr_sequencial", K::tpInteger },
        { "CARCACA", "in_nr_banda", K::tpInteger },
        { "ID_LOTE_ECOTRACE", "in_nr_lote_abate", K::tpString },
    };

    constexpr Row kFornecedorLote[] = {
        { "data_abate", "v_dt_abate", K::tpDate },
        { "st_forn_cpf_cnpj", "v_forn_cpf_cnpj", K::tpString },
        { "st_forn_ie", "v_forn_ie", K::tpString },
        { "forn_nfs", "v_forn_nfes", K::tpString },
        { "nr_lote_abate", "v_nr_lote_abate", K::tpString },
        { "nr_sequencial", "v_nr_sequencial", K::tpInteger },
        { "nr_sequencial_final", "v_nr_sequencial_final", K::tpInteger },
        { "id_escala_abate", "v_nr_escala_abate", K::tpInteger },
    };

    constexpr Row kLado[] = {
        { "dt_abate", "in_dt_abate", K::tpDate },
        { "nr_sequencial", "in_nr_sequencial", K::tpInteger },
        { "nr_lote_abate", "in_nr_lote_abate", K::tpString },
        { "nr_lado", "in_nr_lado", K::tpInteger },
    };

    // Pairs the name that registryLists reports with a view of a static row array. The list does
    // not own the rows, and the span's size fixes the list's count.
    struct ListDef
    {
        const char *name;
        std::span<const Row> rows;
    };

    // Build order; the slots below follow it.
    constexpr ListDef kLists[kMapaCount] = {
        { "MapaLoteAbateJSON", kLoteAbate },
        { "MapaNotaFiscalJSON", kNotaFiscal },
        { "MapaClassificacaoJSON", kClassificacao },
        { "MapaCarcacaPesoLoteJSON", kCarcacaPesoLote },
        { "MapaCarcacaPesoJSON", kCarcacaPeso },
        { "MapaCarcacaLoteJSON", kCarcacaLote },
        { "MapaFornecedorLoteJSON", kFornecedorLote },
        { "MapaLadoJSON", kLado },
    };

    // The module-wide references. Touched only at load and unload, on the
    // loading thread, so no lock.
    std::unique_ptr<TMapaJSON> s_lists[kMapaCount];

} // namespace

// Destruction goes through clear, so entries are released in list order whether the list is
// cleared explicitly or destroyed.
TMapaJSON::~TMapaJSON()
{
    clear();
}

// Checking against the signed count lets a negative index throw instead of wrapping into a huge
// size_t.
const QString &TMapaJSON::key(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("TMapaJSON: index out of range");
    return m_items[size_t(index)].key;
}

const TDeDadosParaJSON &TMapaJSON::entry(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("TMapaJSON: index out of range");
    // The dereference needs no null check because append refuses null entries and clear empties
    // the vector right after resetting them.
    return *m_items[size_t(index)].entry;
}

// Linear scan from the front, so the first matching key wins when keys repeat. An empty list
// returns -1.
int TMapaJSON::indexOf(const QString &key) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

const TDeDadosParaJSON *TMapaJSON::find(const QString &key) const
{
    const int i = indexOf(key);
    // The pointer stays owned by the list and dangles once clear or releaseRegistry has run.
    return i < 0 ? nullptr : m_items[size_t(i)].entry.get();
}

// Keys are not checked for duplicates. A repeated key is appended after the earlier one, and
// indexOf keeps returning the earlier one.
void TMapaJSON::append(const QString &key, std::unique_ptr<TDeDadosParaJSON> entry)
{
    // Refusing null here is what lets entry() dereference without a check.
    if (!entry)
        throw std::invalid_argument("TMapaJSON: null entry");
    m_items.push_back(Item { key, std::move(entry) });
}

void TMapaJSON::clear()
{
    // Entries are released one by one in list order. Releasing an entry
    // cannot fail (its destructor only frees two strings), so nothing here can
    // stop the release half-way.
    for (Item &item : m_items)
        item.entry.reset();
    m_items.clear();
}

// Builds the lists from kLists in slot order. Each accessor returns null until its own slot has
// been assigned.
void buildRegistry()
{
    // One built slot is enough to count as built, so a second call leaves every existing list
    // untouched.
    if (registryBuilt())
        return;
    for (int i = 0; i < kMapaCount; ++i) {
        // Each list is filled completely before it goes into its slot, so an accessor never sees a
        // partly built list. If an allocation throws, the earlier slots keep their lists and this
        // one is discarded.
        auto list = std::make_unique<TMapaJSON>();
        for (const Row &row : kLists[i].rows) {
            // The same QString serves both as the list key and as the entry's column name.
            const QString column = QString::fromLatin1(row.column);
            list->append(column, std::make_unique<TDeDadosParaJSON>(column, QString::fromLatin1(row.api), row.kind));
        }
        s_lists[i] = std::move(list);
    }
}

// Empty slots are skipped, so a call before building, or a second release, does nothing.
void releaseRegistry()
{
    for (auto &slot : s_lists) {
        if (!slot)
            continue;
        // The entries are emptied while the slot still holds the list. Ownership then moves to a
        // local, so the slot is already null when the list itself is destroyed.
        slot->clear();
        // The module-wide reference goes first, so that nothing can reach a list being destroyed.
        std::unique_ptr<TMapaJSON> list = std::move(slot);
        list.reset();
    }
}

// Reports true as soon as any slot holds a list; after releaseRegistry every slot is null and it
// reports false.
bool registryBuilt()
{
    for (const auto &slot : s_lists) {
        if (slot)
            return true;
    }
    return false;
}

// Each accessor's slot index must match its name's position in kLists. For example, slot 0 holds
// the list built from kLoteAbate.
const TMapaJSON *MapaLoteAbateJSON()
{
    return s_lists[0].get();
}
const TMapaJSON *MapaNotaFiscalJSON()
{
    return s_lists[1].get();
}
const TMapaJSON *MapaClassificacaoJSON()
{
    return s_lists[2].get();
}
const TMapaJSON *MapaCarcacaPesoLoteJSON()
{
    return s_lists[3].get();
}
const TMapaJSON *MapaCarcacaPesoJSON()
{
    return s_lists[4].get();
}
const TMapaJSON *MapaCarcacaLoteJSON()
{
    return s_lists[5].get();
}
const TMapaJSON *MapaFornecedorLoteJSON()
{
    return s_lists[6].get();
}
const TMapaJSON *MapaLadoJSON()
{
    return s_lists[7].get();
}

// Names always come from kLists, so a caller gets all eight names even when the registry is not
// built, each paired with a null list.
std::array<NamedMapa, kMapaCount> registryLists()
{
    std::array<NamedMapa, kMapaCount> out {};
    // The name pointers refer to string literals, so they stay valid after releaseRegistry.
    for (int i = 0; i < kMapaCount; ++i)
        out[size_t(i)] = NamedMapa { kLists[i].name, s_lists[i].get() };
    return out;
}

} // namespace mapping
