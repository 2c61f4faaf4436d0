// The windows' design font and its installed substitute.
#include "platform/widgets/WindowFont.h"

#include "platform/compat/QtCompat.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::widgets {

void ensureWindowFontSubstitute()
{
    // The flag is set before the font lookup, so every later call returns at once, whether or not
    // a substitution was inserted.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString design = QStringLiteral("MS Sans Serif");
    if (platform::compat::fontFamilies().contains(design, Qt::CaseInsensitive))
        return;
    QFont::insertSubstitution(design, QLatin1String(WindowFontSubstitute));
}

QString windowFontFamily()
{
    // The lambda runs only on the first call, so the installed font list is read once and the
    // family stays fixed for the process.
    static const QString family = [] {
        const QString design = QStringLiteral("MS Sans Serif");
        const QStringList installed = platform::compat::fontFamilies();
        // A missing design name is kept because the registered substitution resolves it. Only a
        // non-scalable install falls through to the twin or, failing that, the substitute.
        if (!installed.contains(design, Qt::CaseInsensitive) || platform::compat::isScalableFont(design))
            return design;
        const QString twin = QStringLiteral("Microsoft Sans Serif");
        return installed.contains(twin, Qt::CaseInsensitive) ? twin : QString::fromLatin1(WindowFontSubstitute);
    }();
    return family;
}

QFont windowFont(int pointSize, bool bold)
{
    ensureWindowFontSubstitute();
    QFont font(windowFontFamily());
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform::widgets
