// The lookup dialogs' common window, menus and command wiring.
#include "forms/lookup/LookupDialog.h"

#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/LookupWidgets_p.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/WindowFont.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

namespace forms {

LookupDialog::LookupDialog(const QString &objectName, QSize size, QWidget *parent)
    : QDialog(parent)
{
    using namespace lookup_detail;
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setWindowIcon(lookupWindowIcon());
    // The substitute font is ensured before the font is built from the window family.
    platform::widgets::ensureWindowFontSubstitute();
    QFont f(platform::widgets::windowFontFamily());
    f.setPointSize(8);
    setFont(f);
    resize(size);
    // A custom policy makes the window emit customContextMenuRequested, which wireCommands answers
    // with PopupMenu1.
    setContextMenuPolicy(Qt::CustomContextMenu);

    // The builders return plain pointers that are copied into the public members, so later code
    // reaches the controls by their component names.
    const ToolBarStrip strip = buildToolBarStrip(this);
    Panel_ToolBar = strip.Panel_ToolBar;
    B_OK = strip.B_OK;
    B_Cancela = strip.B_Cancela;
    ToolButton2 = strip.ToolButton2;
    Panel2 = strip.Panel2;
    B_Localiza = strip.B_Localiza;

    const PopupMenus menus = buildPopupMenus(this);
    PopupMenu1 = menus.PopupMenu1;
    Pesquisar1 = menus.Pesquisar1;
    N1 = menus.N1;
    OK1 = menus.OK1;
    Cancela1 = menus.Cancela1;
    PopupMenu2 = menus.PopupMenu2;
    Localizar1 = menus.Localizar1;

    // The model is a child of the dialog and is deleted with it.
    cdsMain = new LookupDataModel(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
}

LookupDialog::~LookupDialog() = default;

// Must run before wireCommands, which connects Word_Search, and before caseOption, which reads the
// radio buttons.
void LookupDialog::placeSearchControls(QWidget *editsParent, QWidget *caseParent)
{
    using namespace lookup_detail;
    SearchControls search;
    buildSearchEdits(editsParent, search);
    buildCaseOptions(caseParent, search);
    ComboBox1 = search.ComboBox1;
    ComboBox2 = search.ComboBox2;
    Word_Search = search.Word_Search;
    RadioMaiuscula = search.RadioMaiuscula;
    RadioMinuscula = search.RadioMinuscula;
    RadioIdentico = search.RadioIdentico;
}

QTableView *LookupDialog::createGrid(const QString &objectName)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(objectName);
    // Cells cannot be edited, and one row is selected at a time; in Qt's default delegate check
    // boxes do not depend on edit triggers, so a tick column stays clickable.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

void LookupDialog::wireCommands(QTableView *grid, std::function<void()> doubleClicked)
{
    using namespace lookup_detail;
    // Kept for the grid's menu position and for the focus after a search.
    m_grid = grid;
    auto *shortcuts = new MenuShortcuts(this);
    shortcuts->setWindowMenu(PopupMenu1);
    shortcuts->setControlMenu(Word_Search, PopupMenu2);
    shortcuts->setControlMenu(grid, PopupMenu1);

    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    connect(grid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu1->popup(m_grid->viewport()->mapToGlobal(pos)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });

    // Each shared command runs through guarded, so an exception thrown in a handler is shown
    // instead of leaving the Qt event loop.
    const auto route = [this](auto *sender, auto signal, void (LookupDialog::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    route(B_OK, &QToolButton::clicked, &LookupDialog::B_OKClick);
    route(B_Cancela, &QToolButton::clicked, &LookupDialog::B_CancelaClick);
    route(B_Localiza, &QToolButton::clicked, &LookupDialog::B_LocalizaClick);
    route(Pesquisar1, &QAction::triggered, &LookupDialog::Pesquisar1Click);
    route(OK1, &QAction::triggered, &LookupDialog::OK1Click);
    route(Cancela1, &QAction::triggered, &LookupDialog::Cancela1Click);
    route(Localizar1, &QAction::triggered, &LookupDialog::Localizar1Click);
    // The changed text is not passed on; the handler reads the box itself.
    route(Word_Search, &QLineEdit::textChanged, &LookupDialog::Word_SearchChange);
    connect(grid, &QAbstractItemView::doubleClicked, this,
        [this, doubleClicked = std::move(doubleClicked)] { guarded(doubleClicked); });
}

void LookupDialog::guarded(const std::function<void()> &handler)
{
    platform::widgets::guardedSlot(this, handler);
}

void LookupDialog::endModal(int result)
{
    // Closing while the dialog is still being shown would happen before the
    // modal loop starts; the loop ends it as soon as it runs.
    if (m_showing)
        QMetaObject::invokeMethod(
            this, [this, result] { done(result); }, Qt::QueuedConnection);
    else
        done(result);
}

CaseOption LookupDialog::caseOption() const
{
    // Maiusculas is the answer whenever neither of the other two options is checked.
    if (RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

void LookupDialog::focusSearchWord()
{
    Word_Search->setFocus();
    // The static_cast has no check, so this relies on Word_Search having been built as a
    // SearchWordEdit.
    static_cast<lookup_detail::SearchWordEdit *>(Word_Search)->selectWholeWord();
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events sent by the window system, such as on restoring the window, skip FormShow; only
    // the dialog's own show runs it.
    if (event->spontaneous())
        return;
    // While the flag is set, endModal posts done to the event loop instead of calling it at once.
    m_showing = true;
    guarded([this] { FormShow(); });
    m_showing = false;
}

void LookupDialog::B_OKClick()
{
    endModal(QDialog::Accepted);
}

void LookupDialog::B_CancelaClick()
{
    endModal(QDialog::Rejected);
}

void LookupDialog::OK1Click()
{
    B_OKClick();
}

void LookupDialog::Cancela1Click()
{
    B_CancelaClick();
}

void LookupDialog::Pesquisar1Click()
{
    B_LocalizaClick();
}

void LookupDialog::Localizar1Click()
{
    // Several rows end the search quietly; the user goes on in the grid.
    try {
        B_LocalizaClick();
    } catch (const platform::widgets::SilentAbort &) {
        // Focus moves to the grid on both paths; the abort is rethrown so the guarded connection
        // still receives it.
        m_grid->setFocus();
        throw;
    }
    m_grid->setFocus();
}

void LookupDialog::Word_SearchChange()
{
    // Searching is possible only with some typed text.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

} // namespace forms
