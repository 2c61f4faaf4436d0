// The preview window of the pH summary: the map's preview (paging, zoom,
// print, search, exports) showing the summary, with a "Período" group on its
// toolbar that chooses the days ("Último dia", "Últimos 7 dias", "Últimos 30
// dias", "Período…" with two dates) and loads and produces them again.
//
// Loading runs on the thread that owns the database (this one): the load's
// progress call-back keeps the window painting and shows a progress dialog
// with "Cancelar" once the load takes longer than the delay. A cancelled load
// leaves the pages and the choice as they were.
#pragma once

#include "forms/preview/TCF_Preview7.h"
#include "report/summary/SummaryData.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QToolButton;

namespace report::summary {

class SummaryReport;

class SummaryWindow : public forms::TCF_Preview7
{
    Q_OBJECT
public:
    // `request` is what the map shows: its line, situation and filters, and
    // its day as both ends of the range; that day is "Último dia".
    explicit SummaryWindow(const SummaryRequest &request, QWidget *parent = nullptr);
    ~SummaryWindow() override;

    SummaryReport &summary() { return *m_summary; }
    const SummaryRequest &request() const { return m_request; }

    // Loads the figures of `request` and, when the window is showing its
    // pages, produces them again. False when the user cancelled (nothing
    // changed); throws on database errors.
    bool load(const SummaryRequest &request);

    // The first load, then the window modally until closed. Nothing shows
    // when the user cancels that load.
    void run();

    // How long a load runs before its progress dialog shows (ms).
    void setLoadProgressDelay(int milliseconds) { m_loadDelayMs = milliseconds; }

    QFrame *Panel5 = nullptr; // "Período"
    QComboBox *CB_Periodo = nullptr;
    QDateEdit *DE_Inicio = nullptr; // "Período…" only
    QDateEdit *DE_Fim = nullptr;
    QToolButton *B_Atualiza = nullptr;

    enum Range { LastDay, Last7Days, Last30Days, Custom };

    // Event handlers; each catches once and routes failures to the error display.
    void CB_PeriodoChange(int index);
    void B_AtualizaClick();

private:
    void buildRangeGroup();
    void showRange(); // the choice's dates in the date edits, enabled for "Período…" only
    SummaryRequest rangeRequest(int choice) const; // throws ReportError on a bad custom range

    SummaryRequest m_request; // of the figures on display
    QDate m_anchor; // the map's day
    int m_choice = LastDay; // of the figures on display
    int m_loadDelayMs = 500;
    std::unique_ptr<SummaryReport> m_summary;
};

// The map preview's command: the summary of what the map shows, in its own
// modal window over `parent`.
void openSummary(const SummaryRequest &request, QWidget *parent);

// The longest range the summary reads, in days (both ends counted).
inline constexpr int kMaxRangeDays = 366;

} // namespace report::summary
