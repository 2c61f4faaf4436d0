// The drop-down list that shows a free text while no item is chosen.
#include "platform/widgets/ChoiceBox.h"

#include <QStylePainter>

namespace platform::widgets {

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    // Any chosen item replaces the free text for good.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            m_freeText.clear();
    });
}

void ChoiceBox::showFreeText(const QString &text)
{
    setCurrentIndex(-1);
    m_freeText = text;
    update();
}

QString ChoiceBox::shownText() const
{
    return currentIndex() >= 0 ? currentText() : m_freeText;
}

QStyleOptionComboBox ChoiceBox::paintOption() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0) {
        option.currentText = m_freeText;
        option.currentIcon = QIcon();
    }
    return option;
}

void ChoiceBox::paintEvent(QPaintEvent *)
{
    // QComboBox's own painting, with the option above: without an item it
    // would draw an empty box (or the grey placeholder of Qt 6).
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const QStyleOptionComboBox option = paintOption();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace platform::widgets
