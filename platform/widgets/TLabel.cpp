// A caption label that sizes itself to its text.
#include "platform/widgets/TLabel.h"

#include <QEvent>

namespace platform::widgets {

TLabel::TLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    fitToText();
}

void TLabel::setText(const QString &text)
{
    QLabel::setText(text);
    fitToText();
}

void TLabel::setAlignment(Qt::Alignment alignment)
{
    QLabel::setAlignment(alignment);
    fitToText();
}

void TLabel::place(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    fitToText();
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font or style changes sizeHint, so the width is fitted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitToText();
}

void TLabel::fitToText()
{
    // Never below the minimum width; otherwise exactly the text's hinted width, so a shorter
    // caption shrinks the label.
    const int width = qMax(minimumWidth(), sizeHint().width());
    // The height only grows: a taller design height is kept.
    const int height = qMax(geometry().height(), sizeHint().height());
    const int right = geometry().right();
    // For example, a right-aligned label at left 100 and width 50 has its right edge at 149; a
    // text needing 80 gives left 149 - 80 + 1 = 70, and the right edge stays at 149.
    const int left = alignment() & Qt::AlignRight ? right - width + 1 : geometry().left();
    setGeometry(left, geometry().top(), width, height);
}

} // namespace platform::widgets
