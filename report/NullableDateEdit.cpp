// The nullable date edit of the report window: masked typing, drop-down
// calendar, empty state.
#include "report/NullableDateEdit.h"

#include "data/FormatSettings.h"
#include "platform/db/DateTime.h"
#include "platform/widgets/ErrorDisplay.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

    constexpr int kButtonWidth = 17; // px, the drop-down arrow at the right end

    // "dd/MM/yyyy" -> "99/99/9999; ": every date letter a required digit, the
    // separators literal, blanks where nothing is typed yet.
    QString maskFor(const QString &format)
    {
        static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
        QString mask;
        for (const QChar c : format) {
            if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                mask += QLatin1Char('9');
            else if (meta.contains(c))
                mask += QLatin1Char('\\') + c;
            else
                mask += c;
        }
        return mask + QStringLiteral("; ");
    }

} // namespace

// The date format is read once, here; the input mask and all parsing and display use this copy.
NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QWidget(parent)
    , m_format(data::FormatSettings().shortDateFormat)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setInputMask(maskFor(m_format));
    // Focus-out and key presses on the line edit reach eventFilter before the line edit handles
    // them.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDown"));
    m_button->setArrowType(Qt::DownArrow);
    // Clicking the arrow leaves focus in the edit, so no focus-out fires and commitTyped does not
    // run on a click.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (isPopupVisible())
            hidePopup();
        else
            showPopup();
    });

    // Being a Qt::Popup, the frame closes on a click outside it, and focus moves into it with
    // PopupFocusReason, which eventFilter does not treat as leaving the edit.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(true);
    // The pop-up is a window of its own, which takes the system's locale, not
    // the edit's: month and day names are Portuguese on any system, as every
    // other word of the window.
    m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    layout->addWidget(m_calendar);
    // setDate rewrites the edit text and clears its modified flag, so any half-typed text is
    // replaced by the picked date.
    const auto pick = [this](const QDate &d) {
        setDate(d);
        hidePopup();
        m_edit->setFocus(Qt::PopupFocusReason);
    };
    // clicked covers single mouse clicks; activated covers Enter or a double click inside the
    // calendar.
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);

    resize(140, 21);
    // m_date is still null here, so the edit starts empty and unmodified.
    showDate();
}

NullableDateEdit::~NullableDateEdit() = default;

bool NullableDateEdit::parseTyped(QDate &out) const
{
    // With the mask's blank character, an untouched field reads like "  /  /    " and has no
    // digit, so it parses as an empty date.
    const QString typed = m_edit->text();
    bool anyDigit = false;
    for (const QChar c : typed)
        anyDigit = anyDigit || c.isDigit();
    if (!anyDigit) {
        out = QDate();
        return true;
    }
    // A partly typed "12/0 /    " fails here. A completely filled "31/02/2024" passes the mask but
    // fails fromString below.
    if (!m_edit->hasAcceptableInput())
        return false;
    const QDate d = QDate::fromString(typed, m_format);
    if (!d.isValid())
        return false;
    out = d;
    return true;
}

QDate NullableDateEdit::date() const
{
    QDate typed;
    // Text typed but not yet committed counts only while it parses; otherwise the last accepted
    // date is returned.
    if (m_edit->isModified() && parseTyped(typed))
        return typed;
    return m_date;
}

void NullableDateEdit::setDate(const QDate &date)
{
    // Every invalid date is normalised to a null date, so any empty value compares equal to an
    // empty m_date.
    const QDate d = date.isValid() ? date : QDate();
    // The signal fires only on a real change; setting the same date again just refreshes the text.
    const bool changed = d != m_date;
    m_date = d;
    showDate();
    if (changed)
        Q_EMIT dateChanged(m_date);
}

double NullableDateEdit::days() const
{
    const QDate d = date();
    return d.isNull() ? 0.0 : platform::db::toDays(d);
}

QString NullableDateEdit::text() const
{
    const QDate d = date();
    return d.isNull() ? QString() : d.toString(m_format);
}

void NullableDateEdit::showDate()
{
    m_edit->setText(m_date.isNull() ? QString() : m_date.toString(m_format));
    // Clearing the modified flag makes date() return m_date until the user types again.
    m_edit->setModified(false);
}

void NullableDateEdit::commitTyped()
{
    if (!m_edit->isModified())
        return;
    QDate typed;
    if (parseTyped(typed)) {
        setDate(typed);
        return;
    }
    // Nothing typed is lost silently: the user is told which text was refused
    // before the last date comes back. Shown after the focus change is over.
    const QString refused = m_edit->displayText().trimmed();
    showDate();
    // The zero-delay timer opens the message after the current focus change finishes. The QPointer
    // skips the message if the widget was destroyed meanwhile.
    QPointer<QWidget> self(this);
    QTimer::singleShot(0, this, [self, refused] {
        if (self)
            platform::widgets::showError(self->window(), QStringLiteral("'%1' não é uma data válida").arg(refused));
    });
}

void NullableDateEdit::showPopup()
{
    const QDate current = date();
    // An empty edit opens the calendar on today's date.
    m_calendar->setSelectedDate(current.isNull() ? QDate::currentDate() : current);
    m_popup->adjustSize();
    // The popup is a top-level window, so it is placed in global coordinates, directly below this
    // widget.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void NullableDateEdit::hidePopup()
{
    m_popup->hide();
}

bool NullableDateEdit::isPopupVisible() const
{
    return m_popup->isVisible();
}

bool NullableDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Opening the calendar or leaving the window is no exit from the edit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                commitTyped();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
            // Alt+Down or F4 first commits or refuses the typed text, then opens the calendar.
            // Returning true keeps the key from reaching the line edit.
            if (altDown || key->key() == Qt::Key_F4) {
                commitTyped();
                showPopup();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NullableDateEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void NullableDateEdit::layoutChildren()
{
    m_edit->setGeometry(0, 0, width(), height());
    // The button is inset 2 px from the top, right and bottom edges of the edit.
    m_button->setGeometry(width() - kButtonWidth - 2, 2, kButtonWidth, height() - 4);
    // The right text margin keeps typed digits from running under the button.
    m_edit->setTextMargins(0, 0, kButtonWidth, 0);
}

} // namespace report
