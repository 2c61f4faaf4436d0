// The windows' design font and its installed substitute.
#include "platform/widgets/WindowFont.h"

#include "platform/compat/QtCompat.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::widgets {

void ensureWindowFontSubstitute()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString design = QStringLiteral("MS Sans Serif");
    if (platform::compat::fontFamilies().contains(design, Qt::CaseInsensitive))
        return;
    QFont::insertSubstitution(design, QLatin1String(WindowFontSubstitute));
}

QFont windowFont(int pointSize, bool bold)
{
    ensureWindowFontSubstitute();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform::widgets
