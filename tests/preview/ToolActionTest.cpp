// The preview's hooks for a report's own commands and controls: a command
// becomes a toolbar button after the exports and an item at the top of the
// pop-up menu, a control takes the room after it, and the search box moves
// along so that nothing overlaps.
#include "PreviewTestSupport.h"

#include "forms/preview/TCF_Preview7.h"
#include "platform/reporting/Report.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using forms::TCF_Preview7;
using previewtest::showActive;

TEST(PreviewToolAction, CommandIsAButtonAfterTheExportsAndTheFirstMenuItem)
{
    platform::reporting::Report report; // outlives the window that shows it
    TCF_Preview7 preview;
    preview.attachReport(report);
    int triggered = 0;
    auto *action = new QAction(QStringLiteral("Resumo…"));
    action->setObjectName(QStringLiteral("Resumo1"));
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    const QRect search = preview.E_Localiza->geometry();
    QToolButton *button = preview.addToolAction(action);

    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("B_Resumo1"));
    EXPECT_EQ(action->parent(), &preview);
    EXPECT_EQ(button->text(), QStringLiteral("Resumo…"));
    EXPECT_GE(button->geometry().left(), preview.B_Exporta->geometry().right() + 1);
    EXPECT_GE(preview.E_Localiza->geometry().left(), button->geometry().right() + 1);
    EXPECT_EQ(preview.E_Localiza->geometry().size(), search.size());
    const QList<QAction *> items = preview.PopupMenu1->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.at(0), action);
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(2), preview.Imprime1); // the preview's own items follow

    ASSERT_TRUE(showActive(preview));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
}

TEST(PreviewToolAction, ControlsAndSecondCommandsTakeTheRoomInTurn)
{
    TCF_Preview7 preview;
    QToolButton *first = preview.addToolAction(new QAction(QStringLiteral("Um")));
    QToolButton *second = preview.addToolAction(new QAction(QStringLiteral("Dois")));
    auto *combo = new QComboBox;
    combo->addItems({ QStringLiteral("Último dia"), QStringLiteral("Últimos 30 dias") });
    preview.addToolWidget(combo);

    EXPECT_GE(second->geometry().left(), first->geometry().right() + 1);
    EXPECT_EQ(combo->parentWidget(), preview.ToolBar1);
    EXPECT_GE(combo->geometry().left(), second->geometry().right() + 1);
    EXPECT_GE(preview.E_Localiza->geometry().left(), combo->geometry().right() + 1);
    EXPECT_LE(combo->geometry().bottom(), preview.ToolBar1->height());
    // Both commands above the separator, in the order added.
    const QList<QAction *> items = preview.PopupMenu1->actions();
    EXPECT_EQ(items.at(0), first->defaultAction());
    EXPECT_EQ(items.at(1), second->defaultAction());
    EXPECT_TRUE(items.at(2)->isSeparator());
}

} // namespace
