// Small helpers of the window tests: showing a window until it is active,
// delivering clicks through the event queue, catching the error display.
#pragma once

#include "tests/support/MessageBoxCatcher.h"
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace formstest {

// Shows the window and waits until it has the keyboard.
inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// Queues a left click on `w` for the event loop to deliver later, as a click
// the user made while the application was busy.
inline void postClick(QWidget *w)
{
    const QPointF local = QRectF(w->rect()).center();
    const QPointF global = QPointF(w->mapToGlobal(QPoint(0, 0))) + local;
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

using testsupport::MessageBoxCatcher;

} // namespace formstest
