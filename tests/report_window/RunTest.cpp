// The report run behind Visualiza and Imprime: the run lists with their flags
// and captions, the two queries on the seven parameters, the legend source;
// an invalid line stopping the run; Imprime printing through the engine's
// print path without a preview; Visualiza showing the preview.
#include "WindowFixture.h"

#include "forms/preview/TCF_Preview7.h"
#include "platform/db/Query.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputNames.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "report/MapaReport.h"
#include "report/NullableDateEdit.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/WindowControls.h"
#include "tests/support/ScopedHome.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinterInfo>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <map>

namespace windowtest {
namespace {

    using report::TF_RMapaRegistroPHV10;

    // Each test starts from a report window freshly opened by the base fixture, and that window
    // must be the active one. A failed ASSERT_TRUE inside SetUp stops the setup, so the test body
    // never runs against an unfocused window.
    class ReportRun : public WindowTestBase
    {
    protected:
        void SetUp() override
        {
            WindowTestBase::SetUp();
            window = openReportWindow();
            ASSERT_TRUE(window->isActiveWindow());
        }
        void TearDown() override
        {
            // The window is released before WindowTestBase::TearDown, the reverse of SetUp's
            // order, so it is gone before the base fixture is torn down.
            window.reset();
            WindowTestBase::TearDown();
        }

        // Values of one column over every row of an open query.
        static QStringList column(platform::db::Query &q, const QString &name)
        {
            // Collects the rows as text in cursor order. An empty query gives an empty list, and
            // the query's cursor is left at eof afterwards.
            QStringList values;
            // The field reference is taken once and read again on each row the loop moves to.
            platform::db::Field &f = q.fieldByName(name);
            for (q.first(); !q.eof(); q.next())
                values << f.asString();
            return values;
        }

        // Owned by the fixture and reset in TearDown.
        std::unique_ptr<TF_RMapaRegistroPHV10> window;
    };

    TEST_F(ReportRun, TwoLotsGiveCaptionsFlagsRowsTotalsAndLegendSourceOfThoseLotsOnly)
    {
        // Two memo lines become the lot filter. The window joins them as "1, 2" in the state and
        // passes them as separate values "1" and "2" to the query clause checked below.
        window->edtLote->setPlainText(QStringLiteral("1\n2"));
        std::shared_ptr<platform::reporting::Document> pages;
        platform::reporting::DeviceType device = platform::reporting::DeviceType::Screen;
        // The callback records which device the report was set to and keeps the produced document,
        // so the test can inspect the pages after the click.
        window->setPrintOutput([&](platform::reporting::Report &report) {
            device = report.deviceType();
            pages = report.produce();
        });
        // The click runs the whole report before returning, which is why the captured pages and
        // device can be checked right after it.
        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        ASSERT_TRUE(pages);
        EXPECT_EQ(device, platform::reporting::DeviceType::Printer);
        EXPECT_GE(pages->pageCount(), 1);
        // botaoClicado is false once the run has finished.
        EXPECT_FALSE(window->botaoClicado());

        const report::MapaState &s = window->state();
        // Only the lot filter is on; each other filter is 0 with the caption "<Todas>".
        EXPECT_EQ(s.filtrarLote, 1);
        EXPECT_EQ(s.listaLoteFiltro, QStringLiteral("1, 2"));
        EXPECT_EQ(s.filtrarCamara, 0);
        EXPECT_EQ(s.filtrarProcedencia, 0);
        EXPECT_EQ(s.filtrarIdade, 0);
        EXPECT_EQ(s.listaCamaraFiltro, QStringLiteral("<Todas>"));
        EXPECT_EQ(s.listaProcedenciaFiltro, QStringLiteral("<Todas>"));
        EXPECT_EQ(s.listaIdadeFiltro, QStringLiteral("<Todas>"));
        EXPECT_EQ(s.idLinhaProducao, 1.0);
        EXPECT_EQ(s.dataAbate, kDay);
        EXPECT_EQ(s.situacao, 2);
        EXPECT_EQ(clausulaIn(4), (QStringList { QStringLiteral("1"), QStringLiteral("2") }));

        // Lot 1: animals 100 and 103, both halves; lot 2: animal 101. Lot 3 is out.
        report::MapaReport &mapa = window->report();
        ASSERT_TRUE(mapa.Q_Relatorio().isOpen());
        // Lot 1 has two animals with two halves each, giving four rows, and lot 2 adds the two
        // halves of 101, so six rows in lot order.
        QStringList lots = column(mapa.Q_Relatorio(), QStringLiteral("LOTE"));
        EXPECT_EQ(lots, (QStringList { "1", "1", "1", "1", "2", "2" }));

        // Totals: approved halves of 100 (UE) and 101 (MI), rejected halves of 103.
        ASSERT_TRUE(mapa.Q_Total().isOpen());
        // Each total row carries the overall count QTDE_TOTAL = 6 and its own QUANTIDADE. Three
        // groups summing to 6 must match the six report rows.
        int sum = 0;
        platform::db::Query &total = mapa.Q_Total();
        for (total.first(); !total.eof(); total.next()) {
            sum += int(total.fieldByName(QStringLiteral("QUANTIDADE")).asInteger());
            EXPECT_EQ(total.fieldByName(QStringLiteral("QTDE_TOTAL")).asInteger(), 6);
        }
        EXPECT_EQ(sum, 6);
        EXPECT_EQ(total.recordCount(), 3);

        // The legend source: one anomaly row per half of those lots; 102's code 5 is out.
        platform::db::Query &anomalias = mapa.Q_Anomalias();
        ASSERT_TRUE(anomalias.isOpen());
        // There is one anomaly row per half, and halves without an anomaly have an empty ANOMALIAS
        // value, so only two non-empty entries remain after filtering.
        EXPECT_EQ(anomalias.recordCount(), 6);
        QStringList codes;
        for (const QString &a : column(anomalias, QStringLiteral("ANOMALIAS"))) {
            if (!a.isEmpty())
                codes << a;
        }
        codes.sort();
        EXPECT_EQ(codes, (QStringList { QStringLiteral("3"), QStringLiteral("3,5") }));
        // The fifth clause list has six entries, the same count as the halves of lots 1 and 2.
        EXPECT_EQ(clausulaIn(5).size(), 6);

        platform::db::Query &legenda = mapa.qLegendaAnomalias();
        // The legend maps each code to its count as text. Code 3 occurs in both "3" and "3,5",
        // giving 2, and code 5 only in "3,5", giving 1.
        std::map<QString, QString> legend;
        for (legenda.first(); !legenda.eof(); legenda.next())
            legend[legenda.fieldByName(QStringLiteral("CODIGO")).asString()]
                = legenda.fieldByName(QStringLiteral("QTDE")).asString();
        EXPECT_EQ(legend, (std::map<QString, QString> { { "3", "2" }, { "5", "1" } }));
    }

    TEST_F(ReportRun, AnInvalidLineStopsTheRunWithTheStandardMessageAndTheWindowStaysUsable)
    {
        // The chamber filter is valid and the lot memo has a bad middle line. This shows how far
        // the run gets before stopping.
        window->edtCamara->setPlainText(QStringLiteral("101"));
        window->edtLote->setPlainText(QStringLiteral("1\nabc\n2"));
        // The output still produces pages when reached, so the run can only stop because of the
        // bad line.
        window->setPrintOutput([](platform::reporting::Report &report) { report.produce(); });
        {
            MessageBoxCatcher boxes;
            QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
            // The catcher is scoped so only the boxes raised by this click are collected.
            EXPECT_EQ(boxes.texts(), QStringList { QStringLiteral("'abc' não é um valor inteiro válido") });
        }
        EXPECT_FALSE(window->botaoClicado());
        EXPECT_FALSE(window->report().Q_Relatorio().isOpen()); // nothing opened
        // The chamber list was already written when the lot list failed. The lot list holds "1"
        // but not "2", because parsing stopped at "abc".
        EXPECT_EQ(clausulaIn(2), QStringList { QStringLiteral("101") }); // the chamber list came first
        EXPECT_EQ(clausulaIn(4), QStringList { QStringLiteral("1") }); // the lot list up to the bad line

        // After the bad run the same window accepts a corrected memo. The chamber filter 101 is
        // still set, so the second run narrows to that chamber.
        window->edtLote->setPlainText(QStringLiteral("1\n2"));
        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        EXPECT_TRUE(window->report().Q_Relatorio().isOpen());
        EXPECT_EQ(window->report().Q_Relatorio().recordCount(), 4); // the halves of 100 and 103 in chamber 101
    }

    TEST_F(ReportRun, ImprimePrintsThroughThePrintPathWithoutAPreview)
    {
        // The PDF goes into the plant's test folder.
        const QString pdf = QDir(plant->folder()).filePath(QStringLiteral("impresso.pdf"));
        int dialogs = 0;
        // The runner replaces the print dialog. It counts calls, points the printer at a PDF file
        // and returns true so printing goes ahead.
        window->report().ppRelatorio().setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        bool previewSeen = false;
        // The timer polls the global preview pointer every 5 ms while the click is being handled.
        // It only fires when events are processed, so it catches a preview shown in any nested
        // event loop during the run.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { previewSeen = previewSeen || !forms::CF_Preview7.isNull(); });
        watch.start(5);
        ASSERT_TRUE(forms::CF_Preview7.isNull());

        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        // Exactly one print dialog, no preview at any point, and a non-empty file.
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(previewSeen);
        EXPECT_TRUE(forms::CF_Preview7.isNull());
        ASSERT_TRUE(QFileInfo(pdf).size() > 0);

        QProcess text;
        // pdftotext with "-" writes the extracted text to standard output, and "-layout" keeps the
        // page's text positions.
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The full extracted text is streamed on failure, to show what was printed instead.
        EXPECT_TRUE(printed.contains(QStringLiteral("Relatório de Abate por Tipificação"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Abate Bovinos")));
        EXPECT_TRUE(printed.contains(QStringLiteral("KORVELIN Software")));
    }

    TEST_F(ReportRun, VisualizaShowsThePreviewOwnedByTheWindowAndReturnsWhenItCloses)
    {
        bool shown = false;
        int pagesShown = 0;
        // The first lambda finds the preview through the global CF_Preview7 pointer. The second
        // acts on it, and close.ran() tells whether it was reached.
        WhenModal close([] { return static_cast<QWidget *>(forms::CF_Preview7.data()); },
            [&](QWidget *w) {
                auto *preview = static_cast<forms::TCF_Preview7 *>(w);
                // The preview's parent widget must be the report window itself.
                shown = preview->parentWidget() == window.get();
                // The page count is polled for up to 10 s rather than read once.
                EXPECT_TRUE(QTest::qWaitFor([&] { return preview->ppViewer1->pageCount() > 0; }, 10000));
                pagesShown = preview->ppViewer1->pageCount();
                // While the preview is open the report is set to the screen device, unlike
                // Imprime's printer device.
                EXPECT_EQ(window->report().ppRelatorio().deviceType(), platform::reporting::DeviceType::Screen);
                // Closing the preview lets the Visualiza click return.
                QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
            });
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(close.ran());
        EXPECT_TRUE(shown);
        EXPECT_GE(pagesShown, 1);
        EXPECT_FALSE(window->botaoClicado());
        QTRY_VERIFY(forms::CF_Preview7.isNull()); // released once pending events are handled
        EXPECT_TRUE(window->isVisible());
        // With no filters all eight halves are listed: four in lot 1, two in lot 2 and two in lot
        // 3.
        EXPECT_EQ(window->report().Q_Relatorio().recordCount(), 8);
    }

    // Regression: Portrait in the print dialog printed the columns up to
    // "Acabamento" only, and the preview stayed portrait for the session.
    TEST_F(ReportRun, PortraitInThePrintDialogStillPrintsTheWholeLandscapeMap)
    {
        const QString pdf = QDir(plant->folder()).filePath(QStringLiteral("retrato.pdf"));
        // The dialog runner forces portrait to show that the print still comes out landscape.
        window->report().ppRelatorio().setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(QPageLayout::Portrait);
            return true;
        });
        // This stays -1 if the preview callback never ran, so a skipped callback cannot pass as 0.
        int productionsAfterPrint = -1;
        QSizeF screenPaper;
        WhenModal close([] { return static_cast<QWidget *>(forms::CF_Preview7.data()); },
            [&](QWidget *w) {
                auto *preview = static_cast<forms::TCF_Preview7 *>(w);
                // The shown document is taken only after the viewer stops being busy. Otherwise a
                // document still being built could differ from the one left after printing.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->ppViewer1->isBusy(); }, 30000));
                const auto shown = preview->ppViewer1->document();
                QTest::mouseClick(preview->B_Imprime, Qt::LeftButton);
                // The same pages stay on screen: nothing was produced again.
                productionsAfterPrint = preview->ppViewer1->document() == shown ? 0 : 1;
                if (preview->ppViewer1->pageCount() > 0)
                    screenPaper = preview->ppViewer1->document()->page(0).paperSize;
                QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
            });
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(close.ran());
        EXPECT_EQ(productionsAfterPrint, 0);
        // 297 × 210 mm is A4 landscape: the screen pages keep their orientation after a portrait
        // print.
        EXPECT_EQ(screenPaper, QSizeF(297, 210));
        EXPECT_EQ(window->report().ppRelatorio().pageSetup().orientation, QPageLayout::Landscape);

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), { pdf });
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString pages = QString::fromUtf8(info.readAllStandardOutput());
        // A4 is about 595 × 842 points. With the width first, 841–842 × 595 means the printed
        // pages are landscape.
        EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts \\(A4\\)"))))
            << pages.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // Texts placed beyond the portrait width (210 mm) of the page.
        for (const char *beyondPortrait : { "Conforme", "Relatório de Abate por Tipificação", "R10", "Emissão:" })
            EXPECT_TRUE(printed.contains(QString::fromUtf8(beyondPortrait))) << beyondPortrait;
    }

    // Regression: the first print to file offered ~/Documents/Report.pdf in a
    // folder that may not exist, and printing failed with "is not writable".
    // The print dialog offers the map's own name in a folder that exists,
    // printing there writes the file, and the next print starts there.
    TEST_F(ReportRun, ThePrintDialogOffersTheMapsNameInAFolderThatExistsAndPrintsThere)
    {
        // With a real printer the dialog could default to it, so the test only runs when none is
        // installed.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            GTEST_SKIP() << "a printer is installed: the dialog would send the map to it";
        testsupport::ScopedHome home; // without a documents folder
        // The remembered output names are cleared here and again at the end, so this test's folder
        // neither comes from nor leaks into other tests.
        platform::reporting::output_names::forget();
        const QString expected = QDir(home.home()).filePath(QStringLiteral("Mapa pH - Abate Bovinos - 2024-03-05.pdf"));
        // qobject_cast yields null unless the active modal widget is a QPrintDialog, so WhenModal
        // waits for that dialog only.
        const auto printDialog = [] { return static_cast<QWidget *>(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())); };
        QString offered;
        QStringList warnings;
        {
            MessageBoxCatcher boxes;
            WhenModal print(printDialog, [&](QWidget *w) {
                auto *file = w->findChild<QLineEdit *>(QStringLiteral("filename"));
                // A fixed placeholder makes a missing file field fail the comparison with a
                // readable value.
                offered = file ? file->text() : QStringLiteral("<no file field>");
                auto *buttons = w->findChild<QDialogButtonBox *>();
                ASSERT_TRUE(buttons);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                // A dialog still visible after OK refused the file. Rejecting it keeps the click
                // from blocking forever.
                if (w->isVisible()) // refused: the file cannot be written
                    static_cast<QDialog *>(w)->reject();
            });
            QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
            ASSERT_TRUE(print.ran());
            warnings = boxes.texts();
        }
        EXPECT_EQ(offered, expected);
        // An empty list means no warning box appeared while printing to that path.
        EXPECT_EQ(warnings, QStringList());
        EXPECT_GT(QFileInfo(expected).size(), 0);

        // A documents folder now exists, but the last folder printed to comes first.
        home.makeDocuments();
        offered.clear();
        // The second dialog is only read and then rejected, so nothing new is written. The offered
        // path must still be the home folder used by the first print.
        WhenModal again(printDialog, [&](QWidget *w) {
            auto *file = w->findChild<QLineEdit *>(QStringLiteral("filename"));
            offered = file ? file->text() : QString();
            static_cast<QDialog *>(w)->reject();
        });
        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        ASSERT_TRUE(again.ran());
        EXPECT_EQ(offered, expected);
        platform::reporting::output_names::forget();
    }

    // Every file of the map is offered under the map's own words, one stem
    // for every format: from the preview's exports, and before the print
    // dialog of a first print, also of a day without rows.
    TEST_F(ReportRun, EveryFileOfTheMapIsOfferedUnderItsLineAndDay)
    {
        // The single file-name stem expected for every format at the fixture's day.
        const QString stem = QStringLiteral("Mapa pH - Abate Bovinos - 2024-03-05");
        QStringList offered;
        WhenModal exports([] { return static_cast<QWidget *>(forms::CF_Preview7.data()); },
            [&](QWidget *w) {
                auto *preview = static_cast<forms::TCF_Preview7 *>(w);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->ppViewer1->isBusy(); }, 30000));
                // The runner records the file name each export offers. Both PDF actions are
                // expected to offer the same .pdf name.
                preview->setExportDialogRunner([&](forms::TCF_Preview7::ExportRequest &request, QWidget *) {
                    offered << QFileInfo(request.path).fileName();
                    return false;
                });
                for (QAction *action : { preview->ExportaPdf1, preview->ExportaPdfA1, preview->ExportaPng1,
                         preview->ExportaCsv1, preview->ExportaXlsx1 })
                    action->trigger();
                // Closing the preview after the five exports lets the Visualiza click return.
                QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
            });
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(exports.ran());
        EXPECT_EQ(offered,
            (QStringList { stem + QStringLiteral(".pdf"), stem + QStringLiteral(".pdf"), stem + QStringLiteral(".png"),
                stem + QStringLiteral(".csv"), stem + QStringLiteral(".xlsx") }));

        // Each day pairs with the name expected at the print dialog. The second day, 20 days after
        // kDay, is 2024-03-25.
        const struct
        {
            QDate day;
            const char *name;
        } days[] = {
            { kDay, "Mapa pH - Abate Bovinos - 2024-03-05.pdf" },
            { kDay.addDays(20), "Mapa pH - Abate Bovinos - 2024-03-25.pdf" }, // no rows: the line from its table
        };
        for (const auto &day : days) {
            SCOPED_TRACE(day.name);
            window->cxDateEditDataAbate->setDate(day.day);
            QString atDialog;
            // The suggested file is read while the dialog would be open, and false is returned.
            window->report().ppRelatorio().setPrintDialogRunner([&](QPrinter &, QWidget *) {
                atDialog = QFileInfo(platform::reporting::PrinterDevice::suggestedOutputFile(window->report().ppRelatorio()))
                               .fileName();
                return false;
            });
            QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
            // The trace names the day, so a mismatch shows which case failed.
            EXPECT_EQ(atDialog, QString::fromUtf8(day.name));
        }
    }

    TEST_F(ReportRun, AThousandLotsInOneMemoAreAllWrittenAndTheMapPrints)
    {
        QStringList lots;
        // A thousand lines, from 1000 down to 1.
        for (int lot = 1000; lot >= 1; --lot) // out of order: the list keeps the memo's order
            lots << QString::number(lot);
        window->edtLote->setPlainText(lots.join(QLatin1Char('\n')));
        std::shared_ptr<platform::reporting::Document> pages;
        window->setPrintOutput([&](platform::reporting::Report &report) { pages = report.produce(); });
        {
            MessageBoxCatcher boxes;
            QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
        }
        ASSERT_TRUE(pages);
        // The lot clause receives all thousand values in memo order, not sorted.
        EXPECT_EQ(clausulaIn(4), lots);
        EXPECT_EQ(window->state().filtrarLote, 1);
        // The state caption joins the same thousand values with ", ".
        EXPECT_EQ(window->state().listaLoteFiltro, lots.join(QStringLiteral(", ")));
        EXPECT_EQ(window->report().Q_Relatorio().recordCount(), 8); // every half of lots 1, 2 and 3
    }

} // namespace
} // namespace windowtest
