// The report's own entry for the module's export Ex_F_RMapaRegistroPHV10: a
// new report window per call, modal (after the clock check) or modeless, and
// the release of the modeless windows when the module unloads.
#pragma once

#include <QDateTime>
#include <functional>

namespace report {

// Creates a report window and shows it. Modal: only when the server clock and
// the local clock agree within three hours (otherwise a warning), waiting
// until the window closes; the window is released before returning, shown or
// not. Modeless: shown at once and kept until releaseWindows(). Reading the
// server clock fails the call (DbError) before anything is shown, in both
// modes.
void Ex_F_RMapaRegistroPHV10(bool modal);

// Destroys every modeless window (module unload).
void releaseWindows();

// True while a modeless window is on screen (the host's event loop helper).
bool hasVisibleWindows();

// Number of report windows alive (modal and modeless).
int windowCount();

// The local clock of the windows created from now on (today's date, clock
// check); an empty function restores the system clock. For tests.
void setLocalClock(std::function<QDateTime()> clock);

} // namespace report
