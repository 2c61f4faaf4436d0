// Base window: toolbar strip, Enter-key navigation, provider flags of fields.
#include "forms/CF_Global_Form7.h"

#include "platform/db/Query.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/WindowFont.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableView>
#include <vector>

namespace forms {

namespace {

    constexpr int kToolBarStripHeight = 37; // px, Panel_ToolBar
    constexpr int kBevelHeight = 3;
    constexpr int kTopMargin = 5; // Panel_TopToolBar
    constexpr int kToolBarHeight = 30; // ToolBar1, at top 5
    constexpr int kButtonHeight = 26;

    const QChar kEnter(13);

    QWidget *whitePanel(QWidget *parent, const char *name)
    {
        auto *w = new QWidget(parent);
        w->setObjectName(QLatin1String(name));
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        w->setAutoFillBackground(true);
        return w;
    }

    // The character a key press types, as the window's key-press event sees it:
    // Enter is 13 (Ctrl+Enter 10), Alt combinations type nothing.
    QChar typedChar(const QKeyEvent *event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods & Qt::AltModifier)
            return {};
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (mods == Qt::NoModifier)
                return kEnter;
            return mods == Qt::ControlModifier ? QChar(10) : QChar();
        }
        const QString text = event->text();
        return text.isEmpty() ? QChar() : text.at(0);
    }

    // The grid's selected column moves one place right, back to the first after
    // the last. Columns are those the user sees, in the order shown; the row stays.
    void stepGridColumn(QTableView *grid)
    {
        QAbstractItemModel *model = grid->model();
        if (!model)
            return;
        const QHeaderView *header = grid->horizontalHeader();
        std::vector<int> columns;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!grid->isColumnHidden(logical))
                columns.push_back(logical);
        }
        if (columns.empty() || model->rowCount(grid->rootIndex()) == 0)
            return;

        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        // With no current cell the grid stands on its first column. A current cell
        // in a hidden column counts as beyond the last.
        int position = 0;
        if (current.isValid()) {
            position = -1;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] == current.column())
                    position = int(i);
            }
        }
        const int next = (position < 0 || position >= int(columns.size()) - 1) ? 0 : position + 1;
        grid->setCurrentIndex(model->index(row, columns[size_t(next)], grid->rootIndex()));
    }

} // namespace

// Key preview: the window's own key-press event comes before the focused
// control's, which only an application-wide filter gives in Qt. A separate
// object, so that derived windows keep eventFilter() for their own controls.
class GlobalFormKeyPreview : public QObject
{
public:
    explicit GlobalFormKeyPreview(TCF_Global_Form7 *form)
        : m_form(form)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override { return m_form->previewKey(watched, event); }

private:
    TCF_Global_Form7 *m_form;
};

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CF_Global_Form7"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    platform::widgets::ensureWindowFontSubstitute();
    QFont font(platform::widgets::windowFontFamily());
    font.setPointSize(8);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
    auto *bevel = new QFrame(Panel_ToolBar);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel = bevel;
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = whitePanel(Panel_ToolBar, "ToolBar1");
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, kToolBarHeight);
    Panel_Separator_1 = whitePanel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setGeometry(4, kToolBarHeight - kButtonHeight, 1, kButtonHeight);

    // The bevel draws its dark line on its first row, which ToolBar1's white
    // background also covers: above its siblings, the separator under the
    // toolbar shows.
    Bevel_Panel->raise();

    setClientSize(615, 335);
    m_keyPreview = std::make_unique<GlobalFormKeyPreview>(this);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::setClientSize(int width, int height)
{
    setFixedSize(width, height);
    layoutToolBarStrip();
}

void TCF_Global_Form7::layoutToolBarStrip()
{
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, kToolBarStripHeight);
    Panel_TopToolBar->setGeometry(0, 0, w, kTopMargin);
    ToolBar1->setGeometry(0, kTopMargin, w, kToolBarHeight);
    Bevel_Panel->setGeometry(0, kToolBarStripHeight - kBevelHeight, w, kBevelHeight);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutToolBarStrip();
}

void TCF_Global_Form7::setVisible(bool visible)
{
    // Centred on the screen the first time it shows, unless someone placed it.
    if (visible && !m_positioned && !testAttribute(Qt::WA_Moved)) {
        m_positioned = true;
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
    // The control that has the focus on open shows its focus frame at once,
    // as after a Tab: the user of this window works from the keyboard
    // (Enter moves on), and styles draw the frame only after a keyboard
    // move. Set after showing, which clears it.
    if (visible)
        setAttribute(Qt::WA_KeyboardFocusChange, true);
}

// A fixed-size window is never maximised nor full screen: it has no such
// button, and a window manager's key or menu that asks for it anyway would
// stretch the form beyond the size its controls are laid out for.
void TCF_Global_Form7::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || minimumSize() != maximumSize())
        return;
    const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & stretched) {
        // Queued: the state change being reported is still under way.
        QMetaObject::invokeMethod(
            this, [this, stretched] { setWindowState(windowState() & ~stretched); }, Qt::QueuedConnection);
    }
}

void TCF_Global_Form7::SetFlagField(platform::db::Query &DataSet, const QStringList &Field, unsigned Flags)
{
    for (const QString &name : Field) {
        platform::db::Field &field = DataSet.fieldByName(name);
        field.setProviderFlags(Flags);
        field.setRequired(false);
    }
}

void TCF_Global_Form7::SetFlagKey(platform::db::Query &DataSet, const QStringList &Keys)
{
    if (Keys.isEmpty())
        return;
    using platform::db::ProviderFlag;
    const unsigned keyFlags
        = unsigned(ProviderFlag::InUpdate) | unsigned(ProviderFlag::InWhere) | unsigned(ProviderFlag::InKey);
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        platform::db::Field &field = DataSet.field(i);
        if (Keys.contains(field.name(), Qt::CaseSensitive))
            field.setProviderFlags(keyFlags);
        else
            field.setProviderFlags(field.providerFlags() & ~unsigned(ProviderFlag::InWhere));
    }
}

QTableView *TCF_Global_Form7::activeGrid() const
{
    // The grid is the active control also while its in-place editor has the
    // focus: for the user it is one control.
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<QTableView *>(w))
            return grid;
    }
    return nullptr;
}

void TCF_Global_Form7::FormKeyPress(QObject *Sender, QChar &Key)
{
    Q_UNUSED(Sender)
    if (Key != kEnter)
        return;
    if (QTableView *grid = activeGrid()) {
        // The key stays, so the grid gets its Enter too.
        stepGridColumn(grid);
        return;
    }
    Key = QChar();
    focusNextChild();
}

bool TCF_Global_Form7::previewKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_replayingKey)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != this)
        return false;
    // A press the focused control ignores travels up to its parents, passing
    // this filter again; only its first receiver counts.
    QWidget *first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    if (target != first)
        return false;

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QChar typed = typedChar(keyEvent);
    if (typed.isNull())
        return false;
    QChar key = typed;
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    const QPointer<QWidget> receiver = target;
    platform::widgets::guardedSlot(this, [&] { FormKeyPress(this, key); });
    if (key.isNull())
        return true;
    if (!receiver)
        return true;
    if (key == typed) {
        if (QApplication::focusWidget() == focusBefore)
            return false;
        // The handler moved the focus but left the key (a grid closing its
        // in-place editor): the key goes on now to the control it was typed
        // in and up its parents, one of which holds the focus now and must
        // not see it here a second time.
        const QScopedValueRollback replaying(m_replayingKey, true);
        QCoreApplication::sendEvent(receiver, keyEvent);
        keyEvent->accept();
        return true;
    }
    // A replaced character reaches the control as if typed.
    QKeyEvent replaced(QEvent::KeyPress, key == kEnter ? int(Qt::Key_Return) : int(Qt::Key_unknown),
        keyEvent->modifiers(), QString(key), keyEvent->isAutoRepeat());
    const QScopedValueRollback replaying(m_replayingKey, true);
    QCoreApplication::sendEvent(receiver, &replaced);
    return true;
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *event)
{
    // The window has no default or cancel button: Enter and Escape that reach
    // the window itself neither click a button nor close it.
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->ignore();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace forms
