// A caption label that sizes itself to its text, as the original toolkit's
// labels do by default: a right-aligned label keeps its right edge and grows
// to the left, any other keeps its left edge and grows to the right.
#pragma once

#include <QLabel>

namespace platform::widgets {

class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(const QString &text, QWidget *parent = nullptr);

    // Hides QLabel::setText so that every change of the caption resizes it;
    // reach the label through this type to change its text.
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    // The design position; the width then follows the text. A minimum width
    // keeps a label from shrinking below it (an empty echo still has room).
    void place(int left, int top, int width, int height);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitToText();
};

} // namespace platform::widgets
