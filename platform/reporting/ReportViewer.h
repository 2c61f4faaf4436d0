// The screen device: shows one produced page at a time in a scroll area
// (button-shadow background, 30 px around the page), pages and zooms, and
// prints through the report's printer path.
//
// Production on screen is incremental: producePages() lays out page 1 at
// once and shows it, then produces the rest in short slices from the event
// loop (the module runs on one thread), reporting progress through
// statusChanged. Going to a page not produced yet produces up to it first.
// While pages are being produced the viewer is busy and print() does nothing.
#pragma once

#include "platform/reporting/DocumentSearch.h"
#include "platform/reporting/Report.h"

#include <QScrollArea>
#include <QTimer>
#include <memory>

namespace platform::reporting {

class Document;
class Production;

class ReportViewer : public QScrollArea, public ScreenDevice
{
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    static constexpr int PageMargin = 30; // px around the page
    static constexpr int MinZoom = 25; // %
    static constexpr int MaxZoom = 250;

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // Registers the viewer as the report's screen device; not owned.
    void setReport(Report *report);
    Report *report() const { return m_report; }

    // A new production (handlers run again); page 1 is on display on return.
    // Errors of page 1 are thrown; later ones come through productionFailed.
    void producePages() override;
    void reportDestroyed() override;

    bool isBusy() const { return m_busy; }
    int currentPage() const { return m_current; } // 1-based; 0 before any production
    int pageCount() const; // produced so far
    std::shared_ptr<const Document> document() const;

    // Page numbers outside the report show its first or last page.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // Sets the percent mode; requests outside 25..250 are brought inside.
    void setZoomPercent(int percent);
    int requestedZoomPercent() const { return m_zoomPercent; }
    double effectiveZoomPercent() const; // what is on screen in any mode
    double pixelsPerMm() const { return m_pxPerMm; }

    // Prints the report: nothing while producing; otherwise through the
    // report's "Printer" device (print dialog first, a new production), then
    // back to its previous device. Pages on screen are produced again only
    // when the dialog changed the paper or orientation. True when something
    // was sent (Report::lastPrint says what); false when busy or cancelled.
    bool print();

    QString statusText() const { return m_status; }

    // Produces the pages still missing of the current production at once
    // (no new production); the page on display stays. Errors are thrown.
    void produceRemaining();

    // Text boxes marked over the pages (found texts); `current` (an index
    // into `matches`, or -1) is marked stronger. Cleared by a new production.
    void setHighlights(std::vector<TextMatch> matches, int current);
    const std::vector<TextMatch> &highlights() const { return m_highlights; }
    int currentHighlight() const { return m_currentHighlight; }
    // Scrolls so that `box` (mm, on the page on display) is in sight.
    void scrollToBox(const QRectF &box);

    // Time the background production may hold the event loop per slice.
    void setProductionSlice(int milliseconds) { m_sliceMs = milliseconds; }

    // Zoom steps of Ctrl+wheel, in percentage points of what is on screen.
    static constexpr int WheelZoomStep = 10;

signals:
    // A zoom the user made on the viewer itself (Ctrl+wheel), in percent.
    void zoomedByUser(int percent);
    void pageChanged(int page);
    void statusChanged(const QString &text);
    void productionFailed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Ctrl+wheel zooms; the wheel past the bottom (top) of a page goes on to
    // the top of the next (bottom of the previous) page, as document
    // viewers do.
    void wheelEvent(QWheelEvent *event) override;

private:
    class PageView;

    void produceSlice();
    void ensurePages(int pages); // produces synchronously; throws
    void stopProduction(const QString &status);
    void showPage(int page);
    void updateGeometryForZoom();
    void setStatus(const QString &text);
    void updatePageStatus();
    QSizeF paperSize() const;

    Report *m_report = nullptr;
    std::unique_ptr<Production> m_production;
    PageView *m_view = nullptr; // owned by the scroll area
    QTimer m_background;
    int m_sliceMs = 30;
    bool m_busy = false;
    int m_current = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_zoomPercent = 100;
    double m_pxPerMm = 1;
    QString m_status;
    std::vector<TextMatch> m_highlights;
    int m_currentHighlight = -1;
};

} // namespace platform::reporting
