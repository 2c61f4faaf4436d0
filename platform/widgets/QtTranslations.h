// Qt's own texts (print and page set-up dialogs, file dialogs, the context
// menus of edits) in the user's language; the program's texts are its own.
#pragma once

#include <QLocale>
#include <QString>

namespace platform::widgets {

// Installs Qt's translation for `locale` into the running application, once
// per application object (a later call, after the module was loaded again,
// finds it in place). Returns the translation's file, or an empty text when
// none is installed for that language: Qt's texts then stay in English.
QString installQtTranslations(const QLocale &locale = QLocale::system());

} // namespace platform::widgets
