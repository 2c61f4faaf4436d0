// The multi-choice lookup dialog of the report filters, on the stand-in
// database with real widgets and events.
#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"

#include "data/GlobalLibrary.h"

#include "GridTestSupport.h"
#include "LookupTestSupport.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using forms::TF_PesquisaGlobal7Report;
using namespace lookuptest;

namespace {

// Outcome of one Open call. An empty `result` means Open returned no value, `error` is the text of
// an exception Open threw, and `shown` is set only once the body ran inside the active modal
// dialog.
struct ReportOutcome
{
    std::optional<QStringList> result;
    QString error;
    bool shown = false;
};

// Opens the dialog, runs `body` inside it once it is the active modal window.
ReportOutcome openWith(TF_PesquisaGlobal7Report &dialog, std::function<void()> body = {})
{
    // The script is built before Open so its timers are already running when Open enters the modal
    // loop. If the dialog accepts or fails during its show handling, the dialog never becomes the
    // active modal window, so `shown` stays false. An exception from Open is caught and its text
    // kept so failure cases can check it.
    ReportOutcome outcome;
    ModalScript script(dialog, [&] {
        outcome.shown = true;
        // The wait for activation comes first because keyboard helpers such as pressKey send to
        // QApplication::focusWidget. Focus only reaches the dialog once it is the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (body)
            body();
    });
    try {
        outcome.result = dialog.Open();
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

// These are the values parametrosPesquisa holds after Open ends, whichever way it ended. Some
// cases change DefaultOperator and ResultField before opening, to show that the reset overwrites
// them.
void expectReset(const forms::TParametrosPesquisa &p)
{
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, forms::pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

// Maps a design column name to its grid column. Going by the creation case, the tick column is 0
// and the activity column is 10.
int col(const char *name)
{
    return TF_PesquisaGlobal7Report::gridColumn(QString::fromUtf8(name));
}

// Ticks of the data set (SEL), in the data set's order.
QList<bool> ticks(TF_PesquisaGlobal7Report &dialog)
{
    // Reads SEL from the data set rather than from the grid. The list therefore follows the
    // statement's record order even after the grid has been sorted by a title click.
    QList<bool> result;
    forms::LookupDataModel *data = dialog.dataSet();
    const int sel = data->fieldIndex(QStringLiteral("SEL"));
    for (int r = 0; r < data->recordCount(); ++r)
        result << forms::isTickedValue(data->value(r, sel));
    return result;
}

// Open resets these parameters when it ends, so a dialog that is opened again must be prepared
// again first.
void prepare(TF_PesquisaGlobal7Report &dialog, const QString &sql, bool multiple = true)
{
    dialog.parametrosPesquisa.Sql = sql;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = multiple;
}

// Returns a statement that yields exactly one row, so the show search finds one row and the dialog
// accepts it without waiting for the user.
QString singleAgeRow(int id)
{
    return QStringLiteral("SELECT 0 SEL, I.ID_IDADE \"Código\", I.DESCRICAO \"Descrição\" FROM NEXOR_PEC.IDADE I "
                          "WHERE I.ID_IDADE = %1")
        .arg(id);
}

// The construction case checks the design without opening the dialog. B_Localiza starts disabled
// because the search box is empty.
TEST(PesquisaGlobal7Report, CreatedWithItsDesignAndParametersReset)
{
    TF_PesquisaGlobal7Report dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dialog.B_OK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.B_Cancela->text(), QStringLiteral("&Cancela"));
    EXPECT_EQ(dialog.B_Localiza->text(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dialog.B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
    EXPECT_FALSE(dialog.B_Localiza->isEnabled());
    EXPECT_EQ(dialog.RadioMaiuscula->text(), QStringLiteral("&Maiúsculas"));
    EXPECT_EQ(dialog.RadioMinuscula->text(), QStringLiteral("Mi&núsculas"));
    EXPECT_EQ(dialog.RadioIdentico->text(), QStringLiteral("&Idêntico"));
    EXPECT_TRUE(dialog.RadioMaiuscula->isChecked());
    EXPECT_EQ(dialog.chkAtivos->text(), QStringLiteral("Ativos"));
    EXPECT_EQ(dialog.chkInativos->text(), QStringLiteral("Inativos"));
    EXPECT_TRUE(dialog.chkAtivos->isChecked());
    EXPECT_FALSE(dialog.chkInativos->isChecked());
    QStringList comparisons;
    for (int i = 0; i < dialog.ComboBox2->count(); ++i)
        comparisons << dialog.ComboBox2->itemText(i);
    EXPECT_EQ(comparisons, QStringList({ "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>" }));
    EXPECT_EQ(dialog.Pesquisar1->text(), QStringLiteral("&Localizar"));
    EXPECT_EQ(dialog.Pesquisar1->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dialog.OK1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(dialog.Cancela1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(dialog.Localizar1->text(), QStringLiteral("Localizar"));
    EXPECT_EQ(dialog.b_InverterSelecao->toolTip(), QStringLiteral("Inverter Seleção"));
    EXPECT_EQ(dialog.ResultField, 0);
    expectReset(dialog.parametrosPesquisa);
    // The grid has eleven design columns: the tick column at 0, cxGrid1DBTableView1Column10 at 9
    // and the activity column at 10.
    EXPECT_EQ(col("grdColunSelecionado"), 0);
    EXPECT_EQ(col("cxGrid1DBTableView1Column10"), 9);
    EXPECT_EQ(col("grdAtivo"), 10);
}

// With the defaults (Maiúsculas, column position 2, Contendo, empty word), the show search wraps
// the lookup. The lines are SELECT T.* FROM (, the lookup, ) T, the WHERE marker,
// Upper("Descrição") LIKE '%%', the ORDER BY marker, then AND ATIVO = 1. That last line comes from
// Ativos being ticked alone, and it follows the ORDER BY marker.
TEST(PesquisaGlobal7Report, ShowBuildsTheStatementAroundTheLookup)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    QString sql;
    QStringList searchColumns, headers;
    bool ativoShown = false, localizaEnabled = true;
    const ReportOutcome o = openWith(dialog, [&] {
        sql = dialog.sqlText();
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            searchColumns << dialog.ComboBox1->itemText(i);
        // The two current texts are appended after the column items, so the expected list ends
        // with the preselected column and comparison.
        searchColumns << dialog.ComboBox1->currentText() << dialog.ComboBox2->currentText();
        for (int c = 0; c < TF_PesquisaGlobal7Report::kGridColumns; ++c) {
            if (!dialog.cxGrid1->isColumnHidden(c))
                headers << dialog.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
        }
        ativoShown = !dialog.pnlAtivo->isHidden();
        localizaEnabled = dialog.B_Localiza->isEnabled();
        // Cancelling makes Open return no value, which the last expectation checks.
        dialog.B_Cancela->click();
    });
    ASSERT_TRUE(o.shown);
    EXPECT_EQ(sql,
        QStringList({ "SELECT T.*  FROM (", destinationLookup(), ") T ", "/* Clausula WHERE */",
                        "WHERE Upper(\"Descrição\") LIKE '%%' ", "/* Clausula ORDER BY */", "AND ATIVO = 1" })
            .join(QLatin1Char('\n')));
    // The tick and activity columns are not offered for searching; position
    // 2 of the rest and the third comparison are preselected.
    EXPECT_EQ(searchColumns, QStringList({ "Destino", "Descrição", "Descrição", "Contendo" }));
    // The tick column's header is blank; ATIVO, last, is not shown.
    EXPECT_EQ(headers, QStringList({ "", "Destino", "Descrição" }));
    EXPECT_TRUE(ativoShown);
    EXPECT_FALSE(localizaEnabled); // the search box is empty
    EXPECT_FALSE(o.result.has_value());
}

// The single row is accepted during show, before the dialog becomes the active modal window, so
// `shown` stays false. The row is returned even though it was never ticked, and the wait cursor is
// gone afterwards.
TEST(PesquisaGlobal7Report, OneRowFoundOnShowIsAcceptedUnticked)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, singleAgeRow(3));
    const ReportOutcome o = openWith(dialog);
    EXPECT_FALSE(o.shown); // it closed right after it was shown
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "3" }));
    EXPECT_FALSE(dialog.isVisible());
    expectReset(dialog.parametrosPesquisa);
    EXPECT_TRUE(cursorIsNormal());
}

// Each box click runs the search again. Ativos only gives UE CHI ARA PDO: RUS has ATIVO 0, EUA is
// dropped because a NULL description never matches LIKE, and INT is not of type P. Both boxes add
// RUS. Inativos alone finds only RUS. Even with that single row the dialog stays open; settle()
// gives any queued accept a chance to run first.
TEST(PesquisaGlobal7Report, SituationBoxesNeverAcceptARowByThemselves)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    QStringList before, both, inactiveOnly;
    bool stillOpen = false;
    const ReportOutcome o = openWith(dialog, [&] {
        before = columnTexts(dialog.cxGrid1, 1);
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        both = columnTexts(dialog.cxGrid1, 1);
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton);
        inactiveOnly = columnTexts(dialog.cxGrid1, 1);
        settle();
        stillOpen = dialog.isVisible();
        QTest::mouseClick(dialog.B_Cancela, Qt::LeftButton);
    });
    EXPECT_EQ(before, QStringList({ "UE", "CHI", "ARA", "PDO" }));
    EXPECT_EQ(both, QStringList({ "UE", "CHI", "RUS", "ARA", "PDO" }));
    EXPECT_EQ(inactiveOnly, QStringList({ "RUS" }));
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(o.result.has_value());
    EXPECT_TRUE(dialog.sqlText().endsWith(QString::fromUtf8("AND ATIVO = 0")));
}

// Unticking Ativos leaves neither box ticked. The dialog shows one information box, and the grid
// and statement stay as they were. Esc in the search box then closes the dialog with no result.
TEST(PesquisaGlobal7Report, NoSituationTickedAsksForOneAndChangesNothing)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    MessageBoxCatcher catcher;
    QStringList before, after;
    QString sqlBefore, sqlAfter;
    const ReportOutcome o = openWith(dialog, [&] {
        before = columnTexts(dialog.cxGrid1, 1);
        sqlBefore = dialog.sqlText();
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton); // now none is ticked
        after = columnTexts(dialog.cxGrid1, 1);
        sqlAfter = dialog.sqlText();
        QTest::keyClick(dialog.Word_Search, Qt::Key_Escape);
    });
    EXPECT_EQ(catcher.texts(), QStringList({ "Informe uma das situações, \"Ativo\" ou \"Inativo\" !" }));
    EXPECT_EQ(catcher.icons(), QList<QMessageBox::Icon>({ QMessageBox::Information }));
    EXPECT_EQ(after, before);
    EXPECT_EQ(sqlAfter, sqlBefore);
    EXPECT_FALSE(o.result.has_value());
}

// OK with no row ticked returns a present but empty list, unlike a cancel, which returns no value.
// The data set is closed afterwards.
TEST(PesquisaGlobal7Report, OkWithNoneTickedReturnsAnEmptyList)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    const ReportOutcome o = openWith(dialog, [&] { QTest::mouseClick(dialog.B_OK, Qt::LeftButton); });
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_TRUE(o.result->isEmpty());
    expectReset(dialog.parametrosPesquisa);
    EXPECT_FALSE(dialog.dataSet()->isOpen());
}

// Each way of closing gets a fresh dialog. All four must give no value, no exception and fully
// reset parameters.
TEST(PesquisaGlobal7Report, EveryOtherCloseReturnsNothingAndResets)
{
    const std::pair<const char *, std::function<void(TF_PesquisaGlobal7Report &)>> ways[] = {
        { "Cancela", [](TF_PesquisaGlobal7Report &d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); } },
        { "Esc in the grid",
            [](TF_PesquisaGlobal7Report &d) {
                d.cxGrid1->setFocus();
                QTest::keyClick(d.cxGrid1, Qt::Key_Escape);
            } },
        { "Cancela menu item", [](TF_PesquisaGlobal7Report &d) { d.Cancela1->trigger(); } },
        { "close box", [](TF_PesquisaGlobal7Report &d) { d.close(); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.first);
        const auto &close = way.second;
        TF_PesquisaGlobal7Report dialog;
        prepare(dialog, ageLookup());
        dialog.parametrosPesquisa.DefaultOperator = 1;
        dialog.parametrosPesquisa.ResultField = 7;
        const ReportOutcome o = openWith(dialog, [&] { close(dialog); });
        EXPECT_TRUE(o.shown);
        EXPECT_FALSE(o.result.has_value());
        EXPECT_TRUE(o.error.isEmpty()) << qPrintable(o.error);
        expectReset(dialog.parametrosPesquisa);
    }
}

// The tick goes on row 3 (code 4). The double click on row 1, column 2 does not tick that row, as
// the tick list shows. The result is the clicked row's code 2 together with the ticked code 4, in
// statement order.
TEST(PesquisaGlobal7Report, DoubleClickReturnsTheClickedRowWithTheTickedOnes)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    QList<bool> ticked;
    const ReportOutcome o = openWith(dialog, [&] {
        clickTick(dialog.cxGrid1, 3); // Seis dentes
        ticked = ticks(dialog);
        doubleClickCell(dialog.cxGrid1, 1, 2); // Dois dentes
    });
    EXPECT_EQ(ticked, QList<bool>({ false, false, false, true, false }));
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "2", "4" }));
}

// Ticking Inativos as well removes the activity condition, so all five P rows except EUA are
// shown. EUA is missing because Upper(NULL) LIKE '%%' is not true. The word n becomes '%N%', which
// matches União Européia and China only. Two rows are found, so the dialog stays open and is
// rejected.
TEST(PesquisaGlobal7Report, EmptyWordWithContendoLeavesOutNullValues)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    QStringList all, withA;
    const ReportOutcome o = openWith(dialog, [&] {
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton); // no activity condition
        all = columnTexts(dialog.cxGrid1, 1);
        replaceText(dialog.Word_Search, QStringLiteral("n"));
        QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton);
        withA = columnTexts(dialog.cxGrid1, 1);
        dialog.reject();
    });
    // EUA has no description: no word finds it.
    EXPECT_EQ(all, QStringList({ "UE", "CHI", "RUS", "ARA", "PDO" }));
    EXPECT_EQ(withA, QStringList({ "UE", "CHI" }));
}

// Maiúsculas turns d'ouro into D'OURO, and the quote is doubled inside the literal. The search
// finds only PDO, and Return accepts that single row.
TEST(PesquisaGlobal7Report, QuoteInTheWordIsSearchedAsACharacter)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    const ReportOutcome o = openWith(dialog, [&] {
        typeText(dialog.Word_Search, QStringLiteral("d'ouro"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // searches; one row is accepted
    });
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "PDO" }));
    EXPECT_TRUE(dialog.sqlText().contains(QString::fromUtf8("WHERE Upper(\"Descrição\") LIKE '%D''OURO%' ")));
}

// Maiúsculas raises only the letters a to z, so "árabe" becomes "áRABE". That does not match the
// stored "MERCADO ÁRABE", so zero rows are found and the dialog stays open. "ÁRABE" is unchanged,
// finds ARA alone, and is accepted.
TEST(PesquisaGlobal7Report, MaiusculasLeavesAccentedSmallLettersSmall)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    int rowsForSmallAccent = -1;
    bool openAfterIt = false;
    QString sqlForSmallAccent;
    const ReportOutcome o = openWith(dialog, [&] {
        typeText(dialog.Word_Search, QStringLiteral("árabe"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        rowsForSmallAccent = dialog.cxGrid1->model()->rowCount();
        sqlForSmallAccent = dialog.sqlText();
        openAfterIt = dialog.isVisible();
        replaceText(dialog.Word_Search, QStringLiteral("ÁRABE"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(rowsForSmallAccent, 0);
    EXPECT_TRUE(openAfterIt);
    EXPECT_TRUE(sqlForSmallAccent.contains(QString::fromUtf8("LIKE '%áRABE%' "))) << qPrintable(sqlForSmallAccent);
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "ARA" }));
}

// Each case picks its radio button through a pointer to member. An empty `result` means the case
// expects the search to leave the dialog open with zero rows. Idêntico keeps the word as typed:
// here "china" finds nothing while "Chin" finds China.
TEST(PesquisaGlobal7Report, CaseOptionsChangeTheConditionAndWhatIsFound)
{
    struct Case
    {
        QRadioButton *TF_PesquisaGlobal7Report::*option;
        const char *word;
        const char *condition;
        QStringList result; // empty: nothing found, the dialog stays open
    } cases[] = {
        { &TF_PesquisaGlobal7Report::RadioMaiuscula, "china", "WHERE Upper(\"Descrição\") LIKE '%CHINA%' ", { "CHI" } },
        { &TF_PesquisaGlobal7Report::RadioMinuscula, "CHINA", "WHERE Lower(\"Descrição\") LIKE '%china%' ", { "CHI" } },
        { &TF_PesquisaGlobal7Report::RadioIdentico, "china", "WHERE \"Descrição\" LIKE '%china%' ", {} },
        { &TF_PesquisaGlobal7Report::RadioIdentico, "Chin", "WHERE \"Descrição\" LIKE '%Chin%' ", { "CHI" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        TF_PesquisaGlobal7Report dialog;
        prepare(dialog, destinationLookup());
        int rowsLeftOpen = -1;
        const ReportOutcome o = openWith(dialog, [&] {
            QTest::mouseClick(dialog.*c.option, Qt::LeftButton);
            typeText(dialog.Word_Search, QString::fromUtf8(c.word));
            // After typing, the search box has the focus, so F3 reaches it and the window's
            // Localizar shortcut runs.
            pressKey(Qt::Key_F3); // the window's Localizar
            // If one row was found, the dialog has already been accepted and hidden; otherwise its
            // row count is read and it is rejected.
            if (dialog.isVisible()) {
                rowsLeftOpen = dialog.cxGrid1->model()->rowCount();
                dialog.reject();
            }
        });
        EXPECT_TRUE(dialog.sqlText().contains(QString::fromUtf8(c.condition))) << qPrintable(dialog.sqlText());
        if (c.result.isEmpty()) {
            EXPECT_EQ(rowsLeftOpen, 0);
            EXPECT_FALSE(o.result.has_value());
        } else {
            ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
            EXPECT_EQ(*o.result, c.result);
        }
    }
}

// Both statements contain "ativo" only in a comment or in the alias NARRATIVO. The panel is shown
// anyway and AND ATIVO = 1 is appended, which the database rejects. The result is one caught error
// box, no wait cursor while it showed, an empty grid, and a dialog that still opens.
TEST(PesquisaGlobal7Report, AtivoAnywhereInTheTextShowsTheSituationPanel)
{
    // Neither statement has a column named ATIVO: the word inside an alias or
    // a comment is enough, and the activity condition then fails.
    const QString statements[] = {
        QStringLiteral("select 0 SEL, i.id_idade \"Código\", i.descricao \"Descrição\" /* sem ativo */ "
                       "from nexor_pec.idade i"),
        QStringLiteral("select 0 SEL, i.id_idade \"Código\", i.descricao \"NARRATIVO\" from nexor_pec.idade i"),
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(qPrintable(sql));
        TF_PesquisaGlobal7Report dialog;
        prepare(dialog, sql);
        MessageBoxCatcher catcher;
        bool panelShown = false;
        int rows = -1;
        const ReportOutcome o = openWith(dialog, [&] {
            panelShown = !dialog.pnlAtivo->isHidden();
            rows = dialog.cxGrid1->model()->rowCount();
            dialog.reject();
        });
        EXPECT_TRUE(o.shown);
        EXPECT_TRUE(panelShown);
        EXPECT_TRUE(dialog.sqlText().endsWith(QString::fromUtf8("\nAND ATIVO = 1"))) << qPrintable(dialog.sqlText());
        EXPECT_EQ(catcher.texts().size(), 1); // the database's error, shown by the error display
        EXPECT_FALSE(catcher.waitCursorSeen());
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(cursorIsNormal());
    }
}

// ageLookup contains no "ativo", so there is no panel and no activity line: the statement ends at
// the ORDER BY marker. Row 1 is not the current row and no row is marked inactive, so its text is
// black.
TEST(PesquisaGlobal7Report, WithoutAtivoThereIsNoSituationPanel)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    bool panelShown = true;
    QColor secondRowText;
    openWith(dialog, [&] {
        panelShown = !dialog.pnlAtivo->isHidden();
        secondRowText = dialog.cellColours(1).text;
        dialog.reject();
    });
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(secondRowText, QColor(Qt::black));
    EXPECT_TRUE(dialog.sqlText().endsWith(QString::fromUtf8("/* Clausula ORDER BY */")));
}

// Rows 0 and 2 (UE and ARA) are ticked first. After clickTick the grid has the focus, so F3
// searches from there and clears every tick. Selecting all ticks the four rows. The Inativos click
// searches again, giving five rows, all unticked.
TEST(PesquisaGlobal7Report, TicksAreLostByANewSearchAndBySituationClicks)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    QList<bool> ticked, afterSearch, tickedAgain, afterSituation;
    openWith(dialog, [&] {
        clickTick(dialog.cxGrid1, 0);
        clickTick(dialog.cxGrid1, 2);
        ticked = ticks(dialog);
        pressKey(Qt::Key_F3); // in the grid
        afterSearch = ticks(dialog);
        QTest::mouseClick(dialog.b_SelecionarTodos, Qt::LeftButton);
        tickedAgain = ticks(dialog);
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        afterSituation = ticks(dialog);
        dialog.reject();
    });
    EXPECT_EQ(ticked, QList<bool>({ true, false, true, false }));
    EXPECT_EQ(afterSearch, QList<bool>({ false, false, false, false }));
    EXPECT_EQ(tickedAgain, QList<bool>({ true, true, true, true }));
    EXPECT_EQ(afterSituation, QList<bool>({ false, false, false, false, false }));
}

// Sorting by description shows the codes as 1 2 5 3 4 (Dente de leite, Dois, Oito, Quatro, Seis
// dentes). The ticks therefore go on in the order 2 5 3. The result still lists them in the
// statement's order: 2 3 5.
TEST(PesquisaGlobal7Report, ResultFollowsTheStatementOrderWhateverTheGridShows)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    QStringList shownCodes, tickedInGridOrder;
    const ReportOutcome o = openWith(dialog, [&] {
        clickTitle(dialog.cxGrid1, 2); // sort by description
        shownCodes = columnTexts(dialog.cxGrid1, 1);
        for (int r = 0; r < shownCodes.size(); ++r) {
            if (shownCodes[r] == QString::fromUtf8("2") || shownCodes[r] == QString::fromUtf8("3")
                || shownCodes[r] == QString::fromUtf8("5")) {
                clickTick(dialog.cxGrid1, r);
                tickedInGridOrder << shownCodes[r];
            }
        }
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    EXPECT_NE(shownCodes, QStringList({ "1", "2", "3", "4", "5" })); // the grid is sorted otherwise
    EXPECT_NE(tickedInGridOrder, QStringList({ "2", "3", "5" }));
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "2", "3", "5" }));
}

// Regression: a sort made in one lookup (destinations descending) stayed for
// the next lookups, whose rows then came in reverse.
TEST(PesquisaGlobal7Report, EachLookupOpensInItsStatementsOrder)
{
    struct Case
    {
        const char *why;
        int clicks; // on the title of the first text column
        bool cancel;
    };
    const Case cases[] = {
        { "ascending, cancelled", 1, true },
        { "descending, cancelled", 2, true },
        { "descending, accepted", 2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TF_PesquisaGlobal7Report dialog;
        prepare(dialog, destinationLookup());
        QStringList sorted;
        openWith(dialog, [&] {
            for (int i = 0; i < c.clicks; ++i)
                clickTitle(dialog.cxGrid1, 1);
            sorted = columnTexts(dialog.cxGrid1, 1);
            if (c.cancel)
                QTest::mouseClick(dialog.B_Cancela, Qt::LeftButton);
            else
                QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
        });
        EXPECT_FALSE(sorted.isEmpty());

        prepare(dialog, ageLookup()); // ordered by its code
        QStringList codes;
        int indicator = 0;
        openWith(dialog, [&] {
            codes = columnTexts(dialog.cxGrid1, 1);
            indicator = dialog.cxGrid1->horizontalHeader()->sortIndicatorSection();
            dialog.reject();
        });
        EXPECT_EQ(codes, QStringList({ "1", "2", "3", "4", "5" }));
        EXPECT_EQ(indicator, -1) << "no arrow on any title";
    }
}

// Row 4 of the sorted view is clicked to make it current, then F3 searches again. The grid's model
// is a proxy, so the current index is mapped back to the data set's row to check that the first
// record is current.
TEST(PesquisaGlobal7Report, AfterASearchTheFirstRowIsCurrent)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    int currentRecord = -1;
    openWith(dialog, [&] {
        clickTitle(dialog.cxGrid1, 2);
        clickCell(dialog.cxGrid1, 4, 2);
        pressKey(Qt::Key_F3); // in the grid
        auto *proxy = static_cast<QAbstractProxyModel *>(dialog.cxGrid1->model());
        currentRecord = proxy->mapToSource(dialog.cxGrid1->currentIndex()).row();
        dialog.reject();
    });
    EXPECT_EQ(currentRecord, 0);
}

// With both boxes ticked there are five rows. Row 0 is current: white text on (10, 36, 106). RUS
// at row 2 is drawn red, and the others black. The custom-draw handler is called directly on view
// indexes to read the option it fills. A grabbed pixel 3 points inside the right edge of the
// current row's description cell shows that the highlight is really painted. The statement ends
// with an empty activity line.
TEST(PesquisaGlobal7Report, RowColours)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    std::vector<TF_PesquisaGlobal7Report::CellColours> colours;
    QColor painted, optionBackground, optionText;
    QString sql;
    openWith(dialog, [&] {
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton); // both ticked: UE CHI RUS ARA PDO
        sql = dialog.sqlText();
        for (int r = 0; r < 5; ++r)
            colours.push_back(dialog.cellColours(r));
        QStyleOptionViewItem option;
        dialog.cxGrid1DBTableView1CustomDrawCell(dialog.cxGrid1->model()->index(2, 1), option);
        optionText = option.palette.color(QPalette::Text);
        dialog.cxGrid1DBTableView1CustomDrawCell(dialog.cxGrid1->model()->index(0, 1), option);
        optionBackground = option.backgroundBrush.color();
        // The current row as the grid paints it, beside its text.
        const QRect cell = dialog.cxGrid1->visualRect(dialog.cxGrid1->model()->index(0, 2));
        const QImage image = dialog.cxGrid1->viewport()->grab().toImage();
        painted = image.pixelColor(cell.right() - 3, cell.center().y());
        dialog.reject();
    });
    // Both boxes ticked: no activity condition, an empty line instead.
    EXPECT_TRUE(sql.endsWith(QString::fromUtf8("/* Clausula ORDER BY */\n"))) << qPrintable(sql);
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(colours[0].text, QColor(Qt::white)); // the current row
    EXPECT_EQ(colours[0].background, QColor(10, 36, 106));
    EXPECT_EQ(colours[1].text, QColor(Qt::black));
    EXPECT_EQ(colours[2].text, QColor(Qt::red)); // RUS is inactive
    EXPECT_EQ(colours[3].text, QColor(Qt::black));
    EXPECT_EQ(optionText, QColor(Qt::red));
    EXPECT_EQ(optionBackground, QColor(10, 36, 106));
    EXPECT_EQ(painted, QColor(10, 36, 106));
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    // Each sRGB channel is linearised and then weighted into a luminance. The ratio adds 0.05 to
    // both luminances: white (1.0) against black (0.0) gives 1.05 / 0.05 = 21, and equal colours
    // give 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Regression: the tick of the highlighted row was drawn in the row's white
// text colour inside a white box.
TEST(PesquisaGlobal7Report, TicksContrastWithTheirBoxOnEveryRowState)
{
    // The tick cell is drawn for the current, an ordinary and an inactive row. The Text colour the
    // handler sets must reach a ratio of at least 7 against the Base colour of the box.
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    struct Case
    {
        const char *state;
        int row; // UE CHI RUS ARA PDO, both situations shown
    };
    const Case cases[] = { { "current row", 0 }, { "other row", 1 }, { "inactive row", 2 } };
    std::vector<std::pair<QColor, QColor>> tickAndBox;
    openWith(dialog, [&] {
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        for (const Case &c : cases) {
            QStyleOptionViewItem option;
            dialog.cxGrid1DBTableView1CustomDrawCell(
                dialog.cxGrid1->model()->index(c.row, col("grdColunSelecionado")), option);
            tickAndBox.emplace_back(option.palette.color(QPalette::Text), option.palette.color(QPalette::Base));
        }
        dialog.reject();
    });
    ASSERT_EQ(tickAndBox.size(), std::size(cases));
    for (size_t i = 0; i < tickAndBox.size(); ++i)
        EXPECT_GE(contrast(tickAndBox[i].first, tickAndBox[i].second), 7.0) << cases[i].state;
}

// Regression: the disabled "Localizar" kept its navy caption and looked usable.
TEST(PesquisaGlobal7Report, ADisabledToolbarButtonLooksDisabled)
{
    // The button palettes are checked on a dialog that was never opened: each caption is navy when
    // active and a different colour when disabled.
    TF_PesquisaGlobal7Report dialog;
    const QColor navy(0, 0, 128);
    for (QToolButton *button : { dialog.B_OK, dialog.B_Cancela, dialog.B_Localiza }) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), navy);
        EXPECT_NE(button->palette().color(QPalette::Disabled, QPalette::ButtonText), navy);
    }
}

// columns(n) builds n columns, counting SEL. For example, columns(12) gives SEL plus c1 to c11,
// one more than the eleven grid columns, and the error is expected to mention "(11)". An empty
// errorPart only requires some error text. In every case the dialog must fail before it is shown
// and still reset its parameters and the cursor.
TEST(PesquisaGlobal7Report, FailuresResetTheParameters)
{
    auto columns = [](int count) {
        QString sql = QStringLiteral("select 0 SEL");
        for (int i = 1; i < count; ++i)
            sql += QStringLiteral(", i.descricao c%1").arg(i);
        return sql + QStringLiteral(" from nexor_pec.idade i");
    };
    struct Case
    {
        const char *why;
        QString sql;
        bool multiple;
        bool shown;
        const char *errorPart;
    } cases[] = {
        { "faulty statement", QStringLiteral("select 0 SEL, x.y from no_such_table x"), true, false, "" },
        { "12 columns, tick column included", columns(12), true, false, "(11)" },
        { "11 columns without multiple selection", columns(11), false, false, "(11)" },
        // The one row found on show is accepted; its returned column is null.
        { "null returned value",
            QStringLiteral("select 0 SEL, NULL \"Nada\", i.descricao \"Descrição\" from nexor_pec.idade i "
                           "where i.id_idade = 2"),
            true, false, "nulo" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TF_PesquisaGlobal7Report dialog;
        prepare(dialog, c.sql, c.multiple);
        const ReportOutcome o = openWith(dialog, [&] { dialog.reject(); });
        EXPECT_EQ(o.shown, c.shown);
        EXPECT_FALSE(o.result.has_value());
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.errorPart))) << qPrintable(o.error);
        expectReset(dialog.parametrosPesquisa);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(cursorIsNormal());
    }
}

// Eleven columns fill the grid: the tick column, nine shown columns and the last one in the hidden
// activity column. That gives ten shown columns in all.
TEST(PesquisaGlobal7Report, AsManyColumnsAsTheGridHolds)
{
    // Eleven with the tick column: the last lands in the hidden activity column.
    QString sql = QStringLiteral("select 0 SEL");
    for (int i = 1; i < 11; ++i)
        sql += QStringLiteral(", i.descricao c%1").arg(i);
    sql += QStringLiteral(" from nexor_pec.idade i");
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, sql);
    int shownColumns = 0;
    const ReportOutcome o = openWith(dialog, [&] {
        for (int c = 0; c < TF_PesquisaGlobal7Report::kGridColumns; ++c)
            shownColumns += dialog.cxGrid1->isColumnHidden(c) ? 0 : 1;
        dialog.reject();
    });
    EXPECT_TRUE(o.shown) << qPrintable(o.error);
    EXPECT_EQ(shownColumns, 10);
}

// Without multiple selection the statement has no SEL, and both the tick column and the selection
// panel are hidden. Two Down presses from the first row reach code 3, and Return in the grid
// returns it.
TEST(PesquisaGlobal7Report, SingleSelectionReturnsTheCurrentRow)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog,
        QStringLiteral("select i.id_idade \"Código\", i.descricao \"Descrição\" from nexor_pec.idade i order by 1"),
        false);
    bool tickColumnShown = true, selectionPanelShown = true;
    QStringList shownHeaders;
    const ReportOutcome o = openWith(dialog, [&] {
        tickColumnShown = !dialog.cxGrid1->isColumnHidden(0);
        selectionPanelShown = !dialog.pnlMultiplasSelecao->isHidden();
        for (int c = 0; c < TF_PesquisaGlobal7Report::kGridColumns; ++c) {
            if (!dialog.cxGrid1->isColumnHidden(c))
                shownHeaders << dialog.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
        }
        dialog.cxGrid1->setFocus();
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Down);
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Down);
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Return); // OK
    });
    EXPECT_FALSE(tickColumnShown);
    EXPECT_FALSE(selectionPanelShown);
    EXPECT_EQ(shownHeaders, QStringList({ "Código", "Descrição" }));
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "3" }));
}

// Upper turns the word into '%DENTES%'. "Dente de leite" does not contain it, so four rows are
// found, and Return also moves the focus to the grid. Ticking view row 1 (Quatro dentes, code 3)
// and pressing the keypad Enter returns "3".
TEST(PesquisaGlobal7Report, EnterInTheSearchBoxSearchesAndMovesToTheGrid)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    QStringList found;
    bool gridHasFocus = false;
    const ReportOutcome o = openWith(dialog, [&] {
        typeText(dialog.Word_Search, QStringLiteral("dentes"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        found = columnTexts(dialog.cxGrid1, 2);
        gridHasFocus = dialog.cxGrid1->hasFocus();
        clickTick(dialog.cxGrid1, 1);
        QTest::keyClick(dialog.cxGrid1, Qt::Key_Enter); // the keypad's Enter is OK too
    });
    EXPECT_EQ(found, QStringList({ "Dois dentes", "Quatro dentes", "Seis dentes", "Oito dentes" }));
    EXPECT_TRUE(gridHasFocus);
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "3" }));
}

// View row 1 is ticked, then row 3 is made current with a plain cell click, which sets no tick.
// Inverting gives every row except 1. The clear and select-all buttons leave the current row at 3.
// OK with all five ticked returns every code.
TEST(PesquisaGlobal7Report, SelectionButtons)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    QList<bool> inverted, none, all;
    int currentRow = -1;
    const ReportOutcome o = openWith(dialog, [&] {
        clickTick(dialog.cxGrid1, 1);
        clickCell(dialog.cxGrid1, 3, 2);
        QTest::mouseClick(dialog.b_InverterSelecao, Qt::LeftButton);
        inverted = ticks(dialog);
        QTest::mouseClick(dialog.b_DesmarcarTodos, Qt::LeftButton);
        none = ticks(dialog);
        QTest::mouseClick(dialog.b_SelecionarTodos, Qt::LeftButton);
        all = ticks(dialog);
        currentRow = dialog.cxGrid1->currentIndex().row();
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(inverted, QList<bool>({ true, false, true, true, true }));
    EXPECT_EQ(none, QList<bool>({ false, false, false, false, false }));
    EXPECT_EQ(all, QList<bool>({ true, true, true, true, true }));
    EXPECT_EQ(currentRow, 3);
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "1", "2", "3", "4", "5" }));
}

// Closing the module's connection makes the F3 search fail. The failure gives one error box shown
// without the wait cursor, an empty grid and a dialog that stays open. The connection is reopened
// before the dialog is closed.
TEST(PesquisaGlobal7Report, ASearchFailingShowsTheErrorAndKeepsTheDialog)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    MessageBoxCatcher catcher;
    int rows = -1;
    bool open = false;
    const ReportOutcome o = openWith(dialog, [&] {
        // A lost connection: the next statement fails.
        data::dbConnection().close();
        QTest::keyClick(dialog.Word_Search, Qt::Key_F3);
        rows = dialog.cxGrid1->model()->rowCount();
        open = dialog.isVisible();
        data::dbConnection().open();
        dialog.reject();
    });
    EXPECT_EQ(catcher.texts().size(), 1);
    EXPECT_FALSE(catcher.waitCursorSeen());
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(open);
    EXPECT_TRUE(cursorIsNormal());
    EXPECT_FALSE(o.result.has_value());
}

// The cursor is checked after a search with several rows and after one with none. It is checked
// last after a search that finds one row, which is accepted and closes the dialog.
TEST(PesquisaGlobal7Report, SearchesLeaveTheNormalCursor)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    bool normalAfterSeveralRows = false, normalAfterNone = false;
    const ReportOutcome o = openWith(dialog, [&] {
        QTest::keyClick(dialog.Word_Search, Qt::Key_F3); // several rows: the silent end
        normalAfterSeveralRows = cursorIsNormal();
        typeText(dialog.Word_Search, QStringLiteral("zzz"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_F3);
        normalAfterNone = cursorIsNormal();
        replaceText(dialog.Word_Search, QStringLiteral("oito"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_F3); // one row: accepted
    });
    EXPECT_TRUE(normalAfterSeveralRows);
    EXPECT_TRUE(normalAfterNone);
    EXPECT_TRUE(cursorIsNormal());
    ASSERT_TRUE(o.result.has_value());
    EXPECT_EQ(*o.result, QStringList({ "5" }));
}

// The search word and case option stay on the reused dialog. Its parameters were reset, so it is
// prepared again. The show search of the second opening already uses Lower with "dentes".
TEST(PesquisaGlobal7Report, TheSearchWordAndCaseOptionStayForTheNextUse)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    openWith(dialog, [&] {
        typeText(dialog.Word_Search, QStringLiteral("dentes"));
        QTest::mouseClick(dialog.RadioMinuscula, Qt::LeftButton);
        dialog.reject();
    });
    prepare(dialog, ageLookup());
    QString word, selected;
    bool focused = false;
    openWith(dialog, [&] {
        word = dialog.Word_Search->text();
        focused = dialog.Word_Search->hasFocus();
        selected = dialog.Word_Search->selectedText();
        dialog.reject();
    });
    EXPECT_EQ(word, QStringLiteral("dentes"));
    // Whole, so typing replaces it, wherever the platform gives the box the
    // focus on reopening (Qt 5's offscreen platform on some machines does not).
    if (focused) {
        EXPECT_EQ(selected, QStringLiteral("dentes"));
    }
    EXPECT_TRUE(dialog.RadioMinuscula->isChecked());
    // The show search used them.
    EXPECT_TRUE(dialog.sqlText().contains(QString::fromUtf8("WHERE Lower(\"Descrição\") LIKE '%dentes%' ")));
}

// The loop starts at column 1 to leave out the tick column, whose header is blank. All four
// columns of the wider statement must be shown again.
TEST(PesquisaGlobal7Report, ALaterLookupWithMoreColumnsShowsThemAll)
{
    // The one instance serves every filter: columns hidden for a narrow
    // lookup must come back for a wider one.
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, ageLookup());
    openWith(dialog, [&] { dialog.reject(); });
    prepare(dialog,
        QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.prioridade \"Prioridade\", "
                       "d.tipo_destino \"Tipo\" from nexor_pec.destino_abate d"));
    QStringList headers;
    openWith(dialog, [&] {
        for (int c = 1; c < TF_PesquisaGlobal7Report::kGridColumns; ++c) {
            if (!dialog.cxGrid1->isColumnHidden(c))
                headers << dialog.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
        }
        dialog.reject();
    });
    EXPECT_EQ(headers, QStringList({ "Destino", "Descrição", "Prioridade", "Tipo" }));
}

// The Inativos click searches while the connection is closed and fails with one caught error. A
// later search that finds only China must still be accepted. activateWindow restores activation so
// that keyboard events reach the search box.
TEST(PesquisaGlobal7Report, AFailedSituationSearchDoesNotStopLaterAutoAccept)
{
    TF_PesquisaGlobal7Report dialog;
    prepare(dialog, destinationLookup());
    MessageBoxCatcher catcher;
    const ReportOutcome o = openWith(dialog, [&] {
        data::dbConnection().close(); // the search of the situation click fails
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        data::dbConnection().open();
        // Back from the error display (the offscreen platform does not give
        // the dialog its activation back by itself).
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        typeText(dialog.Word_Search, QStringLiteral("china"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // one row: accepted as usual
    });
    EXPECT_EQ(catcher.texts().size(), 1);
    ASSERT_TRUE(o.result.has_value()) << qPrintable(o.error);
    EXPECT_EQ(*o.result, QStringList({ "CHI" }));
}

} // namespace
