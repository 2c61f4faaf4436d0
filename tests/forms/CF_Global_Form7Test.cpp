// Base window: Enter-key navigation in edits, multi-line edits and the data
// grid, the key-press event's in-and-out character, the toolbar strip.
#include "forms/CF_Global_Form7.h"
#include "FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <memory>

using forms::TCF_Global_Form7;
using formstest::showActive;

namespace {

// A base window with controls in tab order: a line edit, a multi-line edit,
// a grid of 2 rows x 3 columns, another line edit, and a default button that
// an Enter reaching the window must never click.
struct Window
{
    TCF_Global_Form7 form;
    QLineEdit *edit1 = new QLineEdit(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);
    QTableWidget *grid = new QTableWidget(2, 3, &form);
    QLineEdit *edit2 = new QLineEdit(&form);
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &form);

    Window()
    {
        edit1->setGeometry(10, 50, 100, 21);
        memo->setGeometry(10, 80, 100, 60);
        grid->setGeometry(120, 50, 300, 120);
        edit2->setGeometry(10, 150, 100, 21);
        button->setGeometry(10, 180, 75, 25);
        button->setDefault(true);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    }
};

} // namespace

TEST(CF_Global_Form7, WindowAndToolbarStripAsDefined)
{
    TCF_Global_Form7 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.size(), QSize(615, 335));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // fixed border
    EXPECT_EQ(form.font().pointSize(), 8);

    const struct
    {
        const char *name;
        QRect geometry; // in the parent's coordinates
    } strip[] = {
        { "Panel_ToolBar", QRect(0, 0, 615, 37) },
        { "Bevel_Panel", QRect(0, 34, 615, 3) },
        { "Panel_TopToolBar", QRect(0, 0, 615, 5) },
        { "ToolBar1", QRect(0, 5, 615, 30) },
        { "Template_Separator1", QRect(0, 0, 4, 30) },
        { "Panel_Separator_1", QRect(4, 4, 1, 26) },
    };
    for (const auto &s : strip) {
        auto *w = form.findChild<QWidget *>(QLatin1String(s.name));
        ASSERT_NE(w, nullptr) << s.name;
        EXPECT_EQ(w->geometry(), s.geometry) << s.name;
    }
    EXPECT_EQ(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));

    // A derived window's size carries the strip along.
    form.setClientSize(560, 502);
    EXPECT_EQ(form.size(), QSize(560, 502));
    EXPECT_EQ(form.Panel_ToolBar->width(), 560);
    EXPECT_EQ(form.Bevel_Panel->geometry(), QRect(0, 34, 560, 3));
}

// Regression: the bevel under the toolbar draws its dark line on its first
// row, and ToolBar1's white background, stacked above it, hid that row.
TEST(CF_Global_Form7, NothingCoversTheSeparatorUnderTheToolbar)
{
    TCF_Global_Form7 form;
    const QObjectList stacked = form.Panel_ToolBar->children(); // bottom to top
    const qsizetype bevel = stacked.indexOf(form.Bevel_Panel);
    ASSERT_GE(bevel, 0);
    for (qsizetype i = bevel + 1; i < stacked.size(); ++i) {
        const auto *above = qobject_cast<const QWidget *>(stacked.at(i));
        if (above && !above->isHidden()) {
            EXPECT_FALSE(above->geometry().intersects(form.Bevel_Panel->geometry())) << qPrintable(above->objectName());
        }
    }
    EXPECT_NE(form.Bevel_Panel->palette().color(QPalette::Dark), QColor(Qt::white)) << "a line that shows on white";
}

TEST(CF_Global_Form7, EnterInAnEditMovesOnAndTypesNothing)
{
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        Window w;
        ASSERT_TRUE(showActive(w.form));
        QSignalSpy defaultClicks(w.button, &QPushButton::clicked);
        w.edit1->setFocus();
        QTest::keyClicks(w.edit1, QStringLiteral("ab"));
        QTest::keyClick(w.edit1, key);
        EXPECT_EQ(w.edit1->text(), QStringLiteral("ab"));
        EXPECT_EQ(QApplication::focusWidget(), w.memo);
        EXPECT_EQ(defaultClicks.count(), 0);
    }
}

TEST(CF_Global_Form7, EnterInAMultiLineEditMovesOnWithoutANewLine)
{
    // Both kinds of multi-line edit; the next control in tab order follows each.
    Window w;
    QTextEdit *rich = new QTextEdit(&w.form);
    rich->setGeometry(430, 50, 100, 60);
    QWidget::setTabOrder(w.edit2, rich);
    ASSERT_TRUE(showActive(w.form));

    w.memo->setFocus();
    QTest::keyClicks(w.memo, QStringLiteral("linha"));
    QTest::keyClick(w.memo, Qt::Key_Return);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("linha"));
    EXPECT_EQ(w.memo->blockCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.grid);

    rich->setFocus();
    QTest::keyClicks(rich, QStringLiteral("x"));
    QTest::keyClick(rich, Qt::Key_Return);
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("x"));
    EXPECT_NE(QApplication::focusWidget(), rich);
}

TEST(CF_Global_Form7, EnterInTheGridStepsItsColumnAndWrapsAfterTheLast)
{
    const struct
    {
        const char *why;
        int row, column; // current cell before Enter; column -1: none
        int hidden; // hidden column, -1 none
        int expectedRow, expectedColumn;
    } cases[] = {
        { "first to second", 1, 0, -1, 1, 1 },
        { "middle to last", 0, 1, -1, 0, 2 },
        { "last back to first", 1, 2, -1, 1, 0 },
        { "hidden column skipped", 0, 0, 1, 0, 2 },
        { "no current cell: the grid stands on the first column", -1, -1, -1, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Window w;
        if (c.hidden >= 0)
            w.grid->setColumnHidden(c.hidden, true);
        ASSERT_TRUE(showActive(w.form));
        QSignalSpy defaultClicks(w.button, &QPushButton::clicked);
        w.grid->setFocus();
        if (c.row >= 0)
            w.grid->setCurrentCell(c.row, c.column);
        else
            w.grid->selectionModel()->clearCurrentIndex();
        QSignalSpy activated(w.grid, &QAbstractItemView::activated);

        QTest::keyClick(w.grid, Qt::Key_Return);

        EXPECT_EQ(w.grid->currentRow(), c.expectedRow);
        EXPECT_EQ(w.grid->currentColumn(), c.expectedColumn);
        EXPECT_EQ(QApplication::focusWidget(), w.grid);
        // The key was left for the grid, which saw it on the new cell.
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0).toModelIndex().column(), c.expectedColumn);
        EXPECT_EQ(defaultClicks.count(), 0);
    }
}

TEST(CF_Global_Form7, EnterWhileEditingAGridCellKeepsTheTextAndSteps)
{
    Window w;
    ASSERT_TRUE(showActive(w.form));
    w.grid->setFocus();
    w.grid->setCurrentCell(0, 0);
    w.grid->editItem(w.grid->item(0, 0));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, w.grid);
    ASSERT_TRUE(w.grid->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("novo"));

    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(w.grid->item(0, 0)->text(), QStringLiteral("novo"));
    EXPECT_EQ(w.grid->currentColumn(), 1);
    EXPECT_TRUE(w.grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.grid);
}

TEST(CF_Global_Form7, EscapeAndOtherKeysPassUnhandled)
{
    Window w;
    ASSERT_TRUE(showActive(w.form));
    w.edit1->setFocus();
    QTest::keyClick(w.edit1, Qt::Key_Escape);
    EXPECT_TRUE(w.form.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.edit1);
    QTest::keyClick(w.edit1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
}

namespace {

// A derived window whose key-press event upper-cases letters and swallows '#',
// as derived windows of this family do with the in-and-out character.
class UpperCaseWindow : public TCF_Global_Form7
{
protected:
    void FormKeyPress(QObject *Sender, QChar &Key) override
    {
        if (Key == QLatin1Char('#'))
            Key = QChar();
        else if (Key.isLower())
            Key = Key.toUpper();
        TCF_Global_Form7::FormKeyPress(Sender, Key);
    }
};

} // namespace

TEST(CF_Global_Form7, DerivedKeyPressReplacesOrConsumesTheCharacter)
{
    UpperCaseWindow form;
    auto *edit = new QLineEdit(&form);
    auto *next = new QLineEdit(&form);
    edit->setGeometry(10, 50, 100, 21);
    next->setGeometry(10, 80, 100, 21);
    ASSERT_TRUE(showActive(form));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab#1"));
    EXPECT_EQ(edit->text(), QStringLiteral("AB1"));
    QTest::keyClick(edit, Qt::Key_Return); // the base behaviour still follows
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST(CF_Global_Form7, KeysOfAnotherWindowAreNotPreviewed)
{
    // Two live windows: only the one holding the focused control handles its
    // keys. The other window is made last, so its preview runs first.
    Window w;
    Window other;
    ASSERT_TRUE(showActive(w.form));
    w.edit1->setFocus();
    QTest::keyClick(w.edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_FALSE(other.memo->hasFocus());
}
