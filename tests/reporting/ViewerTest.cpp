// The report viewer widget: incremental production on screen, paging from
// the page cache, zoom modes and the print path, under the offscreen platform.
#include "ReportTestSupport.h"

#include "platform/reporting/Production.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace platform::reporting;
using namespace reportingtest;

namespace {

struct ViewedReport
{
    MemoryPipeline rows;
    Report report;
    // Incremented by the report's before-print hook, so it counts productions; the tests compare
    // it to tell a reuse of cached pages from a new run.
    int productions = 0;
    // Counts detail lines produced. At 30 lines per page, 3000 rows make 100 pages and 95 rows
    // make 4 (30 + 30 + 30 + 5).
    int linesPrinted = 0;

    explicit ViewedReport(int rowCount)
        : rows(numberedRows(rowCount))
    {
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.setBeforePrint([this] { ++productions; });
        report.pageHeader().setHeight(20);
        report.pageHeader().addLabel(QStringLiteral("Relatório"), { 0, 0, 80, 6 }, FontSpec::arial(14, true));
        report.detail().setHeight(4);
        report.detail().setMaxLinesPerPage(30);
        report.detail().addDBText(QStringLiteral("NAME"), { 0, 0.5, 40, 3 }, FontSpec::arial(7));
        report.detail().setBeforePrint([this] { ++linesPrinted; });
        report.pageFooter().setHeight(8);
        report.pageFooter().addSystemVariable(SystemVariable::Type::PageText, { 260, 2, 20, 3.2 });
    }
};

class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer.resize(800, 600);
        viewer.show();
        // The widget must be shown and exposed before the tests read viewport sizes or scroll bar
        // ranges.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    // Scroll bars come and go through posted layout requests.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void finishProduction()
    {
        // Polls in 1 ms waits, so queued production slices get to run. It gives up after about
        // 2000 waits if the viewer stays busy.
        for (int i = 0; i < 2000 && viewer.isBusy(); ++i)
            QTest::qWait(1);
    }

    // Built before SetUp runs.
    ReportViewer viewer;
};

TEST_F(ViewerTest, ShowsPageOneAtOnceAndProducesTheRestFromTheEventLoop)
{
    ViewedReport viewed(3000); // 100 pages
    viewer.setReport(&viewed.report);
    // A slice of 1 keeps most of the work queued after print returns, so the partial state can be
    // checked.
    viewer.setProductionSlice(1);
    QSignalSpy pages(&viewer, &ReportViewer::pageChanged);
    QSignalSpy status(&viewer, &ReportViewer::statusChanged);
    viewed.report.setDeviceType(DeviceType::Screen);
    viewed.report.print(); // the screen device: the viewer produces

    EXPECT_EQ(viewer.currentPage(), 1);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(viewer.isBusy());
    // Fewer detail lines than rows shows that production paused after page 1 instead of running to
    // the end first.
    EXPECT_LT(viewed.linesPrinted, 3000) << "not everything before page 1 shows";
    EXPECT_TRUE(status.count() >= 1);
    // While it works, the status names the page being produced. Once done, it reads page X of Y.
    EXPECT_TRUE(viewer.statusText().startsWith(QStringLiteral("Gerando página")));

    finishProduction();
    EXPECT_FALSE(viewer.isBusy());
    EXPECT_EQ(viewer.pageCount(), 100);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 100"));
}

TEST_F(ViewerTest, PagingUsesTheCacheAndNeverProducesAgain)
{
    ViewedReport viewed(95);
    viewer.setReport(&viewed.report);
    viewer.producePages();
    finishProduction();
    ASSERT_EQ(viewer.pageCount(), 4);
    const int lines = viewed.linesPrinted;
    viewer.lastPage();
    EXPECT_EQ(viewer.currentPage(), 4);
    // Last gives 4, prior 3, first 1, and next 2, so 2 is expected.
    viewer.priorPage();
    viewer.firstPage();
    viewer.nextPage();
    EXPECT_EQ(viewer.currentPage(), 2);
    viewer.gotoPage(99);
    EXPECT_EQ(viewer.currentPage(), 4) << "past the end shows the last page";
    // Below the first page, the viewer shows page 1.
    viewer.gotoPage(-3);
    EXPECT_EQ(viewer.currentPage(), 1);
    // One production and an unchanged line count show that every move was served from the cache.
    EXPECT_EQ(viewed.productions, 1);
    EXPECT_EQ(viewed.linesPrinted, lines);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 4"));
}

TEST_F(ViewerTest, GoingPastTheProducedPagesProducesUpToThem)
{
    ViewedReport viewed(3000);
    viewer.setReport(&viewed.report);
    viewer.setProductionSlice(1);
    viewer.producePages();
    ASSERT_TRUE(viewer.isBusy());
    // Page 50 is not produced yet under a slice of 1. Going there must produce up to it before it
    // returns.
    viewer.gotoPage(50);
    EXPECT_EQ(viewer.currentPage(), 50);
    EXPECT_GE(viewer.pageCount(), 50);
    viewer.lastPage();
    EXPECT_EQ(viewer.currentPage(), 100);
    // lastPage runs the production to its end, so nothing stays queued afterwards.
    EXPECT_FALSE(viewer.isBusy());
    EXPECT_EQ(viewed.productions, 1);
}

TEST_F(ViewerTest, ZoomIsAModePlusAFactorClampedTo25And250)
{
    ViewedReport viewed(10);
    viewer.setReport(&viewed.report);
    viewer.producePages();
    // Pixels per mm at 100%, from the logical DPI.
    const double screen = viewer.logicalDpiX() / 25.4;

    // Below 25 the requested zoom is raised to 25, and above 250 it is lowered to 250.
    viewer.setZoomPercent(10);
    EXPECT_EQ(viewer.requestedZoomPercent(), 25);
    EXPECT_NEAR(viewer.pixelsPerMm(), screen * 0.25, 1e-9);
    viewer.setZoomPercent(400);
    EXPECT_EQ(viewer.requestedZoomPercent(), 250);
    viewer.setZoomPercent(100);
    EXPECT_NEAR(viewer.effectiveZoomPercent(), 100, 1e-9);
    // The page widget holds the page and 30 px around it.
    EXPECT_EQ(viewer.widget()->width(), int(std::ceil(297 * viewer.pixelsPerMm() - 0.01)) + 60);

    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    settle();
    EXPECT_EQ(viewer.zoomMode(), ReportViewer::ZoomMode::PageWidth);
    EXPECT_LE(viewer.widget()->width(), viewer.viewport()->width());
    // Page width fills the viewport within 2 px of rounding, so no horizontal scrolling is left.
    EXPECT_GE(viewer.widget()->width(), viewer.viewport()->width() - 2);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);

    // Whole page fits both sides, so no vertical scrolling is left.
    viewer.setZoomMode(ReportViewer::ZoomMode::WholePage);
    settle();
    EXPECT_LE(viewer.widget()->height(), viewer.viewport()->height());
    EXPECT_LE(viewer.widget()->width(), viewer.viewport()->width());
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);
}

TEST_F(ViewerTest, BackgroundInTheButtonShadowColour)
{
    EXPECT_EQ(viewer.viewport()->backgroundRole(), QPalette::Dark);
    EXPECT_EQ(viewer.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ReportViewer::PageMargin, 30);
}

TEST_F(ViewerTest, PrintingWhileProducingDoesNothing)
{
    ViewedReport viewed(3000);
    int dialogs = 0;
    // Counts dialog runs and returns false.
    viewed.report.setPrintDialogRunner([&](QPrinter &, QWidget *) {
        ++dialogs;
        return false;
    });
    viewer.setReport(&viewed.report);
    viewer.setProductionSlice(1);
    viewer.producePages();
    ASSERT_TRUE(viewer.isBusy());
    // Under way, print must not even open the dialog or switch the report off the screen device.
    viewer.print();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(viewed.report.deviceType(), DeviceType::Screen);
}

TEST_F(ViewerTest, PrintingProducesForThePrinterAndReturnsToTheScreen)
{
    ViewedReport viewed(95);
    QTemporaryDir dir;
    int dialogs = 0;
    DeviceType deviceDuringDialog = DeviceType::Screen;
    int pageOffered = 0;
    // Records the device and page the report has while the dialog is open, then sends output to a
    // PDF in the temporary folder.
    viewed.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        deviceDuringDialog = viewed.report.deviceType();
        pageOffered = viewed.report.currentPage();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        return true;
    });
    viewer.setReport(&viewed.report);
    viewer.producePages();
    finishProduction();
    viewer.gotoPage(3);
    viewer.print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(deviceDuringDialog, DeviceType::Printer);
    // The page on view when print is asked becomes the report's current page, and so the page the
    // dialog offers.
    EXPECT_EQ(pageOffered, 3) << "the page on display is the report's current page";
    EXPECT_EQ(viewed.productions, 2) << "printing produces again";
    EXPECT_EQ(viewed.report.deviceType(), DeviceType::Screen);
    // The paper is unchanged, so the screen pages stay and the viewer stays on the same page.
    EXPECT_EQ(viewer.currentPage(), 3) << "same page set-up: the screen pages stay";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.pdf"))));
}

TEST_F(ViewerTest, APaperChangedInThePrintDialogProducesTheScreenPagesAgain)
{
    ViewedReport viewed(95);
    QTemporaryDir dir;
    viewed.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        // Changing the orientation in the dialog makes the screen pages stale, so a third
        // production must follow the print.
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    viewer.setReport(&viewed.report);
    viewer.producePages();
    finishProduction();
    viewer.print();
    EXPECT_EQ(viewed.productions, 3) << "screen, printer, screen again";
    finishProduction();
    ASSERT_GE(viewer.pageCount(), 1);
    // The new screen pages have the portrait paper of the dialog.
    EXPECT_EQ(viewer.document()->page(0).paperSize, QSizeF(210, 297));
}

TEST_F(ViewerTest, AnErrorAfterPageOneStopsTheProductionDropsItsPagesAndIsReported)
{
    ViewedReport viewed(300);
    // This replaces the line counter with a hook that fails on row 200, which falls on page 7 of
    // 10.
    viewed.report.detail().setBeforePrint([&viewed] {
        if (viewed.rows.value(QStringLiteral("N")).toInt() == 200)
            throw std::runtime_error("falha na linha 200");
    });
    viewer.setReport(&viewed.report);
    QSignalSpy failed(&viewer, &ReportViewer::productionFailed);
    viewer.producePages();
    finishProduction();
    // The failure is reported once, with the thrown message.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("falha na linha 200"));
    EXPECT_FALSE(viewer.isBusy());
    // All pages produced before the failure are dropped, along with the document.
    EXPECT_EQ(viewer.pageCount(), 0) << "no page of a half-built report stays on view";
    EXPECT_EQ(viewer.document(), nullptr);
    EXPECT_EQ(viewer.currentPage(), 0);
}

TEST_F(ViewerTest, AReportDestroyedFirstLeavesTheViewerEmpty)
{
    auto viewed = std::make_unique<ViewedReport>(3000);
    viewer.setReport(&viewed->report);
    viewer.setProductionSlice(1);
    viewer.producePages();
    ASSERT_TRUE(viewer.isBusy());
    // Destroys the report while slices are still queued.
    viewed.reset();
    EXPECT_EQ(viewer.report(), nullptr);
    EXPECT_FALSE(viewer.isBusy());
    EXPECT_EQ(viewer.pageCount(), 0);
    // With the report gone, paging, printing and painting must all do nothing.
    viewer.nextPage();
    viewer.print();
    viewer.repaint();
    QTest::qWait(5); // no background slice runs on the dead report
    EXPECT_EQ(viewer.currentPage(), 0);
}

TEST_F(ViewerTest, AnErrorBeforePageOneReachesTheCaller)
{
    ViewedReport viewed(10);
    // Thrown from the report's own hook, before any page exists.
    viewed.report.setBeforePrint([] { throw std::runtime_error("sem logotipo"); });
    viewer.setReport(&viewed.report);
    // With no page to show yet, the error comes out of producePages itself instead of a signal,
    // and the viewer is left idle.
    EXPECT_THROW(viewer.producePages(), std::runtime_error);
    EXPECT_FALSE(viewer.isBusy());
}

} // namespace
