// The small shared pieces of the windows: the slot guard with the error
// display and the silent abort, the wait cursor, the Portuguese message boxes.
#include "PreviewTestSupport.h"

#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <stdexcept>

using namespace platform::widgets;
using namespace previewtest;

namespace {

// guardedSlot runs the lambda, catches the exception, returns false, and shows the exception's
// text exactly once.
TEST(GuardedSlot, AnErrorReachesTheErrorDisplayOnce)
{
    MessageBoxCatcher boxes;
    bool after = false;
    const bool completed = guardedSlot(nullptr, [&] {
        throw std::runtime_error("ORA-01017: usuário/senha inválidos");
        // This line is never reached: the throw ends the lambda, so `after` stays false.
        after = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes.texts(), QStringList { QStringLiteral("ORA-01017: usuário/senha inválidos") });
}

TEST(GuardedSlot, ASilentAbortShowsNothing)
{
    MessageBoxCatcher boxes;
    // SilentAbort also yields false but shows no box. A slot that does not throw yields true.
    EXPECT_FALSE(guardedSlot(nullptr, [] { throw SilentAbort(); }));
    EXPECT_TRUE(guardedSlot(nullptr, [] {}));
    // The short wait gives any box queued for later time to appear before the check.
    QTest::qWait(20);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(WaitCursor, RestoresTheCursorAlsoOnErrors)
{
    // No override cursor is set at the start, so a null cursor at 379 shows that WaitCursor's
    // destructor removed its own cursor during unwinding.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        WaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("falha");
    } catch (const std::runtime_error &) { }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Presses the button with `caption` in the next message box and keeps what it showed.
struct BoxAnswer
{
    QString caption;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A message box runs modally inside the call under test, so the answer comes from this timer
    // firing in the box's event loop.
    QTimer timer;

    explicit BoxAnswer(const QString &press)
        : caption(press)
    {
        // The timer polls every 5 ms until a visible message box appears.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                // The text, icon and every button caption are recorded before pressing, so the
                // test can check them after the call returns.
                text = box->text();
                icon = box->icon();
                for (QAbstractButton *button : box->buttons())
                    buttons << button->text();
                for (QAbstractButton *button : box->buttons()) {
                    // Captions are compared as displayed, including the mnemonic '&', as in
                    // "&Sim".
                    if (button->text() == caption)
                        button->click();
                }
                // Polling stops after the first visible box, so each BoxAnswer answers one box.
                timer.stop();
            }
        });
        timer.start();
    }
};

TEST(Messages, WarningWithAnOkButton)
{
    BoxAnswer answer(QStringLiteral("OK"));
    showWarning(nullptr, QStringLiteral("Informe a data do abate."));
    EXPECT_EQ(answer.text, QStringLiteral("Informe a data do abate."));
    EXPECT_EQ(answer.icon, QMessageBox::Warning);
    EXPECT_EQ(answer.buttons, QStringList { QStringLiteral("OK") });
}

TEST(Messages, ConfirmationAnsweredSimOrNao)
{
    {
        BoxAnswer answer(QStringLiteral("&Sim"));
        // Pressing "&Sim" makes confirm return true; pressing "&Não" below makes it return false.
        EXPECT_TRUE(confirm(nullptr, QStringLiteral("Deseja continuar?")));
        EXPECT_EQ(answer.icon, QMessageBox::Question);
        EXPECT_TRUE(answer.buttons.contains(QStringLiteral("&Não")));
    }
    {
        BoxAnswer answer(QStringLiteral("&Não"));
        EXPECT_FALSE(confirm(nullptr, QStringLiteral("Deseja continuar?")));
    }
}

} // namespace
