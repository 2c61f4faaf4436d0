// A date edit that may be empty: typed input through an edit mask built from
// the module's short date format, a drop-down calendar, and an empty state in
// which the edit shows no date and reads as day 0.
#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace report {

class NullableDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit NullableDateEdit(QWidget *parent = nullptr);
    ~NullableDateEdit() override;

    // The date; a null QDate when the edit is empty. Text being typed counts
    // as soon as it forms a whole valid date (a blank mask reads as empty);
    // anything else reads as the last date accepted.
    QDate date() const;
    void setDate(const QDate &date); // a null date empties the edit
    void clear() { setDate(QDate()); }
    bool isEmpty() const { return date().isNull(); }

    // Days since 1899-12-30, the form of the database routines; 0 when empty.
    double days() const;

    // The text the edit shows for its date, in the short date format; empty
    // when the edit is empty.
    QString text() const;

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *dropDownButton() const { return m_button; }
    QCalendarWidget *calendar() const { return m_calendar; }

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;

Q_SIGNALS:
    void dateChanged(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The typed text as a date (null for a blank mask); false when it is
    // neither blank nor a whole valid date.
    bool parseTyped(QDate &out) const;
    void commitTyped(); // on leaving the edit: accept the text or put the last date back
    void showDate();
    void layoutChildren();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QString m_format;
    QDate m_date;
};

} // namespace report
