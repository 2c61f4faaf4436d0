// Wait cursor guard.
#include "platform/widgets/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::widgets {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    // Qt stacks override cursors, and this single restore pops only the cursor the constructor
    // pushed, so nested guards unwind in order.
    QGuiApplication::restoreOverrideCursor();
}

} // namespace platform::widgets
