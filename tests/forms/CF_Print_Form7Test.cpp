// Base print window: toolbar and menu as defined, the command guard, the
// button as sender from every road, a button without a command, Sair.
#include "forms/CF_Print_Form7.h"
#include "FormsTestSupport.h"
#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QToolButton>
#include <functional>
#include <stdexcept>
#include <vector>

using forms::TCF_Print_Form7;
using formstest::MessageBoxCatcher;
using formstest::postClick;
using formstest::showActive;

namespace {

// A print window that supplies only the Visualiza command, by declaring its
// own B_VisualizaClick; what the command does is up to each test.
class VisualizaWindow : public TCF_Print_Form7
{
public:
    // Gives the window one named edit whose focus exits this window counts through its own event
    // filter, so tests can tell whether the edit lost focus before a command started.
    VisualizaWindow()
    {
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtNome"));
        edit->setGeometry(10, 50, 100, 21);
        edit->installEventFilter(this);
    }

    // Counts each FocusOut of the edit, whether or not its text changed, and then hands every
    // event on to the inherited filter so the base window's own filtering still runs.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The edit's exit handling: focus leaving it, edited or not.
        if (watched == edit && event->type() == QEvent::FocusOut)
            ++exits;
        return TCF_Print_Form7::eventFilter(watched, event);
    }

    // Records, at the moment the command starts, the sender, whether botaoClicado() is up and how
    // many edit exits have happened; tests compare these vectors entry by entry, one entry per
    // command that reached this override.
    void B_VisualizaClick(QObject *Sender) override
    {
        senders.push_back(Sender);
        guardUp.push_back(botaoClicado());
        exitsSeen.push_back(exits);
        // With no command set, the call only records; tests that need a modal window, an exception
        // or a guard check install one.
        if (command)
            command(Sender);
    }

    QLineEdit *edit = nullptr;
    int exits = 0; // exit handling of the edit
    // Empty by default, which keeps the override a pure recorder.
    std::function<void(QObject *)> command;
    std::vector<QObject *> senders;
    // Kept as its own vector so a test can check the guard for every road, not just the last one.
    std::vector<bool> guardUp; // botaoClicado() as each command saw it
    std::vector<int> exitsSeen; // exits as each command saw them
};

// A print window that binds one handler to both buttons and tells them apart
// by the sender, as the report window does.
class SharedHandlerWindow : public TCF_Print_Form7
{
public:
    // Routes B_Imprime's click to the same override as B_Visualiza, so one handler serves both
    // buttons and must tell them apart by sender.
    SharedHandlerWindow()
    {
        setOnClick(B_Imprime, [this](QObject *sender) { B_VisualizaClick(sender); });
    }
    void B_VisualizaClick(QObject *Sender) override
    {
        TCF_Print_Form7::B_VisualizaClick(Sender); // the inherited one does nothing
        (Sender == B_Visualiza ? visualiza : Sender == B_Imprime ? imprime : other)++;
        if (command)
            command(Sender);
    }
    int visualiza = 0, imprime = 0, other = 0;
    std::function<void(QObject *)> command;
};

} // namespace

TEST(CF_Print_Form7, ToolbarAndMenuAsDefined)
{
    // A plain base print window with nothing derived, so everything checked here comes from the
    // base definition.
    TCF_Print_Form7 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(w.size(), QSize(481, 199));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);

    const struct
    {
        const char *name;
        int left;
        const char *caption;
        const char *hint;
    } buttons[] = {
        { "B_Visualiza", 5, "&Visualiza", "Exibir o relatório em vídeo" },
        { "B_Imprime", 70, "&Imprime", "Imprimir o relatório" },
        { "B_Sair", 143, "&Sair", "Fechar a janela" },
    };
    for (const auto &b : buttons) {
        auto *button = w.findChild<QToolButton *>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->parentWidget(), w.ToolBar1);
        // Every button sits at top 2 with size 65x26; only the left edge differs, and the table
        // gives it.
        EXPECT_EQ(button->geometry(), QRect(b.left, 2, 65, 26)) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << b.name;
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    }
    ASSERT_NE(w.findChild<QWidget *>(QStringLiteral("Template_Separator2")), nullptr);
    EXPECT_EQ(w.Template_Separator2->geometry(), QRect(135, 2, 8, 26));

    ASSERT_NE(w.findChild<QPrintDialog *>(QStringLiteral("PrintDialog1")), nullptr);
    EXPECT_TRUE(w.PrintDialog1->testOption(QAbstractPrintDialog::PrintPageRange));

    auto *menu = w.findChild<QMenu *>(QStringLiteral("Print_PopupMenu"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> items = menu->actions();
    // Four items, counting the separator N2, which is checked as a separator after the loop.
    ASSERT_EQ(items.size(), 4);
    // Shortcut codes of the original: Ctrl (16384) plus the key's code.
    const struct
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    } expected[] = {
        { "Visualiza1", "&Visualiza", QKeySequence(QStringLiteral("Ctrl+I"), QKeySequence::PortableText) },
        { "Imprime1", "&Imprime", QKeySequence(QStringLiteral("Ctrl+P"), QKeySequence::PortableText) },
        { "N2", "-", QKeySequence() },
        { "Sair1", "&Sair", QKeySequence(QStringLiteral("Ctrl+F4"), QKeySequence::PortableText) },
    };
    // Items are compared by position, so menu order matters as much as names and shortcuts.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->objectName(), QLatin1String(expected[i].name));
        EXPECT_EQ(items[i]->text(), QLatin1String(expected[i].caption));
        EXPECT_EQ(items[i]->shortcut(), expected[i].shortcut) << expected[i].name;
    }
    EXPECT_TRUE(items[2]->isSeparator());
    // While no command is running, the guard is down.
    EXPECT_EQ(w.botaoClicado(), false);
}

TEST(CF_Print_Form7, CommandGetsTheGuardAndTheButtonFromEveryRoad)
{
    VisualizaWindow w;
    ASSERT_TRUE(showActive(w));
    w.attachPopupMenu(&w);

    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton); // mouse
    w.Visualiza1->trigger(); // menu item
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier); // menu shortcut
    // Alt+V clicks the button through its caption's accelerator, which animates the click and
    // finishes it later, so its command may not have run yet when keyClick returns.
    QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier); // the caption's accelerator (an animated click)
    // Waits up to 100 rounds of 10 ms, about one second, for the fourth command to arrive, and
    // stops early once it has.
    for (int i = 0; i < 100 && w.senders.size() < 4; ++i)
        QTest::qWait(10);

    ASSERT_EQ(w.senders.size(), 4u);
    for (QObject *s : w.senders)
        EXPECT_EQ(s, w.B_Visualiza);
    for (bool up : w.guardUp)
        EXPECT_TRUE(up);
    // Once all four commands have ended, the guard is down again.
    EXPECT_FALSE(w.botaoClicado());
}

TEST(CF_Print_Form7, MenuShortcutsActOnlyWhereTheMenuIsAttached)
{
    VisualizaWindow w;
    ASSERT_TRUE(showActive(w));
    // No menu is attached yet, so the shortcut must start nothing.
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(w.senders.empty());
    w.attachPopupMenu(w.edit);
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_I, Qt::ControlModifier);
    // Attached to the focused edit, the same key now reaches the command exactly once.
    EXPECT_EQ(w.senders.size(), 1u);
}

TEST(CF_Print_Form7, OneHandlerServesBothButtonsAndTellsThemApart)
{
    SharedHandlerWindow w;
    ASSERT_TRUE(showActive(w));
    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
    w.Imprime1->trigger();
    EXPECT_EQ(w.visualiza, 1);
    // Two for Imprime: the mouse click and the Imprime1 menu item both arrive with B_Imprime as
    // the sender.
    EXPECT_EQ(w.imprime, 2);
    EXPECT_EQ(w.other, 0);
}

TEST(CF_Print_Form7, FocusLeavesTheActiveControlBeforeTheCommand)
{
    VisualizaWindow w;
    ASSERT_TRUE(showActive(w));
    w.edit->setFocus();
    QTest::keyClicks(w.edit, QStringLiteral("abc"));
    ASSERT_EQ(w.exits, 0);
    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(w.exitsSeen.size(), 1u);
    // An exit count of one seen by the command shows that focus left the edit before the command
    // began.
    EXPECT_EQ(w.exitsSeen[0], 1); // the edit's exit ran before the command started
    // After the click, no control of the window holds the focus.
    EXPECT_EQ(w.focusWidget(), nullptr);
}

TEST(CF_Print_Form7, ImprimeWithoutItsOwnCommandOnlyTakesTheFocus)
{
    MessageBoxCatcher boxes;
    VisualizaWindow w;
    ASSERT_TRUE(showActive(w));
    w.edit->setFocus();
    QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
    w.Imprime1->trigger();
    // Only the first Imprime road takes focus from the edit; the menu item finds nothing focused,
    // so the exit count stays at one.
    EXPECT_EQ(w.exits, 1);
    EXPECT_TRUE(w.senders.empty());
    EXPECT_FALSE(w.edit->hasFocus());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.botaoClicado());
    // Without its own command, Imprime shows no message and leaves the window open.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(CF_Print_Form7, SecondCommandWhileOneRunsEndsSilently)
{
    // The running command opens a modal window; meanwhile the event loop
    // delivers a second command by each road.
    const struct
    {
        const char *road;
        std::function<void(SharedHandlerWindow &)> deliver;
    } roads[] = {
        { "queued mouse click on Visualiza", [](SharedHandlerWindow &w) { postClick(w.B_Visualiza); } },
        { "queued mouse click on Imprime", [](SharedHandlerWindow &w) { postClick(w.B_Imprime); } },
        { "menu item Visualiza1", [](SharedHandlerWindow &w) { w.Visualiza1->trigger(); } },
        { "menu item Imprime1", [](SharedHandlerWindow &w) { w.Imprime1->trigger(); } },
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        MessageBoxCatcher boxes;
        SharedHandlerWindow w;
        ASSERT_TRUE(showActive(w));
        QSignalSpy visualizaClicks(w.B_Visualiza, &QAbstractButton::clicked);
        QSignalSpy imprimeClicks(w.B_Imprime, &QAbstractButton::clicked);
        int commands = 0;
        bool guardUpAfterSecond = false;
        // The first call opens a modal dialog and runs its event loop; the early return keeps any
        // later call that slipped past the guard from opening a second dialog.
        w.command = [&](QObject *) {
            ++commands;
            if (commands > 1)
                return;
            QDialog modal(&w);
            modal.setModal(true);
            // Both timers belong to the modal dialog and die with it; the zero-delay one fires
            // once exec() is running, so the second command is delivered while the first is still
            // inside it.
            QTimer::singleShot(0, &modal, [&] {
                road.deliver(w);
                // After the queued clicks have been delivered:
                QTimer::singleShot(20, &modal, [&] {
                    guardUpAfterSecond = w.botaoClicado();
                    modal.accept();
                });
            });
            modal.exec();
        };

        QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);

        // The test expects two clicked signals in total, so the second delivery reached a button
        // by every road, menu items included.
        EXPECT_EQ(visualizaClicks.count() + imprimeClicks.count(), 2); // the second click did arrive
        EXPECT_EQ(commands, 1); // ... and started nothing
        EXPECT_TRUE(guardUpAfterSecond); // the running command was left undisturbed
        EXPECT_FALSE(w.botaoClicado());
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(';').toStdString();

        // Once the first has ended, the next command runs.
        QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(commands, 2);
    }
}

TEST(CF_Print_Form7, FailingCommandIsShownAndReleasesTheGuard)
{
    MessageBoxCatcher boxes;
    VisualizaWindow w;
    ASSERT_TRUE(showActive(w));
    // The exception's text is expected as the only message box, and the guard must come down
    // despite the throw.
    w.command = [](QObject *) { throw std::runtime_error("Falha no relatório"); };
    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList { QStringLiteral("Falha no relatório") });
    EXPECT_FALSE(w.botaoClicado());

    w.command = nullptr;
    QTest::mouseClick(w.B_Visualiza, Qt::LeftButton);
    // With the command cleared, the next click still reaches the override, giving two senders in
    // total.
    EXPECT_EQ(w.senders.size(), 2u);
    EXPECT_TRUE(w.isVisible());
}

TEST(CF_Print_Form7, CommandsBoundInTheDerivedConstructorAreGuardedWithoutShowing)
{
    // The creation event runs before the first click even if the window was never shown.
    SharedHandlerWindow w;
    bool guardUp = false;
    w.command = [&](QObject *) { guardUp = w.botaoClicado(); };
    // click() is called directly on a window that was never shown, yet the command still sees the
    // guard up.
    w.B_Imprime->click();
    EXPECT_EQ(w.imprime, 1);
    EXPECT_TRUE(guardUp);
}

TEST(CF_Print_Form7, SairClosesAndAModalWindowReturns)
{
    const struct
    {
        const char *road;
        std::function<void(TCF_Print_Form7 &)> close;
    } roads[] = {
        { "button", [](TCF_Print_Form7 &w) { QTest::mouseClick(w.B_Sair, Qt::LeftButton); } },
        { "menu item", [](TCF_Print_Form7 &w) { w.Sair1->trigger(); } },
        { "Ctrl+F4 with the menu attached",
            [](TCF_Print_Form7 &w) {
                w.attachPopupMenu(&w);
                QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier);
            } },
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        TCF_Print_Form7 w;
        bool closedByUs = false;
        // Without this, the window's creation step would only happen at show time; a creator calls
        // it right after construction.
        w.ensureCreated(); // as a creator does right after construction
        // Fires inside exec()'s event loop, once the dialog has become the active window.
        QTimer::singleShot(0, &w, [&] {
            if (!QTest::qWaitForWindowActive(&w))
                return;
            road.close(w);
            // The road counts as working only if the window is hidden right after it runs.
            closedByUs = !w.isVisible();
        });
        // Safety net: a failure must not hang the suite.
        QTimer::singleShot(5000, &w, [&] { w.done(QDialog::Accepted); });
        // Blocks until one of the roads or the five-second safety net ends the dialog.
        w.exec();
        EXPECT_TRUE(closedByUs);
    }
}

TEST(CF_Print_Form7, PreviewShowsTheReportModallyAndReleasesThePreviewWindow)
{
    MessageBoxCatcher boxes;
    TCF_Print_Form7 w;
    // Creation runs before showing, as a real creator does.
    w.ensureCreated();
    ASSERT_TRUE(showActive(w));
    platform::reporting::Report report;
    report.pageHeader().setHeight(10);
    report.pageHeader().addLabel(
        QStringLiteral("Relatório de teste"), { 0, 0, 100, 6 }, platform::reporting::FontSpec::arial(10));

    QPointer<forms::TCF_Preview7> preview;
    bool modal = false;
    platform::reporting::Report *shown = nullptr;
    int pages = 0;
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms the poll checks whether the preview is up; once it is visible with at least one
    // page, it records what it saw and closes the preview through its own Sair button.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!forms::CF_Preview7 || !forms::CF_Preview7->isVisible() || forms::CF_Preview7->ppViewer1->pageCount() == 0)
            return;
        poll.stop();
        preview = forms::CF_Preview7;
        // True only if the preview is the application's active modal widget, meaning Preview ran
        // it modally.
        modal = QApplication::activeModalWidget() == preview.data();
        shown = preview->ppViewer1->report();
        pages = preview->ppViewer1->pageCount();
        preview->B_Sair->click();
    });
    poll.start();
    // After ten seconds, rejects any preview still open, so a stuck preview cannot block Preview
    // forever.
    QTimer::singleShot(10000, &w, [] { // safety net: never hang the suite
        if (forms::CF_Preview7)
            forms::CF_Preview7->reject();
    });

    w.Preview(w.B_Visualiza, report); // returns once the preview is closed

    ASSERT_FALSE(preview.isNull());
    EXPECT_TRUE(modal);
    // The viewer must show the very report object that was passed in.
    EXPECT_EQ(shown, &report);
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(preview->isVisible());
    // Released once pending events are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The preview survives its closing until posted deferred deletions are handled; flushing them
    // releases it, and the QPointer then reads null.
    EXPECT_TRUE(preview.isNull());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(';').toStdString();
}
