// The pH summary of one production line over a date range: what the readings
// the map is built from say as figures (head figures, distribution, where the
// non-conforming halves are, the days against their control limits, the
// disqualification reasons). Plain data, filled from the database by
// loadSummary and laid out by the summary report.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace report::summary {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// What to summarise: the map's line, situation and four filter lists, over
// `from` to `to` (both included). A filter list left empty filters nothing,
// as in the map's window.
struct SummaryRequest
{
    double idLinhaProducao = 0;
    QDate from;
    QDate to;
    int situacao = 2; // the map's: 0 conforming animals, 1 non-conforming, 2 all
    QStringList destinos; // destination codes (SIGLA)
    QList<int32_t> lotes; // lot numbers
    QList<int32_t> camaras; // chamber codes
    QList<int32_t> idades; // age-class ids
};

// A count out of a total with its share and the share's 95 % Wilson interval
// (NoValue when the total is zero).
struct Proportion
{
    int64_t count = 0;
    int64_t total = 0;
    double share = NoValue; // 0..1
    double low = NoValue;
    double high = NoValue;
};

// One row of a breakdown: a lot, a chamber, an age class, a sex, a finish or
// a destination, with its non-conforming halves out of its halves.
struct GroupShare
{
    QString key; // the value as stored (lot number, chamber code, ...)
    QString label; // as printed ("Lote 03", "Câmara 12", "Macho", ...)
    Proportion nonConforming;
};

struct Breakdown
{
    QString title; // "Lote", "Câmara", "Classe de idade", "Sexo", "Acabamento", "Habilitação"
    QList<GroupShare> rows; // by share, highest first; ties by more halves, then by label
};

// Readings or halves counted per result or status, as the totals block shows them.
struct NamedCount
{
    QString code; // RESULTADO_CLASSIFICACAO, or the status text
    QString label; // as printed
    int64_t count = 0;
    double share = NoValue; // of the whole, 0..1
    // Statuses only: the reading result the totals block groups the status
    // under (one row per result and status text, as the map's totals) and the
    // block's caption for it, "Número de Carcaças Aprovadas:" or "...Reprovadas:".
    QString result;
    QString situacao;
};

struct HistogramBin
{
    double from = 0; // pH, inclusive
    double to = 0; // exclusive (the last bin inclusive)
    int64_t conforming = 0; // readings with the conforming result
    int64_t nonConforming = 0;
};

// One day of the range; days without readings are kept (halves 0, no limits).
struct DayPoint
{
    QDate day;
    Proportion nonConforming; // non-conforming halves of the day's halves
    double centre = NoValue; // the range's share, the p-chart's centre line
    double lowerLimit = NoValue; // 3-sigma limits for this day's count, clamped to 0..1
    double upperLimit = NoValue;
    bool outOfControl = false; // share outside the limits
};

struct ReasonCount
{
    QString code; // the legend's code
    QString description;
    int64_t count = 0; // over the range
    std::vector<int64_t> daily; // one per day of the range, in order
};

struct SummaryData
{
    SummaryRequest request;
    QString lineDescription; // the line as the map's header names it

    int64_t readings = 0;
    int64_t halves = 0;
    int64_t animals = 0;
    double mean = NoValue; // pH of the readings
    double median = NoValue;
    double p10 = NoValue;
    double p90 = NoValue;

    QList<NamedCount> readingResults; // per RESULTADO_CLASSIFICACAO of the readings
    QList<NamedCount> statuses; // per status of the totals block, halves
    // The totals block's total: the sum of the statuses' counts. It counts a
    // half once per chamber opening that read it, as the map's totals do, so
    // it exceeds `halves` by the halves read again in another opening.
    int64_t statusTotal = 0;
    Proportion nonConforming; // non-conforming halves of all halves, over the range

    std::vector<HistogramBin> histogram; // bins of 0.1 pH over the data's range

    Breakdown byLot;
    Breakdown byChamber;
    Breakdown byAge;
    Breakdown bySex;
    Breakdown byFinish;
    Breakdown byDestination;

    std::vector<DayPoint> days; // every day from request.from to request.to
    QList<ReasonCount> reasons; // the legend's reasons, most frequent first

    bool empty() const { return readings == 0; }
};

// Reads the summary through data::dbConnection() with the module's own
// statements (their filters and duplicate rules are the map's). `progress`,
// when given, is told the steps done out of the steps there are, on the
// calling thread; returning false stops the load (ReportError is not thrown:
// the result is then empty and `cancelled` set). Throws on database errors.
using SummaryProgress = std::function<bool(int done, int total)>;
SummaryData loadSummary(const SummaryRequest &request, const SummaryProgress &progress = {}, bool *cancelled = nullptr);

} // namespace report::summary
