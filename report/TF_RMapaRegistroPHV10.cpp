// The pH registration map window: controls, show, production-line list,
// filter buttons with their lookup statements, memo exit and keys, the
// report run and the clock check.
#include "report/TF_RMapaRegistroPHV10.h"

#include "data/DatabaseRoutines.h"
#include "data/FormatSettings.h"
#include "data/GlobalLibrary.h"
#include "forms/lookup/TF_PesquisaGlobal7Report.h"
#include "forms/preview/TCF_Preview7.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/reporting/Report.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TLabel.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowFont.h"
#include "report/MapaReport.h"
#include "report/NullableDateEdit.h"
#include "report/ReportSql.h"
#include "report/TextToInteger.h"
#include "report/WindowControls.h"
#include "report/summary/SummaryWindow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedPointer>
#include <QShowEvent>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

namespace report {

using platform::widgets::TLabel;

// A QPointer, so it reads null once the window it points to has been destroyed instead of keeping
// a dangling address.
QPointer<TF_RMapaRegistroPHV10> F_RMapaRegistroPHV10;

namespace {

    // Each echo label's starting text, the empty-memo caption of three filters, and the run list
    // that preencherFiltro stores for any filter left empty, the lot filter included.
    const QString kTodas = QStringLiteral("<Todas>");
    // Only the lot filter's echo label uses this form, after its memo is left blank.
    const QString kTodos = QStringLiteral("<Todos>");
    // Shown when the lot button or F3 in the lot memo finds the date edit at no positive day
    // count; the trailing blank belongs to the text.
    const QString kLoteSemData = QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. ");
    // Lots and chambers are looked up in the company of the chosen line.
    const QString kSemLinha = QStringLiteral(
        "Nenhuma linha de produção está selecionada: escolha a Linha Produção antes de pesquisar lotes ou câmaras.");
    // Shown by a modal MostraJanela when clocksAgree fails; the window is then not run.
    const QString kRelogioDiferente = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

    // 0.125 × 86,400,000 gives a tolerance of 10,800,000 ms in clocksAgree.
    constexpr double kClockToleranceDays = 0.125; // three hours
    constexpr double kMsPerDay = 86400000.0;

    // Texts pasted into a lookup statement: a quote inside cannot end the literal.
    QString quotesDoubled(QString text)
    {
        // Example: a'b becomes a''b, which the statement reads back as the three characters a'b.
        return text.replace(QLatin1Char('\''), QStringLiteral("''"));
    }

    QFont sansSerif8(bool bold)
    {
        // The echo labels take the bold form and the situation group the plain one.
        return platform::widgets::windowFont(8, bold);
    }

} // namespace

// What the four filters differ in.
struct TF_RMapaRegistroPHV10::FilterParts
{
    QPlainTextEdit *memo;
    QToolButton *button;
    // The echo label right of the lookup button, not the caption label left of the memo; memoExit
    // writes it.
    TLabel *caption;
    int32_t dialogKey; // CLAUSULA_IN key of the dialog's exclusion list
    int32_t runKey; // CLAUSULA_IN key of the run's list
    bool asText; // the values are texts (CARACTER), else integers (NUMERO)
    QString captionWhenEmpty; // the caption label after the memo is left empty
    // Points into m_state: preencherFiltro sets it to 1 once the memo has a non-blank line, else
    // leaves 0.
    int16_t *flag;
    // Points into m_state: the memo's non-blank lines joined by ", ", or kTodas when none.
    QString *lista;
};

// m_state is declared before m_report, so it is already constructed when MapaReport receives it;
// the line query is only created here and opened on the first show.
TF_RMapaRegistroPHV10::TF_RMapaRegistroPHV10(QWidget *parent)
    : TCF_Print_Form7(parent)
    , m_linhaProducao(std::make_unique<platform::db::Query>(data::dbConnection()))
    , m_report(std::make_unique<MapaReport>(m_state))
{
    setObjectName(QStringLiteral("F_RMapaRegistroPHV10"));
    setWindowTitle(QStringLiteral("Relatório de Abate por Tipificação"));
    setClientSize(560, 502);
    buildControls();

    // Both toolbar commands run this window's report run; the creation event
    // puts the command guard around them.
    setOnClick(B_Visualiza, [this](QObject *sender) { B_VisualizaClick(sender); });
    // Imprime shares the handler; B_VisualizaClick tells the two apart by comparing the sender.
    setOnClick(B_Imprime, [this](QObject *sender) { B_VisualizaClick(sender); });
}

TF_RMapaRegistroPHV10::~TF_RMapaRegistroPHV10()
{
    // The memos outlive this part of the window; their focus changes while
    // they are destroyed must not reach handlers of a window already gone.
    for (QPlainTextEdit *memo : { edtDestinos, edtLote, edtCamara, edtIdade })
        memo->removeEventFilter(this);
}

// Right-aligned at its design place; the width follows the text in the
// installed font, growing to the left.
TLabel *TF_RMapaRegistroPHV10::captionLabel(const char *name, const QString &text, int left, int top, int width)
{
    // Parented to the window, which deletes it; place() sets the design position with a fixed
    // height of 13 px.
    auto *label = new TLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->place(left, top, width, 13);
    return label;
}

// Bold navy echo of a filter; it grows to the right with its text.
TLabel *TF_RMapaRegistroPHV10::echoLabel(const char *name, int left, int top)
{
    auto *label = new TLabel(kTodas, this);
    label->setObjectName(QLatin1String(name));
    label->setFont(sansSerif8(true));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(p);
    // It never shrinks below its 50 px start width when the echo is blank.
    label->setMinimumWidth(50);
    label->place(left, top, 50, 13);
    return label;
}

QPlainTextEdit *TF_RMapaRegistroPHV10::filterMemo(const char *name, int left, int top)
{
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QLatin1String(name));
    // Every memo is 81 × 72 px.
    memo->setGeometry(left, top, 81, 72);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves along the tab order instead of typing a tab into the filter list.
    memo->setTabChangesFocus(true);
    // Routes the memo's focus losses and key presses to eventFilter; the destructor removes it
    // again.
    memo->installEventFilter(this);
    return memo;
}

QToolButton *TF_RMapaRegistroPHV10::lookupButton(const char *name, int left, int top, int height)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, top, 23, height);
    button->setAutoRaise(true);
    // Kept out of the tab order, and a click leaves the focus where it was, so pressing a button
    // does not end the memo edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(lookupButtonIcon());
    return button;
}

void TF_RMapaRegistroPHV10::buildControls()
{
    using platform::widgets::guardedSlot;

    // Created in tab order: line list 1, date 2, the four memos 3 to 6,
    // situation 7 (the toolbar, place 0, takes no focus).
    Label1 = captionLabel("Label1", QStringLiteral("Linha Produção"), 54, 44, 75);
    DBLookupComboBoxLinha = new LookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(133, 41, 353, 21);
    // Signals are blocked while FormShow fills the list and while setKeyValueLinha selects, so
    // only a user's choice reaches lineChosen.
    connect(DBLookupComboBoxLinha, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int index) { guardedSlot(this, [&] { lineChosen(index); }); });
    // Closing the drop-down re-reads the issue-date setting for the company of the line now
    // chosen.
    connect(DBLookupComboBoxLinha, &LookupComboBox::closedUp, this,
        [this] { guardedSlot(this, [&] { DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha); }); });

    Label2 = captionLabel("Label2", QStringLiteral("Data do Abate"), 60, 71, 69);
    cxDateEditDataAbate = new NullableDateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(133, 67, 140, 21);

    lblDestino = captionLabel("lblDestino", QStringLiteral("Habilitação"), 76, 94, 53);
    lblDestino->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblDestino->place(76, 94, 53, 13); // left-aligned: it grows to the right, towards its memo
    edtDestinos = filterMemo("edtDestinos", 133, 93);
    b_pesquisaDestino = lookupButton("b_pesquisaDestino", 216, 93, 22);
    lblDestinos = echoLabel("lblDestinos", 241, 96);

    lblLote = captionLabel("lblLote", QStringLiteral("Lote"), 108, 172, 21);
    edtLote = filterMemo("edtLote", 133, 171);
    btnLote = lookupButton("btnLote", 216, 171, 23);
    txtLote = echoLabel("txtLote", 241, 174);

    lblCamara = captionLabel("lblCamara", QStringLiteral("Câmara"), 93, 249, 36);
    edtCamara = filterMemo("edtCamara", 133, 249);
    btnCamara = lookupButton("btnCamara", 216, 248, 23);
    txtCamara = echoLabel("txtCamara", 241, 251);

    lblIdade = captionLabel("lblIdade", QStringLiteral("Idade"), 102, 327, 27);
    edtIdade = filterMemo("edtIdade", 134, 327);
    btnIdade = lookupButton("btnIdade", 216, 326, 23);
    txtIdade = echoLabel("txtIdade", 241, 329);

    rgSituacao = new RadioGroup(QStringLiteral("Situação"),
        { QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas") }, this);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    rgSituacao->setFont(sansSerif8(false));
    rgSituacao->setGeometry(133, 406, 204, 81);

    // Chains the focus order line, date, destinations, lots, chambers, ages; the radio group goes
    // after the ages memo.
    setTabOrder(DBLookupComboBoxLinha, cxDateEditDataAbate);
    setTabOrder(cxDateEditDataAbate, edtDestinos);
    setTabOrder(edtDestinos, edtLote);
    setTabOrder(edtLote, edtCamara);
    setTabOrder(edtCamara, edtIdade);
    rgSituacao->setTabOrderAfter(edtIdade);

    // A pointer to member lets the four buttons share one wiring; guardedSlot sends whatever the
    // handler throws to the error display instead of out of the slot.
    const auto bindButton = [this](QToolButton *button, void (TF_RMapaRegistroPHV10::*handler)(QObject *)) {
        connect(button, &QToolButton::clicked, this,
            [this, button, handler] { platform::widgets::guardedSlot(this, [&] { (this->*handler)(button); }); });
    };
    bindButton(b_pesquisaDestino, &TF_RMapaRegistroPHV10::b_pesquisaDestinoClick);
    bindButton(btnLote, &TF_RMapaRegistroPHV10::btnLoteClick);
    bindButton(btnCamara, &TF_RMapaRegistroPHV10::btnCamaraClick);
    bindButton(btnIdade, &TF_RMapaRegistroPHV10::btnIdadeClick);
}

// The one table of the four filters; the camera filter is the only one whose dialog key (1)
// differs from its run key (2).
TF_RMapaRegistroPHV10::FilterParts TF_RMapaRegistroPHV10::parts(Filter filter)
{
    switch (filter) {
    case Filter::Destino:
        return { edtDestinos, b_pesquisaDestino, lblDestinos, 3, 3, true, kTodas, &m_state.filtrarProcedencia,
            &m_state.listaProcedenciaFiltro };
    case Filter::Lote:
        return { edtLote, btnLote, txtLote, 4, 4, false, kTodos, &m_state.filtrarLote, &m_state.listaLoteFiltro };
    case Filter::Camara:
        return { edtCamara, btnCamara, txtCamara, 1, 2, false, kTodas, &m_state.filtrarCamara,
            &m_state.listaCamaraFiltro };
    case Filter::Idade:
        // Idade breaks out to the final return, so every path returns, also for a value outside
        // the enum.
        break;
    }
    return { edtIdade, btnIdade, txtIdade, 6, 6, false, kTodas, &m_state.filtrarIdade, &m_state.listaIdadeFiltro };
}

platform::db::Query &TF_RMapaRegistroPHV10::Q_LinhaProducao()
{
    // Never null: the constructor always creates the query.
    return *m_linhaProducao;
}

QDateTime TF_RMapaRegistroPHV10::localNow() const
{
    // An installed clock wins; otherwise the system's local time.
    return m_localClock ? m_localClock() : QDateTime::currentDateTime();
}

// Blank lines are kept for the callers to skip. Example: "10\n20\n" gives ["10", "20"], "" gives
// [], and "\n" gives one empty line.
QStringList TF_RMapaRegistroPHV10::memoLines(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// ---- show and the production-line list -----------------------------------

void TF_RMapaRegistroPHV10::showEvent(QShowEvent *event)
{
    TCF_Print_Form7::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // the program's own show runs FormShow, with errors going to the error display.
    if (!event->spontaneous())
        platform::widgets::guardedSlot(this, [this] { FormShow(this); });
}

// Sets today's date, loads the line list once, selects a line, sets the situation to Todas (index
// 2) and reads the issue-date setting.
void TF_RMapaRegistroPHV10::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender)
    cxDateEditDataAbate->setDate(localNow().date());

    platform::db::Query &q = Q_LinhaProducao();
    // Later shows keep the loaded list and the row that lineChosen last moved to, so the chosen
    // line survives.
    if (!q.isOpen()) {
        q.setSql(sqlText(QStringLiteral("linha_producao.sql")));
        {
            platform::widgets::WaitCursor wait;
            // The wait cursor covers only the open, not the filling of the list.
            q.open();
        }
        const QSignalBlocker block(DBLookupComboBoxLinha);
        DBLookupComboBoxLinha->clear();
        platform::db::Field &id = q.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO"));
        platform::db::Field &descricao = q.fieldByName(QStringLiteral("DESCRICAO"));
        // Item i of the list is row i of the query; lineChosen and setKeyValueLinha rely on this
        // when they move the query by list index.
        for (q.first(); !q.eof(); q.next())
            DBLookupComboBoxLinha->addItem(descricao.asString(), id.asFloat());
        // After the first load the list shows no line, but the query stands on row 0, so the next
        // step selects the first line's ID.
        q.first();
        DBLookupComboBoxLinha->setCurrentIndex(-1);
    }
    const bool onRow = q.recordCount() > 0 && !q.eof();
    // With no rows the key becomes 0, which no loaded line has.
    setKeyValueLinha(onRow ? q.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat() : 0.0);
    rgSituacao->setItemIndex(2);
    readIssueDateSetting();
}

void TF_RMapaRegistroPHV10::setKeyValueLinha(double idLinhaProducao)
{
    m_keyValueLinha = idLinhaProducao;
    int index = -1;
    for (int i = 0; i < DBLookupComboBoxLinha->count(); ++i) {
        if (DBLookupComboBoxLinha->itemData(i).toDouble() == idLinhaProducao) {
            index = i;
            break;
        }
    }
    {
        // Blocked so lineChosen does not run a second time for the same choice.
        const QSignalBlocker block(DBLookupComboBoxLinha);
        DBLookupComboBoxLinha->setCurrentIndex(index);
    }
    if (index >= 0)
        Q_LinhaProducao().moveTo(index);
}

// The list moves the query to the chosen line.
void TF_RMapaRegistroPHV10::lineChosen(int index)
{
    // Index -1 comes from a cleared or blank list and changes nothing.
    if (index < 0 || !Q_LinhaProducao().isOpen())
        return;
    Q_LinhaProducao().moveTo(index);
    m_keyValueLinha = DBLookupComboBoxLinha->itemData(index).toDouble();
}

void TF_RMapaRegistroPHV10::DBLookupComboBoxLinhaCloseUp(QObject *Sender)
{
    Q_UNUSED(Sender)
    readIssueDateSetting();
}

// 0 when no line row is current; readIssueDateSetting then queries with company 0.
double TF_RMapaRegistroPHV10::currentCompany() const
{
    platform::db::Query &q = *m_linhaProducao;
    if (!q.isOpen() || q.recordCount() == 0 || q.eof())
        return 0;
    return q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

QString TF_RMapaRegistroPHV10::currentCompanyText() const
{
    platform::db::Query &q = *m_linhaProducao;
    // The empty text is what filterButtonClick checks before building the lot and chamber lookups.
    if (!q.isOpen() || q.recordCount() == 0 || q.eof())
        return {};
    return q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString();
}

void TF_RMapaRegistroPHV10::readIssueDateSetting()
{
    // A fresh query on every call, released at the end of the method.
    platform::db::Query q(data::dbConnection());
    q.setSql(sqlText(QStringLiteral("data_emissao.sql")));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setDouble(currentCompany());
    q.open();
    // No row and a null value both read 0.
    m_state.ImprimiDataEmissao = !q.eof() && q.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO")).asFloat() == 1;
}

// ---- filter buttons, memos and keys --------------------------------------

QString TF_RMapaRegistroPHV10::lookupStatement(Filter filter) const
{
    // Lot and chamber statements are pieces joined around the company and a quoted date; each
    // pasted text has its quotes doubled.
    const QString quote = QStringLiteral("'");
    switch (filter) {
    case Filter::Destino:
        return sqlText(QStringLiteral("lookup_destino.sql"));
    case Filter::Lote:
        // The lot date is pasted as the edit displays it, while the chamber date below is rebuilt
        // from the day count.
        return sqlText(QStringLiteral("lookup_lote_prefix.sql")) + quotesDoubled(currentCompanyText())
            + sqlText(QStringLiteral("lookup_lote_before_date.sql")) + quote
            + quotesDoubled(cxDateEditDataAbate->text()) + quote + sqlText(QStringLiteral("lookup_lote_suffix.sql"));
    case Filter::Camara: {
        // The whole day, in the module's short date format; an empty edit is day 0.
        const QDate day = platform::db::dateFromDays(std::floor(cxDateEditDataAbate->days()));
        return sqlText(QStringLiteral("lookup_camara_prefix.sql")) + quotesDoubled(currentCompanyText())
            + sqlText(QStringLiteral("lookup_camara_before_date.sql")) + quote
            + quotesDoubled(data::FormatSettings().dateToStr(day)) + quote
            + sqlText(QStringLiteral("lookup_camara_suffix.sql"));
    }
    case Filter::Idade:
        break;
    }
    return sqlText(QStringLiteral("lookup_idade.sql"));
}

void TF_RMapaRegistroPHV10::filterButtonClick(Filter filter)
{
    const FilterParts p = parts(filter);
    // Checked before the company, so with neither set the date warning comes first.
    if (filter == Filter::Lote && !(cxDateEditDataAbate->days() > 0)) {
        platform::widgets::showWarning(this, kLoteSemData);
        return;
    }
    if ((filter == Filter::Lote || filter == Filter::Camara) && currentCompanyText().isEmpty()) {
        platform::widgets::showWarning(this, kSemLinha);
        return;
    }

    // What the memo already holds is left out of the dialog's rows.
    data::LimpaClausulaIn(p.dialogKey);
    for (const QString &line : memoLines(p.memo)) {
        if (trimControls(line).isEmpty())
            continue;
        if (p.asText)
            data::InsereClausulaIn(p.dialogKey, data::TaggedValue::unicodeString(line));
        else
            data::InsereClausulaIn(p.dialogKey, data::TaggedValue::integer(textToInteger(line)));
    }

    // A global dialog; if it does not exist the throw reaches the error display through the
    // button's guarded slot.
    forms::TF_PesquisaGlobal7Report *dialog = forms::F_PesquisaGlobal7Report;
    if (!dialog)
        throw std::runtime_error("O diálogo de pesquisa do relatório não existe.");
    dialog->parametrosPesquisa.Sql = lookupStatement(filter);
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> chosen = dialog->Open();
    // No value means the dialog was closed without a choice: the memo stays as it was.
    if (!chosen)
        return;

    QStringList lines = memoLines(p.memo);
    // The chosen rows go after every existing line, blank ones included.
    lines += *chosen;
    p.memo->setPlainText(lines.join(QLatin1Char('\n')));
    p.memo->moveCursor(QTextCursor::End);
    p.memo->setFocus(Qt::OtherFocusReason);
    // Called directly because the button takes no focus, so no focus loss from the memo would
    // refresh the echo label.
    memoExit(filter);
}

void TF_RMapaRegistroPHV10::b_pesquisaDestinoClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    filterButtonClick(Filter::Destino);
}

void TF_RMapaRegistroPHV10::btnLoteClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    filterButtonClick(Filter::Lote);
}

void TF_RMapaRegistroPHV10::btnCamaraClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    filterButtonClick(Filter::Camara);
}

void TF_RMapaRegistroPHV10::btnIdadeClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    filterButtonClick(Filter::Idade);
}

void TF_RMapaRegistroPHV10::memoExit(Filter filter)
{
    const FilterParts p = parts(filter);
    const bool empty = trimControls(p.memo->toPlainText()).isEmpty();
    p.caption->setText(empty ? p.captionWhenEmpty : QString());
}

void TF_RMapaRegistroPHV10::edtDestinosExit(QObject *Sender)
{
    Q_UNUSED(Sender)
    memoExit(Filter::Destino);
}

void TF_RMapaRegistroPHV10::edtLoteExit(QObject *Sender)
{
    Q_UNUSED(Sender)
    memoExit(Filter::Lote);
}

void TF_RMapaRegistroPHV10::edtCamaraExit(QObject *Sender)
{
    Q_UNUSED(Sender)
    memoExit(Filter::Camara);
}

void TF_RMapaRegistroPHV10::edtIdadeExit(QObject *Sender)
{
    Q_UNUSED(Sender)
    memoExit(Filter::Idade);
}

// F3 clicks the button, so the click goes through the guarded connection; Key is left unchanged,
// so the memo also receives the key.
void TF_RMapaRegistroPHV10::edtDestinosKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender)
    Q_UNUSED(Shift)
    if (Key == Qt::Key_F3)
        b_pesquisaDestino->click();
}

// F3 calls the lot handler directly, inside the guard that eventFilter puts around this handler;
// Key is left unchanged as well.
void TF_RMapaRegistroPHV10::edtLoteKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift)
    if (Key == Qt::Key_F3)
        btnLoteClick(Sender);
}

bool TF_RMapaRegistroPHV10::eventFilter(QObject *watched, QEvent *event)
{
    using platform::widgets::guardedSlot;
    // Matched against each filter's memo so one focus loss updates only that memo's echo.
    static constexpr Filter kFilters[] = { Filter::Destino, Filter::Lote, Filter::Camara, Filter::Idade };
    if (event->type() == QEvent::FocusOut) {
        // The window losing the activation (a dialog on top, another program)
        // is no exit from the memo; the focus moving elsewhere in the window,
        // or to nothing (the command guard), is.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The lookup dialog taking the activation does not count, so filterButtonClick calls
        // memoExit itself once the choice is in.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (const Filter f : kFilters) {
                if (watched == parts(f).memo)
                    guardedSlot(this, [&] { memoExit(f); });
            }
        }
    } else if (event->type() == QEvent::KeyPress && (watched == edtDestinos || watched == edtLote)) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Copied so that a handler can set it to 0 and consume the key.
        int key = keyEvent->key();
        guardedSlot(this, [&] {
            if (watched == edtDestinos)
                edtDestinosKeyDown(watched, key, keyEvent->modifiers());
            else
                edtLoteKeyDown(watched, key, keyEvent->modifiers());
        });
        // A key set to 0 is consumed here and never reaches the memo.
        if (key == 0)
            return true;
    }
    return TCF_Print_Form7::eventFilter(watched, event);
}

// ---- the report run ------------------------------------------------------

void TF_RMapaRegistroPHV10::preencherFiltro(Filter filter)
{
    // Rebuilds the filter's run list, flag and text from the memo. Example: "12\n\n7" gives run
    // values 12 and 7, flag 1 and list "12, 7"; an empty memo gives flag 0 and <Todas>.
    const FilterParts p = parts(filter);
    data::LimpaClausulaIn(p.runKey);
    *p.flag = 0;
    p.lista->clear();
    if (filter == Filter::Idade)
        m_state.idadesDaExecucao.clear();
    for (const QString &line : memoLines(p.memo)) {
        if (trimControls(line).isEmpty())
            continue;
        if (p.asText) {
            data::InsereClausulaIn(p.runKey, data::TaggedValue::unicodeString(line));
        } else {
            const int32_t value = textToInteger(line);
            data::InsereClausulaIn(p.runKey, data::TaggedValue::integer(value));
            if (filter == Filter::Idade)
                m_state.idadesDaExecucao << value;
        }
        *p.flag = 1;
        // The first non-blank line starts the list; each further one is appended after ", ",
        // untrimmed.
        if (trimControls(*p.lista).isEmpty())
            *p.lista = line;
        else
            *p.lista += QStringLiteral(", ") + line;
    }
    if (trimControls(*p.lista).isEmpty())
        *p.lista = kTodas;
}

void TF_RMapaRegistroPHV10::PreencherFiltroCamara()
{
    preencherFiltro(Filter::Camara);
}

void TF_RMapaRegistroPHV10::PreencherFiltroLote()
{
    preencherFiltro(Filter::Lote);
}

void TF_RMapaRegistroPHV10::PreencherFiltroProcedencia()
{
    preencherFiltro(Filter::Destino);
}

void TF_RMapaRegistroPHV10::PreencherFiltroIdade()
{
    preencherFiltro(Filter::Idade);
}

void TF_RMapaRegistroPHV10::B_VisualizaClick(QObject *Sender)
{
    // The base handler runs first, then the filters, the state and the queries.
    TCF_Print_Form7::B_VisualizaClick(Sender);
    PreencherFiltroCamara();
    PreencherFiltroLote();
    PreencherFiltroProcedencia();
    PreencherFiltroIdade();

    // Nothing is validated: line, date and situation are taken as they stand.
    m_state.idLinhaProducao = keyValueLinha();
    m_state.dataAbate = cxDateEditDataAbate->date();
    m_state.situacao = rgSituacao->itemIndex();
    {
        platform::widgets::WaitCursor wait;
        platform::db::Query &relatorio = m_report->Q_Relatorio();
        // Each query is closed before its parameters are bound, so reopening reads with the new
        // run values.
        relatorio.close();
        m_report->bindRunParameters(relatorio);
        relatorio.open();
        platform::db::Query &total = m_report->Q_Total();
        total.close();
        m_report->bindRunParameters(total);
        total.open();
    }

    platform::reporting::Report &ppRelatorio = m_report->ppRelatorio();
    // Any other sender only prepares the queries and shows nothing.
    if (Sender == B_Visualiza) {
        ppRelatorio.setDeviceType(platform::reporting::DeviceType::Screen);
        // Released once pending events are handled, also when Execute throws.
        QScopedPointer<forms::TCF_Preview7, QScopedPointerDeleteLater> preview(new forms::TCF_Preview7(this));
        forms::CF_Preview7 = preview.data();
        // The request is built after the filters ran and travels as a value.
        addSummaryCommand(*preview, summaryRequest());
        preview->Execute(ppRelatorio);
    } else if (Sender == B_Imprime) {
        ppRelatorio.setDeviceType(platform::reporting::DeviceType::Printer);
        // An installed output replaces the engine's print dialog.
        if (m_printOutput)
            m_printOutput(ppRelatorio);
        else
            ppRelatorio.print(this);
    }
}

// What the map on display shows, as the summary's request: the lists travel
// as values, read from the memos as the run read them, because the run's
// selection lists are rewritten by the map's own summary (key 6).
summary::SummaryRequest TF_RMapaRegistroPHV10::summaryRequest() const
{
    // The summary covers one day: from and to are both the slaughter date of the run.
    summary::SummaryRequest request;
    request.idLinhaProducao = m_state.idLinhaProducao;
    request.from = m_state.dataAbate;
    request.to = m_state.dataAbate;
    request.situacao = m_state.situacao;
    for (const QString &line : memoLines(edtDestinos)) {
        if (!trimControls(line).isEmpty())
            request.destinos << line;
    }
    for (const QString &line : memoLines(edtLote)) {
        if (!trimControls(line).isEmpty())
            request.lotes << textToInteger(line);
    }
    for (const QString &line : memoLines(edtCamara)) {
        if (!trimControls(line).isEmpty())
            request.camaras << textToInteger(line);
    }
    // Ages come from the run's values, not from a new reading of the memo.
    request.idades = m_state.idadesDaExecucao;
    return request;
}

namespace {

    // Three rising bars: the summary's charts at a glance.
    QIcon summaryIcon()
    {
        // 24 × 24 px, transparent; bars 5 px wide at x = 3, 10 and 17 stand on the base line at y
        // = 22, so the 20 px bar reaches y = 2.
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        const QColor colors[] = { QColor(0x4e, 0x9a, 0x3f), QColor(0x2f, 0x6d, 0xa3), QColor(0xd6, 0x3a, 0x3a) };
        const int heights[] = { 9, 15, 20 };
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colors[i]);
            painter.drawRect(3 + i * 7, 22 - heights[i], 5, heights[i]);
        }
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawLine(1, 22, 23, 22);
        return QIcon(pixmap);
    }

} // namespace

void TF_RMapaRegistroPHV10::addSummaryCommand(forms::TCF_Preview7 &preview, const summary::SummaryRequest &request)
{
    // Parented to the preview, so the command goes away with it.
    auto *action = new QAction(summaryIcon(), QStringLiteral("Resumo de pH…"), &preview);
    action->setObjectName(QStringLiteral("ResumoPH1"));
    action->setToolTip(QStringLiteral("Gráficos das leituras de pH da linha, do dia e dos filtros do mapa, e dos dias antes dele"));
    // Without a day the map shows nothing to summarise.
    action->setEnabled(request.from.isValid());
    // The slot checks the guard, so a trigger after the preview is gone does nothing.
    QPointer<forms::TCF_Preview7> owner(&preview);
    connect(action, &QAction::triggered, &preview, [owner, request] {
        if (owner)
            platform::widgets::guardedSlot(owner, [&] { summary::openSummary(request, owner); });
    });
    preview.addToolAction(action);
}

// ---- clock check ---------------------------------------------------------

bool TF_RMapaRegistroPHV10::clocksAgree(double serverDays, double localDays)
{
    // Whole milliseconds, so that "exactly three hours" is not lost to the
    // rounding of fractions of a day.
    const double differenceMs = std::round((localDays - serverDays) * kMsPerDay);
    // Example: local exactly 0.125 day after the server rounds to 10,800,000 ms and passes; one
    // millisecond more fails.
    return std::fabs(differenceMs) <= kClockToleranceDays * kMsPerDay;
}

void TF_RMapaRegistroPHV10::MostraJanela(bool Modal)
{
    // Both clocks are read before the mode is tested.
    const double server = data::DataHoraServidor();
    const double local = platform::db::toDays(localNow());
    if (!Modal) {
        // A modeless window is shown, raised and activated with no clock check.
        show();
        raise();
        activateWindow();
        return;
    }
    if (!clocksAgree(server, local)) {
        // No parent: the warning does not hang on a window that is not shown.
        platform::widgets::showWarning(nullptr, kRelogioDiferente);
        return;
    }
    // Runs the window modally until it closes.
    exec();
}

} // namespace report
