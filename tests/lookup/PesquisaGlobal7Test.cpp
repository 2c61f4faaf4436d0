// The single-choice lookup dialog, on the stand-in database with real widgets
// and events.
#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/TF_PesquisaGlobal7.h"

#include "GridTestSupport.h"
#include "LookupTestSupport.h"
#include "data/GlobalLibrary.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using forms::TF_PesquisaGlobal7;
using namespace lookuptest;

namespace {

// Drives the single-choice lookup dialog through its blocking Open call, scripting user actions
// while it is up and then checking the returned value, the generated SQL, the grid contents and
// the widget state. openWith is the shared path: it attaches a ModalScript whose callback marks
// the outcome as shown and waits for the window to become active before running the test's body,
// then calls Open and keeps either its result or an exception's message. Each test fills a Call
// with Open's arguments, changes only the fields it needs, and ends its body by accepting a row or
// rejecting, so that Open returns.
const QString kAges = QStringLiteral("select i.id_idade \"Código\", i.descricao \"Descrição\" from nexor_pec.idade i");

// What one Open call produced: an invalid result means nothing was chosen, error holds a caught
// exception's text, and shown tells whether the dialog ever reached the script.
struct SingleOutcome
{
    QVariant result;
    QString error;
    bool shown = false;
};

// Open's arguments with the defaults most tests use. Field numbers count from 1, so resultField 1
// returns "Código" and defaultField 2 preselects "Descrição" as the search column.
struct Call
{
    QString sql = kAges;
    int resultField = 1;
    int defaultField = 2;
    int defaultOperator = 3;
    forms::pgStyle style = forms::pgWordSearch;
    QString orderField;
};

// Only std::exception is caught, so any other exception thrown by Open reaches the test itself. An
// empty body just waits for the window, and something else then has to close the dialog.
SingleOutcome openWith(TF_PesquisaGlobal7 &dialog, const Call &call, std::function<void()> body = {})
{
    SingleOutcome outcome;
    ModalScript script(dialog, [&] {
        outcome.shown = true;
        // The wait lets the key, mouse and focus checks in the body reach a window that is really
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (body)
            body();
    });
    try {
        // Open blocks until the dialog closes. When it fails before showing, the callback never
        // runs and shown stays false.
        outcome.result = dialog.Open(
            call.sql, call.resultField, call.defaultField, call.defaultOperator, call.style, call.orderField);
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

// Moves down `rows` rows in the grid and accepts with Enter.
void acceptRow(TF_PesquisaGlobal7 &dialog, int rows)
{
    // The grid gets focus first so the Down and Return keys move its current row and accept it.
    // With rows 0 the first row is accepted.
    dialog.DBGrid1->setFocus();
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Down);
    QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
}

// With operator 1 and nothing typed, all five rows load at once and the wrapper statement keeps
// its WHERE and ORDER BY marker lines empty.
TEST(PesquisaGlobal7, OpenShowsEveryRowWithoutSearching)
{
    TF_PesquisaGlobal7 dialog;
    QString sql;
    QStringList codes, searchColumns;
    bool searchBoxFocused = false;
    Call call;
    call.defaultOperator = 1;
    const SingleOutcome o = openWith(dialog, call, [&] {
        sql = dialog.sqlText();
        codes = columnTexts(dialog.DBGrid1, 0);
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            searchColumns << dialog.ComboBox1->itemText(i);
        // Both current texts are appended after the combo's items, so the expected list is the two
        // columns, then the preselected field, then operator 1 shown as "Iniciado".
        searchColumns << dialog.ComboBox1->currentText() << dialog.ComboBox2->currentText();
        searchBoxFocused = dialog.Word_Search->hasFocus();
        dialog.reject();
    });
    EXPECT_EQ(sql,
        QStringList({ "SELECT * FROM (", kAges, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */" })
            .join(QLatin1Char('\n')));
    EXPECT_EQ(codes, QStringList({ "1", "2", "3", "4", "5" }));
    EXPECT_EQ(searchColumns, QStringList({ "Código", "Descrição", "Descrição", "Iniciado" }));
    EXPECT_TRUE(searchBoxFocused);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pesquisa "));
    EXPECT_FALSE(o.result.isValid());
}

// Each case accepts the second row and checks that the value keeps its column's type: qlonglong
// for the integer code, QString for text, and a midnight QDateTime for the date column.
TEST(PesquisaGlobal7, ReturnsTheValueWithItsDatabaseType)
{
    struct Case
    {
        const char *why;
        QString sql;
        int resultField;
        QVariant expected;
    } cases[] = {
        { "a whole number", kAges, 1, QVariant(qlonglong(2)) },
        { "a text", kAges, 2, QVariant(QStringLiteral("Dois dentes")) },
        { "a date",
            QStringLiteral("select l.sequencia \"Sequência\", l.data \"Data\" from nexor_pec.lote_abate l "
                           "order by l.sequencia"),
            2, QVariant(QDateTime(QDate(2024, 3, 6), QTime(0, 0))) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TF_PesquisaGlobal7 dialog;
        Call call;
        call.sql = c.sql;
        call.resultField = c.resultField;
        const SingleOutcome o = openWith(dialog, call, [&] { acceptRow(dialog, 1); });
        ASSERT_TRUE(o.error.isEmpty()) << qPrintable(o.error);
        // The type is compared separately because QVariant equality alone could accept a value of
        // another type that converts to the same content.
        EXPECT_EQ(o.result.userType(), c.expected.userType()) << o.result.typeName();
        EXPECT_EQ(o.result, c.expected);
    }
}

// "quatro" in the default column with operator 3 becomes an upper-cased LIKE with % on both sides.
// Only row 3 matches, so Enter returns its code at once without accepting in the grid.
TEST(PesquisaGlobal7, ASearchFindingOneRowReturnsItAtOnce)
{
    TF_PesquisaGlobal7 dialog;
    const SingleOutcome o = openWith(dialog, Call {}, [&] {
        typeText(dialog.Word_Search, QStringLiteral("quatro"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(o.result, QVariant(qlonglong(3)));
    EXPECT_TRUE(dialog.sqlText().contains(QString::fromUtf8("WHERE Upper(\"Descrição\") LIKE '%QUATRO%' ")));
    EXPECT_TRUE(cursorIsNormal());
}

// Clicking Cancela, pressing Esc and closing the window each give an invalid result and no error,
// and each leaves the data set closed.
TEST(PesquisaGlobal7, CancellingReturnsNull)
{
    const std::pair<const char *, std::function<void(TF_PesquisaGlobal7 &)>> ways[] = {
        { "Cancela", [](TF_PesquisaGlobal7 &d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); } },
        { "Esc", [](TF_PesquisaGlobal7 &d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); } },
        { "close box", [](TF_PesquisaGlobal7 &d) { d.close(); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.first);
        const auto &close = way.second;
        TF_PesquisaGlobal7 dialog;
        const SingleOutcome o = openWith(dialog, Call {}, [&] { close(dialog); });
        EXPECT_TRUE(o.shown);
        EXPECT_TRUE(o.error.isEmpty());
        EXPECT_FALSE(o.result.isValid());
        EXPECT_FALSE(dialog.dataSet()->isOpen());
    }
}

TEST(PesquisaGlobal7, RowIdIsNeitherShownNorOffered)
{
    // Both the bare rowid and the one aliased "RowId" must be hidden in grid column 0 and left out
    // of the search fields. defaultField is 1 because only the two named columns are offered.
    for (const char *alias : { "", " \"RowId\"" }) {
        SCOPED_TRACE(alias);
        TF_PesquisaGlobal7 dialog;
        Call call;
        call.sql = QStringLiteral("select i.rowid%1, i.id_idade \"Código\", i.descricao \"Descrição\" "
                                  "from nexor_pec.idade i order by i.id_idade")
                       .arg(QString::fromUtf8(alias));
        call.defaultField = 1;
        bool rowIdHidden = false, codeShown = false;
        QStringList searchColumns;
        const SingleOutcome o = openWith(dialog, call, [&] {
            rowIdHidden = dialog.DBGrid1->isColumnHidden(0);
            codeShown = !dialog.DBGrid1->isColumnHidden(1);
            for (int i = 0; i < dialog.ComboBox1->count(); ++i)
                searchColumns << dialog.ComboBox1->itemText(i);
            acceptRow(dialog, 0);
        });
        ASSERT_TRUE(o.error.isEmpty()) << qPrintable(o.error);
        EXPECT_TRUE(rowIdHidden);
        EXPECT_TRUE(codeShown);
        EXPECT_EQ(searchColumns, QStringList({ "Código", "Descrição" }));
        EXPECT_TRUE(o.result.isValid()); // the hidden row id may be what is returned
    }
}

// Sorting by Descrição and then searching "dentes" keeps the sort and drops "Dente de leite".
// Sorting again by Código reorders only the found rows, and the final statement keeps the WHERE
// line while its ORDER BY follows the last title clicked.
TEST(PesquisaGlobal7, SearchKeepsTheSortAndTheSortKeepsTheSearch)
{
    TF_PesquisaGlobal7 dialog;
    QStringList sortedAll, sortedFound, foundByCode;
    QString sql;
    openWith(dialog, Call {}, [&] {
        clickTitle(dialog.DBGrid1, 1); // Descrição
        sortedAll = columnTexts(dialog.DBGrid1, 1);
        typeText(dialog.Word_Search, QStringLiteral("dentes"));
        pressKey(Qt::Key_F3);
        sortedFound = columnTexts(dialog.DBGrid1, 1);
        clickTitle(dialog.DBGrid1, 0); // Código: the found rows only
        foundByCode = columnTexts(dialog.DBGrid1, 1);
        sql = dialog.sqlText();
        dialog.reject();
    });
    EXPECT_EQ(
        sortedAll, QStringList({ "Dente de leite", "Dois dentes", "Oito dentes", "Quatro dentes", "Seis dentes" }));
    EXPECT_EQ(sortedFound, QStringList({ "Dois dentes", "Oito dentes", "Quatro dentes", "Seis dentes" }));
    EXPECT_EQ(foundByCode, QStringList({ "Dois dentes", "Quatro dentes", "Seis dentes", "Oito dentes" }));
    EXPECT_EQ(sql,
        QStringList(
            { "SELECT * FROM (", kAges, ")", "/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE '%DENTES%' ",
                "/* Clausula ORDER BY */", "ORDER BY \"Código\"" })
            .join(QLatin1Char('\n')));
}

// pgSingle hides the search panel and the Localiza button, focuses the grid and disables the
// Pesquisar1 action. F3 then leaves the statement unchanged and raises no message box, and three
// rows down from the first accepts code 4.
TEST(PesquisaGlobal7, BrowseModeHasNoSearchAndEnterAccepts)
{
    TF_PesquisaGlobal7 dialog;
    Call call;
    call.style = forms::pgSingle;
    bool panelHidden = false, localizaHidden = false, gridFocused = false;
    QString sqlBefore, sqlAfterF3;
    MessageBoxCatcher catcher;
    const SingleOutcome o = openWith(dialog, call, [&] {
        panelHidden = dialog.Panel1->isHidden();
        localizaHidden = dialog.B_Localiza->isHidden();
        gridFocused = dialog.DBGrid1->hasFocus();
        sqlBefore = dialog.sqlText();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_F3); // nothing
        sqlAfterF3 = dialog.sqlText();
        acceptRow(dialog, 3);
    });
    EXPECT_TRUE(panelHidden);
    EXPECT_TRUE(localizaHidden);
    EXPECT_TRUE(gridFocused);
    EXPECT_FALSE(dialog.Pesquisar1->isEnabled());
    EXPECT_EQ(sqlAfterF3, sqlBefore);
    EXPECT_TRUE(catcher.texts().isEmpty());
    EXPECT_EQ(o.result, QVariant(qlonglong(4)));
}

TEST(PesquisaGlobal7, DoubleClickReturnsTheClickedRow)
{
    TF_PesquisaGlobal7 dialog;
    // Row index 4 is the fifth row, whose code is 5.
    const SingleOutcome o = openWith(dialog, Call {}, [&] { doubleClickCell(dialog.DBGrid1, 4, 1); });
    EXPECT_EQ(o.result, QVariant(qlonglong(5)));
}

// The order field is trimmed of spaces, tabs and line breaks, then quoted into the first ORDER BY,
// so the rows start out sorted by description.
TEST(PesquisaGlobal7, OrderFieldGivesTheFirstOrder)
{
    TF_PesquisaGlobal7 dialog;
    Call call;
    call.orderField = QStringLiteral(" \tDescrição \r\n");
    QStringList shown;
    openWith(dialog, call, [&] {
        shown = columnTexts(dialog.DBGrid1, 1);
        dialog.reject();
    });
    EXPECT_TRUE(dialog.sqlText().endsWith(QString::fromUtf8("/* Clausula ORDER BY */\nORDER BY \"Descrição\"")));
    EXPECT_EQ(shown, QStringList({ "Dente de leite", "Dois dentes", "Oito dentes", "Quatro dentes", "Seis dentes" }));
}

// A bad statement and a bad order column both fail inside Open before the dialog appears. The
// exception reaches the caller and the cursor is back to normal.
TEST(PesquisaGlobal7, OpenErrorsReachTheCallerWithoutTheDialog)
{
    struct Case
    {
        const char *why;
        Call call;
    } cases[] = {
        { "faulty statement",
            Call { QStringLiteral("select x from no_such_table"), 1, 2, 3, forms::pgWordSearch, {} } },
        { "faulty order field", Call { kAges, 1, 2, 3, forms::pgWordSearch, QStringLiteral("NO_SUCH_COLUMN") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TF_PesquisaGlobal7 dialog;
        const SingleOutcome o = openWith(dialog, c.call, [&] { dialog.reject(); });
        EXPECT_FALSE(o.shown);
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_TRUE(cursorIsNormal());
    }
}

// Closing the connection inside the body makes the F3 search and the title sort fail. Each must
// show exactly one message, with no wait cursor still up while it shows, leave the grid with zero
// rows and keep the dialog open.
TEST(PesquisaGlobal7, FailingSearchOrSortShowsTheErrorAndKeepsTheDialog)
{
    const std::pair<const char *, std::function<void(TF_PesquisaGlobal7 &)>> actions[] = {
        { "search", [](TF_PesquisaGlobal7 &) { pressKey(Qt::Key_F3); } },
        { "title click", [](TF_PesquisaGlobal7 &d) { clickTitle(d.DBGrid1, 1); } },
    };
    for (const auto &action : actions) {
        SCOPED_TRACE(action.first);
        const auto &act = action.second;
        TF_PesquisaGlobal7 dialog;
        MessageBoxCatcher catcher;
        int rows = -1;
        bool open = false;
        openWith(dialog, Call {}, [&] {
            data::dbConnection().close(); // a lost connection
            act(dialog);
            rows = dialog.DBGrid1->model()->rowCount();
            open = dialog.isVisible();
            // The connection is reopened before rejecting so the next case and later tests find it
            // open.
            data::dbConnection().open();
            dialog.reject();
        });
        EXPECT_EQ(catcher.texts().size(), 1);
        EXPECT_FALSE(catcher.waitCursorSeen());
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(open);
        EXPECT_TRUE(cursorIsNormal());
    }
}

// Localiza is enabled only while the search box holds text. One backspace after typing "x" empties
// it and disables the button again.
TEST(PesquisaGlobal7, LocalizarEnabledOnlyWithAWord)
{
    TF_PesquisaGlobal7 dialog;
    bool before = true, typed = false, cleared = true;
    openWith(dialog, Call {}, [&] {
        before = dialog.B_Localiza->isEnabled();
        typeText(dialog.Word_Search, QStringLiteral("x"));
        typed = dialog.B_Localiza->isEnabled();
        QTest::keyClick(dialog.Word_Search, Qt::Key_Backspace);
        cleared = dialog.B_Localiza->isEnabled();
        dialog.reject();
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(typed);
    EXPECT_FALSE(cleared);
}

} // namespace
