// Qt's own texts in the user's language: the print dialog's question, as the
// application translates it once the module or the command line started.
#include "platform/widgets/QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

namespace {

const char *const kContext = "QPrintDialog";
const char *const kQuestion = "%1 already exists.\nDo you want to overwrite it?";

QList<QTranslator *> installedHere()
{
    return qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
}

// Regression: the print dialog, page set-up and file dialogs spoke English
// in a Portuguese program.
TEST(QtTranslations, BrazilianPortugueseTranslatesQtsOwnDialogsOnce)
{
    ASSERT_EQ(QCoreApplication::translate(kContext, kQuestion), QLatin1String(kQuestion)) << "English before";
    const QString file = platform::widgets::installQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ASSERT_FALSE(file.isEmpty()) << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("qtbase_pt_BR.qm"));
    const QString translated = QCoreApplication::translate(kContext, kQuestion);
    EXPECT_NE(translated, QLatin1String(kQuestion));
    EXPECT_TRUE(translated.contains(QStringLiteral("existe"))) << translated.toStdString();

    // The module loaded again in the same process installs nothing more.
    EXPECT_EQ(platform::widgets::installQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil)), file);
    const QList<QTranslator *> translators = installedHere();
    EXPECT_EQ(translators.size(), 1);

    // The other tests of this suite see Qt in English again.
    for (QTranslator *t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace
