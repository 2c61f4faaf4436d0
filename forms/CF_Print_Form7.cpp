// Base print window: toolbar commands, their pop-up menu, the command guard,
// the printer dialog and the preview of a report.
#include "forms/CF_Print_Form7.h"

#include "forms/preview/TCF_Preview7.h"
#include "platform/compat/QtCompat.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/WindowFont.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QMenu>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

namespace forms {

namespace {
    // The button width fixes the toolbar positions: B_Visualiza at 5, B_Imprime at 5+65=70, the
    // divider at 70+65=135 with width 8, and B_Sair at 135+8=143.
    constexpr int kSpeedButtonWidth = 65;
    constexpr int kSpeedButtonHeight = 26;
    // Inside the 30 px high ToolBar1, a 26 px button at top 2 leaves 2 px below it.
    constexpr int kSpeedButtonTop = 2;
} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent)
    : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_Print_Form7"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // System menu only: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    // This sets a fixed size of 481x199, so the base window's changeEvent undoes any maximised or
    // full-screen state.
    setClientSize(481, 199);

    B_Visualiza
        = speedButton("B_Visualiza", 5, QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = speedButton("B_Imprime", 70, QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    auto *divider = new QFrame(ToolBar1);
    divider->setObjectName(QStringLiteral("Template_Separator2"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(135, kSpeedButtonTop, 8, kSpeedButtonHeight);
    Template_Separator2 = divider;
    B_Sair = speedButton("B_Sair", 143, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));

    // What the window's definition binds; virtual calls, so the most derived handler runs.
    setOnClick(B_Visualiza, [this](QObject *sender) { B_VisualizaClick(sender); });
    setOnClick(B_Imprime, [this](QObject *sender) { B_ImprimeClick(sender); });
    setOnClick(B_Sair, [this](QObject *sender) { B_SairClick(sender); });

    // m_printer owns the printer, not the Qt parent tree; PrintDialog1 keeps only its address.
    m_printer = std::make_unique<QPrinter>();
    PrintDialog1 = new QPrintDialog(m_printer.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    // Each menu item runs its handler inside guardedSlot with the action as Sender. The handlers
    // bound here click a toolbar button, so the command then goes through buttonClicked just as a
    // mouse click would.
    const auto addItem = [this](const char *name, const QString &caption, const QKeySequence &shortcut,
                             void (TCF_Print_Form7::*handler)(QObject *)) {
        QAction *item = Print_PopupMenu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this,
            [this, item, handler] { platform::widgets::guardedSlot(this, [&] { (this->*handler)(item); }); });
        return item;
    };
    Visualiza1 = addItem("Visualiza1", QStringLiteral("&Visualiza"),
        platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_I), &TCF_Print_Form7::Visualiza1Click);
    Imprime1 = addItem("Imprime1", QStringLiteral("&Imprime"),
        platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_P), &TCF_Print_Form7::Imprime1Click);
    N2 = Print_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    N2->setText(QStringLiteral("-"));
    Sair1 = addItem("Sair1", QStringLiteral("&Sair"), platform::compat::keyCombination(Qt::ControlModifier, Qt::Key_F4),
        &TCF_Print_Form7::Sair1Click);
}

TCF_Print_Form7::~TCF_Print_Form7()
{
    // The dialog refers to the printer, which goes before the window's children.
    delete PrintDialog1;
    PrintDialog1 = nullptr;
}

QToolButton *TCF_Print_Form7::speedButton(const char *name, int left, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Clicking such a button leaves the focus on the control being edited. runGuarded then clears
    // that focus, so the control's exit handling runs before the command.
    b->setFocusPolicy(Qt::NoFocus);
    platform::widgets::ensureWindowFontSubstitute();
    QFont f(platform::widgets::windowFontFamily());
    f.setPointSize(8);
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
    b->setPalette(p);
    b->setGeometry(left, kSpeedButtonTop, kSpeedButtonWidth, kSpeedButtonHeight);
    // Every toolbar click goes through buttonClicked, which looks up the binding at click time, so
    // a rebinding applies from the next click on.
    connect(b, &QAbstractButton::clicked, this, [this, b] { buttonClicked(b); });
    return b;
}

TCF_Print_Form7::NotifyEvent TCF_Print_Form7::onClick(const QAbstractButton *button) const
{
    const auto it = m_onClick.find(button);
    // An unbound button yields an empty handler, which buttonClicked skips.
    return it == m_onClick.end() ? NotifyEvent() : it->second;
}

void TCF_Print_Form7::setOnClick(const QAbstractButton *button, NotifyEvent handler)
{
    // A button has one handler. Setting it again replaces the old one, and an empty handler makes
    // its clicks do nothing.
    m_onClick[button] = std::move(handler);
}

void TCF_Print_Form7::buttonClicked(QAbstractButton *button)
{
    platform::widgets::guardedSlot(this, [&] {
        // Runs the creation event first, so the command guard is in place before the first command
        // runs, even when the window was never shown.
        ensureCreated();
        // A copy: the handler may rebind the button while it runs.
        const NotifyEvent handler = onClick(button);
        if (handler)
            handler(button);
    });
}

void TCF_Print_Form7::attachPopupMenu(QWidget *control)
{
    control->addActions(Print_PopupMenu->actions());
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
        [this, control](const QPoint &pos) { Print_PopupMenu->popup(control->mapToGlobal(pos)); });
}

void TCF_Print_Form7::ensureCreated()
{
    if (m_created)
        return;
    // The flag is set before FormCreate, so a show or click handled inside FormCreate's
    // processEvents does not start it a second time.
    m_created = true;
    FormCreate(this);
}

void TCF_Print_Form7::setVisible(bool visible)
{
    if (visible)
        ensureCreated();
    TCF_Global_Form7::setVisible(visible);
}

void TCF_Print_Form7::FormCreate(QObject *Sender)
{
    Q_UNUSED(Sender)
    QCoreApplication::processEvents();
    // This captures the current bindings (a derived window's, or the defaults that call the
    // virtual handlers) and replaces them with guarded wrappers. Only Visualiza and Imprime are
    // wrapped; a later setOnClick on these buttons replaces the wrapper and runs without the
    // guard.
    EventoVisualizaFilho = onClick(B_Visualiza);
    EventoImprimeFilho = onClick(B_Imprime);
    setOnClick(B_Visualiza, [this](QObject *sender) { VisualizaClickProtegido(sender); });
    setOnClick(B_Imprime, [this](QObject *sender) { ImprimeClickProtegido(sender); });
    BotaoClicado = false;
}

void TCF_Print_Form7::VisualizaClickProtegido(QObject *Sender)
{
    runGuarded(EventoVisualizaFilho, Sender);
}

void TCF_Print_Form7::ImprimeClickProtegido(QObject *Sender)
{
    runGuarded(EventoImprimeFilho, Sender);
}

// BotaoClicado: false -> true when a command starts here, true -> false when
// it ends, normally or by exception. A command arriving while it is true (a
// click delivered by a modal loop or processEvents inside the running
// command) ends in a silent abort and leaves the running one undisturbed.
void TCF_Print_Form7::runGuarded(const NotifyEvent &command, QObject *Sender)
{
    // Taking the focus first lets the control being edited finish: its exit
    // handling runs before the command reads it.
    if (QWidget *active = focusWidget())
        active->clearFocus();
    // The flag is tested before it is set and before Reset exists, so this abort leaves
    // BotaoClicado true for the running command, whose own Reset clears it.
    if (BotaoClicado)
        throw platform::widgets::SilentAbort();
    BotaoClicado = true;
    // The destructor clears the flag both on a normal return and while an exception from the
    // command unwinds.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset { BotaoClicado };
    // With no command bound, the flag still goes true and back to false, and nothing runs.
    if (command)
        command(Sender);
}

void TCF_Print_Form7::B_VisualizaClick(QObject *Sender)
{
    Q_UNUSED(Sender)
}

void TCF_Print_Form7::B_ImprimeClick(QObject *Sender)
{
    Q_UNUSED(Sender)
}

void TCF_Print_Form7::B_SairClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    close();
}

void TCF_Print_Form7::ToolButton6Click(QObject *Sender)
{
    Q_UNUSED(Sender)
    close();
}

// Opens the dialog modally and ignores its result. The choices the user accepts are applied to
// printer().
void TCF_Print_Form7::B_ConfiguraClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    PrintDialog1->exec();
}

// click() emits the button's clicked signal, so this menu item runs the same path as a mouse
// click, including the BotaoClicado test. The same holds for Imprime1 and Sair1.
void TCF_Print_Form7::Visualiza1Click(QObject *Sender)
{
    Q_UNUSED(Sender)
    B_Visualiza->click();
}

void TCF_Print_Form7::Imprime1Click(QObject *Sender)
{
    Q_UNUSED(Sender)
    B_Imprime->click();
}

void TCF_Print_Form7::Sair1Click(QObject *Sender)
{
    Q_UNUSED(Sender)
    B_Sair->click();
}

void TCF_Print_Form7::Preview(QObject *Sender, platform::reporting::Report &Report)
{
    Q_UNUSED(Sender)
    runPreview(Report);
}

} // namespace forms
