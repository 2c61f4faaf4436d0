// Multi-choice lookup dialog: preparation of the grid, search with the
// situation panel, ticks, colours and the list of chosen values.
#include "forms/lookup/TF_PesquisaGlobal7Report.h"

#include "forms/lookup/LookupDataModel.h"
#include "forms/lookup/LookupWidgets_p.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowFont.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <vector>

namespace forms {

TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report = nullptr;

namespace {

    // Grid column 0 holds the tick, columns 1–9 hold the statement's columns, and column 10 holds
    // the activity value, which is never shown.
    constexpr int kTickColumn = 0; // grdColunSelecionado
    constexpr int kActivityColumn = 10; // grdAtivo
    constexpr int kLastTextColumn = 9;
    constexpr int kTickColumnWidth = 41; // px
    constexpr int kFirstTextColumnMinWidth = 50; // px

    // There is one object name per grid column, in grid order. gridColumn turns a name back into
    // its index.
    const char *const kGridColumnNames[TF_PesquisaGlobal7Report::kGridColumns] = {
        "grdColunSelecionado",
        "cxGrid1DBTableView1Column2",
        "cxGrid1DBTableView1Column3",
        "cxGrid1DBTableView1Column4",
        "cxGrid1DBTableView1Column5",
        "cxGrid1DBTableView1Column6",
        "cxGrid1DBTableView1Column7",
        "cxGrid1DBTableView1Column8",
        "cxGrid1DBTableView1Column9",
        "cxGrid1DBTableView1Column10",
        "grdAtivo",
    };

    const QColor kSelectedRowBackground(10, 36, 106); // colour value 6956042

    // The grid's custom draw: every cell is painted with the colours the dialog
    // decides; the content is still drawn by the grid.
    class CellColourDelegate : public QStyledItemDelegate
    {
    public:
        CellColourDelegate(const TF_PesquisaGlobal7Report *dialog, QObject *parent)
            : QStyledItemDelegate(parent)
            , m_dialog(dialog)
        { }

    protected:
        // Qt calls this for every cell it paints. The dialog then rewrites the option's colours
        // after the base class has filled in the defaults.
        void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
        {
            QStyledItemDelegate::initStyleOption(option, index);
            m_dialog->cxGrid1DBTableView1CustomDrawCell(index, *option);
        }

    private:
        const TF_PesquisaGlobal7Report *m_dialog;
    };

    // Clears a flag when the handler that set it ends, also by an error.
    struct FlagReset
    {
        // The flag is held by reference and cleared in the destructor, so even a throwing handler
        // cannot leave it set.
        bool &flag;
        ~FlagReset() { flag = false; }
    };

    QToolButton *selectionButton(
        QWidget *parent, const char *name, const QString &hint, lookup_detail::SelectionPicture pic)
    {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(lookup_detail::selectionIcon(pic));
        b->setIconSize(QSize(25, 25));
        // 28×27 px leaves a small margin around the 25 px icon.
        b->setFixedSize(28, 27);
        return b;
    }

    std::runtime_error columnIndexError(int gridColumn)
    {
        // The message gives the rejected column and the grid's fixed count of 11.
        return std::runtime_error(QStringLiteral("Índice de lista fora dos limites (%1): a grade tem %2 colunas.")
                                      .arg(gridColumn)
                                      .arg(TF_PesquisaGlobal7Report::kGridColumns)
                                      .toStdString());
    }

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget *parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal7Report"), QSize(526, 380), parent)
{
    using namespace lookup_detail;
    // Search panel: edits and situation on the left, case options on the right.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(57);
    Panel4 = new QWidget(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel5 = new QWidget(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(35);
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(87);
    // placeSearchControls puts the edits in Panel5 and the case options in Panel3; the rows below
    // then only arrange them.
    placeSearchControls(Panel5, Panel3);
    auto *editsRow = new QHBoxLayout(Panel5);
    editsRow->setContentsMargins(4, 6, 0, 4);
    editsRow->setSpacing(4);
    editsRow->addWidget(ComboBox1);
    editsRow->addWidget(ComboBox2);
    editsRow->addWidget(Word_Search);
    editsRow->addStretch(1);

    pnlAtivo = new QWidget(Panel4);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setFixedHeight(22);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *situationRow = new QHBoxLayout(pnlAtivo);
    situationRow->setContentsMargins(4, 0, 0, 2);
    situationRow->setSpacing(12);
    situationRow->addWidget(chkAtivos);
    situationRow->addWidget(chkInativos);
    situationRow->addStretch(1);

    auto *leftColumn = new QVBoxLayout(Panel4);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addWidget(Panel5);
    leftColumn->addWidget(pnlAtivo);
    leftColumn->addStretch(1);
    auto *searchRow = new QHBoxLayout(Panel1);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(0);
    searchRow->addWidget(Panel4, 1);
    searchRow->addWidget(Panel3);

    // The grid: eleven columns bound to the statement's columns by Open.
    cdsMain->setFixedColumnCount(kGridColumns);
    // cdsMain is given eleven fixed columns, with column 0 as its tick column.
    cdsMain->setTickColumn(kTickColumn);
    DataSource1 = new QSortFilterProxyModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setSourceModel(cdsMain);
    // The proxy sorts by ValueRole rather than by display text.
    DataSource1->setSortRole(LookupDataModel::ValueRole);
    cxGrid1 = createGrid(QStringLiteral("cxGrid1"));
    cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // the statement's order at first
    cxGrid1->setModel(DataSource1);
    cxGrid1->setSortingEnabled(true);
    // The delegate is parented to the grid, so it is deleted with the grid.
    cxGrid1->setItemDelegate(new CellColourDelegate(this, cxGrid1));
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Every column starts hidden. prepareAndRun decides in m_columnShown which ones appear.
    for (int c = 0; c < kGridColumns; ++c)
        cxGrid1->setColumnHidden(c, true);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    // The panel is one selection button high (25 px) plus a 4 px margin.
    pnlMultiplasSelecao->setFixedHeight(25 + 4);
    b_SelecionarTodos = selectionButton(
        pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"), SelectionPicture::SelectAll);
    b_DesmarcarTodos = selectionButton(
        pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), SelectionPicture::UnselectAll);
    b_InverterSelecao = selectionButton(
        pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"), SelectionPicture::Invert);
    auto *selectionRow = new QHBoxLayout(pnlMultiplasSelecao);
    selectionRow->setContentsMargins(2, 0, 0, 0);
    selectionRow->setSpacing(2);
    selectionRow->addWidget(b_SelecionarTodos);
    selectionRow->addWidget(b_DesmarcarTodos);
    selectionRow->addWidget(b_InverterSelecao);
    selectionRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(pnlMultiplasSelecao);

    wireCommands(cxGrid1, [this] { cxGrid1DBTableView1DblClick(); });
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { guarded([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::clicked, this, [this] { guarded([this] { chkInativosClick(); }); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { guarded([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { guarded([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { guarded([this] { b_InverterSelecaoClick(); }); });
    // A reset of the data may renew the header's sections: the columns' layout follows.
    connect(DataSource1, &QAbstractItemModel::modelReset, this, [this] { applyGridLayout(); });

    // The search parameters are cleared at construction, as they are on a non-accepted close.
    FormCreate();
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report() = default;

// Returns −1 for a name that is not in kGridColumnNames.
int TF_PesquisaGlobal7Report::gridColumn(const QString &name)
{
    for (int c = 0; c < kGridColumns; ++c) {
        if (name == QLatin1String(kGridColumnNames[c]))
            return c;
    }
    return -1;
}

void TF_PesquisaGlobal7Report::done(int result)
{
    // Every close that is not an accept (Cancela, Esc, the window's close) resets the parameters.
    // guarded keeps an error in FormCloseQuery from preventing the close.
    if (result != QDialog::Accepted)
        guarded([this] { FormCloseQuery(); });
    QDialog::done(result);
}

void TF_PesquisaGlobal7Report::FormCreate()
{
    LimpaParametros();
}

void TF_PesquisaGlobal7Report::FormCloseQuery()
{
    LimpaParametros();
}

void TF_PesquisaGlobal7Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa {};
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    try {
        // Any failure while preparing or running clears the parameters and closes the data set
        // before the error is rethrown to the caller.
        return prepareAndRun();
    } catch (...) {
        LimpaParametros();
        cdsMain->close();
        throw;
    }
}

void TF_PesquisaGlobal7Report::bindGridColumn(int gridColumn, int field)
{
    // In single-choice mode a statement with 11 fields maps field 10 to grid column 11, which
    // throws this error and so aborts Open.
    if (gridColumn >= kGridColumns)
        throw columnIndexError(gridColumn);
    cdsMain->bindByPosition(gridColumn, field);
}

std::optional<QStringList> TF_PesquisaGlobal7Report::prepareAndRun()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    const bool multiple = p.utilizaMultiplasSelecao;

    pnlMultiplasSelecao->setVisible(multiple);
    // The tick column is shown only in multi-choice mode; m_columnShown is applied later by
    // applyGridLayout.
    m_columnShown[kTickColumn] = multiple;
    // The one instance serves every filter: a sort chosen in an earlier
    // lookup would show this one's rows out of its statement's order.
    cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DataSource1->sort(-1);

    // The statement's text decides, not its columns: ATIVO inside another
    // word or a comment counts too.
    if (p.nomeCampoAtivo.isEmpty() && upperAsciiLetters(p.Sql).contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    // isHidden reflects the setVisible call just made even before the dialog is shown, whereas
    // isVisible would still be false at this point.
    if (!pnlAtivo->isHidden())
        cdsMain->bindByName(kActivityColumn, p.nomeCampoAtivo);

    // The unfiltered statement is opened here so that its field names are known before the search
    // columns and grid bindings are set.
    MontaConsulta();

    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);

    const QStringList names = cdsMain->fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);

    int activityPosition = -1;
    int tickPosition = -1;
    for (int pos = 0; pos < names.size(); ++pos) {
        const QString upper = upperAsciiLetters(names.at(pos));
        if (upper == p.nomeCampoAtivo)
            activityPosition = pos;
        if (multiple) {
            if (upper == QLatin1String("SEL"))
                tickPosition = pos;
            // In multi-choice mode, field positions map to grid columns one-to-one, so the SEL
            // field can land in column 0. In single-choice mode, the fields are shifted one column
            // right, past the tick column.
            bindGridColumn(pos, pos);
        } else {
            bindGridColumn(pos + 1, pos);
        }
    }

    if (activityPosition >= 0)
        ComboBox1->removeItem(activityPosition);

    // Text columns without a statement column are hidden; grdAtivo always is.
    const int n = ComboBox1->count();
    // For example, single-choice mode with fields ID and NOME gives n = 2 and firstHidden = 3, so
    // columns 1–2 are shown. Multi-choice mode with SEL, ID and NOME gives n = 3, so columns 1–2
    // show ID and NOME.
    const int firstHidden = multiple ? n : n + 1;
    for (int c = 1; c <= kLastTextColumn; ++c)
        m_columnShown[c] = c < firstHidden;
    m_columnShown[kActivityColumn] = false;

    if (multiple)
        cdsMain->setHeaderCaption(kTickColumn, QString());
    // With three or fewer search columns, the columns stretch to fill the grid; with more, they
    // take their content widths.
    m_autoWidth = n <= 3;
    applyGridLayout();

    if (tickPosition >= 0 && tickPosition != activityPosition) {
        // Positions were noted before the activity entry left the list.
        const int entry = activityPosition >= 0 && activityPosition < tickPosition ? tickPosition - 1 : tickPosition;
        ComboBox1->removeItem(entry);
    }

    // The 1-based defaults are converted to indexes: 0 or a non-numeric value gives −1, and so
    // does a value past the list.
    const int defaultField = p.DefaultField.toInt() - 1;
    ComboBox1->setCurrentIndex(defaultField < ComboBox1->count() ? defaultField : -1);
    const int defaultOperator = p.DefaultOperator.toInt() - 1;
    ComboBox2->setCurrentIndex(defaultOperator < ComboBox2->count() ? defaultOperator : -1);

    if (exec() != QDialog::Accepted) {
        cdsMain->close();
        return std::nullopt; // the parameters were reset as it closed
    }

    QStringList chosen;
    if (multiple) {
        const int records = cdsMain->recordCount();
        // With one record the value is returned whether or not it is ticked.
        if (records == 1) {
            chosen << lookupResultText(cdsMain->value(0, ResultField + 1));
        } else if (records > 1) {
            // A multi-choice statement without a SEL field makes selField throw here, after the
            // dialog was accepted.
            const int sel = selField();
            // The data set's order is the statement's, whatever the grid shows.
            for (int r = 0; r < records; ++r) {
                if (isTickedValue(cdsMain->value(r, sel)))
                    chosen << lookupResultText(cdsMain->value(r, ResultField + 1));
            }
        }
    } else {
        const int row = currentRecord();
        // An empty grid yields a single null entry, not an empty list.
        chosen << lookupResultText(row < 0 ? QVariant() : cdsMain->value(row, ResultField));
    }
    // An accepted run also leaves the parameters cleared and the data set closed.
    LimpaParametros();
    cdsMain->close();
    return chosen;
}

void TF_PesquisaGlobal7Report::MontaConsulta()
{
    platform::widgets::WaitCursor wait;
    cdsMain->close();
    // The statement is rebuilt from scratch, so any earlier search condition, activity line or
    // ordering is dropped.
    m_statement.setLines({ QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
        QLatin1String(kWhereMarker), QLatin1String(kOrderByMarker) });
    openData();
}

void TF_PesquisaGlobal7Report::openData()
{
    cdsMain->close();
    cdsMain->open(m_statement.text());
    // moveToFirstRow follows every open, so a non-empty result always has a current cell.
    moveToFirstRow();
}

void TF_PesquisaGlobal7Report::applyGridLayout()
{
    QHeaderView *header = cxGrid1->horizontalHeader();
    // Hidden state is reapplied from m_columnShown each time, because a model reset can renew the
    // header's sections.
    for (int c = 0; c < kGridColumns; ++c)
        cxGrid1->setColumnHidden(c, !m_columnShown[c]);
    if (m_autoWidth) {
        // The columns share the grid's width.
        header->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
        // Column 1 is kept at least 50 px wide even when its contents are narrower.
        if (header->sectionSize(1) < kFirstTextColumnMinWidth)
            header->resizeSection(1, kFirstTextColumnMinWidth);
    }
    // The tick column is fixed at 41 px last, so the Stretch mode above cannot widen it.
    header->setSectionResizeMode(kTickColumn, QHeaderView::Fixed);
    header->resizeSection(kTickColumn, kTickColumnWidth);
}

void TF_PesquisaGlobal7Report::moveToFirstRow()
{
    if (cdsMain->isEmpty())
        return;
    int column = 0;
    while (column < kGridColumns - 1 && cxGrid1->isColumnHidden(column))
        ++column;
    // The grid shows the proxy, so the source index is mapped through it. Row 0 of the data is not
    // necessarily the top row after a sort.
    cxGrid1->setCurrentIndex(DataSource1->mapFromSource(cdsMain->index(0, column)));
}

int TF_PesquisaGlobal7Report::currentRecord() const
{
    if (cdsMain->isEmpty())
        return -1;
    // The grid's index is mapped back to the data set's row, so sorting the view does not change
    // which record is read.
    const QModelIndex current = DataSource1->mapToSource(cxGrid1->currentIndex());
    return current.isValid() ? current.row() : 0;
}

int TF_PesquisaGlobal7Report::selField() const
{
    const int sel = cdsMain->fieldIndex(QStringLiteral("SEL"));
    if (sel < 0)
        throw std::runtime_error("cdsMain: campo 'SEL' não encontrado.");
    return sel;
}

// Each showing starts with Ativos ticked, Inativos clear and the refresh flag off. It then runs
// the search, which accepts at once when only one row matches.
void TF_PesquisaGlobal7Report::FormShow()
{
    vAtualizandoCheck = false;
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    focusSearchWord();
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // With the situation panel shown and neither box ticked, there is nothing to search for; the
    // message leaves the grid as it was.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"),
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), QMessageBox::Ok, this);
        box.exec();
        return;
    }

    // MontaConsulta reopens the plain statement; the search line and activity line are then set on
    // that fresh text.
    MontaConsulta();
    {
        platform::widgets::WaitCursor wait;
        m_statement.setWhereCondition(
            whereLine(caseOption(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text()));
        if (!pnlAtivo->isHidden()) {
            // The markers are comments: this line continues the WHERE condition.
            const QString &column = parametrosPesquisa.nomeCampoAtivo;
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                m_statement.appendLine(QStringLiteral("AND ") + column + QStringLiteral(" = 1"));
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                m_statement.appendLine(QStringLiteral("AND ") + column + QStringLiteral(" = 0"));
            else
                m_statement.appendLine(QString());
        }
        openData();
    }

    // A refresh started by a situation box only updates the list: it never accepts the dialog and
    // never aborts.
    if (vAtualizandoCheck || cdsMain->isEmpty())
        return;
    if (cdsMain->recordCount() > 1) {
        moveToFirstRow();
        throw platform::widgets::SilentAbort();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7Report::situationClicked()
{
    vAtualizandoCheck = true;
    FlagReset reset { vAtualizandoCheck };
    // The flag stays set for the whole search, and FlagReset clears it even if the search throws.
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    situationClicked();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    situationClicked();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    if (cdsMain->isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        cdsMain->setValue(currentRecord(), selField(), QVariant(qlonglong(1)));
    B_OKClick();
}

void TF_PesquisaGlobal7Report::setAllTicks(const std::function<QVariant(const QVariant &)> &tick)
{
    if (cdsMain->isEmpty())
        return;
    const int sel = selField();
    const int current = currentRecord();
    // The current record and column are noted before the ticks change, so the same cell can be
    // made current again afterwards.
    const int currentColumn = cxGrid1->currentIndex().isValid() ? cxGrid1->currentIndex().column() : 0;
    // Rows in the grid's order, taken before a sort on the ticks could move them.
    std::vector<int> records;
    for (int r = 0; r < DataSource1->rowCount(); ++r)
        records.push_back(DataSource1->mapToSource(DataSource1->index(r, 0)).row());
    // Each record gets the value `tick` computes from its own current tick value.
    for (int record : records)
        cdsMain->setValue(record, sel, tick(cdsMain->value(record, sel)));
    if (current >= 0)
        cxGrid1->setCurrentIndex(DataSource1->mapFromSource(cdsMain->index(current, currentColumn)));
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick()
{
    setAllTicks([](const QVariant &) { return QVariant(qlonglong(1)); });
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick()
{
    setAllTicks([](const QVariant &) { return QVariant(qlonglong(0)); });
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick()
{
    // A null tick reads 0.
    setAllTicks([](const QVariant &v) { return QVariant(qlonglong(v.toDouble() != 0 ? 0 : 1)); });
}

TF_PesquisaGlobal7Report::CellColours TF_PesquisaGlobal7Report::cellColours(int viewRow) const
{
    const QModelIndex current = cxGrid1->currentIndex();
    // The current row always gets white text on the dark blue background, even when that row is
    // inactive.
    if (current.isValid() && current.row() == viewRow)
        return { Qt::white, kSelectedRowBackground };
    if (!pnlAtivo->isHidden()) {
        // Column 10 is hidden in the grid but still readable through the proxy. Any text other
        // than "1", including an empty value, marks the row as inactive.
        const QString activity = DataSource1->index(viewRow, kActivityColumn).data(Qt::DisplayRole).toString();
        if (activity != QLatin1String("1"))
            return { Qt::red, QColor() }; // inactive rows
    }
    return { Qt::black, QColor() };
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(
    const QModelIndex &index, QStyleOptionViewItem &option) const
{
    const CellColours colours = cellColours(index.row());
    // The current row is drawn by these colours, not by the style's selection.
    option.state &= ~QStyle::State_Selected;
    option.palette.setColor(QPalette::Text, colours.text);
    option.palette.setColor(QPalette::HighlightedText, colours.text);
    // An invalid background leaves the style's own background in place.
    if (colours.background.isValid())
        option.backgroundBrush = colours.background;
    if (index.column() == kTickColumn) {
        // The style draws the tick box in the Base colour and the tick in the
        // Text colour: the current row's white text would draw a white tick
        // in a white box, and the user could not tell whether it is ticked.
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::HighlightedText, Qt::black);
    }
}

} // namespace forms
