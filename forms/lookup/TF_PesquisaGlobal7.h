// The single-choice lookup dialog: lists the rows of a caller's SELECT, lets
// the user sort them by a column title and narrow them with a typed search,
// and returns one column of the chosen row with its own type.
#pragma once

#include "forms/lookup/LookupSql.h"
#include "forms/lookup/LookupStatement.h"

#include <QDialog>
#include <QVariant>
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

// Browse only (no search panel) or with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal7 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7() override;

    // Runs `SQL` and shows its rows modally. Positions are 1-based: the
    // returned column, the preselected search column (among the columns the
    // search offers) and the preselected comparison. `OrderField` names the
    // first order (empty: the statement's own). Returns the chosen row's value
    // with its database type, or an invalid QVariant (Null) when cancelled.
    // Database errors go to the caller; the dialog then does not appear.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
        const QString &OrderField);

    QString Predicado(const QString &operador, const QString &valor) const { return forms::Predicado(operador, valor); }

    // The statement as it runs now (it changes with every search and sort).
    QString sqlText() const { return m_statement.text(); }
    LookupDataModel *dataSet() const { return cdsMain; }

    // Event handlers; they may throw (the connections catch and show).
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void cdsMainAfterOpen();
    void FormShow();

    // Components, named as their objectName.
    QWidget *Panel_ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void guarded(const std::function<void()> &handler);
    void endModal(int result);
    void openData();
    void moveToFirstRow();
    int currentRow() const;
    CaseOption caseOption() const;

    LookupDataModel *cdsMain = nullptr;
    LookupStatement m_statement;
    pgStyle m_style = pgWordSearch;
    bool m_showing = false; // inside FormShow, before the modal loop runs
};

// The module's instance, created by the start-up and deleted by LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;

} // namespace forms
