// The printed pH summary: an A4 landscape report of the engine laid out from
// a SummaryData (head figures and the histogram, where the non-conforming
// halves are, the days against their control limits, the disqualification
// reasons), and the same figures as tables for the spreadsheet and CSV.
// It reads no database: whoever loads the figures hands them over.
#pragma once

#include "report/summary/SummaryData.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::reporting {
class Report;
struct Workbook;
}

namespace report::summary {

// One table of the summary as the exports write it: a name for its sheet
// ("Histograma") and CSV file ("histograma.csv"), the column captions and
// the rows as printed texts (decimal comma).
struct SummaryTable
{
    QString sheetName;
    QString fileName;
    QStringList captions;
    QList<QStringList> rows;
};

class SummaryReport
{
public:
    SummaryReport();
    ~SummaryReport();
    SummaryReport(const SummaryReport &) = delete;
    SummaryReport &operator=(const SummaryReport &) = delete;

    platform::reporting::Report &report();

    // The figures the next production prints; the report is produced again
    // by whoever shows it.
    void setData(SummaryData data);
    const SummaryData &data() const;

    // The company's logo at the header's left; a null image prints none.
    void setLogo(const QImage &logo);
    // Pins the issue date of the footer (reproducible renders).
    void setClock(std::function<QDateTime()> clock);

    // Pages the current figures make, before producing them: 1 for an empty
    // range, else the head page, the breakdown pages, the days page (ranges
    // of more than one day) and the reasons page.
    int plannedPages() const;

    // The tables, in order: head figures, histogram, the six breakdowns in
    // full, the days (with each reason's daily counts), the reasons.
    QList<SummaryTable> tables() const;
    // The tables as sheets with numbers as numbers, and a native chart on the
    // histogram, breakdown, days and reasons sheets.
    platform::reporting::Workbook workbook() const;

    // "Resumo pH - <line> - <from>[ a <to>]", days as yyyy-MM-dd.
    QString fileStem() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Texts shared by the window, the command line and the tests.
QString periodText(const QDate &from, const QDate &to); // "01/12/2026 a 30/12/2026 (30 dias)"
QString shareText(const Proportion &p); // "12/40 · 30,0 %"

} // namespace report::summary
