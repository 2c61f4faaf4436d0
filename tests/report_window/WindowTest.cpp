// The report window as the user meets it: a new window's state, its controls
// and tab order, the production-line list and its close-up, the memo exit
// captions, F3, the lot button without a date, blank-only memos.
#include "WindowFixture.h"

#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "platform/db/Query.h"
#include "report/MapaReport.h"
#include "report/NullableDateEdit.h"
#include "report/TF_RMapaRegistroPHV10.h"
#include "report/WindowControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QCursor>
#include <QWindow>
#include <QTest>
#include <QToolButton>

namespace windowtest {
namespace {

    using report::TF_RMapaRegistroPHV10;

    // Each test gets a fresh plant and module from WindowTestBase, plus a created but hidden
    // report window; tests that need focus or real key events call showWindow first. TearDown
    // destroys the window before the base tears down the library it uses.
    class ReportWindow : public WindowTestBase
    {
    protected:
        void SetUp() override
        {
            WindowTestBase::SetUp();
            window = std::make_unique<TF_RMapaRegistroPHV10>();
            window->ensureCreated();
            // Pinned before the window is shown, so the new-window test sees kDay as today
            // whatever the machine's date.
            window->setLocalClock([] { return QDateTime(kDay, QTime(10, 30)); });
        }
        void TearDown() override
        {
            window.reset();
            WindowTestBase::TearDown();
        }
        // A failed ASSERT here returns only from this helper; the calling test goes on running
        // after a failed activation.
        void showWindow()
        {
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        // Moves the focus on with Tab, as the user leaves a control.
        static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

        std::unique_ptr<TF_RMapaRegistroPHV10> window;
    };

    // Checks the state a new window opens in before the user touches anything: today's date, the
    // "Todas" situation, the line list led by the default company's first line, empty memos under
    // "<Todas>" captions, and no filter set in the state.
    TEST_F(ReportWindow, NewWindowShowsTodayTodasTheCompanysFirstLineAndEmptyFilters)
    {
        showWindow();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório de Abate por Tipificação"));
        EXPECT_EQ(window->size(), QSize(560, 502));
        EXPECT_EQ(window->cxDateEditDataAbate->date(), kDay);
        EXPECT_EQ(window->cxDateEditDataAbate->text(), QStringLiteral("05/03/2024"));
        EXPECT_EQ(window->rgSituacao->itemIndex(), 2);
        EXPECT_EQ(window->rgSituacao->item(2)->text(), QStringLiteral("Todas"));

        // Company 1's lines by description, then company 2's; no other line.
        QStringList lines;
        for (int i = 0; i < window->DBLookupComboBoxLinha->count(); ++i)
            lines << window->DBLookupComboBoxLinha->itemText(i);
        EXPECT_EQ(lines,
            (QStringList {
                QStringLiteral("Abate Bovinos"), QStringLiteral("Abate Bubalinos"), QStringLiteral("Abate Alfa") }));
        EXPECT_EQ(window->DBLookupComboBoxLinha->currentText(), QStringLiteral("Abate Bovinos"));
        EXPECT_EQ(window->keyValueLinha(), 1.0);
        // recNo 0 means the line query's cursor is on its first record, the one the combo box
        // shows.
        EXPECT_EQ(window->Q_LinhaProducao().recNo(), 0);

        for (QPlainTextEdit *memo : { window->edtDestinos, window->edtLote, window->edtCamara, window->edtIdade })
            EXPECT_TRUE(memo->toPlainText().isEmpty()) << memo->objectName().toStdString();
        for (QLabel *caption : { window->lblDestinos, window->txtLote, window->txtCamara, window->txtIdade })
            EXPECT_EQ(caption->text(), QStringLiteral("<Todas>")) << caption->objectName().toStdString();

        const report::MapaState &state = window->state();
        EXPECT_TRUE(state.ImprimiDataEmissao); // company 1's setting is 1
        EXPECT_EQ(state.filtrarProcedencia + state.filtrarLote + state.filtrarCamara + state.filtrarIdade, 0);
        EXPECT_TRUE(state.listaLoteFiltro.isEmpty());
    }

    // Each control is found by its object name, so a renamed control fails here with its name.
    // Controls other than captions must match the whole design rectangle, e.g. edtDestinos at
    // (133, 93) sized 81 × 72.
    TEST_F(ReportWindow, ControlsCarryTheirNamesCaptionsAndPlaces)
    {
        struct Control
        {
            const char *name;
            QRect geometry;
            const char *caption; // labels only
        };
        const Control controls[] = {
            { "Label1", { 54, 44, 75, 13 }, "Linha Produção" },
            { "DBLookupComboBoxLinha", { 133, 41, 353, 21 }, nullptr },
            { "Label2", { 60, 71, 69, 13 }, "Data do Abate" },
            { "cxDateEditDataAbate", { 133, 67, 140, 21 }, nullptr },
            { "lblDestino", { 76, 94, 53, 13 }, "Habilitação" },
            { "edtDestinos", { 133, 93, 81, 72 }, nullptr },
            { "b_pesquisaDestino", { 216, 93, 23, 22 }, nullptr },
            { "lblLote", { 108, 172, 21, 13 }, "Lote" },
            { "edtLote", { 133, 171, 81, 72 }, nullptr },
            { "btnLote", { 216, 171, 23, 23 }, nullptr },
            { "lblCamara", { 93, 249, 36, 13 }, "Câmara" },
            { "edtCamara", { 133, 249, 81, 72 }, nullptr },
            { "btnCamara", { 216, 248, 23, 23 }, nullptr },
            { "lblIdade", { 102, 327, 27, 13 }, "Idade" },
            { "edtIdade", { 134, 327, 81, 72 }, nullptr },
            { "btnIdade", { 216, 326, 23, 23 }, nullptr },
            { "rgSituacao", { 133, 406, 204, 81 }, nullptr },
        };
        for (const Control &c : controls) {
            auto *w = window->findChild<QWidget *>(QLatin1String(c.name));
            ASSERT_NE(w, nullptr) << c.name;
            if (c.caption) {
                // A caption keeps its design top and the edge it is aligned
                // to; its width is its text's in the installed font.
                auto *label = qobject_cast<QLabel *>(w);
                EXPECT_EQ(label->text(), QString::fromUtf8(c.caption)) << c.name;
                EXPECT_EQ(w->y(), c.geometry.y()) << c.name;
                // For a right-aligned caption the right edge is kept: Label1 at x 54 with design
                // width 75 ends at 54 + 75 − 1 = 128, whatever width the installed font gives it.
                if (label->alignment() & Qt::AlignRight)
                    EXPECT_EQ(w->geometry().right(), c.geometry.right()) << c.name;
                else
                    EXPECT_EQ(w->x(), c.geometry.x()) << c.name;
                EXPECT_EQ(w->width(), label->sizeHint().width()) << c.name;
            } else {
                EXPECT_EQ(w->geometry(), c.geometry) << c.name;
            }
        }
        // The echo labels: top-left corner fixed, bold navy.
        const std::pair<const char *, QPoint> echoes[] = { { "lblDestinos", { 241, 96 } }, { "txtLote", { 241, 174 } },
            { "txtCamara", { 241, 251 } }, { "txtIdade", { 241, 329 } } };
        for (const auto &[name, place] : echoes) {
            auto *label = window->findChild<QLabel *>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->pos(), place) << name;
            EXPECT_TRUE(label->font().bold()) << name;
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128)) << name;
        }
        EXPECT_EQ(window->rgSituacao->title(), QStringLiteral("Situação"));
        EXPECT_EQ(window->rgSituacao->item(0)->text(), QStringLiteral("Conforme"));
        EXPECT_EQ(window->rgSituacao->item(1)->text(), QStringLiteral("Não Conforme"));
        // The lookup buttons are flat speed buttons that never take the focus.
        for (QToolButton *b : { window->b_pesquisaDestino, window->btnLote, window->btnCamara, window->btnIdade }) {
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
            EXPECT_FALSE(b->icon().isNull());
        }
    }

    // Starts from the line list and presses Tab six times. The date edit's tab stop is its inner
    // line edit, and the last stop is one of the situation group's radio buttons, so only the
    // focus widget's parent is checked there.
    TEST_F(ReportWindow, TabOrderRunsLineDateTheFourMemosThenSituation)
    {
        showWindow();
        window->DBLookupComboBoxLinha->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), window->DBLookupComboBoxLinha);
        const QWidget *expected[] = { window->cxDateEditDataAbate->lineEdit(), window->edtDestinos, window->edtLote,
            window->edtCamara, window->edtIdade };
        for (const QWidget *next : expected) {
            tab();
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
        tab();
        EXPECT_EQ(QApplication::focusWidget()->parentWidget(), window->rgSituacao);
    }

    // Regression: Tab landed on "Conforme" whatever was checked, and Space
    // there changed the situation unnoticed.
    TEST_F(ReportWindow, TabIntoSituacaoLandsOnTheCheckedOptionAndSpaceKeepsIt)
    {
        showWindow();
        // edtIdade is the last memo in the tab order, so one Tab from it enters the situation
        // group.
        for (int checked : { 0, 1, 2 }) {
            SCOPED_TRACE(checked);
            window->rgSituacao->setItemIndex(checked);
            window->edtIdade->setFocus();
            tab();
            EXPECT_EQ(QApplication::focusWidget(), window->rgSituacao->item(checked));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(window->rgSituacao->itemIndex(), checked);
        }
        // The arrows still choose, and Tab then comes back to the new choice.
        window->rgSituacao->setItemIndex(0);
        window->edtIdade->setFocus();
        tab();
        // Down moves the check and the focus together from option 0 to option 1; the next Tab into
        // the group must land on option 1, not on the first option.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(window->rgSituacao->itemIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), window->rgSituacao->item(1));
        window->edtIdade->setFocus();
        tab();
        EXPECT_EQ(QApplication::focusWidget(), window->rgSituacao->item(1));
        // Shift+Tab from inside the group reaches edtIdade in a single step, so the group is one
        // tab stop in both directions.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), window->edtIdade) << "one tab stop backwards too";
    }

    // Regression: "Conforme" was drawn over the group's top line.
    TEST_F(ReportWindow, SituacaoOptionsLieInsideTheirFrame)
    {
        showWindow();
        // contentsRect leaves out the frame, so an option contained in it lies inside the frame;
        // the height check catches an option squeezed below its size hint.
        const QRect room = window->rgSituacao->contentsRect();
        for (int i = 0; i < window->rgSituacao->count(); ++i) {
            const QRadioButton *item = window->rgSituacao->item(i);
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_TRUE(room.contains(item->geometry())) << "inside the frame, under the caption";
            EXPECT_GE(item->height(), item->sizeHint().height());
        }
    }

    TEST_F(ReportWindow, LeavingAMemoSetsItsCaptionLotsReadTodos)
    {
        showWindow();
        // Each memo left empty, with blanks only, and with a value.
        struct Case
        {
            QPlainTextEdit *memo;
            QLabel *caption;
            const char *emptyCaption;
        };
        const Case cases[] = { { window->edtDestinos, window->lblDestinos, "<Todas>" },
            { window->edtLote, window->txtLote, "<Todos>" }, { window->edtCamara, window->txtCamara, "<Todas>" },
            { window->edtIdade, window->txtIdade, "<Todas>" } };
        for (const Case &c : cases) {
            for (const char *text : { "", " \n\t\n  ", "\n5\n" }) {
                c.memo->setFocus();
                c.memo->setPlainText(QString::fromUtf8(text));
                // The texts are set without typing, so moving the focus to the line list is what
                // runs the memo's exit handling.
                window->DBLookupComboBoxLinha->setFocus(); // the focus leaves the memo
                const bool empty = QString::fromUtf8(text).trimmed().isEmpty();
                EXPECT_EQ(c.caption->text(), empty ? QString::fromUtf8(c.emptyCaption) : QString())
                    << c.memo->objectName().toStdString() << " '" << text << "'";
            }
        }
    }

    // After "101", Return must neither add a line nor stay: the text stays "101" and the focus
    // goes to the next memo in the tab order, which also counts as leaving edtCamara, so its
    // caption clears.
    TEST_F(ReportWindow, EnterInAMemoMovesOnInsteadOfAddingALine)
    {
        showWindow();
        window->edtCamara->setFocus();
        QTest::keyClicks(window->edtCamara, QStringLiteral("101"));
        QTest::keyClick(window->edtCamara, Qt::Key_Return);
        EXPECT_EQ(window->edtCamara->toPlainText(), QStringLiteral("101"));
        EXPECT_EQ(QApplication::focusWidget(), window->edtIdade);
        EXPECT_EQ(window->txtCamara->text(), QString());
    }

    // The choice is made in the popup with the keyboard: two Down presses from "Abate Bovinos"
    // reach the third entry, company 2's "Abate Alfa", and Return closes the list. The close-up
    // then reads company 2's issue-date setting (0) and must leave the typed memo filters as they
    // are.
    TEST_F(ReportWindow, CloseUpOfTheLineListRereadsOnlyTheIssueDateSetting)
    {
        showWindow();
        window->edtCamara->setPlainText(QStringLiteral("101"));
        window->edtLote->setPlainText(QStringLiteral("1"));
        ASSERT_TRUE(window->state().ImprimiDataEmissao);

        // Company 2's line, chosen in the drop-down list with the keyboard.
        report::LookupComboBox *list = window->DBLookupComboBoxLinha;
        list->setFocus();
        list->showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        // QTRY_ macros retry for a while, letting events queued by the popup's closing run before
        // the values are compared.
        QTRY_COMPARE(list->currentText(), QStringLiteral("Abate Alfa"));
        QTRY_VERIFY(!window->state().ImprimiDataEmissao); // company 2's setting is 0
        EXPECT_EQ(window->keyValueLinha(), 3.0);
        EXPECT_EQ(window->Q_LinhaProducao().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        EXPECT_EQ(window->edtCamara->toPlainText(), QStringLiteral("101"));
        EXPECT_EQ(window->edtLote->toPlainText(), QStringLiteral("1"));

        // Closing the list on the same line reads the setting again all the same.
        exec(QStringLiteral("UPDATE NEXOR_PEC.PARAMETROS SET DATA_EMISSAO_RELATORIO = 1 WHERE CODIGO_EMPRESA = 2"));
        // Escape closes the list without a new choice, so ImprimiDataEmissao turning true can only
        // come from the close-up handler rereading the setting changed in the database.
        list->showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->view()->window()));
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_VERIFY(window->state().ImprimiDataEmissao);
        EXPECT_EQ(list->currentText(), QStringLiteral("Abate Alfa"));
    }

    // Three cases for company 1: a NULL setting, no PARAMETROS row at all, and the row restored
    // with 1; only the last prints the issue date. The close-up handler is called directly, with
    // the combo box as its argument, instead of through the popup.
    TEST_F(ReportWindow, ACompanyWithoutSettingsOrANullSettingPrintsNoIssueDate)
    {
        exec(QStringLiteral("UPDATE NEXOR_PEC.PARAMETROS SET DATA_EMISSAO_RELATORIO = NULL WHERE CODIGO_EMPRESA = 1"));
        showWindow();
        EXPECT_FALSE(window->state().ImprimiDataEmissao);
        exec(QStringLiteral("DELETE NEXOR_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
        window->DBLookupComboBoxLinhaCloseUp(window->DBLookupComboBoxLinha);
        EXPECT_FALSE(window->state().ImprimiDataEmissao);
        exec(QStringLiteral("INSERT INTO NEXOR_PEC.PARAMETROS VALUES (1, 1, 1)"));
        window->DBLookupComboBoxLinhaCloseUp(window->DBLookupComboBoxLinha);
        EXPECT_TRUE(window->state().ImprimiDataEmissao);
    }

    // With "UE" in the memo, F3 opens the destination dialog offering the other P-type
    // destinations in priority order: UE is left out because it is already chosen, and DSC because
    // its type is D. The WhenModal is made before F3 because F3 blocks in the dialog's loop until
    // Cancel is clicked.
    TEST_F(ReportWindow, F3InTheDestinationMemoOpensItsDialogAndCancelChangesNothing)
    {
        showWindow();
        window->edtDestinos->setPlainText(QStringLiteral("UE"));
        window->edtDestinos->setFocus();
        QStringList offered;
        WhenModal cancel([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) {
                offered = dialogValues(*dialog);
                QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
            });
        QTest::keyClick(window->edtDestinos, Qt::Key_F3);
        ASSERT_TRUE(cancel.ran());
        EXPECT_EQ(offered,
            (QStringList {
                QStringLiteral("HIL"), QStringLiteral("CHI"), QStringLiteral("RUS"), QStringLiteral("MI") }));
        EXPECT_EQ(window->edtDestinos->toPlainText(), QStringLiteral("UE"));
        EXPECT_EQ(window->lblDestinos->text(), QStringLiteral("<Todas>")); // never left: the design caption stays
        EXPECT_EQ(clausulaIn(3), QStringList { QStringLiteral("UE") }); // the dialog key keeps what was written
    }

    // Regression: the line list had the focus on open but showed no focus
    // frame until Tab was pressed.
    TEST_F(ReportWindow, TheFirstControlShowsItsFocusFrameOnOpen)
    {
        // qWaitFor polls for up to 2 s, since the focus may arrive after activation. A style
        // option initialised from the combo box carries State_KeyboardFocusChange only when its
        // window marks keyboard focus changes, which is when styles draw the focus frame.
        showWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->DBLookupComboBoxLinha->hasFocus(); }, 2000));
        QStyleOptionComboBox option;
        option.initFrom(window->DBLookupComboBoxLinha);
        EXPECT_TRUE(option.state & QStyle::State_HasFocus);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the style draws the focus frame";
    }

    // Regression: the fixed-size window offered minimise and maximise, and
    // maximise did nothing; it offers its system menu and close only.
    TEST_F(ReportWindow, TheFixedSizeWindowOffersOnlyItsSystemMenuAndClose)
    {
        showWindow();
        const Qt::WindowFlags flags = window->windowHandle()->flags();
        EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
        // Asked to maximise or go full screen anyway (a window manager's key
        // or menu), it keeps its size.
        for (const Qt::WindowState asked : { Qt::WindowMaximized, Qt::WindowFullScreen }) {
            // Each asked state is handled through the window system, so both the state falling
            // back to WindowNoState and the design size 560 × 502 are waited for up to 2 s.
            window->setWindowState(asked);
            EXPECT_TRUE(QTest::qWaitFor([this] { return window->windowState() == Qt::WindowNoState; }, 2000));
            EXPECT_TRUE(QTest::qWaitFor([this] { return window->size() == QSize(560, 502); }, 2000))
                << window->width() << "x" << window->height();
        }
    }

    // A WhenModal with a 300 ms timeout is made for each memo, so a dialog that opened anyway
    // would be cancelled instead of hanging the test; the 100 ms wait after F3 lets the timer poll
    // before ran() is read.
    TEST_F(ReportWindow, F3InTheChamberAndAgeMemosDoesNothing)
    {
        showWindow();
        for (QPlainTextEdit *memo : { window->edtCamara, window->edtIdade }) {
            memo->setFocus();
            WhenModal unexpected([this] { return static_cast<QWidget *>(dialog.get()); },
                [&](QWidget *) { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); }, 300);
            QTest::keyClick(memo, Qt::Key_F3);
            QTest::qWait(100);
            EXPECT_FALSE(unexpected.ran()) << memo->objectName().toStdString();
        }
    }

    // The lot button checks the date first: with the edit cleared (0 days) it warns and stops
    // before touching the lot list, so the row (4, 99) inserted beforehand stays as the only key 4
    // row and the memo keeps "1". The catcher is made before the click so it answers the warning
    // from inside the click's modal loop.
    TEST_F(ReportWindow, LotButtonWithoutADateWarnsAndOpensNoDialog)
    {
        showWindow();
        window->edtLote->setPlainText(QStringLiteral("1"));
        exec(QStringLiteral("INSERT INTO NEXOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 99)"));
        window->cxDateEditDataAbate->clear();
        ASSERT_EQ(window->cxDateEditDataAbate->days(), 0.0);

        MessageBoxCatcher boxes;
        WhenModal unexpected([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); }, 300);
        QTest::mouseClick(window->btnLote, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(),
            QStringList { QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. ") });
        QTest::qWait(100);
        EXPECT_FALSE(unexpected.ran());
        EXPECT_EQ(clausulaIn(4), QStringList { QStringLiteral("99") }); // nothing written
        EXPECT_EQ(window->edtLote->toPlainText(), QStringLiteral("1"));

        // F3 in the lot memo runs the same handler.
        window->edtLote->setFocus();
        QTest::keyClick(window->edtLote, Qt::Key_F3);
        // The catcher keeps the first warning's text too, so the second warning, from F3, makes
        // the count 2.
        EXPECT_EQ(boxes.texts().size(), 2);
    }

    // Lots and chambers are looked up in the chosen line's company: with no
    // line to choose, the buttons say so instead of running a statement that
    // the database refuses.
    TEST_F(ReportWindow, LotAndChamberButtonsWithoutALineSaySo)
    {
        // With every line inactive the line list is empty, so no company can be taken from a line;
        // the date is set so that only the missing line can stop the buttons.
        exec(QStringLiteral("UPDATE NEXOR_PCP.LINHA_PRODUCAO SET ATIVA = 0"));
        showWindow();
        ASSERT_EQ(window->DBLookupComboBoxLinha->count(), 0);
        window->cxDateEditDataAbate->setDate(QDate(2024, 3, 5));

        MessageBoxCatcher boxes;
        WhenModal unexpected([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); }, 300);
        QTest::mouseClick(window->btnLote, Qt::LeftButton);
        QTest::mouseClick(window->btnCamara, Qt::LeftButton);
        // One warning per button; each must name the missing line and carry no "ORA-" database
        // error text, showing that no statement reached the database.
        ASSERT_EQ(boxes.texts().size(), 2);
        for (const QString &text : boxes.texts()) {
            EXPECT_TRUE(text.contains(QStringLiteral("Nenhuma linha de produção está selecionada"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("ORA-"))) << text.toStdString();
        }
        QTest::qWait(100);
        EXPECT_FALSE(unexpected.ran());
    }

    // Blanks and line breaks in every memo must count as empty for the destination dialog, which
    // then offers all five P-type destinations and writes no key 3 rows, and for the run, which
    // then sets no filter.
    TEST_F(ReportWindow, BlankOnlyMemosCountAsEmptyForDialogsAndForTheRun)
    {
        showWindow();
        const QString blanks = QStringLiteral("  \n\t\n\n ");
        for (QPlainTextEdit *memo : { window->edtDestinos, window->edtLote, window->edtCamara, window->edtIdade })
            memo->setPlainText(blanks);

        // The destination dialog leaves nothing out.
        QStringList offered;
        WhenModal cancel([this] { return static_cast<QWidget *>(dialog.get()); },
            [&](QWidget *) {
                offered = dialogValues(*dialog);
                QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
            });
        QTest::mouseClick(window->b_pesquisaDestino, Qt::LeftButton);
        ASSERT_TRUE(cancel.ran());
        EXPECT_EQ(offered.size(), 5);
        EXPECT_TRUE(clausulaIn(3).isEmpty());

        // The print output is replaced with a no-op, so the print button runs the query and fills
        // the state without producing any output.
        window->setPrintOutput([](platform::reporting::Report &) {});
        QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        const report::MapaState &s = window->state();
        EXPECT_EQ(s.filtrarProcedencia, 0);
        EXPECT_EQ(s.filtrarLote, 0);
        EXPECT_EQ(s.filtrarCamara, 0);
        EXPECT_EQ(s.filtrarIdade, 0);
        for (const QString *caption :
            { &s.listaProcedenciaFiltro, &s.listaLoteFiltro, &s.listaCamaraFiltro, &s.listaIdadeFiltro })
            EXPECT_EQ(*caption, QStringLiteral("<Todas>"));
        // Eight rows are every chamber reading of the day for company 1: four animals read on two
        // sides each, plant items 1 to 8, so no filter cut any row.
        EXPECT_EQ(window->report().Q_Relatorio().recordCount(), 8); // every half of the day
        // None of the selection-list keys the run could use received rows from the blank memos.
        for (const int key : { 2, 3, 4, 6 })
            EXPECT_TRUE(clausulaIn(key).isEmpty()) << key;
    }

    // Eight digits typed over the selection are read as day, month and year with no separators,
    // and leaving the field shows them in the dd/MM/yyyy format.
    TEST_F(ReportWindow, TheDateEditTakesTypedDatesAndCanBeEmptied)
    {
        showWindow();
        report::NullableDateEdit *edit = window->cxDateEditDataAbate;
        QLineEdit *line = edit->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("29022024"));
        EXPECT_EQ(edit->date(), QDate(2024, 2, 29)); // read while typing
        tab();
        EXPECT_EQ(edit->text(), QStringLiteral("29/02/2024"));

        line->setFocus();
        line->selectAll();
        // Delete on the selected text, then Tab, leaves the edit empty, which reads as 0 days, the
        // value the lot button treats as no date.
        QTest::keyClick(line, Qt::Key_Delete);
        tab();
        EXPECT_TRUE(edit->isEmpty());
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(edit->days(), 0.0);

        // The calendar drops down and a click on a day sets it.
        edit->showPopup();
        ASSERT_TRUE(edit->isPopupVisible());
        edit->calendar()->setSelectedDate(QDate(2024, 3, 7));
        auto *days = edit->calendar()->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_FALSE(edit->isPopupVisible());
        EXPECT_EQ(edit->date(), QDate(2024, 3, 7));
    }

} // namespace
// The date edit's calendar is a window of its own, which followed the
// system's locale: under LANG=C.UTF-8 it showed "March" in a Portuguese window.
TEST(NullableDateEditCalendar, NamesMonthsInPortugueseOnAnySystem)
{
    // The C locale is the default only while the edit and its calendar are built and a date is
    // selected; the old default is restored right after, so later tests do not run under the C
    // locale, and the month button must still show the Portuguese name.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    report::NullableDateEdit edit;
    edit.calendar()->setSelectedDate(QDate(2024, 3, 5));
    QLocale::setDefault(before);
    const auto *month = edit.calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("março"));
}

} // namespace windowtest
