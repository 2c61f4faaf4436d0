// The numeric edit of the page-number box: reading and writing the value,
// the grouped display, the typing rules and the range test, with real keys.
#include "PreviewTestSupport.h"

#include "platform/widgets/TNumEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using platform::widgets::TNumEdit;
using namespace previewtest;

namespace {

// A window with the edit between two plain edits, Brazilian separators.
class NumEditTest : public ::testing::Test
{
protected:
    // The window holds a plain edit before and one after the TNumEdit, so Tab moves focus into and
    // out of it with real key events. Focus starts on `before`, and each test then enters the edit
    // through enter().
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        edit = new TNumEdit(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        // The tests below read ',' as the decimal separator and '.' as the grouping one. For
        // example, "1.234,56" gives 1234.56 and 1234567.89 is shown as "1.234.567,89".
        edit->setSeparators(QLatin1Char(','), QLatin1Char('.'));
        // Key clicks go to the focused widget, so the window must be shown and active before any
        // focus is set.
        ASSERT_TRUE(showActive(window));
        before->setFocus();
        // Focus may arrive only after the window is activated, so waitFor polls instead of
        // checking once.
        ASSERT_TRUE(waitFor([this] { return before->hasFocus(); }));
    }

    // A Tab from `before` gives the edit a keyboard focus-in. That is the path that emits
    // `entered` and selects the text.
    void enter()
    {
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
    }

    // The window owns the three edits as its children. The pointers below do not own them.
    QWidget window;
    QLineEdit *before = nullptr;
    TNumEdit *edit = nullptr;
    QLineEdit *after = nullptr;
};

// One parse case: the text that is set, the value expected from value(), and a reason printed when
// the check fails.
struct ReadCase
{
    const char *text;
    double value;
    const char *why;
};

TEST_F(NumEditTest, ValueTakesTheDigitsAndTheFirstDecimalSeparator)
{
    // Traces from the table: in "1,2,3" the first ',' is the decimal point and the later ones are
    // dropped, giving 1.23. In "12-3" a minus that is not first is dropped, giving 123.
    const ReadCase cases[] = {
        { "1.234,56", 1234.56, "grouping dots ignored" },
        { "-12", -12, "leading minus" },
        { "", 0, "no digit" },
        { "abc", 0, "no digit" },
        { "-", 0, "a sign alone" },
        { "12-3", 123, "a minus inside is ignored" },
        { "x-5", 5, "minus not first" },
        { "1,2,3", 1.23, "only the first separator counts" },
        { ",5", 0.5, "separator first" },
        { "2147483648", 2147483648.0, "beyond 32 bits still reads" },
    };
    for (const ReadCase &c : cases) {
        // The text is set while the edit has no focus. value() parses whatever text it holds.
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit->value(), c.value) << c.text << ": " << c.why;
    }
}

TEST_F(NumEditTest, SettingTheValueWritesFixedPointTextAndDisplaysItGrouped)
{
    edit->setDecimals(2);
    // With 2 decimals, 1234567.891 is written as "1234567,89". text() never carries grouping; only
    // formattedText() does.
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,89"));
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1.234.567,89"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1234567,89"));
    // -0.001 rounds to 0,00, and the expected text has no minus.
    edit->setValue(-0.001);
    EXPECT_EQ(edit->text(), QStringLiteral("0,00")) << "no sign on a value that rounds to zero";
    edit->setDecimals(0);
    edit->setValue(3);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    // The alignment is checked after the setters to show that none of them changed it.
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << "right-aligned when created";
}

TEST_F(NumEditTest, GainingTheFocusShowsThePlainValueWhollySelected)
{
    edit->setDecimals(2);
    edit->setValue(1234.5);
    // The spy is made before enter() so that the single focus-in is counted.
    QSignalSpy entered(edit, &TNumEdit::entered);
    enter();
    // On entry the text is the plain fixed-point value with no grouping dots, and all of it is
    // selected.
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(entered.count(), 1);
    // Setting the value while focused selects it again.
    QTest::keyClick(edit, Qt::Key_End);
    // End has cleared the selection, so the check shows that setValue while focused selects the
    // new text again.
    edit->setValue(7);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,00"));
}

TEST_F(NumEditTest, AClickIntoTheBoxWithoutFocusSelectsEverything)
{
    edit->setDecimals(0);
    edit->setValue(12345);
    // The click lands near the left edge, halfway down. The first click gives focus and selects
    // everything; the second click, at 116, places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12345"));
    // Once focused, a click places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

TEST_F(NumEditTest, OnlyDigitsSignAndSeparatorsAreTyped)
{
    edit->setDecimals(2);
    edit->setValue(0);
    enter();
    // The spy starts after enter(), so only the keys pressed below are counted.
    QSignalSpy refused(edit, &TNumEdit::keyRefused);
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter is refused like a letter or a blank, so it does not finish the edit here.
    EXPECT_EQ(refused.count(), 3) << "letter, blank and Enter beep";
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // The full stop is taken as the decimal separator and written as ',', giving "12,5" after the
    // 5.
    QTest::keyClick(edit, Qt::Key_Period); // full stop: the user's decimal separator
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    // The two Backspaces remove '5' and ',', leaving "12". The comma key then gives "12,".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("12,"));
    // The count is unchanged, so both the period and the comma were accepted.
    EXPECT_EQ(refused.count(), 3);
    // Clipboard keys work.
    QTest::keyClick(edit, Qt::Key_Home);
    // Shift+End from Home selects all of "12,". It is copied, and the paste at the end appends it,
    // giving "12,12,".
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keySequence(edit, QKeySequence::Copy);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(edit->text(), QStringLiteral("12,12,"));
    // Copy and paste shortcuts never count as refused keys.
    EXPECT_EQ(refused.count(), 3);
}

TEST_F(NumEditTest, NoDecimalSeparatorWithoutDecimals)
{
    edit->setDecimals(0);
    edit->setValue(4);
    enter();
    QTest::keyClick(edit, Qt::Key_End);
    QSignalSpy refused(edit, &TNumEdit::keyRefused);
    // With 0 decimals both separator keys are refused, and the text stays "4".
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
}

TEST_F(NumEditTest, TheMinusSignTogglesTheSignKeepingTheCaretAmongTheDigits)
{
    edit->setDecimals(0);
    edit->setValue(31);
    enter();
    QTest::keyClick(edit, Qt::Key_End);
    // In "31" the caret sits at 1, between the digits. The minus prepends the sign and moves the
    // caret to 2, so it stays between 3 and 1.
    QTest::keyClick(edit, Qt::Key_Left); // between 3 and 1
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-31"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    // A second minus removes the sign and the caret goes back to 1.
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("31"));
    EXPECT_EQ(edit->cursorPosition(), 1);
    // Wholly selected: the sign replaces the text.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    // A zero value keeps no sign.
    edit->setText(QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST_F(NumEditTest, NothingButTheSignBeforeTheSignOfANegativeValue)
{
    edit->setDecimals(2);
    edit->setValue(-3);
    enter();
    // Home puts the caret before the '-' of "-3,00". A digit or separator there is refused.
    QTest::keyClick(edit, Qt::Key_Home);
    QSignalSpy refused(edit, &TNumEdit::keyRefused);
    QTest::keyClick(edit, Qt::Key_5);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(edit->text(), QStringLiteral("-3,00"));
    // The minus removes the sign, leaving the caret at 0. The 5 then lands in front, giving
    // "53,00".
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("3,00"));
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), QStringLiteral("53,00")) << "a positive value takes digits anywhere";
}

TEST_F(NumEditTest, LeavingOutsideTheRangeKeepsTheFocusAndRunsNoExit)
{
    edit->setDecimals(0);
    edit->setMinValue(1);
    edit->setMaxValue(10);
    // setValue takes 20 even though the range is 1 to 10. The range is tested only when the edit
    // is left.
    edit->setValue(20);
    enter();
    QSignalSpy outOfRange(edit, &TNumEdit::outOfRange);
    QSignalSpy exited(edit, &TNumEdit::exited);
    // The Tab out with 20 emits outOfRange once and does not emit exited.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(outOfRange.count(), 1);
    // Focus may come back asynchronously, so this waits. The value is then selected again so that
    // typing replaces it.
    ASSERT_TRUE(waitFor([this] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("20"));
    EXPECT_EQ(exited.count(), 0);
    // The typed 7 replaces the selected "20" and lies inside 1 to 10, so the next Tab leaves and
    // emits exited.
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(outOfRange.count(), 1);
}

TEST_F(NumEditTest, BothBoundsZeroMeansNoRange)
{
    // Neither bound is set, so no range test runs, and even -999999 leaves normally.
    edit->setDecimals(0);
    edit->setValue(-999999);
    enter();
    QSignalSpy outOfRange(edit, &TNumEdit::outOfRange);
    QSignalSpy exited(edit, &TNumEdit::exited);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(outOfRange.count(), 0);
    EXPECT_EQ(exited.count(), 1);
}

TEST_F(NumEditTest, AnotherWindowTakingTheKeyboardIsNeitherExitNorEnter)
{
    enter();
    QSignalSpy entered(edit, &TNumEdit::entered);
    QSignalSpy exited(edit, &TNumEdit::exited);
    // A second active window takes the keyboard from the edit's window without any Tab.
    QWidget other;
    ASSERT_TRUE(showActive(other));
    // Reactivating the window returns focus to the edit. Neither the loss nor the return may emit
    // exited or entered.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exited.count(), 0);
    EXPECT_EQ(entered.count(), 0);
}

} // namespace
