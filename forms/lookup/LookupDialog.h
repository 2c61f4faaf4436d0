// What the single- and multi-choice lookup dialogs have in common: the window
// itself, the toolbar strip, the search controls, the two pop-up menus with
// their keyboard route, the grid's basic behaviour and the wiring of the
// shared commands to their handlers, the modal end and the show handler.
// Each dialog adds its panels, its data and what its commands do.
#pragma once

#include "forms/lookup/LookupSql.h"
#include "forms/lookup/LookupStatement.h"

#include <QDialog>
#include <QSize>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace forms {

class LookupDataModel;

class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    ~LookupDialog() override;

    // The statement as it runs now (it changes with every search).
    QString sqlText() const { return m_statement.text(); }
    LookupDataModel *dataSet() const { return cdsMain; }

    QString Predicado(const QString &operador, const QString &valor) const { return forms::Predicado(operador, valor); }

    // The shared commands; they may throw (the connections catch and show).
    void B_OKClick();
    void B_CancelaClick();
    virtual void B_LocalizaClick() = 0;
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    virtual void FormShow() = 0;

    // Components, named as their objectName.
    QWidget *Panel_ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    // The window (name, title, icon, font, size), the toolbar strip and the
    // menus. The search edits are made by placeSearchControls, the grid by
    // createGrid; wireCommands connects everything once both exist.
    LookupDialog(const QString &objectName, QSize size, QWidget *parent);

    // The three edits into `editsParent`, the case options into `caseParent`.
    void placeSearchControls(QWidget *editsParent, QWidget *caseParent);
    // A read-only grid that selects whole rows, one at a time.
    QTableView *createGrid(const QString &objectName);
    // The pop-up menus (window, grid, search box), their keys and the shared
    // commands; the grid's double click goes to `doubleClicked`.
    void wireCommands(QTableView *grid, std::function<void()> doubleClicked);

    // Runs a handler, showing what it throws.
    void guarded(const std::function<void()> &handler);
    // Ends the modal loop, also when asked while the dialog is being shown.
    void endModal(int result);
    CaseOption caseOption() const;
    // Puts the word typed in the previous use in the focus, wholly selected.
    void focusSearchWord();

    void showEvent(QShowEvent *event) override;

    LookupDataModel *cdsMain = nullptr;
    LookupStatement m_statement;

private:
    QTableView *m_grid = nullptr;
    bool m_showing = false; // inside FormShow, before the modal loop runs
};

} // namespace forms
