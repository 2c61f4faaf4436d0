// Report viewer widget.
#include "platform/reporting/ReportViewer.h"

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/Production.h"
#include "platform/reporting/ReportError.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::reporting {

// This is the widget inside the scroll area. It draws a paper sheet with a shadow, then the
// current page's display list, then the search highlights of that page, all scaled by the viewer's
// pixels per millimetre.
class ReportViewer::PageView : public QWidget
{
public:
    explicit PageView(ReportViewer &viewer)
        : m_viewer(viewer)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QSizeF paper = m_viewer.paperSize();
        const double px = m_viewer.pixelsPerMm();
        // The sheet starts PageMargin pixels in from the widget's corner; the shadow is the same
        // rectangle shifted 3 px right and down.
        const QRectF sheet(PageMargin, PageMargin, paper.width() * px, paper.height() * px);
        painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(sheet, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
        const std::shared_ptr<const Document> document = m_viewer.document();
        const int page = m_viewer.currentPage();
        // With no document, no page shown (page 0) or a page not cached, only the blank sheet is
        // drawn.
        if (document && page >= 1 && page <= document->pageCount())
            paintPage(painter, *document, document->page(page - 1), px, sheet.topLeft());
        const std::vector<TextMatch> &marks = m_viewer.highlights();
        // Match boxes are in millimetres from the paper's corner and are turned into pixels over
        // the sheet; matches on other pages are skipped.
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i].page != page)
                continue;
            const QRectF &box = marks[i].box;
            const QRectF onScreen(
                sheet.left() + box.left() * px, sheet.top() + box.top() * px, box.width() * px, box.height() * px);
            // The current match is orange with an outline; the others are a lighter, translucent
            // yellow.
            const bool current = int(i) == m_viewer.currentHighlight();
            painter.fillRect(onScreen, current ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90));
            if (current) {
                painter.setPen(QPen(QColor(230, 100, 0), 1));
                painter.drawRect(onScreen);
            }
        }
    }

private:
    ReportViewer &m_viewer;
};

ReportViewer::ReportViewer(QWidget *parent)
    : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Dark); // the system's button-shadow colour
    viewport()->setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto view = std::make_unique<PageView>(*this);
    m_view = view.get();
    // setWidget hands the page view to the scroll area, which owns it from here on.
    setWidget(view.release());
    // A single-shot timer with zero interval runs one slice as soon as the event loop is idle;
    // each slice restarts it, so production alternates with user events.
    m_background.setSingleShot(true);
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, &ReportViewer::produceSlice);
    // With no report yet, the view is sized for portrait A4 (paperSize's last fallback).
    updateGeometryForZoom();
}

ReportViewer::~ReportViewer()
{
    m_background.stop();
    // The viewer unregisters itself only if the report still points to this viewer.
    if (m_report && m_report->screenDevice() == this)
        m_report->setScreenDevice(nullptr);
}

void ReportViewer::setReport(Report *report)
{
    if (m_report && m_report->screenDevice() == this)
        m_report->setScreenDevice(nullptr);
    m_background.stop();
    // The production refers to the old report, so it goes before the pointer changes.
    m_production.reset();
    m_busy = false;
    m_current = 0;
    m_highlights.clear();
    m_currentHighlight = -1;
    m_report = report;
    if (m_report)
        m_report->setScreenDevice(this);
    updateGeometryForZoom();
}

void ReportViewer::reportDestroyed()
{
    m_background.stop();
    m_production.reset(); // refers to the report
    m_busy = false;
    m_report = nullptr;
    m_current = 0;
    m_view->update();
}

void ReportViewer::producePages()
{
    if (!m_report)
        throw ReportError(QStringLiteral("Nenhum relatório no visualizador"));
    m_background.stop();
    // A new production replaces the old one, and all pages shown until now are dropped.
    m_production = std::make_unique<Production>(*m_report);
    m_current = 0;
    m_busy = true;
    m_highlights.clear();
    m_currentHighlight = -1;
    setStatus(tr("Gerando página %1...").arg(1));
    // Page 1 is produced synchronously so it shows at once; a failure here is rethrown to whoever
    // called producePages (for example, Report::print).
    ensurePages(1);
    showPage(1);
    // A short report can finish while producing page 1, and then no background slice is needed.
    if (m_production->atEnd()) {
        m_busy = false;
        updatePageStatus();
    } else {
        m_background.start();
    }
}

void ReportViewer::produceSlice()
{
    // A slice can still arrive after the production ended or was reset.
    if (!m_production || m_production->atEnd())
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        // At least one step runs per slice, and more until the production ends or m_sliceMs
        // milliseconds have passed.
        do {
            m_production->step();
        } while (!m_production->atEnd() && clock.elapsed() < m_sliceMs);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        stopProduction(message);
        emit productionFailed(message);
        return;
    } catch (...) {
        const QString message = tr("Erro desconhecido ao gerar o relatório");
        stopProduction(message);
        emit productionFailed(message);
        return;
    }
    if (m_production->atEnd()) {
        m_busy = false;
        updatePageStatus();
    } else {
        // The status names the page being built, one past the cached count.
        setStatus(tr("Gerando página %1...").arg(m_production->pageCount() + 1));
        m_background.start();
    }
}

void ReportViewer::ensurePages(int pages)
{
    // Nothing is done when enough pages are already cached or the production has ended.
    if (!m_production || m_production->atEnd() || m_production->pageCount() >= pages)
        return;
    try {
        m_production->produceUntil(pages);
    } catch (const std::exception &error) {
        stopProduction(QString::fromUtf8(error.what()));
        // The pages are dropped and the status set, then the original exception is rethrown
        // unchanged to the caller.
        throw;
    } catch (...) {
        stopProduction(tr("Erro desconhecido ao gerar o relatório"));
        throw;
    }
    // If the production finished synchronously, the pending slice is cancelled and the viewer is
    // no longer busy.
    if (m_production->atEnd()) {
        m_background.stop();
        m_busy = false;
    }
}

void ReportViewer::produceRemaining()
{
    if (!m_production || m_production->atEnd())
        return;
    ensurePages(std::numeric_limits<int>::max());
    if (!m_busy)
        updatePageStatus();
}

void ReportViewer::setHighlights(std::vector<TextMatch> matches, int current)
{
    m_highlights = std::move(matches);
    // A current index outside the matches means no current highlight (-1).
    m_currentHighlight = current >= 0 && current < int(m_highlights.size()) ? current : -1;
    m_view->update();
}

void ReportViewer::scrollToBox(const QRectF &box)
{
    // The box's centre is converted from millimetres to view pixels; the margins of half the box
    // plus 40 px keep the whole box and some space around it in view.
    const QPointF centre = box.center() * m_pxPerMm + QPointF(PageMargin, PageMargin);
    ensureVisible(int(centre.x()), int(centre.y()), int(box.width() * m_pxPerMm / 2) + 40,
        int(box.height() * m_pxPerMm / 2) + 40);
}

void ReportViewer::stopProduction(const QString &status)
{
    // A production that failed part-way is not the report: its pages go, so
    // none of them is shown, searched, exported or printed as if it were.
    m_background.stop();
    m_busy = false;
    m_production.reset();
    m_current = 0;
    m_highlights.clear();
    m_currentHighlight = -1;
    m_view->update();
    // pageChanged(0) tells listeners that no page is shown.
    emit pageChanged(m_current);
    setStatus(status);
}

int ReportViewer::pageCount() const
{
    return m_production ? m_production->pageCount() : 0;
}

std::shared_ptr<const Document> ReportViewer::document() const
{
    if (!m_production)
        return {};
    return m_production->document();
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(m_current - 1);
}

void ReportViewer::nextPage()
{
    gotoPage(m_current + 1);
}

void ReportViewer::lastPage()
{
    if (!m_production)
        return;
    ensurePages(std::numeric_limits<int>::max());
    gotoPage(pageCount());
}

void ReportViewer::gotoPage(int page)
{
    if (!m_production)
        return;
    // Asking for a page beyond the cache produces up to it; the clamp then stays within what
    // exists, and max(1, …) keeps the clamp's bounds ordered when no page is cached (page 0 gives
    // 1).
    if (page > pageCount())
        ensurePages(page);
    showPage(std::clamp(page, 1, std::max(1, pageCount())));
}

void ReportViewer::showPage(int page)
{
    if (pageCount() == 0)
        return;
    // This must run before m_current changes, because paperSize() reads the current page; the
    // geometry is redone only for the first page shown or a page with a different paper size.
    const bool sizeChanged = m_current < 1 || paperSize() != document()->page(page - 1).paperSize;
    m_current = page;
    if (sizeChanged)
        updateGeometryForZoom();
    m_view->update();
    // While producing, the status keeps showing the page being generated.
    if (!m_busy)
        updatePageStatus();
    emit pageChanged(m_current);
}

QSizeF ReportViewer::paperSize() const
{
    const std::shared_ptr<const Document> doc = document();
    // The size comes from the current page, else from the report's set-up, else from portrait A4
    // in millimetres.
    if (doc && m_current >= 1 && m_current <= doc->pageCount())
        return doc->page(m_current - 1).paperSize;
    if (m_report)
        return m_report->pageSetup().paperSize();
    return QSizeF(210, 297);
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    updateGeometryForZoom();
}

void ReportViewer::setZoomPercent(int percent)
{
    m_zoomPercent = std::clamp(percent, MinZoom, MaxZoom);
    m_zoomMode = ZoomMode::Percent;
    updateGeometryForZoom();
}

double ReportViewer::effectiveZoomPercent() const
{
    // The zoom is pixels per millimetre relative to the screen's: at 96 dpi the screen has 3.78
    // px/mm, so an m_pxPerMm of 7.56 is 200%.
    return m_pxPerMm / (logicalDpiX() / 25.4) * 100.0;
}

void ReportViewer::updateGeometryForZoom()
{
    const QSizeF paper = paperSize();
    const QSize room = maximumViewportSize();
    const double screenPxPerMm = logicalDpiX() / 25.4;
    const int margins = 2 * PageMargin;
    switch (m_zoomMode) {
    case ZoomMode::Percent:
        m_pxPerMm = screenPxPerMm * m_zoomPercent / 100.0;
        break;
    case ZoomMode::PageWidth: {
        // The page is first fitted to the width without a vertical bar.
        double px = (room.width() - margins) / paper.width();
        // The page will be taller than the view: leave room for the vertical bar.
        if (paper.height() * px + margins > room.height())
            px = (room.width() - verticalScrollBar()->sizeHint().width() - margins) / paper.width();
        m_pxPerMm = px;
        break;
    }
    case ZoomMode::WholePage:
        // The smaller of the two ratios, so both dimensions fit.
        m_pxPerMm = std::min((room.width() - margins) / paper.width(), (room.height() - margins) / paper.height());
        break;
    }
    // The floor keeps the scale positive when the viewport is smaller than the margins.
    m_pxPerMm = std::max(m_pxPerMm, 0.1);
    // Rounded so that a page fitted to the room is not a pixel too wide.
    m_view->resize(int(std::ceil(paper.width() * m_pxPerMm - 0.01)) + margins,
        int(std::ceil(paper.height() * m_pxPerMm - 0.01)) + margins);
    m_view->update();
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A percent zoom does not depend on the viewport, so only the fit modes are recomputed.
    if (m_zoomMode != ZoomMode::Percent)
        updateGeometryForZoom();
}

void ReportViewer::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Horizontal wheel movement, or no report, falls back to normal scrolling.
    if (delta == 0 || !m_report) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // The step starts from the effective zoom, so from a fit mode it continues from the scale
        // shown.
        const int now = int(std::lround(effectiveZoomPercent()));
        setZoomPercent(now + (delta > 0 ? WheelZoomStep : -WheelZoomStep));
        emit zoomedByUser(m_zoomPercent);
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int page = m_current;
    // An event handler lets no exception out: a production error comes as
    // the same signal as the background production's.
    try {
        // Scrolling down at the bottom turns to the next page and shows its top; on the last page
        // the page number is unchanged and the bar stays where it is.
        if (delta < 0 && bar->value() >= bar->maximum()) {
            nextPage();
            if (m_current != page)
                bar->setValue(0);
            return;
        }
        if (delta > 0 && bar->value() <= bar->minimum()) {
            priorPage();
            if (m_current != page)
                bar->setValue(bar->maximum());
            return;
        }
    } catch (const std::exception &e) {
        emit productionFailed(QString::fromUtf8(e.what()));
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool ReportViewer::print()
{
    // While a production is running, this returns false, the same as a cancelled dialog.
    if (!m_report || m_busy)
        return false;
    const DeviceType device = m_report->deviceType();
    // If the set-up differs after printing, the pages on screen no longer match it and are
    // produced again.
    const PageSetup setup = m_report->pageSetup();
    m_report->setCurrentPage(std::max(1, m_current));
    // The device is switched to Printer only for this call and restored on both the normal and the
    // exception path.
    m_report->setDeviceType(DeviceType::Printer);
    bool printed = false;
    try {
        printed = m_report->print(window());
    } catch (...) {
        m_report->setDeviceType(device);
        throw;
    }
    m_report->setDeviceType(device);
    if (!(m_report->pageSetup() == setup))
        producePages();
    return printed;
}

void ReportViewer::setStatus(const QString &text)
{
    // statusChanged fires only when the text actually changes.
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

void ReportViewer::updatePageStatus()
{
    // With no page shown, the status is left as it is, such as an error message from
    // stopProduction.
    if (m_current < 1)
        return;
    // The total is shown only once the production is done, since before that the count is not
    // final.
    if (m_production && m_production->state() == Production::State::Done)
        setStatus(tr("Página %1 de %2").arg(m_current).arg(pageCount()));
    else
        setStatus(tr("Página %1").arg(m_current));
}

} // namespace platform::reporting
