// The banded report: page set-up, bands, sub-reports, events, and the way a
// report goes to its output device ("Screen" through a viewer, "Printer"
// through the print dialog).
//
// Model
//   Report            page set-up; page header, detail, page footer, summary
//   Band              a horizontal section; fixed or dynamic height (mm)
//   ChildReport       the body of a SubReport: title, detail, summary
//   Element           Label, DBText, SystemVariable, DBCalc, Shape, Line,
//                     Image, Region (a group never split), SubReport
//
// A production is one pass over the data (Production.h): the report's
// before-print handler, then per page the header, the detail lines, the
// footer; after the last line the summary. Every handler runs again in each
// production. A handler that throws ends the production; the exception
// reaches whoever asked for the pages.
//
// Example: a list with a page header, 30 lines a page with a cell coloured
// per line, "Page N" in the footer and a total under the last line.
//
//     Report report;
//     report.pageSetup().orientation = QPageLayout::Landscape;   // A4, 6.35 mm margins
//     report.setPipeline(&rows);                                  // any DataPipeline
//
//     Band &header = report.pageHeader();
//     header.setHeight(12);
//     header.addLabel("Pesagens", {0, 0, 100, 6}, FontSpec::arial(14, true));
//
//     Band &detail = report.detail();
//     detail.setHeight(4.23);
//     detail.setDynamicHeight(true);                              // grows with wrapped texts
//     detail.setMaxLinesPerPage(30);
//     Shape &cell = detail.addShape({0, 0, 30, 4.23});
//     cell.setStretchWithParent(true);
//     DBText &weight = detail.addDBText("PESO", {1, 0.5, 28, 3.05}, FontSpec::arial(7), HAlign::Right);
//     weight.setDisplayFormat("#,0.000;-#,0.000");
//     detail.setBeforePrint([&] {
//         const bool heavy = rows.value("PESO").toDouble() > 100;
//         cell.setFillColor(heavy ? Qt::red : Qt::white);
//         weight.setTextColor(heavy ? Qt::white : Qt::black);
//     });
//
//     Band &footer = report.pageFooter();
//     footer.setHeight(5);
//     footer.addSystemVariable(SystemVariable::Type::PageText, {260, 1, 20, 3.2});
//
//     Band &summary = report.summary();
//     summary.setDynamicHeight(true);
//     SubReport &totals = summary.addSubReport({0, 2, 100, 4});
//     totals.report().setPipeline(&totalRows);
//     ...                                                         // title, detail, summary bands
//     Region &signatures = summary.addRegion({0, 20, 280, 20});
//     signatures.setShiftRelativeTo(&totals, 5);                  // 5 mm under the block, however long
//
//     std::shared_ptr<const Document> pages = report.produce();   // or a ReportViewer, or print()
#pragma once

#include "platform/reporting/DataPipeline.h"
#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/Elements.h"

#include <QDateTime>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace platform::reporting {

class DataPipeline;
class Document;
class Report;
class TableRowsProvider;
class WorkbookProvider;

using Handler = std::function<void()>;

class Band : public ElementContainer
{
public:
    enum class Kind { PageHeader, Detail, PageFooter, Summary, Title, NoData };

    Band(Kind kind, ReportBody &body);
    Kind kind() const { return m_kind; }

    double height() const { return m_height; } // designed, mm
    void setHeight(double mm) { m_height = mm; }
    // A dynamic band is as tall as what it prints (its lowest visible
    // element); a fixed one keeps its height.
    bool dynamicHeight() const { return m_dynamic; }
    void setDynamicHeight(bool on) { m_dynamic = on; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Detail bands only: the line after the last one allowed starts a new
    // page. 0 = as many as fit.
    int maxLinesPerPage() const { return m_maxLines; }
    void setMaxLinesPerPage(int lines) { m_maxLines = lines; }

    // Runs before each print of the band (for a detail band, once per row,
    // with the pipeline on that row). May change any element or hide the band.
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    const Handler &beforePrint() const { return m_beforePrint; }

private:
    Kind m_kind;
    double m_height = 0;
    bool m_dynamic = false;
    bool m_visible = true;
    int m_maxLines = 0;
    Handler m_beforePrint;
};

// What a report and a sub-report have in common: a pipeline and a detail band.
class ReportBody
{
public:
    virtual ~ReportBody();
    ReportBody(const ReportBody &) = delete;
    ReportBody &operator=(const ReportBody &) = delete;

    // Rows of the detail band; not owned. Without a pipeline the detail band
    // prints once.
    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    Band &detail() { return m_detail; }
    const Band &detail() const { return m_detail; }

    virtual Report &root() = 0;

protected:
    ReportBody();

private:
    DataPipeline *m_pipeline = nullptr;
    Band m_detail;
};

class ChildReport : public ReportBody
{
public:
    explicit ChildReport(Report &root);
    Band &title() { return m_title; } // once, before the first line
    Band &summary() { return m_summary; } // once, after the last line
    Report &root() override { return *m_root; }

private:
    Report *m_root;
    Band m_title;
    Band m_summary;
};

struct PageSetup
{
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(6.35, 6.35, 6.35, 6.35); // mm
    QString documentName = QStringLiteral("Report");
    // A layout drawn for one paper: the print dialog then chooses the
    // printer, pages and copies, but its paper and orientation are ignored
    // and the printer gets this set-up (a portrait printer would cut the
    // columns beyond the portrait width).
    bool fixedPaper = false;

    QSizeF paperSize() const; // mm, oriented
    QPageLayout pageLayout() const; // for printers and PDF writers, margins zero (the layout places everything)
    bool operator==(const PageSetup &other) const;
};

enum class DeviceType { Screen, Printer };

// The screen side of print(): a viewer registers itself with the report it
// shows, and print() on the "Screen" device asks it to produce its pages.
class ScreenDevice
{
public:
    virtual ~ScreenDevice() = default;
    virtual void producePages() = 0;
    // The report is being destroyed: forget it, touch it no more.
    virtual void reportDestroyed() = 0;
};

// Asks the user for the printer and pages; returns false when cancelled.
using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;

// What one print sent, and where: a printer by name, or a file.
struct PrintedPages
{
    QString printerName; // empty when printed to a file
    QString outputFile; // empty when sent to a printer
    std::vector<int> pages; // 1-based, ascending; empty when the range held none
    int pageCount = 0; // of the document printed from
};

class Report : public ReportBody
{
public:
    Report();
    ~Report() override;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &setup) { m_pageSetup = setup; }

    Band &pageHeader() { return m_header; } // top of every page
    Band &pageFooter() { return m_footer; } // bottom of every page
    Band &summary() { return m_summary; } // once, after the last detail line
    // Printed once where the first detail line would stand when the report's
    // pipeline has no rows (a "nothing found" line), so an empty page still
    // says why it is empty. Empty and unused by default.
    Band &noData() { return m_noData; }

    // Start of every production, before anything is laid out.
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    const Handler &beforePrint() const { return m_beforePrint; }

    // Number and date conventions of printed values (Brazilian by default).
    const DisplayLocale &displayLocale() const { return m_locale; }
    void setDisplayLocale(const DisplayLocale &locale) { m_locale = locale; }

    // The print date-time of system variables; pin it for reproducible pages.
    // A pinned clock also dates the documents written from the pages.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    bool hasClock() const { return bool(m_clock); }
    QDateTime now() const;

    // Title, author and creator of the documents written from the pages;
    // read when a production starts, after the report's before-print handler,
    // so the handler may set it from the run.
    void setDocumentInfo(const DocumentInfo &info) { m_info = info; }
    const DocumentInfo &documentInfo() const { return m_info; }

    DeviceType deviceType() const { return m_device; }
    void setDeviceType(DeviceType device) { m_device = device; }

    void setScreenDevice(ScreenDevice *screen) { m_screen = screen; }
    ScreenDevice *screenDevice() const { return m_screen; }

    // Sends the report to its device: "Screen" asks the registered viewer to
    // produce (ReportError when none), "Printer" shows the print dialog and,
    // unless cancelled, produces the report again and prints the chosen
    // pages. Returns false when the print dialog was cancelled.
    bool print(QWidget *dialogParent = nullptr);
    // What the last print on the "Printer" device sent (empty before one).
    const PrintedPages &lastPrint() const { return m_lastPrint; }

    // The name a file of this report is offered under, without folder or
    // suffix: the provider's when it gives one (asked when a file dialog is
    // about to open, so it may follow the run about to print), else the
    // document name and the print date. Characters no file system takes in a
    // name come out as '_'.
    void setFileNameProvider(std::function<QString()> provider) { m_fileNameProvider = std::move(provider); }
    QString fileNameStem() const;

    // The page on display, offered by the print dialog as its current page.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }

    // Replaces the system's print dialog (automated runs, tests).
    void setPrintDialogRunner(PrintDialogRunner runner) { m_dialogRunner = std::move(runner); }
    const PrintDialogRunner &printDialogRunner() const { return m_dialogRunner; }

    // The rows the report prints, for the CSV export; not owned, may be null.
    void setRowsProvider(const TableRowsProvider *provider) { m_rowsProvider = provider; }
    const TableRowsProvider *rowsProvider() const { return m_rowsProvider; }

    // The report as a spreadsheet (XlsxDevice), read after a whole production;
    // not owned, may be null.
    void setWorkbookProvider(const WorkbookProvider *provider) { m_workbookProvider = provider; }
    const WorkbookProvider *workbookProvider() const { return m_workbookProvider; }

    // One whole production, no device.
    std::shared_ptr<Document> produce();

    Report &root() override { return *this; }

private:
    PageSetup m_pageSetup;
    Band m_header;
    Band m_footer;
    Band m_summary;
    Band m_noData;
    Handler m_beforePrint;
    DisplayLocale m_locale;
    std::function<QDateTime()> m_clock;
    DocumentInfo m_info;
    DeviceType m_device = DeviceType::Screen;
    ScreenDevice *m_screen = nullptr;
    int m_currentPage = 1;
    PrintDialogRunner m_dialogRunner;
    PrintedPages m_lastPrint;
    std::function<QString()> m_fileNameProvider;
    const TableRowsProvider *m_rowsProvider = nullptr;
    const WorkbookProvider *m_workbookProvider = nullptr;
};

} // namespace platform::reporting
