// Registry that maps dataset column names to the field names and kinds of the
// ECOTRACE traceability service's JSON records: eight lists, built when the
// module is loaded and released when it is unloaded.
#pragma once

#include "mapping/DeDadosParaJSON.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace mapping {

// An ordered, unsorted list of text keys, each carrying one entry that the list
// owns. Keys may repeat (several fields have no source column and share the
// key " "); every entry keeps its place.
class TMapaJSON
{
public:
    TMapaJSON() = default;
    ~TMapaJSON();
    TMapaJSON(const TMapaJSON &) = delete;
    TMapaJSON &operator=(const TMapaJSON &) = delete;

    int count() const { return int(m_items.size()); }
    // index from 0 to count() - 1; anything else throws std::out_of_range.
    const QString &key(int index) const;
    const TDeDadosParaJSON &entry(int index) const;

    // First position whose key equals `key` ignoring letter case (database
    // column names reach us upper- or lower-case); -1 when none.
    int indexOf(const QString &key) const;
    // The entry of indexOf(key), or null.
    const TDeDadosParaJSON *find(const QString &key) const;

    void append(const QString &key, std::unique_ptr<TDeDadosParaJSON> entry);
    // Releases every entry, in list order, and empties the list.
    void clear();

private:
    struct Item
    {
        QString key;
        std::unique_ptr<TDeDadosParaJSON> entry;
    };
    std::vector<Item> m_items;
};

// Building and release. The module calls buildRegistry() when the library is
// loaded, before its start-up, and releaseRegistry() when it is unloaded, after
// LibExit. Building an existing registry and releasing an absent one do nothing.
void buildRegistry();
void releaseRegistry();
bool registryBuilt();

// The eight module-wide lists; null before buildRegistry() and after releaseRegistry().
const TMapaJSON *MapaLoteAbateJSON();
const TMapaJSON *MapaNotaFiscalJSON();
const TMapaJSON *MapaClassificacaoJSON();
const TMapaJSON *MapaCarcacaPesoLoteJSON();
const TMapaJSON *MapaCarcacaPesoJSON();
const TMapaJSON *MapaCarcacaLoteJSON();
const TMapaJSON *MapaFornecedorLoteJSON();
const TMapaJSON *MapaLadoJSON();

struct NamedMapa
{
    const char *name; // "MapaLoteAbateJSON", ...
    const TMapaJSON *list; // null when the registry is not built
};
constexpr int kMapaCount = 8;
// The eight lists in the order in which they are built.
std::array<NamedMapa, kMapaCount> registryLists();

} // namespace mapping
