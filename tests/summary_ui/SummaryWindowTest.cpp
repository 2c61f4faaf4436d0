// The pH summary's window with real widgets and events on the demo database:
// the map preview's "Resumo de pH…" command opens the summary of what the map
// shows; the range choice loads and produces the pages again; a cancelled
// load leaves the pages and the choice as they were; a bad custom range is
// refused with a message.
#include "SummaryFixtures.h"
#include "WindowFixture.h"
#include "XlsxReader.h"

#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "data/ModuleSettings.h"
#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/ReportViewer.h"
#include "report/NullableDateEdit.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/WindowControls.h"
#include "report/summary/SummaryReport.h"
#include "report/summary/SummaryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace summarytest {
namespace {

    using report::summary::SummaryWindow;

    // Each test gets its own global library, opened on the demo plant's settings file, so every
    // window reads the same demo database; an ASSERT in SetUp stops the test when the settings
    // file can't be read.
    class SummaryWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const DemoPlant &plant = demoPlant();
            // The tests look for days written as dd/MM/yyyy on the produced pages.
            data::FormatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
            library = std::make_unique<data::TGlobal_Library>(data::ModuleSettings::fromFile(plant.settings));
            // The library is published as the global before its settings are applied and the
            // database opened.
            data::Global_Library = library.get();
            QFile file(plant.settings);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            library->applySettingsAndOpen(data::SettingsText(QString::fromUtf8(file.readAll())));
        }
        void TearDown() override
        {
            // The global is cleared before the library is destroyed, so it never points at a freed
            // library between tests.
            data::Global_Library = nullptr;
            library.reset();
        }

        static report::summary::SummaryRequest lastDay()
        {
            report::summary::SummaryRequest r;
            r.idLinhaProducao = 1;
            r.from = r.to = demoPlant().lastDay;
            return r;
        }

        // Shown as a test shows a preview: the first load, the report attached,
        // then on screen until it has the keyboard and its first production ends.
        static void showLoaded(SummaryWindow &w)
        {
            // The first load uses the window's own request, then the summary's report is attached
            // to the window.
            ASSERT_TRUE(w.load(w.request()));
            w.attachReport(w.summary().report());
            w.show();
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            // Executed together with a viewer that is no longer busy marks the end of the first
            // production, waited for up to 30 s.
            ASSERT_TRUE(QTest::qWaitFor([&w] { return w.Executed && !w.ppViewer1->isBusy(); }, 30000));
        }

        // Gives an empty list when the viewer has no document or no pages, so a comparison fails
        // on content instead of reaching page 0.
        static QStringList firstPageTexts(SummaryWindow &w)
        {
            const auto doc = w.ppViewer1->document();
            return doc && doc->pageCount() > 0 ? texts(doc->page(0)) : QStringList();
        }

        std::unique_ptr<data::TGlobal_Library> library;
    };

    // Clicks "Cancelar" as soon as the load's progress dialog shows, after
    // `meanwhile` (what a user might do while the load runs).
    class CancelOnShow : public QObject
    {
    public:
        // The filter is application-wide, so it sees the progress dialog wherever it is created;
        // it is removed when the object leaves its scope.
        explicit CancelOnShow(std::function<void()> meanwhile = {})
            : m_meanwhile(std::move(meanwhile))
        {
            qApp->installEventFilter(this);
        }
        ~CancelOnShow() override { qApp->removeEventFilter(this); }
        // How many times the progress dialog showed; one means a single load started.
        int shown = 0;

    protected:
        // The dialog is recognised by its object name. The meanwhile action runs before the click,
        // so it happens while the load is still running. The first QPushButton child found is
        // clicked. Returning false lets the Show event go on to the dialog.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ResumoProgress")) {
                ++shown;
                if (m_meanwhile)
                    m_meanwhile();
                if (auto *button = watched->findChild<QPushButton *>())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            return false;
        }

    private:
        std::function<void()> m_meanwhile;
    };

    // Drives the map as a user would: line, day, situation and chambers set, then "Visualiza"
    // opens the preview, whose "Resumo de pH…" command opens the summary. Both handlers record
    // what they see, and the asserts run after every window has closed.
    TEST_F(SummaryWindowTest, MapPreviewCommandOpensTheSummaryOfTheMapsLineDayAndFilters)
    {
        using windowtest::WhenModal;
        const DemoPlant &plant = demoPlant();
        report::TF_RMapaRegistroPHV10 map;
        map.ensureCreated();
        // A fixed local clock at 14:00 on the demo's last day makes the map's notion of today
        // independent of the real date.
        map.setLocalClock([&plant] { return QDateTime(plant.lastDay, QTime(14, 0)); });
        map.show();
        map.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&map));
        map.setKeyValueLinha(1);
        map.DBLookupComboBoxLinhaCloseUp(map.DBLookupComboBoxLinha);
        map.cxDateEditDataAbate->setDate(plant.lastDay);
        // Situation index 1 is expected back as situacao 1 and printed as "Não Conforme".
        map.rgSituacao->setItemIndex(1);
        // Two chambers, one per line, come back as {101, 102} and print as "101, 102".
        map.edtCamara->setPlainText(QStringLiteral("101\n102"));

        QString buttonText;
        QStringList menuItems;
        report::summary::SummaryRequest shown;
        int pages = 0;
        QStringList head;
        // Only a visible SummaryWindow counts, so a hidden one is not taken for the open summary.
        const auto summaryWindow = []() -> QWidget * {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (qobject_cast<SummaryWindow *>(w) && w->isVisible())
                    return w;
            }
            return nullptr;
        };
        // Waits for the summary's first production, keeps its request, page count and first-page
        // texts, then clicks "Sair" so the click on the preview's button can return.
        WhenModal inSummary(summaryWindow, [&](QWidget *w) {
            auto *summary = static_cast<SummaryWindow *>(w);
            EXPECT_TRUE(
                QTest::qWaitFor([summary] { return summary->Executed && !summary->ppViewer1->isBusy(); }, 30000));
            shown = summary->request();
            pages = summary->ppViewer1->pageCount();
            head = firstPageTexts(*summary);
            QTest::mouseClick(summary->B_Sair, Qt::LeftButton);
        });
        // Records the button's text and the popup menu's items, then clicks the summary command.
        // It closes the preview with "Sair" only when CF_Preview7 still points at it; otherwise it
        // closes the widget directly.
        WhenModal inPreview([] { return forms::CF_Preview7.data(); },
            [&](QWidget *w) {
                auto *preview = static_cast<forms::TCF_Preview7 *>(w);
                auto *button = preview->findChild<QToolButton *>(QStringLiteral("B_ResumoPH1"));
                if (button) {
                    buttonText = button->text();
                    for (QAction *a : preview->PopupMenu1->actions())
                        menuItems << a->text();
                    QTest::mouseClick(button, Qt::LeftButton); // returns when the summary closes
                }
                // The map's preview is again the preview after the summary closed.
                if (forms::CF_Preview7 == preview)
                    QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
                else
                    preview->close();
            });
        // The click returns only after the preview and the summary have closed; ran() proves each
        // handler was reached.
        QTest::mouseClick(map.B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(inPreview.ran());
        ASSERT_TRUE(inSummary.ran());
        EXPECT_EQ(buttonText, QStringLiteral("Resumo de pH…"));
        EXPECT_TRUE(menuItems.contains(QStringLiteral("Resumo de pH…")));
        EXPECT_EQ(shown.idLinhaProducao, 1);
        EXPECT_EQ(shown.from, plant.lastDay);
        EXPECT_EQ(shown.to, plant.lastDay);
        EXPECT_EQ(shown.situacao, 1);
        EXPECT_EQ(shown.camaras, (QList<int32_t> { 101, 102 }));
        // The map set no lots, so the request carries none.
        EXPECT_TRUE(shown.lotes.isEmpty());
        EXPECT_GE(pages, 1);
        EXPECT_TRUE(head.contains(QStringLiteral("Resumo de pH")));
        EXPECT_TRUE(head.contains(plant.lastDay.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_TRUE(head.contains(QStringLiteral("101, 102")));
        EXPECT_TRUE(head.contains(QStringLiteral("Não Conforme")));
    }

    TEST_F(SummaryWindowTest, RangeChoiceLoadsTheDaysAndProducesThePagesAgain)
    {
        SummaryWindow w(lastDay());
        showLoaded(w);
        const DemoPlant &plant = demoPlant();
        EXPECT_EQ(w.CB_Periodo->currentText(), QStringLiteral("Último dia"));
        EXPECT_FALSE(w.DE_Inicio->isEnabled());
        const int oneDay = w.ppViewer1->pageCount();
        // One day gives 4 pages; a range of several days adds one page for the days, so the week
        // below expects 5.
        EXPECT_EQ(oneDay, 4); // no p-chart for one day
        EXPECT_TRUE(firstPageTexts(w).contains(plant.lastDay.toString(QStringLiteral("dd/MM/yyyy"))));

        w.CB_Periodo->setFocus();
        // Key_Down on the focused combo moves from "Último dia" to the next choice, and that
        // change starts the load.
        QTest::keyClick(w.CB_Periodo, Qt::Key_Down); // "Últimos 7 dias"
        ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.ppViewer1->isBusy(); }, 30000));
        // Seven days ending on the last day: from = lastDay − 6.
        EXPECT_EQ(w.request().from, plant.lastDay.addDays(-6));
        EXPECT_EQ(w.ppViewer1->pageCount(), oneDay + 1); // the days page
        const QString week = report::summary::periodText(plant.lastDay.addDays(-6), plant.lastDay);
        EXPECT_TRUE(firstPageTexts(w).contains(week));
        EXPECT_EQ(w.DE_Inicio->date(), plant.lastDay.addDays(-6));
        // After producing again, the viewer is expected back on page 1.
        EXPECT_EQ(w.ppViewer1->currentPage(), 1);
    }

    // The export dialog is replaced by a runner that writes to a temporary path, so no dialog
    // opens. The workbook should hold 10 sheets; the ninth, "Dias", has a header row and one row
    // for the single day shown.
    TEST_F(SummaryWindowTest, SpreadsheetExportWritesTheSummarysTablesAndCharts)
    {
        SummaryWindow w(lastDay());
        showLoaded(w);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("resumo.xlsx"));
        w.setExportDialogRunner([&path](forms::TCF_Preview7::ExportRequest &request, QWidget *) {
            request.path = path;
            return true;
        });
        w.ExportaXlsx1->trigger();
        const xlsxtest::Workbook book = xlsxtest::Workbook::load(path);
        ASSERT_EQ(book.sheets.size(), 10);
        EXPECT_EQ(book.sheets.at(8).name, QStringLiteral("Dias"));
        EXPECT_EQ(book.sheets.at(8).rowCount(), 1 + 1); // the day on display
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(path)));
    }

    TEST_F(SummaryWindowTest, CancelledLoadKeepsThePagesAndTheChoice)
    {
        SummaryWindow w(lastDay());
        showLoaded(w);
        const QStringList before = firstPageTexts(w);
        // With no delay, the progress dialog shows at once, so CancelOnShow can cancel before the
        // load finishes.
        w.setLoadProgressDelay(0);
        {
            // Meanwhile the user tries to leave and to choose again: the
            // running load keeps the window, and starts no second load.
            bool stillOpen = false;
            // While the load runs, "Sair", close() and a second Key_Down are tried; stillOpen is
            // read right after them, before the cancel click.
            CancelOnShow cancel([&w, &stillOpen] {
                QTest::mouseClick(w.B_Sair, Qt::LeftButton);
                w.close();
                QTest::keyClick(w.CB_Periodo, Qt::Key_Down);
                stillOpen = w.isVisible();
            });
            w.CB_Periodo->setFocus();
            QTest::keyClick(w.CB_Periodo, Qt::Key_Down);
            // A single showing proves that the second Key_Down started no load of its own.
            EXPECT_EQ(cancel.shown, 1);
            EXPECT_TRUE(stillOpen);
        }
        EXPECT_TRUE(w.isVisible());
        // After the cancel, the choice, the request, the status text, the first page and the 4
        // pages are all as they were before the choice.
        EXPECT_EQ(w.CB_Periodo->currentIndex(), int(SummaryWindow::LastDay));
        EXPECT_EQ(w.request().from, demoPlant().lastDay);
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Leitura cancelada: o resumo mostrado não mudou"));
        EXPECT_EQ(firstPageTexts(w), before);
        EXPECT_EQ(w.ppViewer1->pageCount(), 4);
    }

    TEST_F(SummaryWindowTest, CustomPeriodLoadsItsDaysAndABackwardRangeIsRefused)
    {
        SummaryWindow w(lastDay());
        showLoaded(w);
        const DemoPlant &plant = demoPlant();
        w.CB_Periodo->setFocus();
        // From "Último dia", three steps pass "Últimos 7 dias" and "Últimos 30 dias" and reach
        // "Período…", which enables the date edits and "Atualiza".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.CB_Periodo, Qt::Key_Down); // to "Período…", through 7 and 30 days
        ASSERT_EQ(w.CB_Periodo->currentIndex(), int(SummaryWindow::Custom));
        EXPECT_TRUE(w.DE_Inicio->isEnabled());
        EXPECT_TRUE(w.B_Atualiza->isEnabled());

        // A three-day range: from firstDay to firstDay + 2.
        w.DE_Inicio->setDate(plant.firstDay);
        w.DE_Fim->setDate(plant.firstDay.addDays(2));
        QTest::mouseClick(w.B_Atualiza, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.ppViewer1->isBusy(); }, 30000));
        EXPECT_EQ(w.request().from, plant.firstDay);
        EXPECT_EQ(w.request().to, plant.firstDay.addDays(2));
        EXPECT_TRUE(firstPageTexts(w).contains(report::summary::periodText(plant.firstDay, plant.firstDay.addDays(2))));

        // The catcher closes the error box and keeps its text, so the test doesn't hang on it.
        windowtest::MessageBoxCatcher boxes;
        // The start date is set after the end date, which must be refused.
        w.DE_Inicio->setDate(plant.lastDay);
        w.DE_Fim->setDate(plant.firstDay);
        QTest::mouseClick(w.B_Atualiza, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts().isEmpty(); }, 10000));
        EXPECT_TRUE(boxes.texts().join(QLatin1Char('\n')).contains(QStringLiteral("é depois do último")))
            << boxes.texts().join(QLatin1Char('\n')).toStdString();
        // The request still holds the earlier three-day range.
        EXPECT_EQ(w.request().from, plant.firstDay); // nothing changed
    }

} // namespace
} // namespace summarytest
