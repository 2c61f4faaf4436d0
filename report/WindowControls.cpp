// Controls of the report window: the line list with its close-up, the
// situation radio group, the lookup buttons' picture.
#include "report/WindowControls.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>

namespace report {

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

void LookupComboBox::hidePopup()
{
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    // The list applies a choice only after it has hidden itself: the close-up
    // event waits for it.
    if (wasOpen)
        QMetaObject::invokeMethod(this, &LookupComboBox::closedUp, Qt::QueuedConnection);
}

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setObjectName(QStringLiteral("item%1").arg(i));
        m_group->addButton(button, i);
        m_items << button;
    }
    connect(m_group, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled), this, [this] { updateTabStop(); });
    layoutItems();
    updateTabStop();
}

void RadioGroup::setTabOrderAfter(QWidget *previous)
{
    for (QRadioButton *b : std::as_const(m_items)) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

// Only one item takes the focus from Tab; a click still focuses any of them.
// Otherwise Tab would land on "Conforme" whatever is checked, and Space there
// would change the choice unnoticed.
void RadioGroup::updateTabStop()
{
    const int stop = qMax(0, m_group->checkedId());
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < m_items.size()) {
        m_items.at(index)->setChecked(true);
        return;
    }
    // No item checked: the exclusive group would refuse to uncheck its last one.
    m_group->setExclusive(false);
    for (QRadioButton *b : std::as_const(m_items))
        b->setChecked(false);
    m_group->setExclusive(true);
}

int RadioGroup::count() const
{
    return int(m_items.size());
}

QRadioButton *RadioGroup::item(int index) const
{
    return m_items.value(index);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    layoutItems();
}

// One column: the items share the height inside the frame evenly.
void RadioGroup::layoutItems()
{
    if (m_items.isEmpty())
        return;
    // Inside the frame and under the caption as the style draws them: fixed
    // offsets put "Conforme" over the frame's top line in a taller font.
    const QRect room = contentsRect();
    const int step = room.height() / int(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(room.left() + 4, room.top() + i * step, room.width() - 8, step);
}

QIcon lookupButtonIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.end();
    return QIcon(pixmap);
}

} // namespace report
