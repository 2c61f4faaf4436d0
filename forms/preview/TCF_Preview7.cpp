// The report preview window.
#include "forms/preview/TCF_Preview7.h"

#include "forms/preview/PreviewIcons_p.h"
#include "platform/compat/QtCompat.h"
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputNames.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/reporting/TableRows.h"
#include "platform/reporting/XlsxDevice.h"
#include "platform/widgets/ChoiceBox.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/TNumEdit.h"
#include "platform/widgets/WindowFont.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPainter>
#include <QScopedPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace forms {

using platform::reporting::ReportViewer;
using platform::widgets::guardedSlot;
using platform::widgets::TNumEdit;

// Set by the constructor. Being a QPointer, it reads as null once that window is destroyed.
QPointer<TCF_Preview7> CF_Preview7;

namespace {

    // Colour of the group captions and of the toolbar buttons' text.
    const QColor Navy(0, 0, 128);

    // The file extension of each export kind. Both PDF kinds give "pdf". Xlsx breaks out to the
    // final return, which also serves any value outside the enumeration.
    QString exportSuffix(TCF_Preview7::ExportRequest::Kind kind)
    {
        using Kind = TCF_Preview7::ExportRequest::Kind;
        switch (kind) {
        case Kind::Pdf:
        case Kind::PdfA:
            return QStringLiteral("pdf");
        case Kind::Png:
            return QStringLiteral("png");
        case Kind::Csv:
            return QStringLiteral("csv");
        case Kind::Xlsx:
            break;
        }
        return QStringLiteral("xlsx");
    }

    // The toolbar strip: white, with a border along its bottom edge.
    class ToolStrip : public QFrame
    {
    public:
        using QFrame::QFrame;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            // The frame paints first, then a one-pixel line in the palette's Dark colour goes on
            // its last pixel row (height - 1).
            QFrame::paintEvent(event);
            QPainter painter(this);
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(0, height() - 1, width(), height() - 1);
        }
    };

    QToolButton *speedButton(QWidget *parent, const QString &name, const QString &hint, const QIcon &icon)
    {
        // Builds the button without a geometry; each caller places it in the fixed-position
        // toolbar.
        auto *button = new QToolButton(parent);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setIcon(icon);
        button->setAutoRaise(true); // flat
        button->setFocusPolicy(Qt::NoFocus); // speed buttons take no focus
        return button;
    }

    QFrame *groupPanel(QWidget *parent, const QString &name)
    {
        auto *panel = new QFrame(parent);
        panel->setObjectName(name);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken); // lowered inner bevel
        panel->setLineWidth(1);
        return panel;
    }

    QLabel *groupCaption(QWidget *parent, const QString &name, const QString &text)
    {
        // adjustSize fits the label to its text before the callers move it into place.
        auto *label = new QLabel(text, parent);
        label->setObjectName(name);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Navy);
        label->setPalette(palette);
        label->adjustSize();
        return label;
    }

    // "1–3, 5, 7–9": runs of consecutive pages joined by an en dash.
    QString pageRuns(const std::vector<int> &pages)
    {
        QStringList runs;
        // Example {1, 2, 3, 5, 7, 8, 9}: i = 0 extends `last` to 2 and gives "1–3"; i = 3 gives
        // "5"; i = 4 extends to 6 and gives "7–9". Only ascending steps of one join into a run. An
        // empty vector gives an empty string.
        for (size_t i = 0; i < pages.size();) {
            size_t last = i;
            while (last + 1 < pages.size() && pages[last + 1] == pages[last] + 1)
                ++last;
            runs << (last == i ? QString::number(pages[i])
                               : QStringLiteral("%1–%2").arg(pages[i]).arg(pages[last]));
            i = last + 1;
        }
        return runs.join(QStringLiteral(", "));
    }

    // The status line after a print: where it went and which pages.
    QString printedText(const platform::reporting::PrintedPages &printed)
    {
        // A print to a file names the file, otherwise the printer.
        const QString target = printed.outputFile.isEmpty()
            ? printed.printerName
            : QStringLiteral("o arquivo %1").arg(QDir::toNativeSeparators(printed.outputFile));
        // When no page went out, the text gives the report's page count instead of a page list.
        if (printed.pages.empty())
            return QStringLiteral("Nenhuma página enviada para %1: o relatório tem %2 páginas")
                .arg(target)
                .arg(printed.pageCount);
        // One page gives "página 4"; more give "páginas" followed by the runs, as in "páginas 1–3,
        // 5".
        const QString pages = printed.pages.size() == 1 ? QStringLiteral("página %1").arg(printed.pages.front())
                                                        : QStringLiteral("páginas %1").arg(pageRuns(printed.pages));
        return QStringLiteral("Enviado para %1: %2").arg(target, pages);
    }

    // The positions of the zoom box's items, in the order buildToolBar adds them. FormShow and
    // AdrockComboBox1Change rely on this order, so items and enumerators must be reordered
    // together.
    enum ZoomItem { PageWidth, WholePage, NormalSize, Z10, Z25, Z50, Z75, Z100, Z150 };

} // namespace

// Order matters: buildFindAndExport reads ToolBar1 and Panel4's geometry and filters ppViewer1's
// viewport, so it runs after both exist.
TCF_Preview7::TCF_Preview7(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    // Gives the dialog the maximize and minimize buttons that dialogs lack by default.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The substitute is put in place before the family is asked for, so the family returned can be
    // used.
    platform::widgets::ensureWindowFontSubstitute();
    QFont base(platform::widgets::windowFontFamily());
    base.setStyleHint(QFont::SansSerif);
    // A fixed pixel size, so the fixed toolbar geometry below fits at any screen density.
    base.setPixelSize(11);
    setFont(base);
    // The size the window returns to when the user restores it from maximized.
    resize(941, 658);

    buildToolBar();

    ppViewer1 = new ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The status strip under the viewer is a fixed 15 px high.
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    auto *statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // Stretch 1 gives the viewer all the height the toolbar and status strip leave.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    buildMenu();
    buildFindAndExport();

    // The page box follows the viewer's page, and the status label shows the viewer's status text.
    connect(ppViewer1, &ReportViewer::pageChanged, this, &TCF_Preview7::ppViewer1PageChange);
    connect(ppViewer1, &ReportViewer::statusChanged, this, &TCF_Preview7::ppViewer1StatusChange);
    // A Ctrl+wheel zoom shows in the zoom box: as its item when it has one,
    // else as the percentage itself.
    connect(ppViewer1, &ReportViewer::zoomedByUser, this, [this](int percent) {
        const QString text = QStringLiteral("%1%").arg(percent);
        // findText compares the whole text: a zoom to 75% selects the "75%" item, while 80% has no
        // item and shows as free text.
        const int item = AdrockComboBox1->findText(text);
        if (item >= 0)
            AdrockComboBox1->setCurrentIndex(item);
        else
            AdrockComboBox1->showFreeText(text);
    });
    connect(ppViewer1, &ReportViewer::productionFailed, this,
        [this](const QString &message) { platform::widgets::showError(this, message); });

    // Publishes this window as the module instance.
    CF_Preview7 = this;
}

TCF_Preview7::~TCF_Preview7()
{
    // The report outlives the window: it must not keep the viewer as its screen.
    ppViewer1->setReport(nullptr);
}

void TCF_Preview7::buildToolBar()
{
    // Everything in the toolbar is placed by fixed geometry, with no layout. Left to right: B_Sair
    // 0–65, B_Imprime 65–130, the separator 130–138, then Panel4 from 138.
    ToolBar1 = new ToolStrip(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    // Without autoFillBackground the white Window colour would not be painted behind the strip.
    ToolBar1->setAutoFillBackground(true);
    QPalette white = ToolBar1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ToolBar1->setPalette(white);

    // The two command buttons, 65 × 50 each, with bold navy text under a 24 px icon; `left` is
    // their x in the toolbar.
    const auto commandButton
        = [this](const QString &name, const QString &caption, const QString &hint, const QIcon &icon, int left) {
              QToolButton *button = speedButton(ToolBar1, name, hint, icon);
              button->setText(caption); // "&" gives the Alt key
              button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
              button->setIconSize(QSize(24, 24));
              QFont bold = button->font();
              bold.setBold(true);
              button->setFont(bold);
              QPalette palette = button->palette();
              palette.setColor(QPalette::ButtonText, Navy);
              palette.setColor(QPalette::WindowText, Navy); // styles differ in which one tool buttons use
              button->setPalette(palette);
              button->setGeometry(left, 0, 65, 50);
              return button;
          };
    B_Sair = commandButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
        preview_icons::exitIcon(), 0);
    B_Imprime = commandButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
        QStringLiteral("Imprimir o relatório"), preview_icons::printIcon(), 65);
    connect(B_Sair, &QToolButton::clicked, this, &TCF_Preview7::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this, &TCF_Preview7::B_ImprimeClick);

    // A sunken vertical line, 8 px wide, between the command buttons and the groups.
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setGeometry(130, 4, 8, 42);

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // Holds the paging and zoom groups. Its width is fitted to the zoom group at the end of this
    // method.
    Panel4->setGeometry(138, 0, 296, 49);

    Panel2 = groupPanel(Panel4, QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 155, 49);
    Label2 = groupCaption(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    Label2->move(53, 2);
    // The page box comes first among the controls that take the focus.
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont boxFont = NumEdit1->font();
    boxFont.setBold(true);
    boxFont.setPixelSize(13);
    NumEdit1->setFont(boxFont);
    NumEdit1->setValue(1);
    NumEdit1->setGeometry(61, 19, 34, 24);
    // Sends the box's key presses through eventFilter to NumEdit1KeyDown.
    NumEdit1->installEventFilter(this);
    // Queued: the first focus arrives while the window is still being shown,
    // and an error box opened from inside the show would leave the window
    // hidden with its modal loop still running. The production starts as soon
    // as the show is over.
    connect(NumEdit1, &TNumEdit::entered, this, &TCF_Preview7::NumEdit1Enter, Qt::QueuedConnection);
    // Leaving the box goes to the typed page, through NumEdit1Exit.
    connect(NumEdit1, &TNumEdit::exited, this, &TCF_Preview7::NumEdit1Exit);

    // First and prior sit left of the page box (x 7 and 34), next and last right of it (x 98 and
    // 125).
    SpeedButton3 = speedButton(
        Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"), preview_icons::firstPageIcon());
    SpeedButton3->setGeometry(7, 20, 25, 25);
    SpeedButton4 = speedButton(
        Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"), preview_icons::priorPageIcon());
    SpeedButton4->setGeometry(34, 20, 25, 25);
    SpeedButton5 = speedButton(
        Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"), preview_icons::nextPageIcon());
    SpeedButton5->setGeometry(98, 20, 25, 25);
    SpeedButton6 = speedButton(
        Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"), preview_icons::lastPageIcon());
    SpeedButton6->setGeometry(125, 20, 25, 25);
    connect(SpeedButton3, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TCF_Preview7::SpeedButton6Click);

    Panel3 = groupPanel(Panel4, QStringLiteral("Panel3"));
    Panel3->setGeometry(158, 0, 138, 49);
    Label3 = groupCaption(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    Label3->move(51, 3);
    AdrockComboBox1 = new platform::widgets::ChoiceBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->addItems({ QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
        QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%") });
    // 124 px by design, wider when the installed font needs it for
    // "Largura da Página"; the group and what follows it make room.
    const int zoomWidth = std::max(124, AdrockComboBox1->sizeHint().width());
    AdrockComboBox1->setGeometry(7, 21, zoomWidth, AdrockComboBox1->sizeHint().height());
    // Leaves a 7 px margin on each side of the box: a width of 130 gives a group 144 wide.
    Panel3->resize(zoomWidth + 14, Panel3->height());
    // right() + 1 is Panel3's x plus its width, so Panel4 ends exactly at the zoom group's edge.
    // buildFindAndExport places its buttons after Panel4, so this width must be set first.
    Panel4->resize(Panel3->geometry().right() + 1, Panel4->height());
    // A choice of the user only, not the one FormShow makes.
    connect(AdrockComboBox1, qOverload<int>(&QComboBox::activated), this, &TCF_Preview7::AdrockComboBox1Change);
}

void TCF_Preview7::buildMenu()
{
    // The pop-up menu of the window; each item is also a window action.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString &name, const QString &caption, const QKeySequence &shortcut) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Without this, the shortcut would act only while the menu is open.
        addAction(action); // the shortcut acts anywhere in the window
        return action;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
        platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
        platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_G));
    Zoom1 = item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
        platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    // Esc closes the window through B_Sair, except in the search box, where eventFilter takes it
    // over.
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(Imprime1, &QAction::triggered, this, &TCF_Preview7::Imprime1Click);
    connect(Irparapgina1, &QAction::triggered, this, &TCF_Preview7::Irparapgina1Click);
    connect(Zoom1, &QAction::triggered, this, &TCF_Preview7::Zoom1Click);
    connect(Sair1, &QAction::triggered, this, &TCF_Preview7::Sair1Click);
}

void TCF_Preview7::attachReport(platform::reporting::Report &Report)
{
    // Sets the report the viewer shows; Execute detaches it again.
    ppViewer1->setReport(&Report);
}

void TCF_Preview7::Execute(platform::reporting::Report &Report)
{
    // Detach's destructor runs on every way out of Execute, an exception included, so the viewer
    // never keeps a report it no longer shows.
    attachReport(Report);
    // The report outlives the showing: once closed, it has no screen here.
    struct Detach
    {
        ReportViewer *viewer;
        ~Detach() { viewer->setReport(nullptr); }
    } detach { ppViewer1 };
    // Centred for when the user restores it from maximized.
    if (QScreen *display = screen())
        move(display->availableGeometry().center() - rect().center());
    setWindowState(windowState() | Qt::WindowMaximized);
    // Modal. It returns once the window closes, and then Detach runs.
    exec();
}

void TCF_Preview7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show made by the application runs FormShow. A show from the window system, such as a
    // restore from minimized, keeps the current state and does not start a new production.
    if (!event->spontaneous())
        FormShow();
}

void TCF_Preview7::FormShow()
{
    guardedSlot(this, [this] {
        // Lets the next entry into the page box produce the report anew for this showing.
        Executed = false;
        // setCurrentIndex does not emit activated, so AdrockComboBox1Change does not run and the
        // zoom stays as it is.
        AdrockComboBox1->setCurrentIndex(PageWidth); // the viewer already is at page width
        // This focus emits `entered`, queued, and so starts the production (NumEdit1Enter) once
        // the show is over.
        NumEdit1->setFocus(Qt::OtherFocusReason);
    });
}

void TCF_Preview7::NumEdit1Enter()
{
    guardedSlot(this, [this] {
        // Produces only on the first entry after FormShow; later entries, for example after a zoom
        // choice, do nothing.
        if (Executed)
            return;
        platform::reporting::Report *report = ppViewer1->report();
        if (!report)
            throw platform::reporting::ReportError(QStringLiteral("Nenhum relatório para visualizar"));
        // Executed is set only after print returns, so if it throws, the next entry into the box
        // tries again.
        report->print(this);
        Executed = true;
    });
}

void TCF_Preview7::goToTypedPage()
{
    // The value's shortest decimal text must read as a 32-bit integer.
    platform::reporting::DisplayLocale locale;
    locale.decimalSeparator = NumEdit1->decimalSeparator();
    // Example: the value 3 gives "3" and page 3. A fractional value, such as 2.5, gives text with
    // its decimal separator, and toInt fails on it, as it does on a value beyond the 32-bit range.
    const QString text = platform::reporting::formatPlain(NumEdit1->value(), locale);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw platform::reporting::ReportError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    // Only a new page goes to its top: the box is also left when the focus
    // merely moves to the zoom box, and the reading place stays then.
    const int before = ppViewer1->currentPage();
    ppViewer1->gotoPage(page);
    if (ppViewer1->currentPage() != before)
        showTop();
}

void TCF_Preview7::showTop()
{
    // A page reached from elsewhere is read from its top, not from where the
    // previous page was left.
    ppViewer1->verticalScrollBar()->setValue(0);
}

void TCF_Preview7::NumEdit1Exit()
{
    guardedSlot(this, [this] { goToTypedPage(); });
}

void TCF_Preview7::NumEdit1KeyDown(QKeyEvent *Key)
{
    // Keys are handled here but not consumed; eventFilter still passes them on, so the box edits
    // its text as usual.
    guardedSlot(this, [this, Key] {
        QScrollBar *vertical = ppViewer1->verticalScrollBar();
        QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
        // Moves a bar by whole single steps; a negative count moves it up or left.
        const auto scroll = [](QScrollBar *bar, int steps) { bar->setValue(bar->value() + steps * bar->singleStep()); };
        // True for Ctrl alone among Ctrl, Shift and Alt: Ctrl+Shift+Home does not count.
        const bool ctrl
            = (Key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
        switch (Key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            goToTypedPage();
            break;
        case Qt::Key_PageUp:
            // Paging runs across page boundaries: at the top of a page, Page Up goes to the prior
            // page and shows its bottom; otherwise it scrolls up 10 steps.
            if (vertical->value() > 0) {
                scroll(vertical, -10);
            } else {
                ppViewer1->priorPage();
                vertical->setValue(vertical->maximum());
            }
            break;
        case Qt::Key_PageDown:
            // At the bottom of a page, Page Down goes to the next page's top; otherwise it scrolls
            // down 10 steps.
            if (vertical->value() >= vertical->maximum()) {
                ppViewer1->nextPage();
                vertical->setValue(0);
            } else {
                scroll(vertical, 10);
            }
            break;
        case Qt::Key_Home:
            // Home goes to the top of the page, and with Ctrl alone to the top of the first page.
            if (ctrl)
                ppViewer1->firstPage();
            vertical->setValue(0);
            break;
        case Qt::Key_End:
            // Ctrl+End goes to the top of the last page, plain End to the bottom of the current
            // page.
            if (ctrl) {
                ppViewer1->lastPage();
                showTop();
            } else {
                vertical->setValue(vertical->maximum());
            }
            break;
        case Qt::Key_Left:
            scroll(horizontal, -1);
            break;
        case Qt::Key_Right:
            scroll(horizontal, 1);
            break;
        case Qt::Key_Up:
            scroll(vertical, -1);
            break;
        case Qt::Key_Down:
            scroll(vertical, 1);
            break;
        default:
            break;
        }
    });
}

bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    // The box's key-down comes before its own character handling, and the
    // keys keep their effect in the box.
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress)
        NumEdit1KeyDown(static_cast<QKeyEvent *>(event));
    // Esc in the search box closes the box, not the window: taking the
    // shortcut over keeps it from reaching the window's Esc item.
    if (watched == E_Localiza && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // An accepted ShortcutOverride makes Qt deliver Esc to the box as a key press instead of
        // firing Sair1. That press is then handled in the KeyPress branch below.
        event->accept();
        return true;
    }
    // A click on the page takes the keys back from the search box to the page box.
    if (watched == ppViewer1->viewport() && event->type() == QEvent::MouseButtonPress && E_Localiza->hasFocus())
        NumEdit1->setFocus(Qt::MouseFocusReason);
    // In the search box, F3 and Enter go to the next match, with Shift to the previous.
    if (watched == E_Localiza && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Esc closes the search box; any other Esc combination goes on as usual.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            closeSearchBox();
            return true;
        }
        // Paging keys page, as in the page box; plain Home and End keep
        // moving the caret in the typed text.
        const bool ctrl = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
            == Qt::ControlModifier;
        // Page Up and Page Down, or Ctrl alone with Home or End; these are consumed so the line
        // edit does not act on them too.
        const bool paging = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown
            || (ctrl && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End));
        if (paging) {
            NumEdit1KeyDown(key);
            return true;
        }
        const bool back = key->modifiers() & Qt::ShiftModifier;
        // Consumed, so the line edit does nothing more with these keys.
        if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (back)
                FindPrevious();
            else
                FindNext();
            return true;
        }
    }
    // Everything else is handled as the dialog normally would.
    return QDialog::eventFilter(watched, event);
}

void TCF_Preview7::contextMenuEvent(QContextMenuEvent *event)
{
    // The pop-up menu opens at the pointer, wherever in the window the request came from.
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TCF_Preview7::ppViewer1PageChange(int page)
{
    // Keeps the page box in step with the page the viewer shows.
    NumEdit1->setValue(page);
}

void TCF_Preview7::ppViewer1StatusChange(const QString &text)
{
    L_Status->setText(text);
}

void TCF_Preview7::SpeedButton3Click()
{
    // Each page button moves the viewer, then shows the new page from its top.
    guardedSlot(this, [this] {
        ppViewer1->firstPage();
        showTop();
    });
}

void TCF_Preview7::SpeedButton4Click()
{
    guardedSlot(this, [this] {
        ppViewer1->priorPage();
        showTop();
    });
}

void TCF_Preview7::SpeedButton5Click()
{
    guardedSlot(this, [this] {
        ppViewer1->nextPage();
        showTop();
    });
}

void TCF_Preview7::SpeedButton6Click()
{
    guardedSlot(this, [this] {
        ppViewer1->lastPage();
        showTop();
    });
}

void TCF_Preview7::AdrockComboBox1Change(int index)
{
    guardedSlot(this, [this, index] {
        // `index` comes from activated, so only a choice of the user gets here. "Tamanho Normal"
        // and "100%" give the same zoom; any other index changes nothing.
        switch (index) {
        case PageWidth:
            ppViewer1->setZoomMode(ReportViewer::ZoomMode::PageWidth);
            break;
        case WholePage:
            ppViewer1->setZoomMode(ReportViewer::ZoomMode::WholePage);
            break;
        case NormalSize:
        case Z100:
            ppViewer1->setZoomPercent(100);
            break;
        case Z10:
            ppViewer1->setZoomPercent(10); // the viewer raises it to its minimum
            break;
        case Z25:
            ppViewer1->setZoomPercent(25);
            break;
        case Z50:
            ppViewer1->setZoomPercent(50);
            break;
        case Z75:
            ppViewer1->setZoomPercent(75);
            break;
        case Z150:
            ppViewer1->setZoomPercent(150);
            break;
        default:
            break;
        }
        // Returns the keys to the page box, so the paging keys act again after a zoom choice.
        NumEdit1->setFocus(Qt::OtherFocusReason);
    });
}

void TCF_Preview7::B_ImprimeClick()
{
    guardedSlot(this, [this] {
        // While the viewer produces, printing does nothing, and says nothing.
        if (ppViewer1->isBusy() || !ppViewer1->report())
            return;
        // False from print is taken as a cancel by the user.
        if (!ppViewer1->print()) {
            L_Status->setText(QStringLiteral("Impressão cancelada"));
            return;
        }
        // The report's record of the print just made gives the target and the pages sent.
        L_Status->setText(printedText(ppViewer1->report()->lastPrint()));
    });
}

void TCF_Preview7::B_SairClick()
{
    // Ends Execute's exec.
    close();
}

void TCF_Preview7::Imprime1Click()
{
    // click runs the button's own guarded handler, so the menu item and its shortcut behave like
    // the button.
    B_Imprime->click();
}

void TCF_Preview7::Irparapgina1Click()
{
    // Entering the box may start the production, through NumEdit1Enter, if none has run in this
    // showing.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Zoom1Click()
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Sair1Click()
{
    B_Sair->click();
}

void TCF_Preview7::buildFindAndExport()
{
    // Beside the zoom group, in the toolbar's own look.
    const auto toolButton
        = [this](const QString &name, const QString &caption, const QString &hint, const QIcon &icon, int left) {
              QToolButton *button = speedButton(ToolBar1, name, hint, icon);
              button->setText(caption);
              button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
              button->setIconSize(QSize(24, 24));
              QFont bold = button->font();
              bold.setBold(true);
              button->setFont(bold);
              QPalette palette = button->palette();
              palette.setColor(QPalette::ButtonText, Navy);
              palette.setColor(QPalette::WindowText, Navy);
              button->setPalette(palette);
              button->setGeometry(left, 0, 65, 50);
              return button;
          };
    // Four pixels past the zoom group: with Panel4 at x 138 and 296 wide, right() is 433 and
    // `left` is 438. B_Localiza then sits at 438, B_Exporta at 503, and m_toolEnd is 568.
    const int left = Panel4->geometry().right() + 1 + 4;
    B_Localiza = toolButton(QStringLiteral("B_Localiza"), QStringLiteral("Localizar"),
        QStringLiteral("Localizar um texto no relatório (Ctrl+F, F3)"),
        style()->standardIcon(QStyle::SP_FileDialogContentsView), left);
    B_Exporta = toolButton(QStringLiteral("B_Exporta"), QStringLiteral("Exportar"),
        QStringLiteral("Exportar o relatório para um arquivo"), style()->standardIcon(QStyle::SP_DialogSaveButton),
        left + 65);
    connect(B_Localiza, &QToolButton::clicked, this, &TCF_Preview7::Localiza1Click);

    M_Exporta = new QMenu(B_Exporta);
    M_Exporta->setObjectName(QStringLiteral("M_Exporta"));
    ExportaPdf1 = M_Exporta->addAction(QStringLiteral("PDF…"));
    ExportaPdf1->setObjectName(QStringLiteral("ExportaPdf1"));
    ExportaPdfA1 = M_Exporta->addAction(QStringLiteral("PDF/A (arquivo)…"));
    ExportaPdfA1->setObjectName(QStringLiteral("ExportaPdfA1"));
    ExportaPdfA1->setToolTip(QStringLiteral("PDF/A-1b, para guarda de longo prazo"));
    ExportaPng1 = M_Exporta->addAction(QStringLiteral("Imagens PNG…"));
    ExportaPng1->setObjectName(QStringLiteral("ExportaPng1"));
    ExportaCsv1 = M_Exporta->addAction(QStringLiteral("CSV…"));
    ExportaCsv1->setObjectName(QStringLiteral("ExportaCsv1"));
    ExportaXlsx1 = M_Exporta->addAction(QStringLiteral("Planilha Excel (.xlsx)…"));
    ExportaXlsx1->setObjectName(QStringLiteral("ExportaXlsx1"));
    ExportaXlsx1->setToolTip(QStringLiteral("Números como números, para programas de planilha em qualquer idioma"));
    // Checked each time the menu opens, against the report shown at that moment: CSV needs a rows
    // provider, XLSX a workbook provider.
    connect(M_Exporta, &QMenu::aboutToShow, this, [this] {
        const platform::reporting::Report *report = ppViewer1->report();
        ExportaCsv1->setEnabled(report && report->rowsProvider());
        ExportaXlsx1->setEnabled(report && report->workbookProvider());
    });
    connect(ExportaPdf1, &QAction::triggered, this, &TCF_Preview7::ExportaPdf1Click);
    connect(ExportaPdfA1, &QAction::triggered, this, &TCF_Preview7::ExportaPdfA1Click);
    connect(ExportaPng1, &QAction::triggered, this, &TCF_Preview7::ExportaPng1Click);
    connect(ExportaCsv1, &QAction::triggered, this, &TCF_Preview7::ExportaCsv1Click);
    connect(ExportaXlsx1, &QAction::triggered, this, &TCF_Preview7::ExportaXlsx1Click);
    B_Exporta->setMenu(M_Exporta);
    // A click opens the menu at once; the button has no action of its own.
    B_Exporta->setPopupMode(QToolButton::InstantPopup);

    E_Localiza = new QLineEdit(ToolBar1);
    E_Localiza->setObjectName(QStringLiteral("E_Localiza"));
    E_Localiza->setPlaceholderText(QStringLiteral("Localizar..."));
    E_Localiza->setToolTip(
        QStringLiteral("Texto a localizar: Enter ou F3 vai à próxima ocorrência, Shift+F3 à anterior"));
    E_Localiza->setClearButtonEnabled(true);
    // Where the next tool added by addToolAction or addToolWidget goes. The search box always sits
    // 4 px after it.
    m_toolEnd = left + 130;
    E_Localiza->setGeometry(m_toolEnd + 4, 13, 200, 24);
    E_Localiza->hide(); // out of the tab order until asked for
    E_Localiza->installEventFilter(this);
    // Lets eventFilter see clicks on the page.
    ppViewer1->viewport()->installEventFilter(this);
    // textEdited fires for the user's edits only, not for text set by the code.
    connect(E_Localiza, &QLineEdit::textEdited, this, &TCF_Preview7::E_LocalizaChange);

    // A window action, not a pop-up menu item: the menu stays as it was.
    Localiza1 = new QAction(QStringLiteral("Localizar"), this);
    Localiza1->setObjectName(QStringLiteral("Localiza1"));
    Localiza1->setShortcut(platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_F));
    Localiza1->setShortcutContext(Qt::WindowShortcut);
    addAction(Localiza1);
    connect(Localiza1, &QAction::triggered, this, &TCF_Preview7::Localiza1Click);
}

QToolButton *TCF_Preview7::addToolAction(QAction *action)
{
    // The window owns the action from here on.
    action->setParent(this);
    auto *button = new QToolButton(ToolBar1);
    button->setDefaultAction(action);
    button->setObjectName(QStringLiteral("B_") + action->objectName());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Without an icon, the button shows its text alone.
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Navy);
    palette.setColor(QPalette::WindowText, Navy);
    button->setPalette(palette);
    // At least 65 px, like the other buttons, or the hint plus 8 when the text needs more room.
    const int width = std::max(65, button->sizeHint().width() + 8);
    button->setGeometry(m_toolEnd, 0, width, 50);
    button->show();
    // The next tool goes right after this one, and the search box moves along with it.
    m_toolEnd += width;
    E_Localiza->move(m_toolEnd + 4, E_Localiza->y());

    // The report's commands stand together at the menu's top, above printing.
    QAction *first = PopupMenu1->actions().value(0);
    if (!m_reportActions) {
        m_reportActions = new QAction(this);
        m_reportActions->setSeparator(true);
        PopupMenu1->insertAction(first, m_reportActions);
    }
    PopupMenu1->insertAction(m_reportActions, action);
    addAction(action); // its shortcut, if any, acts anywhere in the window
    return button;
}

void TCF_Preview7::addToolWidget(QWidget *widget)
{
    widget->setParent(ToolBar1);
    const QSize size = widget->sizeHint().expandedTo(widget->minimumSize());
    // Capped at 48 px and centred in the 50 px band: a height of 24 gives y 13.
    const int height = std::min(size.height(), 48);
    widget->setGeometry(m_toolEnd + 4, (50 - height) / 2, size.width(), height);
    widget->show();
    // The 4 px gap before the widget, plus its width.
    m_toolEnd += 4 + size.width();
    E_Localiza->move(m_toolEnd + 4, E_Localiza->y());
}

void TCF_Preview7::closeSearchBox()
{
    E_Localiza->hide();
    // Clears every highlight; -1 marks no current match.
    ppViewer1->setHighlights({}, -1);
    // Puts back the viewer's own status text in place of the match count.
    L_Status->setText(ppViewer1->statusText());
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

bool TCF_Preview7::searchActive() const
{
    // Blank text does not count as an active search.
    return E_Localiza->isVisible() && !E_Localiza->text().trimmed().isEmpty();
}

void TCF_Preview7::Localiza1Click()
{
    E_Localiza->show();
    E_Localiza->setFocus(Qt::ShortcutFocusReason);
    // Typing replaces the previous search text.
    E_Localiza->selectAll();
}

void TCF_Preview7::E_LocalizaChange(const QString &)
{
    guardedSlot(this, [this] {
        // The view is where the search left it, or the user moved it since:
        // then the search starts anew from here.
        const Place here = place();
        // m_searchLeft is where the last search step left the view. While the view is still there,
        // m_searchStart keeps the place where the typing began, so each further character still
        // returns there when nothing matches.
        if (!m_searchLeft || !(*m_searchLeft == here))
            m_searchStart = here;
        runSearch(true);
    });
}

TCF_Preview7::Place TCF_Preview7::place() const
{
    // The page and both scroll positions, so a search can return to the exact reading place.
    return { ppViewer1->currentPage(), ppViewer1->verticalScrollBar()->value(),
        ppViewer1->horizontalScrollBar()->value() };
}

void TCF_Preview7::goBackTo(const Place &where)
{
    // A page of 0 or less leaves the page as it is, and only the scroll positions are restored.
    if (where.page > 0 && ppViewer1->currentPage() != where.page)
        ppViewer1->gotoPage(where.page);
    ppViewer1->verticalScrollBar()->setValue(where.top);
    ppViewer1->horizontalScrollBar()->setValue(where.left);
    // The view now counts as left by the search, so the next keystroke keeps m_searchStart.
    m_searchLeft = place();
}

void TCF_Preview7::searchNotFound()
{
    ppViewer1->setHighlights({}, -1);
    // Only when a search step had moved the view does the view go back to where the search
    // started.
    if (m_searchLeft)
        goBackTo(m_searchStart);
    L_Status->setText(QStringLiteral("Texto não encontrado"));
}

void TCF_Preview7::runSearch(bool fromCurrentPage)
{
    // Clears the previous results first, so a blank text or a missing document leaves no stale
    // matches for stepMatch.
    m_matches.clear();
    m_match = -1;
    m_searched.reset();
    m_searchedPages = 0;
    const QString text = E_Localiza->text();
    if (text.trimmed().isEmpty()) {
        ppViewer1->setHighlights({}, -1);
        L_Status->setText(ppViewer1->statusText());
        return;
    }
    // Every page of the production on screen, without producing it again.
    ppViewer1->produceRemaining();
    const std::shared_ptr<const platform::reporting::Document> document = ppViewer1->document();
    if (!document) {
        searchNotFound();
        return;
    }
    m_matches = platform::reporting::findText(*document, text);
    // m_searched and m_searchedPages record which production was searched, and how many pages it
    // had, for stepMatch's staleness check.
    m_searched = document;
    m_searchedPages = document->pageCount();
    if (m_matches.empty()) {
        searchNotFound();
        return;
    }
    // The first match from the page on display on, else the first of all.
    int first = 0;
    if (fromCurrentPage) {
        const int page = ppViewer1->currentPage();
        // Takes the first match in the list whose page is at or after the page on display; if none
        // is, `first` stays 0 and the search wraps to the first match.
        for (size_t i = 0; i < m_matches.size(); ++i) {
            if (m_matches[i].page >= page) {
                first = int(i);
                break;
            }
        }
    }
    showMatch(first);
}

void TCF_Preview7::showMatch(int index)
{
    m_match = index;
    const platform::reporting::TextMatch match = m_matches.at(size_t(index));
    // Goes to another page only when needed, so the scroll position on the same page is left to
    // scrollToBox.
    if (ppViewer1->currentPage() != match.page)
        ppViewer1->gotoPage(match.page);
    // All matches are highlighted, and `index` marks the current one.
    ppViewer1->setHighlights(m_matches, index);
    ppViewer1->scrollToBox(match.box);
    m_searchLeft = place();
    // A 1-based count: the third of seven matches reads "3 de 7".
    L_Status->setText(QStringLiteral("%1 de %2").arg(index + 1).arg(m_matches.size()));
}

void TCF_Preview7::stepMatch(int direction)
{
    // A new production (after printing with another paper) or more pages
    // since the search: search those pages.
    const std::shared_ptr<const platform::reporting::Document> document = ppViewer1->document();
    // Stale when there is no document, a different one, or the same one with more pages than were
    // searched.
    const bool stale = !document || m_searched.lock() != document || document->pageCount() != m_searchedPages;
    if (stale || m_matches.empty()) {
        runSearch(true);
        return;
    }
    const int count = int(m_matches.size());
    const int page = ppViewer1->currentPage();
    if (m_match >= 0 && m_matches[size_t(m_match)].page == page) {
        // Wraps around: with 5 matches, from 4 forward gives (4 + 1 + 5) % 5 = 0, and from 0 back
        // gives 4. Adding count keeps the value being divided non-negative.
        showMatch((m_match + direction + count) % count);
        return;
    }
    // The user paged away from the last match: go on from the page on display.
    if (direction > 0) {
        // Forward: the first match on or after the page on display, else the first of all.
        for (int i = 0; i < count; ++i) {
            if (m_matches[size_t(i)].page >= page) {
                showMatch(i);
                return;
            }
        }
        showMatch(0);
    } else {
        // Backward: the last match on or before the page on display, else the last of all.
        for (int i = count - 1; i >= 0; --i) {
            if (m_matches[size_t(i)].page <= page) {
                showMatch(i);
                return;
            }
        }
        showMatch(count - 1);
    }
}

void TCF_Preview7::FindNext()
{
    guardedSlot(this, [this] { stepMatch(1); });
}

void TCF_Preview7::FindPrevious()
{
    guardedSlot(this, [this] { stepMatch(-1); });
}

void TCF_Preview7::keyPressEvent(QKeyEvent *event)
{
    // F3 reaches the window only when the control with the focus left it
    // unused; it is find-next only while a search is active.
    if (event->key() == Qt::Key_F3 && searchActive()) {
        // Shift+F3 goes back, as it does in the search box.
        if (event->modifiers() & Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
        event->accept();
        return;
    }
    // Every other key goes through the dialog as usual.
    QDialog::keyPressEvent(event);
}

QString TCF_Preview7::defaultExportPath(const platform::reporting::Report &report, ExportRequest::Kind kind)
{
    // Example: a stem of "vendas" with Png gives "<suggested folder>/vendas.png".
    return QDir(platform::reporting::output_names::suggestedFolder())
        .filePath(report.fileNameStem() + QLatin1Char('.') + exportSuffix(kind));
}

namespace {

    bool runSystemExportDialog(TCF_Preview7::ExportRequest &request, QWidget *parent)
    {
        using Kind = TCF_Preview7::ExportRequest::Kind;
        // The filter that goes with the kind; any kind not named, CSV among them, gets the CSV
        // filter.
        const QString filter = request.kind == Kind::Pdf ? QStringLiteral("PDF (*.pdf)")
            : request.kind == Kind::PdfA                 ? QStringLiteral("PDF/A (*.pdf)")
            : request.kind == Kind::Png                  ? QStringLiteral("Imagens PNG (*.png)")
            : request.kind == Kind::Xlsx                 ? QStringLiteral("Planilha Excel (*.xlsx)")
                                                         : QStringLiteral("CSV (*.csv)");
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar"), request.path, filter);
        // An empty path means the user cancelled.
        if (path.isEmpty())
            return false;
        request.path = path;
        if (request.kind == Kind::Png) {
            bool ok = false;
            // Only PNG asks for a resolution, between 36 and 600 in steps of 1, starting from
            // request.dpi. Cancelling it cancels the whole export.
            const int dpi = QInputDialog::getInt(parent, QStringLiteral("Imagens PNG"),
                QStringLiteral("Resolução (pontos por polegada):"), request.dpi, 36, 600, 1, &ok);
            if (!ok)
                return false;
            request.dpi = dpi;
        }
        return true;
    }

} // namespace

void TCF_Preview7::exportPages(ExportRequest::Kind kind)
{
    using platform::reporting::ReportError;
    // The checks come before any dialog, so the user is never asked for a path that cannot be
    // used.
    platform::reporting::Report *report = ppViewer1->report();
    if (!report)
        throw ReportError(QStringLiteral("Nenhum relatório para exportar"));
    if (kind == ExportRequest::Kind::Csv && !report->rowsProvider())
        throw ReportError(QStringLiteral("Este relatório não fornece linhas para CSV"));
    if (kind == ExportRequest::Kind::Xlsx && !report->workbookProvider())
        throw ReportError(QStringLiteral("Este relatório não fornece uma planilha"));
    // The pages are complete before a page export and before the spreadsheet,
    // whose summary a whole production fills.
    if (kind != ExportRequest::Kind::Csv) {
        // With no production yet in this showing, one is made first through the same path as
        // entering the page box.
        if (!Executed && !ppViewer1->document())
            NumEdit1Enter();
        ppViewer1->produceRemaining();
    }
    const std::shared_ptr<const platform::reporting::Document> document = ppViewer1->document();
    // CSV and XLSX come from the report's providers, not from the produced pages, so only the
    // other kinds need pages.
    const bool pages = kind != ExportRequest::Kind::Csv && kind != ExportRequest::Kind::Xlsx;
    if (pages && (!document || document->pageCount() == 0))
        throw ReportError(QStringLiteral("Nenhuma página para exportar"));

    ExportRequest request;
    request.kind = kind;
    request.path = defaultExportPath(*report, kind);
    // A dialog set in m_exportDialog replaces the system ones; either way, false or an empty path
    // ends the export with nothing written.
    const bool chosen = m_exportDialog ? m_exportDialog(request, this) : runSystemExportDialog(request, this);
    if (!chosen || request.path.isEmpty())
        return;
    QFileInfo target(request.path);
    const QString suffix = exportSuffix(kind);
    // The extension is compared without regard to case: "A.PDF" stays as it is, while "lista.txt"
    // for CSV becomes "lista.txt.csv".
    if (target.suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        target.setFile(request.path + QLatin1Char('.') + suffix);
    // The next file of the session is offered where the user put this one,
    // also when this one fails.
    platform::reporting::output_names::rememberFile(target.absoluteFilePath());

    switch (kind) {
    case ExportRequest::Kind::Pdf:
    case ExportRequest::Kind::PdfA: {
        platform::reporting::PdfDevice::Options options;
        // The same writer serves both PDF kinds; only the archive option differs.
        options.archive = kind == ExportRequest::Kind::PdfA;
        platform::reporting::PdfDevice::write(*document, target.filePath(), options);
        L_Status->setText(QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(target.filePath())));
        break;
    }
    case ExportRequest::Kind::Png: {
        // One file per page, "<name>-001.png" and on, moved in all together.
        const QDir folder = target.dir();
        // Clamped again here, since a replacement dialog may return any value.
        const int dpi = std::clamp(request.dpi, 36, 600);
        // 81 pages at 300 dpi take half a minute: the user sees how far it
        // is, may stop it, and the window keeps painting meanwhile.
        QProgressDialog progress(QStringLiteral("Exportando as páginas em PNG..."), QStringLiteral("Cancelar"), 0,
            document->pageCount(), this);
        progress.setObjectName(QStringLiteral("ExportProgress"));
        progress.setWindowTitle(QStringLiteral("Exportar"));
        progress.setWindowModality(Qt::WindowModal); // no second command while it runs
        // The progress dialog appears only when the export lasts longer than this.
        progress.setMinimumDuration(m_progressDelayMs);
        const QStringList files = platform::reporting::PngDevice::write(
            *document, folder.path(), target.completeBaseName(), dpi, [&progress](int written, int) {
                progress.setValue(written); // a modal progress dialog handles the pending events
                return !progress.wasCanceled();
            });
        // An empty list is reported as a cancel with no files written.
        if (files.isEmpty()) {
            L_Status->setText(QStringLiteral("Exportação cancelada: nenhum arquivo foi gravado"));
            break;
        }
        // The message gives the document's page count and the folder, since the files each have
        // their own name.
        L_Status->setText(QStringLiteral("Exportadas %1 páginas para %2")
                              .arg(document->pageCount())
                              .arg(QDir::toNativeSeparators(folder.path())));
        break;
    }
    case ExportRequest::Kind::Csv:
        // The rows provider was checked above, so it is present here.
        platform::reporting::CsvDevice::write(*report->rowsProvider(), target.filePath());
        L_Status->setText(QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(target.filePath())));
        break;
    case ExportRequest::Kind::Xlsx:
        platform::reporting::XlsxDevice::write(report->workbookProvider()->workbook(), target.filePath());
        L_Status->setText(QStringLiteral("Exportado para %1").arg(QDir::toNativeSeparators(target.filePath())));
        break;
    }
}

void TCF_Preview7::ExportaPdf1Click()
{
    // Each export item runs exportPages with its kind inside guardedSlot, the same way the other
    // handlers run their work.
    guardedSlot(this, [this] { exportPages(ExportRequest::Kind::Pdf); });
}

void TCF_Preview7::ExportaPdfA1Click()
{
    guardedSlot(this, [this] { exportPages(ExportRequest::Kind::PdfA); });
}

void TCF_Preview7::ExportaPng1Click()
{
    guardedSlot(this, [this] { exportPages(ExportRequest::Kind::Png); });
}

void TCF_Preview7::ExportaCsv1Click()
{
    guardedSlot(this, [this] { exportPages(ExportRequest::Kind::Csv); });
}

void TCF_Preview7::ExportaXlsx1Click()
{
    guardedSlot(this, [this] { exportPages(ExportRequest::Kind::Xlsx); });
}

void runPreview(platform::reporting::Report &report)
{
    // Owned by the application, not by a window; released after pending events.
    QScopedPointer<TCF_Preview7, QScopedPointerDeleteLater> window(new TCF_Preview7(nullptr));
    // Blocks until the user closes the window.
    window->Execute(report);
}

} // namespace forms
