// Toolbar pictures of the preview window, drawn so they look the same on
// every platform (no icon theme needed). Disabled variants come from Qt.
#pragma once

#include <QIcon>

namespace forms::preview_icons {

QIcon exitIcon(); // a door with an arrow leaving it
QIcon printIcon(); // a printer with a sheet
QIcon firstPageIcon();
QIcon priorPageIcon();
QIcon nextPageIcon();
QIcon lastPageIcon();

} // namespace forms::preview_icons
