// Shared by the GUI suites: while alive, closes every message box that shows
// up and keeps its text, so a test sees what the error display said and never
// hangs on a modal box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace testsupport {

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

} // namespace testsupport
