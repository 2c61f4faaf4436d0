// The multi-choice lookup dialog of the report filters: runs a caller's
// SELECT, lets the user narrow the rows by a typed search and by active or
// inactive rows, tick several rows, and returns one column of the chosen rows
// as texts.
#pragma once

#include "forms/lookup/LookupDialog.h"
#include "forms/lookup/TF_PesquisaGlobal7.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QModelIndex;
class QSortFilterProxyModel;
class QStyleOptionViewItem;
class QTableView;
class QToolButton;

namespace forms {

class LookupDataModel;

// What one lookup is to do. The dialog puts every field back to its reset
// value whenever it closes without OK, after Open has built its result, and
// when Open fails: callers set the fields before every call.
struct TParametrosPesquisa
{
    // A complete SELECT. With multiple selection its first column is the tick
    // column SEL (0 on every row); an activity column, if any, comes last.
    QString Sql;
    QVariant ResultField = 1; // not read by the dialog
    QVariant DefaultField = 2; // 1-based, among the offered search columns
    QVariant DefaultOperator = 3; // 1-based comparison: 3 is "Contendo"
    QString nomeCampoAtivo; // activity column (1 = active); empty: none
    pgStyle Style = pgWordSearch; // not read by this dialog
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal7Report : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    TParametrosPesquisa parametrosPesquisa;
    // 0-based position of the returned column; with multiple selection it is
    // counted after the tick column. Nothing in the system changes it.
    int32_t ResultField = 0;

    // Shows the lookup of parametrosPesquisa modally. Returns the chosen
    // values (possibly none), or nothing when the user cancels. With multiple
    // selection: the one row if the data holds one, else every ticked row in
    // the statement's row order. Errors (a faulty statement, a null value to
    // return, too many columns) go to the caller after the reset.
    std::optional<QStringList> Open();

    // Grid columns by name: grdColunSelecionado (0), cxGrid1DBTableView1Column2
    // to ...Column10 (1 to 9), grdAtivo (10). -1 for another name.
    static int gridColumn(const QString &name);
    static constexpr int kGridColumns = 11;

    struct CellColours
    {
        QColor text;
        QColor background; // invalid: the grid's own
    };
    // Colours of a data cell in the grid's row `viewRow`.
    CellColours cellColours(int viewRow) const;

    // Event handlers of this dialog; they may throw (the connections catch and show).
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // Sets the colours of one cell's drawing (the grid's custom draw).
    void cxGrid1DBTableView1CustomDrawCell(const QModelIndex &index, QStyleOptionViewItem &option) const;
    void FormCreate();
    void FormShow() override;
    void FormCloseQuery();

    // Components, named as their objectName.
    QWidget *Panel1 = nullptr;
    QWidget *Panel3 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel5 = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QTableView *cxGrid1 = nullptr; // also the table view cxGrid1DBTableView1
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

protected:
    void done(int result) override;

private:
    std::optional<QStringList> prepareAndRun();
    void MontaConsulta();
    void LimpaParametros();
    void openData();
    void applyGridLayout();
    void moveToFirstRow();
    int currentRecord() const; // row of cdsMain; -1 when none
    int selField() const; // the tick field SEL; throws when the data has none
    void setAllTicks(const std::function<QVariant(const QVariant &)> &tick);
    void bindGridColumn(int gridColumn, int field);
    void situationClicked();

    QSortFilterProxyModel *DataSource1 = nullptr; // the view's order over cdsMain
    bool vAtualizandoCheck = false;
    bool m_autoWidth = true;
    bool m_columnShown[kGridColumns] = {};
};

// The module's instance, created by the start-up and deleted by LibExit.
extern TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report;

} // namespace forms
