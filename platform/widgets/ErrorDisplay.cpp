// Error display and the slot guard.
#include "platform/widgets/ErrorDisplay.h"

#include <QMessageBox>

namespace platform::widgets {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void showError(QWidget *parent, const QString &text)
{
    // The box is modal: exec() blocks, so showError returns only after the user has closed it.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorDisplay"));
    box.exec();
}

bool guardedSlot(QWidget *parent, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &error) {
        showError(parent, errorText(error));
    } catch (...) {
        showError(parent, QStringLiteral("Erro desconhecido"));
    }
    // Reached only after one of the two handlers above has shown a message.
    return false;
}

} // namespace platform::widgets
