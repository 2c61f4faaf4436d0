// A single-line numeric edit: typing limited to digits, sign and decimal
// separator; grouped display when it does not have the focus; an optional
// range checked when the focus leaves. Used as the preview's page-number box.
//
// Enter/exit: entered() and exited() follow the focus moving between the
// controls of a window (the moments the edit starts and stops being the
// window's active control); switching to another window or opening a menu
// is neither. exited() is not emitted when the range test cancels the leave.
#pragma once

#include <QLineEdit>

namespace platform::widgets {

class TNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // Writes the value as fixed-point text with Decimals decimals (no
    // grouping); selects the whole text when the box has the focus.
    void setValue(double value);
    // Every digit of the text and its first decimal separator, in order; no
    // digit gives 0; a leading minus sign gives the negative. Grouping
    // separators and anything else are ignored.
    double value() const;

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    // Thousands grouping of the text drawn while the box has no focus.
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    // Both 0: no range test.
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setMinValue(double v) { m_min = v; }
    void setMaxValue(double v) { m_max = v; }

    // The user's number format (the default locale's when created).
    QChar decimalSeparator() const { return m_decimalSeparator; }
    QChar thousandSeparator() const { return m_thousandSeparator; }
    void setSeparators(QChar decimal, QChar thousands);

    // The text drawn while the box has no focus.
    QString formattedText() const;

signals:
    void entered();
    void exited();
    // A value outside MinValue..MaxValue on leaving (beeps when nothing listens).
    void outOfRange();
    // A typed character was refused (after the system beep).
    void keyRefused();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString fixedText(double value, bool grouped) const;
    void refuse();
    void toggleSign();
    bool outsideRange() const;

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_min = 0;
    double m_max = 0;
    QChar m_decimalSeparator;
    QChar m_thousandSeparator;
    bool m_active = false; // the window's active control (between entered and exited)
    bool m_clickFocus = false; // the focus came with a mouse press not yet handled
};

} // namespace platform::widgets
