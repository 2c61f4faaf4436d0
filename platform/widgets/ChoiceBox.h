// A drop-down list of fixed items (no typing) that can also show a value
// none of its items names: the zoom box shows "130%" after a zoom made on the
// page itself, although "130%" is no choice of its list.
#pragma once

#include <QComboBox>
#include <QStyleOptionComboBox>

namespace platform::widgets {

class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

    // Shows `text` with no item chosen; choosing an item (by the user or by
    // setCurrentIndex) shows the item again.
    void showFreeText(const QString &text);
    // What the box shows: the chosen item's text, else the free text.
    QString shownText() const;
    // The style option the box paints with, its text being shownText().
    QStyleOptionComboBox paintOption() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_freeText;
};

} // namespace platform::widgets
