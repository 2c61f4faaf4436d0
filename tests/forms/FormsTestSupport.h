// Small helpers of the window tests: showing a window until it is active,
// delivering clicks through the event queue, catching the error display.
#pragma once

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
    const QPointF global = w->mapToGlobal(local);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// While alive, closes every message box that shows up and keeps its text, so
// that a test can tell whether the error display spoke (and never hangs on it).
class MessageBoxCatcher
{
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
        m_timer.start();
    }
    // Texts of the boxes seen so far (a last sweep first).
    QStringList texts()
    {
        sweep();
        return m_texts;
    }

private:
    void sweep()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                m_texts << box->text();
                box->done(0);
            }
        }
    }
    QTimer m_timer;
    QStringList m_texts;
};

} // namespace formstest
