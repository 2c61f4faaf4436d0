// The pH summary's preview window and its range choice.
#include "report/summary/SummaryWindow.h"

#include "data/DatabaseRoutines.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/TNumEdit.h"
#include "report/summary/SummaryReport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QScopedPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report::summary {

using platform::widgets::guardedSlot;

namespace {

    // While a load pumps events, the user's input reaches only its progress
    // dialog: a second load started meanwhile, or a window closed under the
    // running one, would rewrite the selection lists the load is reading.
    // Painting, timers and the dialog's "Cancelar" go on.
    class InputBlocker : public QObject
    {
    public:
        // Installed on the application object, the filter sees every event sent to any object
        // before the object does. It lasts for one load, and its destructor removes it, so input
        // flows again once load() returns or throws.
        explicit InputBlocker(const QWidget *allowed)
            : m_allowed(allowed)
        {
            QCoreApplication::instance()->installEventFilter(this);
        }
        ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

    protected:
        // Only the input and close kinds listed here are weighed. Every other event returns false
        // and is delivered as usual, which keeps painting, timers and the progress bar running.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
            case QEvent::Close:
                break;
            default:
                return false;
            }
            // A listed event reaches its target only when the target is a widget inside the
            // allowed window, the progress dialog. It is swallowed when it is meant for another
            // window or for an object that is not a widget.
            const auto *widget = qobject_cast<const QWidget *>(watched);
            if (widget && widget->window() == m_allowed)
                return false;
            event->ignore(); // a close event left accepted would still close
            return true;
        }

    private:
        const QWidget *m_allowed;
    };

} // namespace

// m_anchor is the request's last day, or its first day when the last is invalid. Every fixed
// choice counts back from this day.
SummaryWindow::SummaryWindow(const SummaryRequest &request, QWidget *parent)
    : forms::TCF_Preview7(parent)
    , m_request(request)
    , m_anchor(request.to.isValid() ? request.to : request.from)
    , m_summary(std::make_unique<SummaryReport>())
{
    setObjectName(QStringLiteral("F_ResumoPH"));
    setWindowTitle(QStringLiteral("Resumo de pH"));
    if (const std::optional<QImage> logo = data::LogotipoEmpresa())
        m_summary->setLogo(*logo);
    buildRangeGroup();
    // Both ends are counted, so 2026-12-01 to 2026-12-07 gives 6 + 1 = 7 days. A request with
    // either end invalid counts as one day.
    const qint64 days
        = m_request.from.isValid() && m_request.to.isValid() ? m_request.from.daysTo(m_request.to) + 1 : 1;
    // A fixed choice is taken only when the range ends on the anchor. When to is invalid and from
    // is valid, the anchor is from and to != m_anchor, so that request is Custom. A 7-day range
    // ending before the anchor is also Custom.
    m_choice = days <= 1 && m_request.to == m_anchor ? LastDay
        : days == 7 && m_request.to == m_anchor      ? Last7Days
        : days == 30 && m_request.to == m_anchor     ? Last30Days
                                                     : Custom;
    // Combo indices are the Range values. This programmatic change does not emit activated, so the
    // constructor loads nothing.
    CB_Periodo->setCurrentIndex(m_choice);
    showRange();
}

SummaryWindow::~SummaryWindow()
{
    // The viewer lets go of the report before the report goes.
    ppViewer1->setReport(nullptr);
}

void SummaryWindow::buildRangeGroup()
{
    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Sunken);
    auto *caption = new QLabel(QStringLiteral("Período"), Panel5);
    caption->setObjectName(QStringLiteral("Label5"));
    QPalette navy = caption->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    caption->setPalette(navy);
    caption->setAlignment(Qt::AlignHCenter);

    CB_Periodo = new QComboBox(Panel5);
    CB_Periodo->setObjectName(QStringLiteral("CB_Periodo"));
    CB_Periodo->setToolTip(QStringLiteral("Dias do resumo, terminando no dia do mapa"));
    // The items must stay in Range order, because indices are compared with Range values
    // throughout.
    CB_Periodo->addItems({ QStringLiteral("Último dia"), QStringLiteral("Últimos 7 dias"),
        QStringLiteral("Últimos 30 dias"), QStringLiteral("Período…") });
    // Both date edits are set up the same way: they are children of the group, with a
    // day/month/year display and a calendar popup.
    const auto dateEdit = [this](const char *name, const QString &hint) {
        auto *edit = new QDateEdit(Panel5);
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(hint);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    DE_Inicio = dateEdit("DE_Inicio", QStringLiteral("Primeiro dia"));
    DE_Fim = dateEdit("DE_Fim", QStringLiteral("Último dia"));
    auto *until = new QLabel(QStringLiteral("a"), Panel5);
    B_Atualiza = new QToolButton(Panel5);
    B_Atualiza->setObjectName(QStringLiteral("B_Atualiza"));
    B_Atualiza->setText(QStringLiteral("Atualizar"));
    B_Atualiza->setToolTip(QStringLiteral("Ler o resumo do período escolhido"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(CB_Periodo);
    row->addWidget(DE_Inicio);
    row->addWidget(until);
    row->addWidget(DE_Fim);
    row->addWidget(B_Atualiza);
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(6, 1, 6, 3);
    column->setSpacing(1);
    column->addWidget(caption);
    column->addLayout(row);
    // The group has a fixed height so it fits the preview's toolbar row.
    Panel5->setFixedHeight(49);
    addToolWidget(Panel5);

    // A choice of the user only; a reverted choice loads nothing.
    connect(CB_Periodo, qOverload<int>(&QComboBox::activated), this, &SummaryWindow::CB_PeriodoChange);
    // "Atualizar" is the only way a custom range gets loaded, since choosing "Período…" in the
    // combo loads nothing.
    connect(B_Atualiza, &QToolButton::clicked, this, &SummaryWindow::B_AtualizaClick);
}

// For a fixed choice, the edits show the dates that choice computes. For Custom, the edits show
// the displayed request's days only when the displayed figures are already custom. Otherwise the
// last fixed choice's dates stay in the edits as a starting point.
void SummaryWindow::showRange()
{
    const bool custom = CB_Periodo->currentIndex() == Custom;
    if (!custom) {
        const SummaryRequest r = rangeRequest(CB_Periodo->currentIndex());
        DE_Inicio->setDate(r.from);
        DE_Fim->setDate(r.to);
    } else if (m_choice == Custom) {
        DE_Inicio->setDate(m_request.from);
        DE_Fim->setDate(m_request.to);
    }
    DE_Inicio->setEnabled(custom);
    DE_Fim->setEnabled(custom);
    B_Atualiza->setEnabled(custom);
}

// The displayed request is copied, so its line, situation and filters carry over and only the two
// days change. Last7Days spans anchor−6 to anchor, which is seven days with both ends counted.
SummaryRequest SummaryWindow::rangeRequest(int choice) const
{
    SummaryRequest r = m_request;
    switch (choice) {
    case LastDay:
        r.from = r.to = m_anchor;
        break;
    case Last7Days:
        r.to = m_anchor;
        r.from = m_anchor.addDays(-6);
        break;
    case Last30Days:
        r.to = m_anchor;
        r.from = m_anchor.addDays(-29);
        break;
    // Only the custom range reads the edits, so only it can throw. The check order is missing
    // dates, then reversed dates, then length.
    default: {
        r.from = DE_Inicio->date();
        r.to = DE_Fim->date();
        using platform::reporting::ReportError;
        if (!r.from.isValid() || !r.to.isValid())
            throw ReportError(QStringLiteral("Informe o primeiro e o último dia do período."));
        if (r.from > r.to)
            throw ReportError(
                QStringLiteral("O primeiro dia (%1) é depois do último (%2).")
                    .arg(r.from.toString(QStringLiteral("dd/MM/yyyy")), r.to.toString(QStringLiteral("dd/MM/yyyy"))));
        // For example, 2025-01-01 to 2026-01-01 gives 365 + 1 = 366 days and is accepted. Ending
        // on 2026-01-02 gives 367 days and is refused.
        if (r.from.daysTo(r.to) + 1 > kMaxRangeDays)
            throw ReportError(QStringLiteral("O período tem %1 dias; o resumo lê no máximo %2.")
                                  .arg(r.from.daysTo(r.to) + 1)
                                  .arg(kMaxRangeDays));
        break;
    }
    }
    return r;
}

bool SummaryWindow::load(const SummaryRequest &request)
{
    // Over the window once it shows, else over the window that opened it.
    QWidget *owner = isVisible() ? static_cast<QWidget *>(this) : parentWidget();
    // The 0..1 range only lets setValue start the dialog's clock. The first progress call sets the
    // real maximum.
    QProgressDialog progress(QStringLiteral("Lendo as leituras de pH..."), QStringLiteral("Cancelar"), 0, 1, owner);
    progress.setObjectName(QStringLiteral("ResumoProgress"));
    progress.setWindowTitle(QStringLiteral("Resumo de pH"));
    progress.setWindowModality(Qt::WindowModal); // no second command while it runs
    // The dialog becomes visible only when the load is still running after this many milliseconds,
    // so short loads never flash it.
    progress.setMinimumDuration(m_loadDelayMs);
    // With both flags off, reaching the maximum neither resets nor hides the dialog in the middle
    // of a load.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0); // starts the dialog's clock
    const InputBlocker blocker(&progress);
    bool cancelled = false;
    // The loader calls back with done and total. A false return asks it to stop, and it can also
    // report stopping through cancelled.
    SummaryData figures = loadSummary(
        request,
        [&progress](int done, int total) {
            // The maximum stays at least 1, because a dialog with maximum 0 shows a busy indicator
            // instead of a bar. done is clamped to that maximum.
            progress.setMaximum(std::max(1, total));
            progress.setValue(std::min(done, std::max(1, total))); // a modal dialog handles the pending events
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        &cancelled);
    // Both signals are checked, because Cancelar can be pressed after the last callback. In either
    // case m_request, the figures and the pages stay as they were.
    if (cancelled || progress.wasCanceled()) {
        L_Status->setText(QStringLiteral("Leitura cancelada: o resumo mostrado não mudou"));
        return false;
    }
    // The request is stored only after a full load, so m_request always matches the figures in the
    // report.
    m_request = request;
    m_summary->setData(std::move(figures));
    // Pages are produced again only when the preview has executed and its viewer holds a report.
    // The page edit then goes back to 1.
    if (Executed && ppViewer1->report()) {
        ppViewer1->producePages();
        NumEdit1->setValue(1);
    }
    return true;
}

// If the first load is cancelled, the function returns before Execute and no window shows. The
// report is set to the screen device before it is executed.
void SummaryWindow::run()
{
    if (!load(m_request))
        return;
    m_summary->report().setDeviceType(platform::reporting::DeviceType::Screen);
    Execute(m_summary->report());
}

void SummaryWindow::CB_PeriodoChange(int index)
{
    // guardedSlot catches a throw from load, such as a database error, and routes it to the error
    // display.
    guardedSlot(this, [this, index] {
        if (index == Custom) {
            // The dates first; "Atualizar" reads them.
            showRange();
            DE_Inicio->setFocus(Qt::OtherFocusReason);
            return;
        }
        // next is computed before Revert exists. A fixed choice never throws here.
        const SummaryRequest next = rangeRequest(index);
        bool loaded = false;
        // The destructor runs on every way out of the lambda, including a throw from load. A
        // cancelled or failed load puts the combo back on m_choice. showRange then brings the
        // edits in line with whatever the combo shows.
        struct Revert
        {
            SummaryWindow *w;
            bool &loaded;
            ~Revert()
            {
                if (!loaded)
                    w->CB_Periodo->setCurrentIndex(w->m_choice);
                w->showRange();
            }
        } revert { this, loaded };
        loaded = load(next);
        if (loaded)
            m_choice = index;
    });
}

// A bad range throws from rangeRequest into guardedSlot before any load starts. m_choice becomes
// Custom only after a completed load.
void SummaryWindow::B_AtualizaClick()
{
    guardedSlot(this, [this] {
        const SummaryRequest next = rangeRequest(Custom);
        if (load(next))
            m_choice = Custom;
    });
}

// The global CF_Preview7 is restored when this returns or throws. If the opener was destroyed
// meanwhile, the QPointer restores it as null.
void openSummary(const SummaryRequest &request, QWidget *parent)
{
    // The preview that opened the summary is again the preview once it closes.
    const QPointer<forms::TCF_Preview7> opener = forms::CF_Preview7;
    struct Restore
    {
        QPointer<forms::TCF_Preview7> opener;
        ~Restore() { forms::CF_Preview7 = opener; }
    } restore { opener };
    // Released once pending events are handled, also when run() throws.
    QScopedPointer<SummaryWindow, QScopedPointerDeleteLater> window(new SummaryWindow(request, parent));
    // run() returns only after the modal window closes or the first load is cancelled. The window
    // is then deleted later, not here.
    window->run();
}

} // namespace report::summary
