// Whether Qt can open windows in this process, asked before the module creates
// the application object: Qt aborts the whole process when its platform cannot
// start, and the process is the host's.
#pragma once

#include <QString>

namespace module {

// Empty when the platform Qt will choose can show windows; otherwise why not,
// in the module's language. Only the windowing systems whose absence Qt treats
// as fatal are probed (X11 and Wayland); every other platform is trusted.
QString displayUnavailableReason();

} // namespace module
