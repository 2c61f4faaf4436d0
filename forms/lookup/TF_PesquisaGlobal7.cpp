// Single-choice lookup dialog: statement wrapping, search, sort by title and
// the typed result.
#include "forms/lookup/TF_PesquisaGlobal7.h"

#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/LookupWidgets_p.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowFont.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms {

// The global pointer starts null.
TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

namespace {

    bool isRowIdName(const QString &name)
    {
        // upperAsciiLetters is applied before the comparison, so a column named "rowid" or "RowId"
        // is treated like "ROWID".
        return upperAsciiLetters(name) == QLatin1String("ROWID");
    }

    // Closes the data set when Open leaves, also by an error.
    struct CloseOnExit
    {
        // The destructor runs after Open's return value has been computed, so the chosen value is
        // read before the data set closes.
        LookupDataModel *model;
        ~CloseOnExit() { model->close(); }
    };

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget *parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal7"), QSize(506, 360), parent)
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto *caseBox = new QWidget(Panel1);
    caseBox->setObjectName(QStringLiteral("Panel3"));
    caseBox->setFixedWidth(87);
    placeSearchControls(Panel1, caseBox);
    auto *searchRow = new QHBoxLayout(Panel1);
    searchRow->setContentsMargins(4, 4, 0, 4);
    searchRow->setSpacing(4);
    searchRow->addWidget(ComboBox1, 0, Qt::AlignTop);
    searchRow->addWidget(ComboBox2, 0, Qt::AlignTop);
    searchRow->addWidget(Word_Search, 0, Qt::AlignTop);
    searchRow->addStretch(1);
    searchRow->addWidget(caseBox);

    DBGrid1 = createGrid(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(cdsMain);
    DBGrid1->setTabKeyNavigation(true); // Tab moves between columns
    DBGrid1->setShowGrid(true);
    QHeaderView *titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setFixedWidth(12); // the row indicator

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    wireCommands(DBGrid1, [this] { DBGrid1DblClick(); });
    connect(titles, &QHeaderView::sectionClicked, this,
        [this](int column) { guarded([this, column] { DBGrid1TitleClick(column); }); });
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
    pgStyle Style, const QString &OrderField)
{
    CloseOnExit closeOnExit { cdsMain };
    // Any data left from an earlier call is closed before the statement is rebuilt.
    cdsMain->close();
    m_style = Style;
    // The caller's SQL is kept as one entry, whatever line breaks it holds, so the marker entries
    // keep their places after it.
    m_statement.setLines({ QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), QLatin1String(kWhereMarker),
        QLatin1String(kOrderByMarker) });
    if (!OrderField.isEmpty())
        m_statement.appendLine(QStringLiteral("ORDER BY ") + quotedName(trimBlanksAndControls(OrderField)));

    // A failing open throws out of Open before exec, so the dialog is never shown.
    openData();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(cdsMain->fieldNames());
        int rowIdPosition = -1;
        // The scan runs to the end, so with several ROWID-like columns the last position is the
        // one kept.
        for (int p = 0; p < cdsMain->fieldCount(); ++p) {
            if (isRowIdName(cdsMain->fieldNames().at(p)))
                rowIdPosition = p;
        }
        // A 1-based DefaultField is converted to an index. For example, 0 gives −1 (no column),
        // and a value past the list also gives −1.
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        if (rowIdPosition >= 0) {
            // Removing the chosen entry leaves no column chosen.
            const bool wasChosen = ComboBox1->currentIndex() == rowIdPosition;
            // ROWID is offered neither in the grid nor as a search column.
            ComboBox1->removeItem(rowIdPosition);
            if (wasChosen)
                ComboBox1->setCurrentIndex(-1);
        }
        // The comparison is chosen the same way: DefaultOperator 1 selects "Iniciado", while 0 or
        // an out-of-range value leaves none chosen.
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
    }

    if (exec() != QDialog::Accepted)
        return {};
    const int row = currentRow();
    // ResultField counts every field of the statement, ROWID included. The check follows exec, so
    // a bad index is reported only after the user accepts.
    if (ResultField - 1 < 0 || ResultField - 1 >= cdsMain->fieldCount())
        throw std::out_of_range("Índice de campo fora dos limites.");
    if (row < 0)
        return {}; // an empty grid has no value: Null
    return cdsMain->value(row, ResultField - 1);
}

// Each reopen is followed by cdsMainAfterOpen, because reopening can renew the columns whose
// hidden state and widths it sets.
void TF_PesquisaGlobal7::openData()
{
    cdsMain->close();
    cdsMain->open(m_statement.text());
    cdsMainAfterOpen();
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    for (int c = 0; c < cdsMain->fieldCount(); ++c)
        DBGrid1->setColumnHidden(c, isRowIdName(cdsMain->fieldNames().at(c)));
    DBGrid1->resizeColumnsToContents();
    moveToFirstRow();
}

void TF_PesquisaGlobal7::moveToFirstRow()
{
    if (cdsMain->isEmpty())
        return;
    int column = 0;
    // The scan stops at the last column even if that column is hidden too, so the index always
    // lies within the column range.
    while (column < cdsMain->columnCount() - 1 && DBGrid1->isColumnHidden(column))
        ++column;
    DBGrid1->setCurrentIndex(cdsMain->index(0, column));
}

int TF_PesquisaGlobal7::currentRow() const
{
    // An empty data set has no row to return.
    if (cdsMain->isEmpty())
        return -1;
    const QModelIndex current = DBGrid1->currentIndex();
    // With no valid current cell the first row is assumed, so an accepted non-empty grid always
    // yields a value.
    return current.isValid() ? current.row() : 0;
}

void TF_PesquisaGlobal7::FormShow()
{
    if (m_style == pgWordSearch) {
        focusSearchWord();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    {
        // The wait cursor lives only for this block, so it is gone before the dialog is accepted
        // or the handler aborts.
        platform::widgets::WaitCursor wait;
        m_statement.setWhereCondition(
            whereLine(caseOption(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text()));
        openData();
    }
    // With no matching rows, the dialog just stays open on the empty grid.
    if (cdsMain->isEmpty())
        return;
    if (cdsMain->recordCount() > 1) {
        // With more rows the user must choose: the first row becomes current, and SilentAbort ends
        // the handler without accepting.
        moveToFirstRow();
        throw platform::widgets::SilentAbort();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    if (column < 0 || column >= cdsMain->fieldCount())
        return;
    platform::widgets::WaitCursor wait;
    // Only the text after the ORDER BY marker is replaced, so the current search condition stays
    // in force.
    m_statement.setOrderBy(QStringLiteral("ORDER BY ") + quotedName(cdsMain->fieldNames().at(column)));
    openData();
}

void TF_PesquisaGlobal7::DBGrid1DblClick()
{
    B_OKClick();
}

} // namespace forms
