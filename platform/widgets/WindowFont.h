// The windows' design font, "MS Sans Serif" 8 pt, and the installed font
// that stands in for it where Windows' own bitmap font is missing.
#pragma once

#include <QFont>

namespace platform::widgets {

// Liberation Sans: Arial's widths, which Windows itself uses for "MS Sans
// Serif" at 8 pt within a pixel or so. Left to fontconfig, the name falls
// back to DejaVu Sans, a good tenth wider, and the designed captions no
// longer fit their controls.
inline constexpr const char *WindowFontSubstitute = "Liberation Sans";

// Registers the substitute once per process, unless a real "MS Sans Serif"
// is installed. Windows call it before they build their controls.
void ensureWindowFontSubstitute();

// The family the windows ask for: "MS Sans Serif", except where it is
// installed only as Windows' bitmap font (sserife.fon). Qt 5 files each size
// of a bitmap font under its full line height and asks for that as the
// letters' height, so it reaches the 10 pt size where 8 pt is designed and
// every caption outgrows its control. There the scalable twin with the same
// widths, "Microsoft Sans Serif", stands in (else the substitute).
QString windowFontFamily();

// The windows' font at `pointSize`, with the substitute registered.
QFont windowFont(int pointSize = 8, bool bold = false);

} // namespace platform::widgets
