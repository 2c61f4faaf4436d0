// Warning and confirmation boxes.
#include "platform/widgets/Messages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace platform::widgets {

void showWarning(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("WarningMessage"));
    // The caption is set here, so it stays the same whichever Qt translation is installed.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

bool confirm(QWidget *parent, const QString &text, const QString &title, bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("ConfirmMessage"));
    // The ampersands make S and N the buttons' mnemonic keys, Alt+S and Alt+N.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Escape answers "Não" even when defaultYes makes "Sim" the Enter button.
    box.setEscapeButton(QMessageBox::No);
    // Every result other than Yes gives false.
    return box.exec() == QMessageBox::Yes;
}

} // namespace platform::widgets
