// One entry of the traceability field registry.
#include "mapping/DeDadosParaJSON.h"

#include <atomic>
#include <utility>

namespace mapping {

namespace {
    // Atomic, so the count stays exact when entries are created and destroyed on different
    // threads.
    std::atomic<int> s_alive { 0 };
}

QString tipoCampoName(TJSONTipoCampo kind)
{
    switch (kind) {
    case TJSONTipoCampo::tpString:
        return QStringLiteral("tpString");
    case TJSONTipoCampo::tpNumeric:
        return QStringLiteral("tpNumeric");
    case TJSONTipoCampo::tpInteger:
        return QStringLiteral("tpInteger");
    case TJSONTipoCampo::tpBoolean:
        return QStringLiteral("tpBoolean");
    case TJSONTipoCampo::tpDate:
        return QStringLiteral("tpDate");
    case TJSONTipoCampo::tpDateTime:
        return QStringLiteral("tpDateTime");
    case TJSONTipoCampo::tpMoney:
        return QStringLiteral("tpMoney");
    }
    // Reached only for a value outside the enumeration, such as one cast from 7.
    return {};
}

TDeDadosParaJSON::TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet))
    , FNomeColunaAPI(std::move(ANomeColunaAPI))
    , FTipoDoCampoJSON(ATipoDoCampoJSon)
{
    // Paired with the decrement in the destructor. Copying is deleted, so no entry can exist
    // without having been counted here.
    ++s_alive;
}

TDeDadosParaJSON::~TDeDadosParaJSON()
{
    --s_alive;
}

int TDeDadosParaJSON::instancesAlive()
{
    return s_alive.load();
}

} // namespace mapping
