// Incremental production and the page cache; the devices that replay pages
// (text dump, PDF, PNG, printer path) and the font substitution.
#include "ReportTestSupport.h"
#include "tests/support/ScopedHome.h"

#include "platform/compat/QtCompat.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/OutputNames.h"
#include "platform/reporting/Production.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace platform::reporting;
using namespace reportingtest;

namespace {

// 95 rows, 30 a page: 4 pages. Counts the handlers' calls.
struct CountingReport
{
    // The pipeline is declared before the report, so it is built first and destroyed after the
    // report that keeps a pointer to it.
    MemoryPipeline rows = numberedRows(95);
    Report report;
    // Counts the report-level before-print handler, which runs once per production, however many
    // steps that production takes.
    int productions = 0;
    // Holds N of the last detail line whose handler ran, which shows how far production has read
    // the rows.
    int lastRow = 0;

    CountingReport()
    {
        // Landscape makes the page 297 x 210 mm; the PNG and printer tests below depend on that
        // size.
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.setBeforePrint([this] { ++productions; });
        report.pageHeader().setHeight(20);
        report.pageHeader().addLabel(QStringLiteral("Relatório"), { 0, 0, 80, 6 }, FontSpec::arial(14, true));
        Band &detail = report.detail();
        detail.setHeight(4);
        // Thirty lines a page split the 95 rows 30, 30, 30 and 5.
        detail.setMaxLinesPerPage(30);
        // A red cell at the left of each line; the PNG test samples a pixel 2 mm inside the first
        // one.
        detail.addShape({ 0, 0, 20, 4 }).setFillColor(QColor(255, 0, 0));
        detail.addDBText(QStringLiteral("NAME"), { 25, 0.5, 40, 3 }, FontSpec::arial(7));
        // Runs before each detail line with the pipeline on that line's row, so lastRow records
        // the row just reached.
        detail.setBeforePrint([this] { lastRow = rows.value(QStringLiteral("N")).toInt(); });
        report.pageFooter().setHeight(8);
        // Prints the page text at the right of each footer; pdftotext later finds "Page 4" on the
        // last page.
        report.pageFooter().addSystemVariable(SystemVariable::Type::PageText, { 260, 2, 20, 3.2 });
    }
};

TEST(Production, StepsUntilTheAskedPageAndKeepsCachedPagesUnchanged)
{
    CountingReport counting;
    Production production(counting.report);
    QSignalSpy added(&production, &Production::pageAdded);
    QSignalSpy finished(&production, &Production::finished);

    // Stops as soon as page 1 is complete; production does not finish.
    production.produceUntil(1);
    EXPECT_EQ(production.pageCount(), 1);
    // The 31st row is read before page 1 is known to be full, so lastRow is 31, not 30.
    EXPECT_EQ(counting.lastRow, 31) << "page 1 is complete once line 31 opened page 2";
    EXPECT_FALSE(production.atEnd());
    // Keeps the shared pointer to page 1 so the checks below can prove later steps neither replace
    // nor change it.
    const std::shared_ptr<const Page> first = production.document()->pagePtr(0);
    const size_t items = first->items.size();

    production.produceAll();
    EXPECT_EQ(production.state(), Production::State::Done);
    EXPECT_EQ(production.pageCount(), 4);
    // The incremental steps form a single production, so the report handler ran only once.
    EXPECT_EQ(counting.productions, 1);
    // Comparing pointers, not contents: the cached page is the same object.
    EXPECT_EQ(production.document()->pagePtr(0), first);
    EXPECT_EQ(first->items.size(), items);
    // One pageAdded per page; finished fires once and carries the final count.
    EXPECT_EQ(added.count(), 4);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 4);
    // A loose lower bound: the last page holds 5 lines, not 30, so four times page 1's items
    // overstates the total, and halving keeps the bound below it.
    EXPECT_GT(production.document()->approximateBytes(), size_t(4 * items * sizeof(DisplayItem)) / 2);
}

TEST(Production, EachProductionRunsTheHandlersAgainOnTheDataAsItIsThen)
{
    CountingReport counting;
    EXPECT_EQ(counting.report.produce()->pageCount(), 4);
    // The report still points at the same pipeline, so the next produce() reads the single new
    // row.
    counting.rows.clear();
    counting.rows.addRow({ 1, QStringLiteral("only") });
    const auto second = counting.report.produce();
    // Each produce() runs the report handler again: two productions, two calls.
    EXPECT_EQ(counting.productions, 2);
    ASSERT_EQ(second->pageCount(), 1);
    EXPECT_NE(itemWithText(second->page(0), QStringLiteral("only")), nullptr);
}

TEST(TextDump, OneStableLinePerItem)
{
    Report report;
    // The clock is pinned so nothing in the dump can vary with the time of the run.
    report.setClock([] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4)); });
    Band &header = report.pageHeader();
    header.setHeight(30);
    header.addShape({ 0, 0, 50, 10 });
    header.addLabel(QStringLiteral("Título \"A\""), { 2, 1, 30, 4 }, FontSpec::arial(9, true));
    Shape &grey = header.addShape({ 60, 0, 10, 5 });
    // A pen width of 0 is dumped as "pen none 0.00pt".
    grey.setPenWidth(0);
    grey.setFillColor(QColor(238, 238, 238));
    header.addLine({ 0, 14, 100, 0 });
    header.addLabel(QStringLiteral("R10"), { 80, 0, 7.14, 4.76 }, FontSpec::arial(11, true), HAlign::Right);
    const auto document = report.produce();
    // Each position is shifted by the 6.35 mm margin: the label at 2,1 is dumped at 8.35,7.35, and
    // the line at y 14 runs from 6.35,20.35 to 106.35,20.35; defaults show as a black 0.50 pt pen
    // with white fill for shapes and 0.75 pt for lines, and quotes in text are escaped with a
    // backslash.
    const QString expected
        = QStringLiteral("page 1 210.00x297.00\n"
                         "rect 6.35,6.35 50.00x10.00 pen #000000 0.50pt fill #ffffff\n"
                         "text 8.35,7.35 30.00x4.00 \"Arial\" 9pt bold #000000 left clip \"Título \\\"A\\\"\"\n"
                         "rect 66.35,6.35 10.00x5.00 pen none 0.00pt fill #eeeeee\n"
                         "line 6.35,20.35 106.35,20.35 pen #000000 0.75pt\n"
                         "text 86.35,6.35 7.14x4.76 \"Arial\" 11pt bold #000000 right clip \"R10\"\n");
    // The dump opens with one line for the page and its size in mm, then one line per item in the
    // order they were added.
    EXPECT_EQ(TextDump::document(*document), expected);
}

bool hasTool(const char *name)
{
    // Searches PATH; an empty result means the tool is missing.
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so the callers' checks fail instead of the test
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pdfPageCount(const QByteArray &pdf)
{
    // Counts page objects; "[^s]" keeps the "/Pages" tree node out of the count.
    return int(platform::compat::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(PdfDevice, EveryPageWithFontsEmbedded)
{
    CountingReport counting;
    const auto document = counting.report.produce();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    PdfDevice::write(*document, path);
    const QByteArray pdf = readAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), 4);
    // /FontFile2 is the PDF key for an embedded TrueType font program.
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "TrueType font program embedded";
    // The checks above have already run; only the text extraction is skipped.
    if (!hasTool("pdftotext"))
        GTEST_SKIP() << "pdftotext not installed: text not checked";
    QProcess process;
    // The "-" argument makes pdftotext write the text to standard output.
    process.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // The header label, the last row's name and the last page's footer text each reach the PDF as
    // text.
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório")));
    EXPECT_TRUE(text.contains(QStringLiteral("row 95")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 4")));
}

TEST(PdfDevice, AFileThatCannotBeWrittenIsAnError)
{
    CountingReport counting;
    const auto document = counting.report.produce();
    // The folder does not exist, so the write must throw ReportError rather than return quietly.
    EXPECT_THROW(PdfDevice::write(*document, QStringLiteral("/nonexistent-folder/x/report.pdf")), ReportError);
}

TEST(PngDevice, PagesAtTheChosenResolution)
{
    CountingReport counting;
    const auto document = counting.report.produce();
    const QImage page = PngDevice::render(*document, 0, 100);
    // 297 mm is 1169.3 px and 210 mm is 826.8 px, so the size is rounded to the nearest pixel,
    // giving 827 rather than 826.
    EXPECT_EQ(page.size(), QSize(1169, 827)); // 297 x 210 mm at 100 dpi
    // The first line's red cell: 2 mm inside it.
    const double px = 100 / 25.4;
    // x is 8.35 mm, or 32 px; y adds the 20 mm page header, 28.35 mm, or 111 px.
    const QColor inside = page.pixelColor(int((6.35 + 2) * px), int((6.35 + 20 + 2) * px));
    EXPECT_EQ(inside, QColor(255, 0, 0));
    // Pixel 5,5 is about 1.3 mm from the corner, inside the margin, so it stays white.
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));

    QTemporaryDir dir;
    // One file per page, numbered with three digits.
    const QStringList files = PngDevice::write(*document, dir.path(), QStringLiteral("page"), 30);
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files.at(3).endsWith(QLatin1String("page-004.png")));
    // At 30 dpi 297 mm is 350.8 px and 210 mm is 248.0 px, rounded to 351 x 248.
    EXPECT_EQ(QImage(files.at(3)).size(), QSize(351, 248));
}

TEST(PrinterDevice, TheDialogComesFirstAndOnlyTheChosenPagesPrint)
{
    CountingReport counting;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    // The runner stands in for the dialog: it checks what the printer already holds, then sends
    // the output to a PDF file and asks for pages 2 to 3.
    counting.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        // No production yet, so a cancelled dialog costs no production.
        EXPECT_EQ(counting.productions, 0) << "the dialog comes before the production";
        EXPECT_EQ(printer.docName(), QStringLiteral("Report"));
        // The printer arrives with the report's landscape orientation already set.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    counting.report.setDeviceType(DeviceType::Printer);
    EXPECT_TRUE(counting.report.print());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(counting.productions, 1);
    // Only the chosen range is printed: pages 2 and 3 of 4.
    EXPECT_EQ(pdfPageCount(readAll(path)), 2);
}

TEST(PrinterDevice, CancellingTheDialogPrintsAndProducesNothing)
{
    CountingReport counting;
    counting.report.setPrintDialogRunner([](QPrinter &, QWidget *) { return false; });
    counting.report.setDeviceType(DeviceType::Printer);
    // A declined dialog makes print() return false, and the report handler never runs.
    EXPECT_FALSE(counting.report.print());
    EXPECT_EQ(counting.productions, 0);
}

TEST(PrinterDevice, CurrentPageAndAPaperChosenInTheDialog)
{
    CountingReport counting;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("current.pdf"));
    // Page 3 is what a CurrentPage range prints.
    counting.report.setCurrentPage(3);
    counting.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::CurrentPage);
        // Without a fixed paper the dialog's portrait choice is taken over.
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    counting.report.setDeviceType(DeviceType::Printer);
    counting.report.print();
    // The dialog's orientation is written back into the report's own set-up.
    EXPECT_EQ(counting.report.pageSetup().orientation, QPageLayout::Portrait);
    EXPECT_EQ(pdfPageCount(readAll(path)), 1);
}

// The MediaBox of every page of a PDF, as width x height in points.
// Every page's size in points, as a PDF reader sees it (a writer may state a
// size once for all pages), from poppler's pdfinfo.
QStringList pdfPageSizes(const QString &path)
{
    QProcess info;
    // Asking for pages 1 to 9999 makes pdfinfo list a size line for every page.
    info.start(QStringLiteral("pdfinfo"), { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("9999"), path });
    // A single marker string makes the comparison fail with a readable value; this also happens
    // when pdfinfo cannot be started.
    if (!info.waitForFinished(30000))
        return { QStringLiteral("<pdfinfo did not finish>") };
    QStringList sizes;
    // Matches each "Page N size: W x H" line; MultilineOption lets ^ match at the start of every
    // line.
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([0-9.]+) x ([0-9.]+)"),
        QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(QString::fromUtf8(info.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Sizes are rounded to whole points: A4 landscape, 841.89 x 595.28, becomes 842x595.
        sizes << QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// Regression: a portrait choice in the dialog produced the pages in portrait
// and cut every column beyond the portrait width.
TEST(PrinterDevice, AFixedPaperIgnoresTheDialogsOrientationAndPaper)
{
    struct Case
    {
        const char *why;
        QPageLayout::Orientation chosen;
        QPageSize::PageSizeId paper;
    };
    // The cases change the orientation, the paper, and both.
    const Case cases[] = {
        { "portrait chosen", QPageLayout::Portrait, QPageSize::A4 },
        { "another paper chosen", QPageLayout::Landscape, QPageSize::Letter },
        { "both chosen", QPageLayout::Portrait, QPageSize::Legal },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        CountingReport counting;
        counting.report.pageSetup().fixedPaper = true;
        // Copied after fixedPaper is set, so the check below compares the whole set-up as it stood
        // before printing.
        const PageSetup before = counting.report.pageSetup();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fixed.pdf"));
        counting.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(c.paper));
            printer.setPageOrientation(c.chosen);
            return true;
        });
        counting.report.setDeviceType(DeviceType::Printer);
        ASSERT_TRUE(counting.report.print());
        // Neither the dialog's paper nor its orientation is written back into the report.
        EXPECT_TRUE(counting.report.pageSetup() == before) << "the report's own set-up is kept";
        const QStringList boxes = pdfPageSizes(path);
        const QString landscapeA4 = QStringLiteral("842x595");
        // Every page is A4 landscape, even where Letter or Legal was chosen.
        EXPECT_EQ(boxes, (QStringList { landscapeA4, landscapeA4, landscapeA4, landscapeA4 }))
            << "A4 landscape on every page";
    }
}

// Regression: print to file offered ~/Documents/Report.pdf whether or not
// that folder existed, and the first print failed ("is not writable"). The
// file is offered in the session's last folder, else the documents folder,
// else home, whichever first exists, under the report's own name.
TEST(PrinterDevice, ThePrintFileIsOfferedInAFolderThatExistsUnderTheReportsName)
{
    testsupport::ScopedHome home;
    QTemporaryDir elsewhere;
    // A folder that is never created, standing for a remembered folder that has since been
    // removed.
    const QString gone = QDir(elsewhere.path()).filePath(QStringLiteral("apagada"));
    const struct
    {
        const char *why;
        bool documents;
        QString remembered; // a file the user wrote before; empty: none
        // The folder in which the offered file is expected.
        QString folder;
    } cases[] = {
        { "no documents folder: home", false, {}, home.home() },
        { "the documents folder when it exists", true, {}, home.documents() },
        { "the last folder written to", true, QDir(elsewhere.path()).filePath(QStringLiteral("x.pdf")),
            elsewhere.path() },
        { "the last folder, removed since: documents", true, QDir(gone).filePath(QStringLiteral("x.pdf")),
            home.documents() },
    };
    Report report;
    report.pageSetup().documentName = QStringLiteral("Mapa");
    // The clock is pinned so the date part of the name is fixed.
    report.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(8, 0)); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The remembered folder is session state shared by the cases, so each case starts with
        // nothing remembered.
        output_names::forget();
        if (c.documents)
            home.makeDocuments();
        else
            QDir(home.documents()).removeRecursively();
        if (!c.remembered.isEmpty())
            output_names::rememberFile(c.remembered);
        const QString offered = PrinterDevice::suggestedOutputFile(report);
        // Both sides are made absolute so relative or unnormalised paths do not cause a mismatch.
        EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(c.folder).absoluteFilePath());
        EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("Mapa 2026-12-17.pdf"));
    }
    // Cleared again so later tests do not inherit the last case's folder.
    output_names::forget();
}

TEST(PrinterDevice, TheReportsFileNameComesFromItsProviderWithUnsafeCharactersReplaced)
{
    Report report;
    report.pageSetup().documentName = QStringLiteral("Relatório: 1/2");
    report.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(8, 0)); });
    // The ':' and the '/' each become '_', and the date follows the document name after a blank.
    EXPECT_EQ(report.fileNameStem(), QStringLiteral("Relatório_ 1_2 2026-12-17"));
    // The provider's text becomes the stem: the outer blanks are trimmed, quotes and angle
    // brackets become '_', and no date is added.
    report.setFileNameProvider([] { return QStringLiteral(" Mapa pH - Linha \"A\" <1> - 2026-12-16 "); });
    EXPECT_EQ(report.fileNameStem(), QStringLiteral("Mapa pH - Linha _A_ _1_ - 2026-12-16"));
    report.setFileNameProvider([] { return QString(); }); // nothing to say: the document name
    EXPECT_EQ(report.fileNameStem(), QStringLiteral("Relatório_ 1_2 2026-12-17"));
}

// A print to file is remembered: the next file of the session is offered there.
TEST(PrinterDevice, APrintToFileIsRememberedForTheNextOffer)
{
    testsupport::ScopedHome home;
    // Cleared so a folder remembered by an earlier test cannot satisfy the check on the next
    // offer.
    output_names::forget();
    CountingReport counting;
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("mapas"));
    // The folder must exist before the printer can write into it.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("escolhido.pdf"));
    counting.report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // No range is set, so every page prints.
        printer.setOutputFileName(path);
        return true;
    });
    counting.report.setDeviceType(DeviceType::Printer);
    ASSERT_TRUE(counting.report.print());
    EXPECT_TRUE(QFile::exists(path));
    // The next offer is in the folder of the file just written.
    EXPECT_EQ(QFileInfo(PrinterDevice::suggestedOutputFile(counting.report)).absolutePath(), folder);
    EXPECT_EQ(counting.report.lastPrint().outputFile, path);
    // lastPrint keeps the output file and the 1-based numbers of the pages printed.
    EXPECT_EQ(counting.report.lastPrint().pages, (std::vector<int> { 1, 2, 3, 4 }));
    output_names::forget();
}

TEST(PrinterDevice, TheScreenDeviceNeedsAViewer)
{
    Report report;
    // The report has no device type set and no viewer, so print() throws ReportError.
    EXPECT_THROW(report.print(), ReportError);
}

TEST(Fonts, ArialMeasuresLikeItsMetricTwinWhenMissing)
{
    // Substitutes are installed before anything is measured, so a missing Arial resolves to its
    // twin.
    fonts::ensureSubstitutes();
    const bool hasArial = platform::compat::fontFamilies().contains(QStringLiteral("Arial"), Qt::CaseInsensitive);
    if (!hasArial) {
        EXPECT_EQ(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("liberation sans"));
    }
    const QString text = QStringLiteral("KORVELIN Software");
    FontSpec twin = FontSpec::arial(8);
    // Picks whichever family is installed, so the check compares the Arial spec with the font it
    // actually resolves to.
    twin.family = hasArial ? QStringLiteral("Arial") : QStringLiteral("Liberation Sans");
    // The widths must be exactly equal, not merely close.
    EXPECT_DOUBLE_EQ(fonts::textWidth(FontSpec::arial(8), text), fonts::textWidth(twin, text));
    // Arial's advance widths (thousandths of an em): K 667, O 778, R 722, V 667, E 667, L 556, I 278, N 722,
    // blank 278, S 667, o 556, f 278, t 278, w 722, a 556, r 333, e 556: 9.281 em of 8 pt.
    EXPECT_NEAR(fonts::textWidth(FontSpec::arial(8), text), 9.281 * 8 * 25.4 / 72, 0.005);
    // Widths scale linearly: no hinting, no rounded pixel sizes (7 and 6.5 pt too).
    EXPECT_NEAR(fonts::textWidth(FontSpec::arial(16), text), 2 * fonts::textWidth(FontSpec::arial(8), text), 0.02);
    // 6.5 pt is a half-point size, which would show any rounding to whole sizes.
    EXPECT_NEAR(fonts::textWidth(FontSpec::arial(13), text), 2 * fonts::textWidth(FontSpec::arial(6.5), text), 0.02);
    // The width per point at 7 pt matches 8 pt to within 0.001 mm.
    EXPECT_NEAR(fonts::textWidth(FontSpec::arial(7), text) / 7, fonts::textWidth(FontSpec::arial(8), text) / 8, 0.001);
}

TEST(MemoryPipeline, RowsOfTheWrongWidthAndUnknownFieldsAreErrors)
{
    MemoryPipeline rows({ QStringLiteral("A"), QStringLiteral("B") });
    // One value for two fields is rejected.
    EXPECT_THROW(rows.addRow({ 1 }), ReportError);
    rows.addRow({ 1, 2 });
    // With no current row an unknown-case name gives an invalid value instead of throwing; an
    // unknown field throws, as checked below.
    EXPECT_FALSE(rows.value(QStringLiteral("a")).isValid()) << "no current row yet";
    rows.moveTo(0);
    EXPECT_EQ(rows.value(QStringLiteral("b")).toInt(), 2) << "names compare case-insensitively";
    EXPECT_THROW(rows.value(QStringLiteral("C")), ReportError);
    // The pipeline has a single row, so index 1 is out of range.
    EXPECT_THROW(rows.moveTo(1), ReportError);
}

} // namespace
