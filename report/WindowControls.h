// Small controls of the report window that Qt lacks as such: a list whose
// closing up is an event of its own, a radio group with an item index, and
// the picture of the flat lookup buttons.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace report {

// A drop-down list that reports every closing of its list, chosen item
// changed or not. The report comes after the choice has been applied, so a
// handler reads the item now current.
class LookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget *parent = nullptr);
    void hidePopup() override;

Q_SIGNALS:
    void closedUp();
};

// A framed group of radio buttons in one column; ItemIndex is the checked
// button's position (-1 when none).
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QRadioButton *item(int index) const;
    // Puts the items right after `previous` in the window's tab order. The
    // group is one tab stop, as on the desktop: Tab lands on the checked
    // item (the first when none is), the arrow keys move among the items.
    void setTabOrderAfter(QWidget *previous);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();
    void updateTabStop();
    QButtonGroup *m_group = nullptr;
    QList<QRadioButton *> m_items;
};

// The magnifying glass of the filter buttons.
QIcon lookupButtonIcon();

} // namespace report
