// The single-choice lookup dialog: lists the rows of a caller's SELECT, lets
// the user sort them by a column title and narrow them with a typed search,
// and returns one column of the chosen row with its own type.
#pragma once

#include "forms/lookup/LookupDialog.h"

#include <QVariant>

class QTableView;

namespace forms {

// Browse only (no search panel) or with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal7 : public LookupDialog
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

    // Event handlers of this dialog; they may throw (the connections catch and show).
    void B_LocalizaClick() override;
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void cdsMainAfterOpen();
    void FormShow() override;

    QWidget *Panel1 = nullptr;
    QTableView *DBGrid1 = nullptr;

private:
    void openData();
    void moveToFirstRow();
    int currentRow() const;

    pgStyle m_style = pgWordSearch;
};

// The module's instance, created by the start-up and deleted by LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;

} // namespace forms
