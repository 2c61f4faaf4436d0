// Shared pieces of the lookup dialogs: toolbar strip, search controls, menus,
// shortcut route and pictures.
#include "forms/lookup/LookupWidgets_p.h"
#include "platform/widgets/WindowFont.h"

#include "platform/compat/QtCompat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms::lookup_detail {

namespace {

    // The strip's bands stack as follows: the top band covers 0–5 px, the toolbar covers 5–35 px,
    // and the bevel covers 34–37 px (37 − 3). The bevel therefore overlaps the toolbar's last
    // pixel.
    constexpr int kStripHeight = 37; // px, Panel_ToolBar
    constexpr int kTopMargin = 5; // Panel_TopToolBar
    constexpr int kToolBarHeight = 30; // ToolBar2
    constexpr int kBevelHeight = 3;
    constexpr int kButtonWidth = 65;
    constexpr int kButtonHeight = 26;

    // A plain child QWidget does not fill its background. Without setAutoFillBackground the white
    // Window colour set here would never be painted, and the parent's colour would show through.
    void paintWhite(QWidget *w)
    {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }

    // The strip keeps its parts as wide as itself.
    class StripPanel : public QWidget
    {
    public:
        using QWidget::QWidget;
        // buildToolBarStrip fills these pointers and returns a copy of them. Both copies point at
        // the same widgets, which the Qt parent chain owns.
        ToolBarStrip parts;

    protected:
        // Only the widths follow the strip. The buttons inside ToolBar2 keep the fixed positions
        // that speedButton gave them.
        void resizeEvent(QResizeEvent *) override
        {
            const int w = width();
            parts.Panel_TopToolBar->setGeometry(0, 0, w, kTopMargin);
            parts.ToolBar2->setGeometry(0, kTopMargin, w, kToolBarHeight);
            parts.Bevel_Panel->setGeometry(0, kStripHeight - kBevelHeight, w, kBevelHeight);
        }
    };

    // Each button sits on the toolbar's bottom edge: its top is 30 − 26 = 4 px. `left` places it
    // along the row; buildToolBarStrip uses 0, 65 and 139.
    QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption, int left)
    {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAutoRaise(true); // flat
        b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setGeometry(left, kToolBarHeight - kButtonHeight, kButtonWidth, kButtonHeight);
        styleToolButton(b);
        return b;
    }

    // Items are created with the menu as parent and added in call order, so the order of the calls
    // is the order shown in the menu.
    QAction *menuItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
    {
        auto *a = new QAction(caption, menu);
        a->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            // Shown in the menu; MenuShortcuts routes the key, not Qt's shortcut
            // map, where one Enter on two menus would be ambiguous.
            a->setShortcutContext(Qt::WidgetShortcut);
            // The key text still appears beside the caption, although the shortcut itself only
            // fires for the widget that holds the action.
            a->setShortcutVisibleInContextMenu(true);
        }
        menu->addAction(a);
        return a;
    }

} // namespace

// Sets the flag before selecting, so each later focus-in selects the whole word again until a key,
// a click or a real focus loss clears it.
void SearchWordEdit::selectWholeWord()
{
    m_keepSelected = true;
    selectAll();
}

// The base handler runs first because it may place the caret. The selectAll afterwards undoes that
// move while the flag holds.
void SearchWordEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_keepSelected)
        selectAll();
}

void SearchWordEdit::focusOutEvent(QFocusEvent *event)
{
    // Switching windows or opening a menu is no leaving of the box.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_keepSelected = false;
    // The base handler runs in every case, so Qt's own focus-out work is never skipped.
    QLineEdit::focusOutEvent(event);
}

// Any key, even an arrow, counts as acting in the box. The selection is then left to the normal
// editing behaviour.
void SearchWordEdit::keyPressEvent(QKeyEvent *event)
{
    m_keepSelected = false;
    QLineEdit::keyPressEvent(event);
}

// A click places the caret where the user pointed, so from then on focus-ins must not reselect the
// word.
void SearchWordEdit::mousePressEvent(QMouseEvent *event)
{
    m_keepSelected = false;
    QLineEdit::mousePressEvent(event);
}

// The font family is read only after ensureWindowFontSubstitute has run, because that call comes
// first here by design. The result is 8 pt bold in that family.
void styleToolButton(QToolButton *button)
{
    platform::widgets::ensureWindowFontSubstitute();
    QFont f(platform::widgets::windowFontFamily());
    f.setPointSize(8);
    f.setBold(true);
    button->setFont(f);
    QPalette p = button->palette();
    // Navy while usable only: the disabled group keeps the style's grey, or
    // a disabled "Localizar" would look ready to click.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        // The same navy is set in two roles, ButtonText and WindowText, so the text is navy
        // whichever role the style draws the caption with.
        p.setColor(group, QPalette::ButtonText, QColor(0, 0, 128)); // navy
        p.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    }
    button->setPalette(p);
}

// Everything is parented to `strip`, and `strip` to `parent`, so Qt deletes the whole strip with
// its owner. The row reads OK 0–65, Cancela 65–130, divider 130–138, Panel2 138–139 and Localizar
// 139–204 px.
ToolBarStrip buildToolBarStrip(QWidget *parent)
{
    auto *strip = new StripPanel(parent);
    strip->setObjectName(QStringLiteral("Panel_ToolBar"));
    strip->setFixedHeight(kStripHeight);
    paintWhite(strip);
    ToolBarStrip &s = strip->parts;
    s.Panel_ToolBar = strip;

    s.Panel_TopToolBar = new QWidget(strip);
    s.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(s.Panel_TopToolBar);

    s.ToolBar2 = new QWidget(strip);
    s.ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    paintWhite(s.ToolBar2);

    auto *bevel = new QFrame(strip);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    s.Bevel_Panel = bevel;

    s.B_OK = speedButton(s.ToolBar2, "B_OK", QStringLiteral("&OK"), 0);
    s.B_Cancela = speedButton(s.ToolBar2, "B_Cancela", QStringLiteral("&Cancela"), 65);

    auto *divider = new QFrame(s.ToolBar2);
    divider->setObjectName(QStringLiteral("ToolButton2"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(130, kToolBarHeight - kButtonHeight, 8, kButtonHeight);
    s.ToolButton2 = divider;

    s.Panel2 = new QWidget(s.ToolBar2);
    s.Panel2->setObjectName(QStringLiteral("Panel2"));
    s.Panel2->setGeometry(138, kToolBarHeight - kButtonHeight, 1, kButtonHeight);

    s.B_Localiza = speedButton(s.ToolBar2, "B_Localiza", QStringLiteral("&Localizar"), 139);
    s.B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Localizar starts disabled. While it is disabled, MenuShortcuts treats a matching disabled
    // menu item as not taking the key.
    s.B_Localiza->setEnabled(false);
    return s;
}

// Callers pick an entry by a 1-based position. For example, DefaultOperator 4 selects index 3,
// which is "=".
QStringList comparisonItems()
{
    return { QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"), QStringLiteral("="),
        QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>") };
}

void buildSearchEdits(QWidget *parent, SearchControls &c)
{
    c.ComboBox1 = new QComboBox(parent);
    c.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    c.ComboBox1->setEditable(false); // a drop-down list: only the columns can be chosen
    c.ComboBox1->setFixedWidth(145);

    c.ComboBox2 = new QComboBox(parent);
    c.ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    c.ComboBox2->setEditable(false);
    c.ComboBox2->setFixedWidth(81);
    // The comparisons are filled once here. Open only changes which one is current.
    c.ComboBox2->addItems(comparisonItems());

    c.Word_Search = new SearchWordEdit(parent);
    c.Word_Search->setObjectName(QStringLiteral("Word_Search"));
    c.Word_Search->setFixedWidth(196);
    // With CustomContextMenu, Qt does not show the line edit's standard editing menu. It emits
    // customContextMenuRequested instead, for a handler to act on.
    c.Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
}

void buildCaseOptions(QWidget *parent, SearchControls &c)
{
    // The options use a fixed Tahoma 7 pt, whereas the toolbar buttons use the window font family.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(7);
    f.setBold(true);
    auto radio = [&](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, parent);
        r->setObjectName(QLatin1String(name));
        r->setFont(f);
        QPalette p = r->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        r->setPalette(p);
        return r;
    };
    c.RadioMaiuscula = radio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    c.RadioMinuscula = radio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
    c.RadioIdentico = radio("RadioIdentico", QStringLiteral("&Idêntico"));
    // Maiúsculas starts checked. Radio buttons sharing a parent are auto-exclusive, so exactly one
    // option stays checked, and caseOption falls back to Maiúsculas anyway.
    c.RadioMaiuscula->setChecked(true);

    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    column->addWidget(c.RadioMaiuscula);
    column->addWidget(c.RadioMinuscula);
    column->addWidget(c.RadioIdentico);
}

// Minúsculas is checked first, then Idêntico; any other state yields Maiúsculas.
CaseOption caseOption(const SearchControls &c)
{
    if (c.RadioMinuscula->isChecked())
        return CaseOption::Minusculas;
    if (c.RadioIdentico->isChecked())
        return CaseOption::Identico;
    return CaseOption::Maiusculas;
}

// Return is the shortcut of both OK1 and Localizar1. This is why MenuShortcuts, and not Qt's
// shortcut map, decides which menu gets the key.
PopupMenus buildPopupMenus(QWidget *window)
{
    PopupMenus m;
    m.PopupMenu1 = new QMenu(window);
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m.Pesquisar1 = menuItem(m.PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    m.N1 = m.PopupMenu1->addSeparator();
    m.N1->setObjectName(QStringLiteral("N1"));
    // The separator carries the text "-" as well as its object name N1.
    m.N1->setText(QStringLiteral("-"));
    m.OK1 = menuItem(m.PopupMenu1, "OK1", QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    m.Cancela1 = menuItem(m.PopupMenu1, "Cancela1", QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));

    m.PopupMenu2 = new QMenu(window);
    m.PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    m.Localizar1 = menuItem(m.PopupMenu2, "Localizar1", QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return));
    return m;
}

// The filter is parented to the window, so it is deleted with it. Installed on the application, it
// sees key events for every object before they are delivered.
MenuShortcuts::MenuShortcuts(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The menus' keys must be seen before the focused control handles them.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void MenuShortcuts::setControlMenu(QWidget *control, QMenu *menu)
{
    // Pairs are kept in registration order, and eventFilter tries them in that order. A control
    // may be registered more than once.
    m_controlMenus.emplace_back(control, menu);
}

// The first item whose shortcut equals the pressed combination decides the outcome: an enabled
// item is triggered, while a disabled one stops the search of this menu and returns false.
bool MenuShortcuts::takeKey(QMenu *menu, int key, Qt::KeyboardModifiers modifiers)
{
    if (!menu)
        return false;
    // The modifiers and the key are combined into one sequence so they can be compared with each
    // item's QKeySequence.
    const QKeySequence pressed = platform::compat::keyCombination(modifiers, Qt::Key(key));
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || a->shortcut().isEmpty() || a->shortcut() != pressed)
            continue;
        if (!a->isEnabled())
            return false; // a disabled item does not take the key
        a->trigger();
        return true;
    }
    return false;
}

bool MenuShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on widgets are considered. Key releases and non-widget objects pass through
    // untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // Keys aimed at other windows, or arriving while this window is hidden, are left to normal
    // delivery.
    if (target->window() != m_window || !m_window->isVisible())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // A focus widget that belongs to another window is ignored. The key then counts only when it
    // is addressed to this window itself.
    if (focus && focus->window() != m_window)
        focus = nullptr;
    // Only the first receiver counts: an ignored key travelling up to the
    // parents must not be taken twice.
    if (target != (focus ? focus : m_window))
        return false;

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = keyEvent->key();
    // The keypad's Enter arrives as Key_Enter carrying KeypadModifier. Mapping it to Return and
    // dropping that modifier lets it match the Return items, OK1 and Localizar1, like the main
    // Enter key.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & ~Qt::KeypadModifier;

    // Only menus registered for the focused control are tried here, and the first one that takes
    // the key ends the event.
    for (const auto &[control, menu] : m_controlMenus) {
        if (control == focus && takeKey(menu, key, modifiers))
            return true;
    }
    // The window menu comes last; if none was set, takeKey gets null and returns false, so the key
    // reaches the control.
    return takeKey(m_windowMenu, key, modifiers);
}

QIcon lookupWindowIcon()
{
    // The pixmap is filled transparent first, so only the drawn shapes are opaque.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A magnifying glass over a small list.
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(Qt::white);
    p.drawRect(2, 4, 18, 22);
    // This draws four rule lines, at y = 9, 13, 17 and 21.
    for (int y = 9; y < 24; y += 4)
        p.drawLine(5, y, 16, y);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(200, 225, 255, 180));
    p.drawEllipse(QPointF(19, 15), 7, 7);
    p.setPen(QPen(QColor(90, 50, 10), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 20), QPointF(29, 27));
    return QIcon(pm);
}

QIcon selectionIcon(SelectionPicture picture)
{
    // The 25 px size matches the icon size that the selection buttons request, so the picture is
    // not scaled.
    QPixmap pm(25, 25);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws one check box. A ticked box gets a green three-point stroke with no fill, so the white
    // box stays visible under it.
    auto box = [&](const QRectF &r, bool ticked) {
        p.setPen(QPen(QColor(0, 0, 128), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(r);
        if (ticked) {
            p.setPen(QPen(QColor(0, 128, 0), 2));
            QPainterPath tick;
            tick.moveTo(r.left() + 2, r.center().y());
            tick.lineTo(r.center().x() - 1, r.bottom() - 2);
            tick.lineTo(r.right() - 1, r.top() + 2);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    };
    switch (picture) {
    case SelectionPicture::SelectAll:
        box(QRectF(2, 2, 9, 9), true);
        box(QRectF(13, 7, 9, 9), true);
        box(QRectF(4, 14, 9, 9), true);
        break;
    case SelectionPicture::UnselectAll:
        box(QRectF(2, 2, 9, 9), false);
        box(QRectF(13, 7, 9, 9), false);
        box(QRectF(4, 14, 9, 9), false);
        break;
    case SelectionPicture::Invert:
        box(QRectF(2, 3, 9, 9), true);
        box(QRectF(14, 13, 9, 9), false);
        p.setPen(QPen(QColor(128, 0, 0), 1.5));
        p.drawLine(QPointF(8, 16), QPointF(11, 19));
        p.drawLine(QPointF(15, 5), QPointF(18, 8));
        break;
    }
    return QIcon(pm);
}

} // namespace forms::lookup_detail
