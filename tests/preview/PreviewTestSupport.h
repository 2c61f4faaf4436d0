// Helpers of the preview tests: showing a window until it has the keyboard,
// waiting for a condition, and closing message boxes while keeping their text.
#pragma once

#include "tests/support/MessageBoxCatcher.h"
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

using testsupport::MessageBoxCatcher;

} // namespace previewtest
