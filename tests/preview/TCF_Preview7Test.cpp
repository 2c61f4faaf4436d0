// The preview window with real key and mouse events: opening on page 1,
// zoom choices, navigation keys, the page-number box, printing and closing.
#include "PreviewTestSupport.h"

#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/widgets/ChoiceBox.h"
#include "platform/widgets/TNumEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QWheelEvent>

using namespace platform::reporting;
using forms::TCF_Preview7;
using platform::widgets::TNumEdit;
using namespace previewtest;

namespace {

// `rowCount` rows at 30 a page, A4 landscape, counting productions and print dialogs.
struct PreviewReport
{
    // One column, "N"; each row holds its own number, which the detail band prints through the
    // DBText bound to that column name.
    MemoryPipeline rows { { QStringLiteral("N") } };
    // Declared after `rows`, so it is destroyed before them; it keeps the address given to
    // setPipeline, and the rows must outlive it.
    Report report;
    // Counts calls of the report's before-print hook, so one per production; opening makes 1 and
    // each print adds one more.
    int productions = 0;
    int dialogs = 0;
    // Where the replaced print dialog sends the PDF; the directory and its files go away with this
    // struct.
    QTemporaryDir output;

    // `lineDelayUs`: time each line takes, so a production lasts long enough to be caught busy.
    explicit PreviewReport(int rowCount, int lineDelayUs = 0)
    {
        // Numbers 1 to rowCount; with 95 rows at 30 a page the report has 4 pages (30, 30, 30 and
        // 5 lines), the count the tests expect.
        for (int i = 1; i <= rowCount; ++i)
            rows.addRow({ i });
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        // The lambdas capture `this`, so a PreviewReport must stay where it was built; the fixture
        // keeps it behind a unique_ptr for that reason.
        report.setBeforePrint([this] { ++productions; });
        report.pageHeader().setHeight(20);
        report.pageHeader().addLabel(QStringLiteral("Relatório"), { 0, 0, 80, 6 }, FontSpec::arial(14, true));
        report.detail().setHeight(4.23);
        // The line cap, not the band height, fixes the page break used in every page count here.
        report.detail().setMaxLinesPerPage(30);
        report.detail().addDBText(QStringLiteral("N"), { 0, 0.5, 20, 3 }, FontSpec::arial(7));
        // The hook runs once per detail line; at 3000 lines and 500 µs each a production takes
        // about 1.5 s, long enough for the viewer to report busy.
        if (lineDelayUs > 0)
            report.detail().setBeforePrint([lineDelayUs] { QThread::usleep(lineDelayUs); });
        report.pageFooter().setHeight(9.53);
        report.pageFooter().addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 });
        // Stands in for the modal print dialog: counts the call, points the printer at a PDF file
        // in the temporary directory and answers as if the user accepted, so nothing waits for a
        // person.
        report.setPrintDialogRunner([this](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output.filePath(QStringLiteral("printed.pdf")));
            return true;
        });
        // The report starts on the screen device; the Ctrl+P test checks it is back on it after
        // printing.
        report.setDeviceType(DeviceType::Screen);
    }
};

class PreviewTest : public ::testing::Test
{
protected:
    // Each call builds a new report and window, so a test can reopen after closing; sliceMs and
    // lineDelayUs go to the viewer and the report respectively.
    void open(int rows, int sliceMs = 30, int lineDelayUs = 0)
    {
        // Without this, the make_unique below would destroy the old report while the old window
        // was still attached to it.
        preview.reset(); // the window goes before its report
        data = std::make_unique<PreviewReport>(rows, lineDelayUs);
        preview = std::make_unique<TCF_Preview7>();
        // Set before the report is attached and the window shown, so production runs in slices of
        // this length from its start.
        preview->ppViewer1->setProductionSlice(sliceMs);
        preview->attachReport(data->report);
        preview->setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(showActive(*preview));
        // Keys are sent only after the window sets Executed; before that, the focus and page box
        // may not be ready.
        ASSERT_TRUE(waitFor([this] { return preview->Executed; }));
    }

    void finishProduction()
    {
        // Twenty seconds, not the default five: production runs in slices, and the page count, the
        // status line and Ctrl+End to the last page all depend on its end.
        ASSERT_TRUE(waitFor([this] { return !viewer()->isBusy(); }, 20000));
    }

    ReportViewer *viewer() const { return preview->ppViewer1; }
    TNumEdit *box() const { return preview->NumEdit1; }
    // Value 0 is the top of the page on display and maximum() its bottom; the navigation tests
    // compare against these two ends.
    QScrollBar *vertical() const { return viewer()->verticalScrollBar(); }
    // A key to whatever has the focus, as the keyboard does.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus can be briefly nowhere, as when a popup closes, and a click sent to no widget
        // would be lost.
        ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
        // Sending to the focused widget lets window shortcuts and the focus chain act as they
        // would for a real keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // The user's way to a zoom: Ctrl+Z to the zoom box, Alt+Down opens the
    // list, the arrows pick the item, Enter chooses it.
    void chooseZoom(const QString &item)
    {
        QComboBox *combo = preview->AdrockComboBox1;
        // The index counts the arrow presses below; for "100%", index 7, that is Home and then
        // seven Downs.
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(combo->hasFocus());
        // Alt+Down opens the list popup; its view becomes visible only after events are processed,
        // hence the wait.
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        // The popup hides once Enter chooses; the focus then returns, which the zoom tests check
        // lands in the page box.
        ASSERT_TRUE(waitFor([view] { return !view->isVisible(); }));
        ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
    }

    // The page taller than the view, as on a real screen at page width (the
    // offscreen screen is small).
    void zoomForScrolling()
    {
        chooseZoom(QStringLiteral("150%"));
        // More than ten single steps of range, so the tests that Page Up or Page Down ten steps
        // inside a page have room to do it.
        ASSERT_GT(vertical()->maximum(), 10 * vertical()->singleStep());
    }

    std::unique_ptr<PreviewReport> data;
    // Declared after `data`, so at the end of a test the window is destroyed before the report,
    // the same order open keeps.
    std::unique_ptr<TCF_Preview7> preview;
};

TEST_F(PreviewTest, OpensOnPageOneAtPageWidthWithThePageBoxFocusedAndSelected)
{
    open(95);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_EQ(viewer()->zoomMode(), ReportViewer::ZoomMode::PageWidth);
    EXPECT_EQ(preview->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(box()->text(), QStringLiteral("1"));
    EXPECT_EQ(box()->selectedText(), QStringLiteral("1"));
    // One production from opening alone; the focus moves below must leave it at one.
    EXPECT_EQ(data->productions, 1);
    // The status line shows the total only after the last page exists.
    finishProduction();
    EXPECT_EQ(preview->L_Status->text(), QStringLiteral("Página 1 de 4"));
    // Later visits of the focus produce nothing.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(data->productions, 1);
}

TEST_F(PreviewTest, TenPercentIsTwentyFivePercentAndNormalSizeIsAHundred)
{
    open(95);
    chooseZoom(QStringLiteral("25%"));
    EXPECT_EQ(viewer()->zoomMode(), ReportViewer::ZoomMode::Percent);
    // Kept to compare against the scale that choosing 10% gives.
    const double at25 = viewer()->pixelsPerMm();
    EXPECT_TRUE(box()->hasFocus()) << "the focus comes back to the page box";
    chooseZoom(QStringLiteral("10%"));
    // Choosing 10% leaves the scale as it was at 25%, and the viewer records 25 as the request.
    EXPECT_DOUBLE_EQ(viewer()->pixelsPerMm(), at25);
    EXPECT_EQ(viewer()->requestedZoomPercent(), 25);
    EXPECT_TRUE(box()->hasFocus());

    chooseZoom(QStringLiteral("Tamanho Normal"));
    const double normal = viewer()->pixelsPerMm();
    chooseZoom(QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(viewer()->pixelsPerMm(), normal);
    // Normal size and 100% give the same pixels per millimetre, and that scale reads as 100
    // percent effective.
    EXPECT_NEAR(viewer()->effectiveZoomPercent(), 100, 1e-9);
    chooseZoom(QStringLiteral("Página Inteira"));
    EXPECT_EQ(viewer()->zoomMode(), ReportViewer::ZoomMode::WholePage);
    EXPECT_TRUE(box()->hasFocus());
    // The navigation keys work at once.
    key(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End still works with the focus back in the page box after the zoom choice.
    EXPECT_EQ(viewer()->currentPage(), viewer()->pageCount());
}

TEST_F(PreviewTest, PageUpAtTheTopOfPageOneScrollsToItsBottom)
{
    open(95);
    zoomForScrolling();
    ASSERT_EQ(vertical()->value(), 0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(viewer()->currentPage(), 1);
    // Page 1 has no page before it, so Page Up at its top stays on it and shows its bottom.
    EXPECT_EQ(vertical()->value(), vertical()->maximum());
    // Above the top, Page Up scrolls ten steps.
    key(Qt::Key_PageUp);
    // A further Page Up scrolls ten single steps up; std::max keeps the expectation at 0 when the
    // range is shorter.
    EXPECT_EQ(vertical()->value(), std::max(0, vertical()->maximum() - 10 * vertical()->singleStep()));
    EXPECT_EQ(viewer()->currentPage(), 1);
}

TEST_F(PreviewTest, PageDownAtTheBottomOfTheLastPageScrollsToItsTop)
{
    open(95);
    // All four pages must exist before Ctrl+End can reach page 4.
    finishProduction();
    zoomForScrolling();
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(viewer()->currentPage(), 4);
    key(Qt::Key_End);
    ASSERT_EQ(vertical()->value(), vertical()->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(viewer()->currentPage(), 4);
    EXPECT_EQ(vertical()->value(), 0);
    // From the top, Page Down scrolls, and at the bottom of a page it turns it.
    key(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(viewer()->currentPage(), 1);
    key(Qt::Key_PageDown);
    // Ten single steps down from the top, clamped by std::min to the range, still on page 1.
    EXPECT_EQ(vertical()->value(), std::min(vertical()->maximum(), 10 * vertical()->singleStep()));
    key(Qt::Key_End);
    key(Qt::Key_PageDown);
    // Page Down at the bottom of page 1 turns to page 2 and shows its top, and the page box
    // follows.
    EXPECT_EQ(viewer()->currentPage(), 2);
    EXPECT_EQ(vertical()->value(), 0);
    EXPECT_EQ(box()->text(), QStringLiteral("2"));
}

TEST_F(PreviewTest, CtrlEndShowsTheLastPageAndCtrlShiftEndOnlyScrolls)
{
    open(95);
    zoomForScrolling();
    // With Shift added, End only scrolls to the bottom of the current page and the page stays 1.
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_EQ(vertical()->value(), vertical()->maximum());
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer()->currentPage(), 4);
    EXPECT_EQ(box()->text(), QStringLiteral("4"));
    key(Qt::Key_Home);
    EXPECT_EQ(vertical()->value(), 0);
    EXPECT_EQ(viewer()->currentPage(), 4);
    key(Qt::Key_Down);
    EXPECT_EQ(vertical()->value(), vertical()->singleStep());
    key(Qt::Key_Up);
    EXPECT_EQ(vertical()->value(), 0);
}

// Regression: a new page appeared scrolled where the previous one was left,
// so Ctrl+Home did not show the top of the report.
TEST_F(PreviewTest, EveryWayToAnotherPageShowsItsTopButPageUpShowsTheBottom)
{
    open(95);
    finishProduction();
    zoomForScrolling();
    struct Case
    {
        const char *way;
        int from;
        std::function<void()> act;
        int page;
        // True only when the step should land at the bottom, as Page Up from the top of a page
        // does.
        bool bottom; // of the page reached
    };
    // Each case starts from `from` scrolled to the bottom; "Page Up at the top" goes from page 3
    // via Home to the top, then back to the bottom of page 2.
    const Case cases[] = {
        { "page box", 1, [&] { box()->selectAll(); QTest::keyClicks(box(), QStringLiteral("3")); key(Qt::Key_Return); }, 3,
            false },
        { "first page button", 3, [&] { QTest::mouseClick(preview->SpeedButton3, Qt::LeftButton); }, 1, false },
        { "last page button", 1, [&] { QTest::mouseClick(preview->SpeedButton6, Qt::LeftButton); }, 4, false },
        { "previous page button", 4, [&] { QTest::mouseClick(preview->SpeedButton4, Qt::LeftButton); }, 3, false },
        { "next page button", 2, [&] { QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton); }, 3, false },
        { "Ctrl+Home, already on page 1", 1, [&] { key(Qt::Key_Home, Qt::ControlModifier); }, 1, false },
        { "Ctrl+Home", 3, [&] { key(Qt::Key_Home, Qt::ControlModifier); }, 1, false },
        { "Ctrl+End", 2, [&] { key(Qt::Key_End, Qt::ControlModifier); }, 4, false },
        { "Page Up at the top", 3, [&] { key(Qt::Key_Home); key(Qt::Key_PageUp); }, 2, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        // gotoPage and the box's focus come first, so End scrolls the viewer from the page box, as
        // a user's key would.
        viewer()->gotoPage(c.from);
        box()->setFocus();
        key(Qt::Key_End); // the bottom of the page left
        // A non-zero start is what makes a later 0 prove the new page was shown from its top.
        ASSERT_GT(vertical()->value(), 0);
        c.act();
        EXPECT_EQ(viewer()->currentPage(), c.page);
        EXPECT_EQ(vertical()->value(), c.bottom ? vertical()->maximum() : 0);
    }
    // Leaving the box for the zoom box on the same page keeps the reading place.
    viewer()->gotoPage(2);
    box()->setFocus();
    key(Qt::Key_Down);
    const int place = vertical()->value();
    ASSERT_GT(place, 0);
    // Tab leaves the page box with no new page typed, so the page and scroll place are kept.
    key(Qt::Key_Tab);
    ASSERT_TRUE(preview->AdrockComboBox1->hasFocus());
    EXPECT_EQ(vertical()->value(), place);
}

// The wheel as the mouse turns it over the page, one notch (120) a turn.
void wheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The centre of the viewport lies over the page, where the viewer takes the wheel.
    const QPointF pos = QRectF(target->rect()).center();
    // Only the angle delta is set, vertical, one notch per 120; positive turns up and negative
    // down, and no pixel delta is given.
    QWheelEvent event(pos, QPointF(target->mapToGlobal(pos.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
        modifiers, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the zoom or scroll is done when the call returns.
    QApplication::sendEvent(target, &event);
}

TEST_F(PreviewTest, CtrlWheelZoomsAndTheZoomBoxFollows)
{
    open(95);
    zoomForScrolling(); // 150%
    wheel(viewer()->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(viewer()->zoomMode(), ReportViewer::ZoomMode::Percent);
    EXPECT_EQ(viewer()->requestedZoomPercent(), 150 + ReportViewer::WheelZoomStep);
    EXPECT_EQ(preview->AdrockComboBox1->currentIndex(), -1) << "no item says 160%";
    wheel(viewer()->viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(viewer()->requestedZoomPercent(), 150);
    EXPECT_EQ(preview->AdrockComboBox1->currentText(), QStringLiteral("150%"));
    EXPECT_EQ(viewer()->currentPage(), 1) << "zooming does not page";
    // Thirty notches down is more than enough to reach the lower bound; the request stops at
    // MinZoom and goes no lower.
    for (int i = 0; i < 30; ++i)
        wheel(viewer()->viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(viewer()->requestedZoomPercent(), ReportViewer::MinZoom);
}

// Regression: after a Ctrl+wheel zoom that no item names, the zoom box was
// blank; it shows the percentage (and paints it), and an item chosen after
// shows that item again.
TEST_F(PreviewTest, CtrlWheelZoomShowsItsPercentageInTheZoomBox)
{
    open(95);
    platform::widgets::ChoiceBox *zoom = preview->AdrockComboBox1;
    ASSERT_EQ(zoom->shownText(), QStringLiteral("Largura da Página"));
    // From page width the first step lands a step from what is on screen.
    const int before = int(std::lround(viewer()->effectiveZoomPercent()));
    wheel(viewer()->viewport(), 120, Qt::ControlModifier);
    ASSERT_EQ(viewer()->requestedZoomPercent(), before + ReportViewer::WheelZoomStep);
    const QString first = QStringLiteral("%1%").arg(viewer()->requestedZoomPercent());
    EXPECT_EQ(zoom->shownText(), first);
    // paintOption gives what the box paints, which must match its shown text and not an empty
    // item.
    EXPECT_EQ(zoom->paintOption().currentText, first) << "what the box paints";

    chooseZoom(QStringLiteral("100%"));
    // Each step gives the wheel turn, the text the box should then show and the item it should
    // select, -1 when no item holds that percentage; from the 100% item the table moves in steps
    // of ten.
    const struct
    {
        int delta;
        const char *shown;
        int item;
    } wheelSteps[] = {
        { 120, "110%", -1 },
        { 120, "120%", -1 },
        { -120, "110%", -1 },
        { -120, "100%", 7 }, // an item's percentage selects the item
        { -120, "90%", -1 },
        { -120, "80%", -1 },
        { -120, "70%", -1 },
        { 120, "80%", -1 },
    };
    for (const auto &step : wheelSteps) {
        SCOPED_TRACE(step.shown);
        wheel(viewer()->viewport(), step.delta, Qt::ControlModifier);
        EXPECT_EQ(zoom->currentIndex(), step.item);
        EXPECT_EQ(zoom->shownText(), QString::fromUtf8(step.shown));
        EXPECT_EQ(zoom->paintOption().currentText, QString::fromUtf8(step.shown));
    }
    // Choosing an item replaces the percentage.
    chooseZoom(QStringLiteral("Página Inteira"));
    EXPECT_EQ(zoom->shownText(), QStringLiteral("Página Inteira"));
    EXPECT_EQ(zoom->paintOption().currentText, QStringLiteral("Página Inteira"));
}

TEST_F(PreviewTest, TheWheelPastTheEndOfAPageGoesOnToTheNextAndBack)
{
    open(95);
    finishProduction();
    zoomForScrolling();
    // Within the page the wheel scrolls only.
    wheel(viewer()->viewport(), -120);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_GT(vertical()->value(), 0);
    // At its bottom it goes on to the top of the next page.
    key(Qt::Key_End);
    wheel(viewer()->viewport(), -120);
    // Down at the bottom of page 1 turns to page 2, shown from its top.
    EXPECT_EQ(viewer()->currentPage(), 2);
    EXPECT_EQ(vertical()->value(), 0);
    EXPECT_EQ(box()->text(), QStringLiteral("2"));
    // At the top it goes back to the bottom of the previous page.
    wheel(viewer()->viewport(), 120);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_EQ(vertical()->value(), vertical()->maximum());
    // Nothing before the first page nor after the last.
    key(Qt::Key_Home, Qt::ControlModifier);
    wheel(viewer()->viewport(), 120);
    EXPECT_EQ(viewer()->currentPage(), 1);
    // Up at the top of page 1 has nowhere to go, so page and scroll stay.
    EXPECT_EQ(vertical()->value(), 0);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_End);
    wheel(viewer()->viewport(), -120);
    EXPECT_EQ(viewer()->currentPage(), 4);
}

TEST_F(PreviewTest, TypingThreeAndEnterShowsPageThree)
{
    open(95);
    // Counts each key the page box refuses.
    QSignalSpy refused(box(), &TNumEdit::keyRefused);
    QTest::keyClicks(box(), QStringLiteral("3"));
    key(Qt::Key_Return);
    EXPECT_EQ(viewer()->currentPage(), 3);
    EXPECT_EQ(box()->text(), QStringLiteral("3"));
    // Return moves to page 3 but its character is still refused once by the box.
    EXPECT_EQ(refused.count(), 1) << "the box beeps at the Enter character";
    QTest::keyClicks(box(), QStringLiteral("x"));
    EXPECT_EQ(refused.count(), 2);
    // The refused "x" leaves the text and the page unchanged.
    EXPECT_EQ(box()->text(), QStringLiteral("3"));
    EXPECT_EQ(viewer()->currentPage(), 3);
}

TEST_F(PreviewTest, TheMinusSignTogglesWithTheCaretAndReplacesAWholeSelection)
{
    open(95);
    QTest::keyClicks(box(), QStringLiteral("3"));
    key(Qt::Key_Return);
    // After Return the box selects its whole text, so the caret must be moved with End first.
    ASSERT_EQ(box()->selectedText(), QStringLiteral("3"));
    key(Qt::Key_End);
    // With the caret at the end, minus adds the sign, "3" to "-3", and a second minus takes it
    // away.
    key(Qt::Key_Minus);
    EXPECT_EQ(box()->text(), QStringLiteral("-3"));
    key(Qt::Key_Minus);
    EXPECT_EQ(box()->text(), QStringLiteral("3"));
    key(Qt::Key_Home);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Minus);
    // With the whole text selected, minus replaces it, leaving "-".
    EXPECT_EQ(box()->text(), QStringLiteral("-"));
}

TEST_F(PreviewTest, APageNumberBeyond32BitsIsAConversionErrorAndTheDisplayStays)
{
    open(95);
    MessageBoxCatcher boxes;
    // One more than the largest signed 32-bit value, so the conversion fails and a message box
    // reports it.
    QTest::keyClicks(box(), QStringLiteral("2147483648"));
    key(Qt::Key_Return);
    // The catcher closes the box and keeps its text; the wait covers the box appearing after the
    // key.
    ASSERT_TRUE(waitFor([&boxes] { return !boxes.texts().isEmpty(); }));
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("'2147483648' não é um valor inteiro válido"));
    EXPECT_EQ(viewer()->currentPage(), 1);
    // The box had the focus before the message; it has it again when the window is back.
    preview->activateWindow();
    // The message box took the window's activation, so the window is activated again before the
    // focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
    ASSERT_TRUE(box()->hasFocus());
    // A number below 1 shows the first page.
    box()->selectAll();
    // Zero is below the first page; the box is corrected to "1" and page 1 shows.
    QTest::keyClicks(box(), QStringLiteral("0"));
    key(Qt::Key_Return);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_EQ(box()->text(), QStringLiteral("1"));
}

TEST_F(PreviewTest, MovingToTheZoomBoxGoesToThePageTyped)
{
    open(95);
    QTest::keyClicks(box(), QStringLiteral("2"));
    // Leaving the box with Tab acts as Enter would, going to the typed page 2.
    key(Qt::Key_Tab);
    EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
    EXPECT_EQ(viewer()->currentPage(), 2);
}

TEST_F(PreviewTest, TheToolbarButtonsPageWithoutTakingTheFocus)
{
    open(95);
    // From the results: SpeedButton5 is next, SpeedButton6 last, SpeedButton4 previous and
    // SpeedButton3 first page.
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(viewer()->currentPage(), 2);
    EXPECT_EQ(box()->text(), QStringLiteral("2"));
    // A click on a toolbar button leaves the focus in the page box.
    EXPECT_TRUE(box()->hasFocus());
    QTest::mouseClick(preview->SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(viewer()->currentPage(), 4);
    QTest::mouseClick(preview->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(viewer()->currentPage(), 3);
    QTest::mouseClick(preview->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(viewer()->currentPage(), 1);
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(preview->SpeedButton3->toolTip(), QStringLiteral("Primeira página"));
    EXPECT_EQ(box()->toolTip(), QStringLiteral("Ir para a página ..."));
}

TEST_F(PreviewTest, PrintingWhileProducingDoesNothing)
{
    open(3000, 1, 500); // 100 pages taking 1.5 s, produced in 1 ms slices
    // One-millisecond slices with a 1.5 s production leave the viewer busy when open returns.
    ASSERT_TRUE(viewer()->isBusy());
    QTest::mouseClick(preview->B_Imprime, Qt::LeftButton);
    key(Qt::Key_P, Qt::ControlModifier);
    // Neither the button nor Ctrl+P reaches the print dialog while busy, and no second production
    // starts.
    EXPECT_EQ(data->dialogs, 0);
    EXPECT_EQ(data->productions, 1);
}

TEST_F(PreviewTest, CtrlPPrintsThroughTheDialogAndReturnsToTheScreen)
{
    open(95);
    finishProduction();
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton);
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(data->dialogs, 1);
    // Printing produces the report again, on the printer, so the hook runs a second time.
    EXPECT_EQ(data->productions, 2);
    EXPECT_EQ(data->report.deviceType(), DeviceType::Screen);
    // After printing the report is back on the screen at the page shown before, page 2.
    EXPECT_EQ(data->report.currentPage(), 2);
    EXPECT_EQ(viewer()->currentPage(), 2);
    EXPECT_TRUE(QFile::exists(data->output.filePath(QStringLiteral("printed.pdf"))));
}

// Regression: after printing, the status line still showed the last export;
// it says where the pages went and which, or that the print was cancelled.
TEST_F(PreviewTest, AfterPrintingTheStatusLineSaysWhatWasPrinted)
{
    open(95);
    finishProduction();
    QTest::mouseClick(preview->SpeedButton5, Qt::LeftButton); // page 2 on display
    const int pages = viewer()->pageCount();
    ASSERT_GE(pages, 4);
    const QString file = data->output.filePath(QStringLiteral("impresso.pdf"));
    // The status names the file with the platform's separators.
    const QString sent = QStringLiteral("Enviado para o arquivo %1: ").arg(QDir::toNativeSeparators(file));
    const struct
    {
        const char *why;
        bool accept;
        QPrinter::PrintRange range;
        int from, to;
        QString status;
    } cases[] = {
        { "every page", true, QPrinter::AllPages, 0, 0, sent + QStringLiteral("páginas 1–%1").arg(pages) },
        { "a range", true, QPrinter::PageRange, 2, 3, sent + QStringLiteral("páginas 2–3") },
        { "the page on display", true, QPrinter::CurrentPage, 0, 0, sent + QStringLiteral("página 2") },
        { "a range past the end", true, QPrinter::PageRange, pages + 1, pages + 2,
            QStringLiteral("Nenhuma página enviada para o arquivo %1: o relatório tem %2 páginas")
                .arg(QDir::toNativeSeparators(file))
                .arg(pages) },
        { "cancelled", false, QPrinter::AllPages, 0, 0, QStringLiteral("Impressão cancelada") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Replaced for each case; it captures the case by reference, which lives through the key
        // press below.
        data->report.setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPrintRange(c.range);
            if (c.range == QPrinter::PageRange)
                printer.setFromTo(c.from, c.to);
            return c.accept;
        });
        // A stale text first, so each case proves the status line was rewritten.
        preview->L_Status->setText(QStringLiteral("Exportado para /tmp/antes.csv"));
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(preview->L_Status->text(), c.status);
    }
}

TEST_F(PreviewTest, ThePopupMenuAndItsShortcuts)
{
    open(95);
    QStringList items;
    // Separators show as "-" and other actions as their text and shortcut, so order, names and
    // keys are checked together.
    for (QAction *action : preview->PopupMenu1->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char(' ') + action->shortcut().toString());
    EXPECT_EQ(
        items, (QStringList { "Imprime Ctrl+P", "-", "Ir para página ... Ctrl+G", "Zoom Ctrl+Z", "-", "Sair Esc" }));
    key(Qt::Key_Z, Qt::ControlModifier); // not the box's undo: the window's shortcut wins
    EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(box()->hasFocus());
}

TEST_F(PreviewTest, EscAndAltSCloseTheWindow)
{
    open(95);
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([this] { return !preview->isVisible(); }));
    // open destroys the closed window and builds a new one, so Alt+S is tried on a fresh window.
    open(95);
    key(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(waitFor([this] { return !preview->isVisible(); }));
}

TEST_F(PreviewTest, TheToolbarLayout)
{
    open(95);
    EXPECT_EQ(preview->ToolBar1->height(), 55);
    EXPECT_EQ(preview->B_Sair->geometry(), QRect(0, 0, 65, 50));
    EXPECT_EQ(preview->B_Imprime->geometry(), QRect(65, 0, 65, 50));
    EXPECT_EQ(preview->B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(preview->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    EXPECT_EQ(preview->Label2->text(), QStringLiteral("Paginação"));
    EXPECT_EQ(preview->Label3->text(), QStringLiteral("Zoom"));
    EXPECT_EQ(preview->NumEdit1->geometry(), QRect(61, 19, 34, 24));
    EXPECT_EQ(preview->Panel1->height(), 15);
    EXPECT_TRUE(preview->L_Status->font().bold());
    EXPECT_FALSE(preview->B_Sair->icon().isNull());
    // Nine zoom items; chooseZoom relies on their order through findText.
    EXPECT_EQ(preview->AdrockComboBox1->count(), 9);
    EXPECT_EQ(preview->NumEdit1->decimals(), 0);
    EXPECT_EQ(preview->NumEdit1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(Preview, ExecuteIsModalAndTheRunnerReleasesTheWindow)
{
    PreviewReport data(95);
    bool seenWhileOpen = false;
    int pageShown = 0;
    // Drives the modal loop: waits for the window, looks, closes it with Esc.
    QTimer driver;
    // Every 10 ms it looks for the window; runPreview runs a modal loop, so timers are the only
    // way to act while it is open.
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // The global window pointer; it is null before the window exists and after it is deleted.
        TCF_Preview7 *window = forms::CF_Preview7;
        // Waits until the window is shown, has finished opening and has a focused widget to take
        // the key.
        if (!window || !window->isVisible() || !window->Executed || !QApplication::focusWidget())
            return;
        // Stopped before Esc so the key is sent only once.
        driver.stop();
        seenWhileOpen = true;
        pageShown = window->ppViewer1->currentPage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    driver.start();
    // A fallback if the driver never finds the window: closing it ends runPreview's modal loop.
    QTimer::singleShot(10000, [] { // never hang the suite
        if (forms::CF_Preview7)
            forms::CF_Preview7->close();
    });
    forms::runPreview(data.report);
    EXPECT_TRUE(seenWhileOpen);
    EXPECT_EQ(pageShown, 1);
    EXPECT_EQ(data.productions, 1);
    // Once closed, the report keeps no pointer to the viewer.
    EXPECT_EQ(data.report.screenDevice(), nullptr) << "the report does not keep the closed viewer";
    // Runs the deletions scheduled with deleteLater, since no event loop is left to run them here;
    // afterwards the global pointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(forms::CF_Preview7.isNull());
}

} // namespace
