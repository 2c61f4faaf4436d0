// Loading Qt's translation of its own texts.
#include "platform/widgets/QtTranslations.h"

#include "platform/compat/QtCompat.h"

#include <QCoreApplication>
#include <QTranslator>

namespace platform::widgets {

namespace {

    const char *const kTranslatorName = "phmap_qt_translations";

    QString translationsFolder()
    {
        return platform::compat::translationsPath();
    }

} // namespace

QString installQtTranslations(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return QString();
    if (auto *installed = app->findChild<QTranslator *>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly))
        return installed->filePath();
    // Owned by the application object: it goes with it, whichever library
    // (the module or the command line) installed it.
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kTranslatorName));
    // "qtbase" holds the widgets' and dialogs' texts; the file name follows
    // the locale's UI languages (pt_BR, then pt).
    // A deployed program carries them in "translations" beside itself (the
    // Windows hosts' folder); Qt's own folder is where a system Qt keeps them.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), translationsFolder())
        && !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), beside)) {
        delete translator;
        return QString();
    }
    QCoreApplication::installTranslator(translator);
    return translator->filePath();
}

} // namespace platform::widgets
