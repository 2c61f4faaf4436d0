// Pieces the two lookup dialogs share: the white toolbar strip with its three
// buttons, the search controls, the pop-up menus and the keyboard route of
// their shortcuts, and the pictures drawn for the dialogs.
#pragma once

#include "forms/lookup/LookupSql.h"

#include <QIcon>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QBoxLayout;
class QComboBox;
class QDialog;
class QEvent;
class QMenu;
class QRadioButton;
class QToolButton;

namespace forms::lookup_detail {

// The search box. Showing a window brings its focus control one or more
// focus-in events that move the caret; the word typed in the previous use is
// to stay wholly selected until the user acts in the box.
class SearchWordEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    void selectWholeWord();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_keepSelected = false;
};

struct ToolBarStrip
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Bevel_Panel = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar2 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *ToolButton2 = nullptr; // divider
    QWidget *Panel2 = nullptr; // 1-pixel panel
    QToolButton *B_Localiza = nullptr;
};

// The strip across the top of a lookup dialog, 37 px high.
ToolBarStrip buildToolBarStrip(QWidget *parent);

struct SearchControls
{
    QComboBox *ComboBox1 = nullptr; // search column
    QComboBox *ComboBox2 = nullptr; // comparison
    SearchWordEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
};

// The three edit controls (children of `parent`, not laid out).
void buildSearchEdits(QWidget *parent, SearchControls &controls);
// The three case options in bold Tahoma 7 pt, stacked in `parent`.
void buildCaseOptions(QWidget *parent, SearchControls &controls);
CaseOption caseOption(const SearchControls &controls);

// The comparisons, in the order their positions are given by callers.
QStringList comparisonItems();

struct PopupMenus
{
    QMenu *PopupMenu1 = nullptr; // the window's and the grid's
    QAction *Pesquisar1 = nullptr; // "&Localizar", F3
    QAction *N1 = nullptr; // separator
    QAction *OK1 = nullptr; // "OK", Enter
    QAction *Cancela1 = nullptr; // "Cancela", Esc
    QMenu *PopupMenu2 = nullptr; // the search box's
    QAction *Localizar1 = nullptr; // "Localizar", Enter
};

PopupMenus buildPopupMenus(QWidget *window);

// Keyboard route of menu shortcuts: the focused control's own menu first, then
// the window's. A key that an enabled item takes goes no further; an item that
// is disabled leaves the key to the next menu and then to the control.
class MenuShortcuts : public QObject
{
public:
    explicit MenuShortcuts(QWidget *window);
    void setControlMenu(QWidget *control, QMenu *menu);
    void setWindowMenu(QMenu *menu) { m_windowMenu = menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takeKey(QMenu *menu, int key, Qt::KeyboardModifiers modifiers);

    QWidget *m_window;
    QMenu *m_windowMenu = nullptr;
    std::vector<std::pair<QWidget *, QMenu *>> m_controlMenus;
};

// Pictures left to this module's choice.
QIcon lookupWindowIcon();
enum class SelectionPicture { SelectAll, UnselectAll, Invert };
QIcon selectionIcon(SelectionPicture picture);

// Bold "MS Sans Serif" in navy, as the toolbar buttons are drawn.
void styleToolButton(QToolButton *button);

} // namespace forms::lookup_detail
