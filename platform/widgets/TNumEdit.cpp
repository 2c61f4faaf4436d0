// Numeric edit control.
#include "platform/widgets/TNumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <cmath>

namespace platform::widgets {

namespace {

    // True for reasons that end the edit's turn as the window's active control, such as Tab, a
    // mouse click or a shortcut.
    bool isLeave(Qt::FocusReason reason)
    {
        // Another window or a menu taking the focus does not change the window's active control.
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    }

    bool isAsciiDigit(QChar c)
    {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // The locale gives its separators as strings; only the first character is kept, with '.' and
    // ',' when a string is empty.
    m_decimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    m_thousandSeparator = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

void TNumEdit::setDecimals(int decimals)
{
    // Negative counts become 0; rewriting the value rounds the text to the new count.
    m_decimals = std::max(0, decimals);
    setValue(value());
}

void TNumEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

void TNumEdit::setSeparators(QChar decimal, QChar thousands)
{
    // Read before the separators change, because value() parses with the current decimal
    // separator.
    const double v = value();
    m_decimalSeparator = decimal;
    m_thousandSeparator = thousands;
    setValue(v);
}

QString TNumEdit::fixedText(double v, bool grouped) const
{
    // The 'f' format always uses '.', whatever the locale, so the text is split at '.'.
    QString digits = QString::number(std::fabs(v), 'f', m_decimals);
    const int point = digits.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (grouped) {
        QString out;
        for (int i = 0; i < integer.size(); ++i) {
            // A separator goes before each digit that has a multiple of three digits left: with
            // ',', "1234567" becomes "1,234,567".
            if (i > 0 && (integer.size() - i) % 3 == 0)
                out += m_thousandSeparator;
            out += integer.at(i);
        }
        integer = out;
    }
    // A value that rounds to zero gets no minus sign: -0.001 with 2 decimals gives "0.00", not
    // "-0.00".
    bool zero = true;
    for (const QChar c : digits)
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.'));
    QString text = (v < 0 && !zero) ? QStringLiteral("-") : QString();
    text += integer;
    if (!fraction.isEmpty())
        text += m_decimalSeparator + fraction;
    return text;
}

void TNumEdit::setValue(double v)
{
    // The edit always holds ungrouped text; grouping only appears in paintEvent.
    setText(fixedText(v, false));
    if (hasFocus())
        selectAll();
    update();
}

double TNumEdit::value() const
{
    const QString t = text();
    QString number;
    bool separatorSeen = false;
    bool digitSeen = false;
    // With ',' as decimal separator, "-1.234,5" keeps "1234.5" and gives -1234.5; "1,2,3" gives
    // 1.23, since only the first separator counts.
    for (const QChar c : t) {
        if (isAsciiDigit(c)) {
            number += c;
            digitSeen = true;
        } else if (c == m_decimalSeparator && !separatorSeen) {
            number += QLatin1Char('.');
            separatorSeen = true;
        }
    }
    if (!digitSeen)
        return 0;
    const double magnitude = number.toDouble();
    // Only a minus in first place makes the value negative.
    return t.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

QString TNumEdit::formattedText() const
{
    return fixedText(value(), m_showSeparator);
}

void TNumEdit::refuse()
{
    QApplication::beep();
    emit keyRefused();
}

void TNumEdit::toggleSign()
{
    // Zero has no sign, so '-' does nothing and does not beep.
    if (value() == 0)
        return;
    QString t = text();
    int position = cursorPosition();
    if (t.startsWith(QLatin1Char('-'))) {
        t.remove(0, 1);
        // The caret moves with the sign so that it stays beside the same digit.
        position = std::max(0, position - 1);
    } else {
        t.prepend(QLatin1Char('-'));
        position += 1;
    }
    setText(t);
    setCursorPosition(position);
}

bool TNumEdit::outsideRange() const
{
    // Otherwise the bounds are inclusive.
    if (m_min == 0 && m_max == 0)
        return false;
    const double v = value();
    return v < m_min || v > m_max;
}

bool TNumEdit::event(QEvent *event)
{
    // Window shortcuts (menu keys such as Ctrl+Z) win over the edit's own
    // editing keys; only the clipboard keys stay with the edit.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool clipboard
            = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut);
        if (!clipboard && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Ignoring the override lets the window's shortcut fire; returning true keeps
            // QLineEdit from accepting the key for itself.
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // These keys reach QLineEdit unfiltered; value() skips any non-numeric characters that a paste
    // brings in.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) { // caret keys and the like: not characters
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const QChar c = typed.at(0);
    // A negative value keeps its sign in front: nothing else goes before it.
    const bool beforeSign = value() < 0 && cursorPosition() == 0 && !hasSelectedText();
    if (c == QLatin1Char('-')) {
        // With the whole text selected, '-' replaces it with a lone "-" so that a negative number
        // can be typed; otherwise the sign is toggled.
        if (hasSelectedText() && selectedText() == text())
            insert(QStringLiteral("-"));
        else
            toggleSign();
        return;
    }
    if (isAsciiDigit(c)) {
        if (beforeSign)
            refuse();
        else
            insert(QString(c));
        return;
    }
    // Both '.' and ',' insert the configured decimal separator.
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        if (m_decimals == 0 || beforeSign)
            refuse();
        else
            insert(QString(m_decimalSeparator));
        return;
    }
    refuse(); // letters, blanks, Enter, control characters
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    const bool popup = event->reason() == Qt::PopupFocusReason;
    // The grouped display gives way to the plain text; a closing popup leaves the text and the
    // selection as they were.
    if (!popup)
        setText(fixedText(value(), false));
    QLineEdit::focusInEvent(event);
    if (!popup)
        selectAll();
    // Read and cleared by the next mousePressEvent.
    m_clickFocus = event->reason() == Qt::MouseFocusReason;
    // Also the window's first control taking the focus as the window opens
    // (that comes with the window-activation reason).
    if (!m_active && !popup) {
        m_active = true;
        emit entered();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
    // Switching windows or opening a menu ends nothing, and nothing happens unless entered() came
    // first.
    if (!isLeave(event->reason()) || !m_active)
        return;
    if (outsideRange()) {
        // A listener replaces the beep.
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
            emit outOfRange();
        else
            QApplication::beep();
        // The leave is refused: the focus comes back once the move has ended.
        QPointer<TNumEdit> self(this);
        // The zero timer lets the focus move finish first; the QPointer skips the call when the
        // edit was deleted in the meantime.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->setFocus(Qt::OtherFocusReason);
            self->selectAll();
        });
        return;
    }
    // exited() follows only a leave that the range test let through.
    m_active = false;
    emit exited();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // The click's focus-in came first and selected the text; the press
    // itself would drop the selection to place the caret.
    const bool focusedByThisClick = m_clickFocus;
    // Cleared so that only the press that brought the focus keeps the whole text selected.
    m_clickFocus = false;
    QLineEdit::mousePressEvent(event);
    if (focusedByThisClick)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    // With the focus, QLineEdit draws the plain text with its caret.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    room = room.marginsRemoved(margins).adjusted(2, 1, -2, -1); // the edit's own text inset
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // visualAlignment mirrors the alignment in right-to-left layouts.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    // formattedText parses the current text again, so the grouping shown matches what was typed.
    painter.drawText(room, int(horizontal | Qt::AlignVCenter), formattedText());
}

} // namespace platform::widgets
