// How failures reach the user: the error display (a message box with the
// error's text), the silent abort that ends a command without a message, and
// the guard that every slot body runs in.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace platform::widgets {

// Thrown to stop a command quietly: guardedSlot swallows it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

// The text shown for an exception (UTF-8 of what()).
QString errorText(const std::exception &error);

// A modal message box with an error icon and the text.
void showError(QWidget *parent, const QString &text);

// Runs a slot's body catching once: SilentAbort shows nothing, any other
// exception goes to showError. Returns false when the body did not complete.
bool guardedSlot(QWidget *parent, const std::function<void()> &body);

} // namespace platform::widgets
