// The printed pH registration map: the report object with its layout (A4
// landscape, mm), its four statements and the band logic that runs in every
// production (logo once per window, header captions, issue date, red marking
// of lines with anomalies, anomaly tally and legend, signature placement).
// The report window owns one and runs it; headless rendering uses the same.
#pragma once

#include "report/MapaState.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::db {
class Query;
}
namespace platform::reporting {
class Report;
class DataPipeline;
struct Workbook;
}

namespace report {

class MapaReport
{
public:
    // Reads `state` (owned by the window) at production time. Queries run on
    // data::dbConnection().
    explicit MapaReport(const MapaState &state);
    ~MapaReport();
    MapaReport(const MapaReport &) = delete;
    MapaReport &operator=(const MapaReport &) = delete;

    platform::reporting::Report &ppRelatorio();

    // The run's queries. Q_Relatorio and Q_Total are opened by the run with
    // the seven parameters (bindRunParameters), Q_Anomalias and
    // qLegendaAnomalias by the summary's band logic.
    platform::db::Query &Q_Relatorio();
    platform::db::Query &Q_Total();
    platform::db::Query &Q_Anomalias();
    platform::db::Query &qLegendaAnomalias();

    // Binds ID_LINHA_PRODUCAO, DATA_ABATE, SITUACAO, FILTRARPROCEDENCIA,
    // FILTRARLOTE, FILTRARCAMARA, FILTRARIDADE from the state, in that order.
    void bindRunParameters(platform::db::Query &query) const;

    // Pins the print date-time of the footer (reproducible renders).
    void setClock(std::function<QDateTime()> clock);

    // The printed grid rows of the last opened Q_Relatorio: the thirteen
    // captions, then one row per detail line with the values as printed.
    QStringList gridCaptions() const;
    QList<QStringList> gridRows() const;

    // The map as a spreadsheet, after a production: the grid (numbers as
    // numbers in their printed format, texts as texts, the lines printed with
    // a red "Conforme Para" marked the same way) and a second sheet with the
    // summary's totals and, when printed, the anomaly legend.
    platform::reporting::Workbook workbook() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
