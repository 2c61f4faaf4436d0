// Qt's own texts (print and page set-up dialogs, file dialogs, the context
// menus of edits, the command line's help) in the program's language.
#pragma once

#include <QLocale>
#include <QString>

namespace platform::widgets {

// Installs Qt's translation for `locale` into the running application, once
// per application object (a later call, after the module was loaded again,
// finds it in place). Returns the translation's file, or an empty text when
// none is installed for that language: Qt's texts then stay in English.
// Brazilian Portuguese unless told otherwise, whatever the system's locale:
// the program speaks one language, and Qt's words must match its own.
QString installQtTranslations(const QLocale &locale = QLocale(QLocale::Portuguese, QLocale::Brazil));

} // namespace platform::widgets
