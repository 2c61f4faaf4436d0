// Finding a text across the produced pages of the preview and exporting the
// pages (PDF, PNG) and the report's rows (CSV, spreadsheet), with real key and
// mouse events.
#include "PreviewTestSupport.h"

#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/reporting/TableRows.h"
#include "platform/reporting/XlsxDevice.h"
#include "platform/widgets/TNumEdit.h"

#include "XlsxReader.h"

#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace platform::reporting;
using forms::TCF_Preview7;
using namespace previewtest;

namespace {

constexpr int RowCount = 290; // 30 lines a page: 10 pages
constexpr int LinesPerPage = 30;

// The lot printed on line `n`: a few lines carry texts to look for.
QString lotOf(int n)
{
    switch (n) {
    case 40: // page 2
        return QStringLiteral("MARCA 7");
    case 185: // page 7
        return QStringLiteral("Ação Única");
    case 250: // page 9
        return QStringLiteral("marca 9");
    case 260: // page 9; a comma and quotes for the CSV
        return QStringLiteral("L\"1\", fim");
    default:
        return QStringLiteral("L%1").arg(n);
    }
}

struct FindReport
{
    MemoryPipeline rows { { QStringLiteral("N"), QStringLiteral("Lote") } };
    Report report;
    FunctionRowsProvider provider { [] {
                                       return QStringList { QStringLiteral("N"), QStringLiteral("Lote") };
                                   },
        [] {
            QList<QStringList> out;
            for (int n = 1; n <= RowCount; ++n)
                out.append({ QString::number(n), lotOf(n) });
            return out;
        } };
    FunctionWorkbookProvider workbook { [] {
        Sheet sheet;
        sheet.name = QStringLiteral("Linhas");
        sheet.captions = QStringList { QStringLiteral("N"), QStringLiteral("Lote") };
        for (int n = 1; n <= RowCount; ++n)
            sheet.rows << SheetRow { SheetCell::fromNumber(n), SheetCell::fromText(lotOf(n)) };
        Workbook book;
        book.sheets = { sheet };
        return book;
    } };

    FindReport()
    {
        for (int n = 1; n <= RowCount; ++n)
            rows.addRow({ n, lotOf(n) });
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.pageSetup().documentName = QStringLiteral("Mapa de pH");
        report.setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(9, 30)); });
        report.setPipeline(&rows);
        report.pageHeader().setHeight(20);
        report.pageHeader().addLabel(QStringLiteral("Relatório"), { 0, 0, 80, 6 }, FontSpec::arial(14, true));
        report.detail().setHeight(4.23);
        report.detail().setMaxLinesPerPage(LinesPerPage);
        report.detail().addDBText(QStringLiteral("N"), { 0, 0.5, 20, 3 }, FontSpec::arial(7));
        report.detail().addDBText(QStringLiteral("Lote"), { 30, 0.5, 40, 3 }, FontSpec::arial(7));
        report.pageFooter().setHeight(9.53);
        report.pageFooter().addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 });
        report.setRowsProvider(&provider);
        report.setWorkbookProvider(&workbook);
        report.setDeviceType(DeviceType::Screen);
    }
};

class FindExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preview = std::make_unique<TCF_Preview7>();
        preview->ppViewer1->setProductionSlice(5);
        preview->attachReport(data.report);
        preview->setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(showActive(*preview));
        ASSERT_TRUE(waitFor([this] { return preview->Executed; }));
        ASSERT_TRUE(waitFor([this] { return !preview->ppViewer1->isBusy(); }));
    }
    void TearDown() override { preview.reset(); } // before its report

    int page() const { return preview->ppViewer1->currentPage(); }
    int pageBox() const { return int(preview->NumEdit1->value()); }
    QString status() const { return preview->L_Status->text(); }

    void typeSearch(const QString &text)
    {
        QTest::keyClick(preview.get(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(preview->E_Localiza->isVisible());
        ASSERT_TRUE(preview->E_Localiza->hasFocus());
        // QTest types ASCII only; accented letters come as key events with their text.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(preview->E_Localiza, &press);
            QApplication::sendEvent(preview->E_Localiza, &release);
        }
    }

    // Opens the export button's menu with the mouse and clicks `action` in it.
    void clickExport(QAction *action)
    {
        bool clicked = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (clicked || !preview->M_Exporta->isVisible())
                return;
            clicked = true;
            QTest::mouseClick(
                preview->M_Exporta, Qt::LeftButton, {}, preview->M_Exporta->actionGeometry(action).center());
        });
        poll.start();
        QTest::mouseClick(preview->B_Exporta, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return clicked && !preview->M_Exporta->isVisible(); }));
    }

    // Opens the export button's menu with the mouse, runs `check` while it
    // shows, then closes it.
    void inspectExportMenu(const std::function<void()> &check)
    {
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!shown && preview->M_Exporta->isVisible()) {
                shown = true;
                check();
                preview->M_Exporta->close();
            }
        });
        poll.start();
        QTest::mouseClick(preview->B_Exporta, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shown && !preview->M_Exporta->isVisible(); }));
    }

    // Answers the export dialogs with `name` in the temporary folder.
    void answerDialogs(const QString &name, int dpi = 150)
    {
        preview->setExportDialogRunner([this, name, dpi](TCF_Preview7::ExportRequest &request, QWidget *) {
            suggested = request.path;
            request.path = folder.filePath(name);
            request.dpi = dpi;
            return true;
        });
    }

    FindReport data;
    std::unique_ptr<TCF_Preview7> preview;
    QTemporaryDir folder;
    QString suggested;
};

TEST_F(FindExportTest, TypingFindsTheMatchOnPageSevenFromPageOneIgnoringCaseAndAccents)
{
    ASSERT_EQ(page(), 1);
    ASSERT_EQ(preview->ppViewer1->pageCount(), 10);
    typeSearch(QStringLiteral("acao UNICA"));
    EXPECT_EQ(page(), 7);
    EXPECT_EQ(pageBox(), 7);
    EXPECT_EQ(preview->matchCount(), 1);
    EXPECT_EQ(status(), QStringLiteral("1 de 1"));
    ASSERT_EQ(preview->ppViewer1->highlights().size(), 1u);
    EXPECT_EQ(preview->ppViewer1->highlights().front().page, 7);
    EXPECT_EQ(preview->ppViewer1->currentHighlight(), 0);
}

TEST_F(FindExportTest, F3AndShiftF3WalkTheMatchesAcrossPagesAndWrapAround)
{
    typeSearch(QStringLiteral("márca"));
    ASSERT_EQ(preview->matchCount(), 2);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(status(), QStringLiteral("1 de 2"));

    struct Step
    {
        Qt::KeyboardModifiers modifiers;
        int page;
        const char *status;
    };
    const Step steps[] = {
        { Qt::NoModifier, 9, "2 de 2" },
        { Qt::NoModifier, 2, "1 de 2" }, // wraps to the first
        { Qt::ShiftModifier, 9, "2 de 2" }, // wraps back to the last
        { Qt::ShiftModifier, 2, "1 de 2" },
    };
    for (const Step &step : steps) {
        QTest::keyClick(preview->E_Localiza, Qt::Key_F3, step.modifiers);
        EXPECT_EQ(page(), step.page) << step.status;
        EXPECT_EQ(pageBox(), step.page) << step.status;
        EXPECT_EQ(status(), QString::fromUtf8(step.status));
    }
    // Enter in the box goes on as F3 does.
    QTest::keyClick(preview->E_Localiza, Qt::Key_Return);
    EXPECT_EQ(page(), 9);

    // After paging away by hand, F3 goes on from the page on display.
    QTest::mouseClick(preview->SpeedButton3, Qt::LeftButton); // first page
    ASSERT_EQ(page(), 1);
    QTest::keyClick(preview->E_Localiza, Qt::Key_F3);
    EXPECT_EQ(page(), 2);
    QTest::mouseClick(preview->SpeedButton6, Qt::LeftButton); // last page
    ASSERT_EQ(page(), 10);
    QTest::keyClick(preview->E_Localiza, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(page(), 9);
    EXPECT_EQ(status(), QStringLiteral("2 de 2"));
}

TEST_F(FindExportTest, NoMatchLeavesThePageAndSaysSo)
{
    QTest::keyClick(preview->NumEdit1, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(page(), 10);
    typeSearch(QStringLiteral("inexistente"));
    EXPECT_EQ(page(), 10);
    EXPECT_EQ(preview->matchCount(), 0);
    EXPECT_TRUE(preview->ppViewer1->highlights().empty());
    EXPECT_EQ(status(), QStringLiteral("Texto não encontrado"));
    QTest::keyClick(preview->E_Localiza, Qt::Key_F3);
    EXPECT_EQ(page(), 10);
}

// Regression: typed letter by letter, a text that ends not found left the
// view on the page of its last partial hit (typed on page 10, left on page
// 80); it returns to where the search started, scroll position included.
TEST_F(FindExportTest, ATextNotFoundReturnsToWhereTheSearchStarted)
{
    QScrollBar *vertical = preview->ppViewer1->verticalScrollBar();
    preview->ppViewer1->setZoomPercent(150); // the page taller than the view
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton);
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton);
    ASSERT_EQ(page(), 3);
    vertical->setValue(vertical->maximum() / 2);
    const int top = vertical->value();
    ASSERT_GT(top, 0);

    typeSearch(QStringLiteral("marca 9"));
    ASSERT_EQ(page(), 9) << "the partial text is found further on";
    QTest::keyClick(preview->E_Localiza, 'z');
    ASSERT_EQ(preview->E_Localiza->text(), QStringLiteral("marca 9z"));
    EXPECT_EQ(status(), QStringLiteral("Texto não encontrado"));
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(pageBox(), 3);
    EXPECT_EQ(vertical->value(), top);
    EXPECT_TRUE(preview->ppViewer1->highlights().empty());

    // Mending the text finds the hit again; the start stays where it was.
    QTest::keyClick(preview->E_Localiza, Qt::Key_Backspace);
    EXPECT_EQ(page(), 9);
    QTest::keyClick(preview->E_Localiza, 'q');
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(vertical->value(), top);

    // Paged by hand, the search starts anew from there.
    QTest::mouseClick(preview->SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(page(), 10);
    QTest::keyClick(preview->E_Localiza, 'w');
    EXPECT_EQ(status(), QStringLiteral("Texto não encontrado"));
    EXPECT_EQ(page(), 10);
}

TEST_F(FindExportTest, F3InThePageBoxFindsOnlyWhileASearchIsActive)
{
    // No search: F3 in the page box changes nothing.
    ASSERT_TRUE(preview->NumEdit1->hasFocus());
    QTest::keyClick(preview->NumEdit1, Qt::Key_F3);
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(preview->E_Localiza->isVisible());

    typeSearch(QStringLiteral("marca"));
    ASSERT_EQ(page(), 2);
    QTest::keyClick(preview.get(), Qt::Key_G, Qt::ControlModifier); // back to the page box
    ASSERT_TRUE(preview->NumEdit1->hasFocus());
    QTest::keyClick(preview->NumEdit1, Qt::Key_F3);
    EXPECT_EQ(page(), 9);
    EXPECT_EQ(pageBox(), 9);
    // The page box's own keys are unchanged meanwhile.
    QTest::keyClick(preview->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(page(), 1);

    // Clearing the search ends it: F3 is inert again.
    QTest::keyClick(preview.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(preview->E_Localiza, Qt::Key_Backspace); // the text was selected
    EXPECT_EQ(preview->E_Localiza->text(), QString());
    EXPECT_TRUE(preview->ppViewer1->highlights().empty());
    QTest::keyClick(preview.get(), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(preview->NumEdit1, Qt::Key_F3);
    EXPECT_EQ(page(), 1);
}

// Regression: Esc in the search box closed the whole preview, and the paging
// keys stayed trapped in the box after a search.
TEST_F(FindExportTest, EscInTheSearchBoxClosesOnlyTheBox)
{
    typeSearch(QStringLiteral("marca"));
    ASSERT_EQ(page(), 2);
    QTest::keyClick(preview->E_Localiza, Qt::Key_Escape);
    EXPECT_TRUE(preview->isVisible()) << "the preview stays open";
    EXPECT_FALSE(preview->E_Localiza->isVisible());
    EXPECT_TRUE(preview->NumEdit1->hasFocus()) << "the keys go back to the page box";
    EXPECT_TRUE(preview->ppViewer1->highlights().empty());
    EXPECT_FALSE(preview->searchActive());
    QTest::keyClick(preview->NumEdit1, Qt::Key_End, Qt::ControlModifier); // pages again
    EXPECT_EQ(page(), 10);
    // Esc elsewhere keeps its meaning: it closes the window.
    QTest::keyClick(preview->NumEdit1, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(FindExportTest, PagingKeysAndAClickOnThePageLeaveTheSearchBox)
{
    struct Case
    {
        const char *keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page; // reached from the match on page 2
    };
    const Case cases[] = {
        { "Ctrl+End", Qt::Key_End, Qt::ControlModifier, 10 },
        { "Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        typeSearch(QStringLiteral("marca 7"));
        ASSERT_EQ(page(), 2);
        QTest::keyClick(preview->E_Localiza, c.key, c.modifiers);
        EXPECT_EQ(page(), c.page);
        EXPECT_EQ(pageBox(), c.page);
    }
    // Page Down scrolls the page or, at its end, turns it.
    typeSearch(QStringLiteral("marca 7"));
    const int before = preview->ppViewer1->verticalScrollBar()->value();
    QTest::keyClick(preview->E_Localiza, Qt::Key_PageDown);
    EXPECT_TRUE(page() == 3 || preview->ppViewer1->verticalScrollBar()->value() > before);
    // Plain Home and End still move the caret in the typed text.
    typeSearch(QStringLiteral("marca 7"));
    ASSERT_EQ(page(), 2);
    QTest::keyClick(preview->E_Localiza, Qt::Key_Home);
    EXPECT_EQ(preview->E_Localiza->cursorPosition(), 0);
    EXPECT_EQ(page(), 2);
    // A click on the page gives the keys back to the page box.
    QTest::mouseClick(preview->ppViewer1->viewport(), Qt::LeftButton, {}, preview->ppViewer1->viewport()->rect().center());
    EXPECT_TRUE(preview->NumEdit1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(page(), 10);
}

TEST_F(FindExportTest, TheExportDialogStartsInTheLastExportsFolder)
{
    answerDialogs(QStringLiteral("primeiro.pdf"));
    clickExport(preview->ExportaPdf1);
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("primeiro.pdf"))));
    // The next export, of another kind: the same folder, the report's own name.
    clickExport(preview->ExportaCsv1);
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Mapa de pH 2026-12-16.csv"))) << suggested.toStdString();
}

// Regression: every export offered "Report <date>" in English; each offers
// the report's own file name, the same stem whatever the format, in a folder
// that exists, with the characters no file system takes replaced.
TEST_F(FindExportTest, EveryFormatOffersTheReportsOwnNameWithItsSuffix)
{
    data.report.setFileNameProvider([] { return QStringLiteral("Mapa pH - Abate/Bovinos - 2026-12-16"); });
    const QString stem = QStringLiteral("Mapa pH - Abate_Bovinos - 2026-12-16");
    const struct
    {
        QAction *action;
        const char *suffix;
    } cases[] = {
        { preview->ExportaPdf1, "pdf" },
        { preview->ExportaPdfA1, "pdf" },
        { preview->ExportaPng1, "png" },
        { preview->ExportaCsv1, "csv" },
        { preview->ExportaXlsx1, "xlsx" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        QString offered;
        preview->setExportDialogRunner([&](TCF_Preview7::ExportRequest &request, QWidget *) {
            offered = request.path;
            return false; // cancelled: nothing is written
        });
        clickExport(c.action);
        const QFileInfo file(offered);
        EXPECT_EQ(file.fileName(), stem + QLatin1Char('.') + QLatin1String(c.suffix));
        EXPECT_TRUE(file.absoluteDir().exists()) << offered.toStdString();
    }
}

// While the PNG export runs, a progress dialog shows how far it is; `cancelAt`
// (pages written) clicks its Cancel button, -1 lets it finish.
struct ProgressWatch
{
    int highest = -1;
    int maximum = -1;
    bool cancelled = false;
    QTimer poll;

    ProgressWatch(QWidget *preview, int cancelAt)
    {
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [this, preview, cancelAt] {
            auto *dialog = preview->findChild<QProgressDialog *>(QStringLiteral("ExportProgress"));
            if (!dialog || !dialog->isVisible())
                return;
            highest = std::max(highest, dialog->value());
            maximum = dialog->maximum();
            if (cancelAt >= 0 && !cancelled && dialog->value() >= cancelAt) {
                cancelled = true;
                QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
            }
        });
        poll.start();
    }
};

TEST_F(FindExportTest, PngExportShowsItsProgressAndCancelLeavesNoFile)
{
    preview->setExportProgressDelay(0);
    answerDialogs(QStringLiteral("mapa.png"), 30);
    {
        ProgressWatch watch(preview.get(), 3);
        clickExport(preview->ExportaPng1);
        EXPECT_TRUE(watch.cancelled);
        EXPECT_EQ(watch.maximum, 10);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList()) << "nothing half-written";
    EXPECT_TRUE(status().contains(QStringLiteral("cancelada"))) << status().toStdString();
    EXPECT_TRUE(preview->isVisible());

    {
        ProgressWatch watch(preview.get(), -1);
        clickExport(preview->ExportaPng1);
        EXPECT_GE(watch.highest, 1) << "the progress was shown while the pages were written";
    }
    const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.front(), QStringLiteral("mapa-001.png"));
    EXPECT_EQ(files.back(), QStringLiteral("mapa-010.png"));
}

TEST_F(FindExportTest, ToolbarButtonOpensTheSearchBox)
{
    EXPECT_FALSE(preview->E_Localiza->isVisible());
    QTest::mouseClick(preview->B_Localiza, Qt::LeftButton);
    EXPECT_TRUE(preview->E_Localiza->isVisible());
    EXPECT_TRUE(preview->E_Localiza->hasFocus());
    // Beside the zoom group, clear of it.
    EXPECT_GE(preview->B_Localiza->geometry().left(), preview->Panel4->geometry().right());
}

TEST_F(FindExportTest, PdfExportHoldsThePagesText)
{
    answerDialogs(QStringLiteral("mapa.pdf"));
    clickExport(preview->ExportaPdf1);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Mapa de pH 2026-12-16.pdf"))) << suggested.toStdString();
    const QString pdf = folder.filePath(QStringLiteral("mapa.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << status().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(content.count(QStringLiteral("Relatório")), 10);
    EXPECT_TRUE(content.contains(QStringLiteral("Ação Única")));
    EXPECT_TRUE(content.contains(QStringLiteral("L290")));
    EXPECT_EQ(page(), 1); // the display stays
}

TEST_F(FindExportTest, PdfAExportIsAnArchiveWithItsMetadata)
{
    EXPECT_EQ(preview->ExportaPdfA1->text(), QStringLiteral("PDF/A (arquivo)…"));
    data.report.setDocumentInfo({ QStringLiteral("Mapa — linha 1"), QStringLiteral("OPERADOR"), QStringLiteral("phmap"), {} });
    preview->ppViewer1->producePages(); // a new production takes the information
    ASSERT_TRUE(waitFor([this] { return !preview->ppViewer1->isBusy(); }));
    answerDialogs(QStringLiteral("arquivo"));
    clickExport(preview->ExportaPdfA1);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".pdf"))) << suggested.toStdString();
    const QString pdf = folder.filePath(QStringLiteral("arquivo.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << status().toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), pdf });
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:part=\"1\" pdfaid:conformance=\"B\""))) << meta.toStdString();
    QProcess fields;
    fields.start(QStringLiteral("pdfinfo"), { pdf });
    ASSERT_TRUE(fields.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(fields.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("(^|\n)Author: +OPERADOR\n")))) << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("(^|\n)Title: +Mapa — linha 1\n")))) << infoText.toStdString();
    // The plain PDF choice stays plain.
    answerDialogs(QStringLiteral("simples"));
    clickExport(preview->ExportaPdf1);
    QProcess plain;
    plain.start(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), folder.filePath(QStringLiteral("simples.pdf")) });
    ASSERT_TRUE(plain.waitForFinished(30000));
    EXPECT_FALSE(QString::fromUtf8(plain.readAllStandardOutput()).contains(QStringLiteral("pdfaid")));
}

TEST_F(FindExportTest, PngExportWritesOneImagePerPage)
{
    answerDialogs(QStringLiteral("mapa"), 50);
    clickExport(preview->ExportaPng1);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".png")));
    const QStringList files = QDir(folder.path()).entryList({ QStringLiteral("*.png") }, QDir::Files);
    EXPECT_EQ(files.size(), preview->ppViewer1->pageCount());
    QImage first(folder.filePath(QStringLiteral("mapa-001.png")));
    ASSERT_FALSE(first.isNull());
    EXPECT_NEAR(first.width(), 297.0 / 25.4 * 50, 2); // landscape A4 at the chosen resolution
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("mapa-010.png"))));
}

// A Brazilian user names files and folders in Portuguese: every export keeps
// the name as typed, in whatever locale the program runs.
TEST_F(FindExportTest, ExportsKeepPortugueseNames)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Relatórios de março")));
    const QDir out(folder.filePath(QStringLiteral("Relatórios de março")));
    const struct
    {
        QAction *action;
        const char *name;
        const char *written;
    } cases[] = {
        { preview->ExportaPdf1, "relatório ç.pdf", "relatório ç.pdf" },
        { preview->ExportaCsv1, "d'água  e espaços.csv", "d'água  e espaços.csv" },
        { preview->ExportaXlsx1, "planilha de março.xlsx", "planilha de março.xlsx" },
        { preview->ExportaPng1, "página", "página-001.png" },
    };
    for (const auto &c : cases) {
        answerDialogs(QStringLiteral("Relatórios de março/") + QString::fromUtf8(c.name), 30);
        clickExport(c.action);
        EXPECT_TRUE(out.exists(QString::fromUtf8(c.written))) << c.name << ": " << status().toStdString();
        EXPECT_FALSE(status().contains(QStringLiteral("Não foi possível"))) << status().toStdString();
    }
    EXPECT_EQ(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3 + preview->ppViewer1->pageCount())
        << "the files alone, no staging";
}

TEST_F(FindExportTest, CsvExportHasOneRecordPerDetailLine)
{
    answerDialogs(QStringLiteral("mapa.csv"));
    clickExport(preview->ExportaCsv1);
    QFile file(folder.filePath(QStringLiteral("mapa.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << status().toStdString();
    const QByteArray csv = file.readAll();

    // Detail lines printed: the texts of the "N" column over every page.
    int detailLines = 0;
    const std::shared_ptr<const Document> document = preview->ppViewer1->document();
    for (int i = 0; i < document->pageCount(); ++i)
        for (const DisplayItem &item : document->page(i).items)
            if (item.kind == DisplayItem::Kind::Text && item.box.left() < 10 && item.text.toInt() > 0)
                ++detailLines;
    ASSERT_EQ(detailLines, RowCount);
    EXPECT_EQ(csv.count("\r\n"), detailLines + 1); // with the captions
    EXPECT_TRUE(csv.startsWith("N,Lote\r\n1,L1\r\n"));
    EXPECT_TRUE(csv.contains("260,\"L\"\"1\"\", fim\"\r\n"));
    EXPECT_TRUE(csv.contains(QStringLiteral("185,Ação Única\r\n").toUtf8()));
}

TEST_F(FindExportTest, CsvIsOfferedOnlyForReportsWithRows)
{
    data.report.setRowsProvider(nullptr);
    answerDialogs(QStringLiteral("nada.csv"));
    inspectExportMenu([&] {
        EXPECT_FALSE(preview->ExportaCsv1->isEnabled());
        EXPECT_TRUE(preview->ExportaPdf1->isEnabled());
    });
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("nada.csv"))));
}

TEST_F(FindExportTest, CancelledDialogWritesNothing)
{
    preview->setExportDialogRunner([](TCF_Preview7::ExportRequest &, QWidget *) { return false; });
    clickExport(preview->ExportaPdf1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The spreadsheet export follows the CSV's habits: right after it in the menu,
// the report's own name in the last export's folder, the suffix added, the
// status line; only for reports that offer a workbook; a file that cannot be
// written is an error that names it.
TEST_F(FindExportTest, SpreadsheetExportWritesTheReportsWorkbook)
{
    const QList<QAction *> actions = preview->M_Exporta->actions();
    ASSERT_EQ(actions.indexOf(preview->ExportaXlsx1), actions.indexOf(preview->ExportaCsv1) + 1);
    EXPECT_EQ(preview->ExportaXlsx1->text(), QStringLiteral("Planilha Excel (.xlsx)…"));

    answerDialogs(QStringLiteral("planilha"));
    clickExport(preview->ExportaXlsx1);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Mapa de pH 2026-12-16.xlsx"))) << suggested.toStdString();
    const QString path = folder.filePath(QStringLiteral("planilha.xlsx"));
    ASSERT_TRUE(QFile::exists(path)) << status().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(path)));
    const xlsxtest::Workbook book = xlsxtest::Workbook::load(path);
    ASSERT_EQ(book.sheets.size(), 1);
    const xlsxtest::Worksheet &sheet = book.sheets.front();
    EXPECT_EQ(sheet.rowCount(), 1 + RowCount);
    EXPECT_EQ(sheet.rowValues(0), (QStringList { QStringLiteral("N"), QStringLiteral("Lote") }));
    EXPECT_EQ(sheet.rowValues(260), (QStringList { QStringLiteral("260"), QStringLiteral("L\"1\", fim") }));
    EXPECT_TRUE(sheet.cell(185, 0)->isNumber());
    EXPECT_EQ(sheet.cell(185, 1)->value, QStringLiteral("Ação Única"));
    EXPECT_EQ(page(), 1); // the display stays

    // The next one starts in that folder.
    answerDialogs(QStringLiteral("segunda.xlsx"));
    clickExport(preview->ExportaXlsx1);
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("segunda.xlsx"))));

    {
        MessageBoxCatcher boxes;
        const QString missing = folder.filePath(QStringLiteral("nao/existe/mapa.xlsx"));
        answerDialogs(QStringLiteral("nao/existe/mapa.xlsx"));
        clickExport(preview->ExportaXlsx1);
        ASSERT_TRUE(waitFor([&] { return !boxes.texts().isEmpty(); }));
        EXPECT_TRUE(boxes.texts().front().contains(QDir::toNativeSeparators(missing))) << boxes.texts().front().toStdString();
        EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("não existe"))) << boxes.texts().front().toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("planilha.xlsx"), QStringLiteral("segunda.xlsx") }));

    // A report without a workbook: the item is there, disabled.
    data.report.setWorkbookProvider(nullptr);
    inspectExportMenu([&] {
        EXPECT_FALSE(preview->ExportaXlsx1->isEnabled());
        EXPECT_TRUE(preview->ExportaCsv1->isEnabled());
    });
}

} // namespace
