// Helpers of the preview tests: showing a window until it has the keyboard,
// waiting for a condition, and closing message boxes while keeping their text.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace previewtest {

inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// While alive, closes every message box that shows up and keeps its text,
// so a test sees what the error display said and never hangs on it.
class MessageBoxCatcher
{
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
        m_timer.start();
    }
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

} // namespace previewtest
