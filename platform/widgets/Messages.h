// Portuguese message boxes for warnings and confirmations.
#pragma once

#include <QString>

class QWidget;

namespace platform::widgets {

// Warning icon, one "OK" button.
void showWarning(QWidget *parent, const QString &text, const QString &title = QStringLiteral("Atenção"));

// Question icon, "Sim" and "Não" buttons; true for "Sim". `defaultYes`
// decides which button Enter presses.
bool confirm(QWidget *parent, const QString &text, const QString &title = QStringLiteral("Confirmação"),
    bool defaultYes = false);

} // namespace platform::widgets
