// File operations whose system calls differ between POSIX and Windows: a
// private file created new, the check that a file holding passwords is the
// owner's alone, and the one-step replace of a finished file.
#pragma once

#include <QFile>
#include <QString>

namespace platform::compat {

// Opens `file` for writing, creating it (never reusing an existing one) with
// `permissions` from the start, so no other user can open it in between. On
// Windows permissions without group or other bits give the file an access
// list of its own: the owner, SYSTEM and Administrators. On failure returns
// false with the reason in `error`.
bool createNew(QFile &file, QFileDevice::Permissions permissions, QString &error);

// Whether only the file's owner (and, on Windows, SYSTEM and Administrators)
// can read or change the file at `path`. False with a sentence in `reason`
// saying who else can, or why the file could not be examined (a clause that
// follows "the file holds passwords and").
bool accessibleOnlyByOwner(const QString &path, QString &reason);

// How a user restricts a file to its owner on this system (a command).
QString ownerOnlyHint(const QString &path);

// Moves `from` over `to` in one step, replacing `to` if it exists (rename on
// POSIX; MoveFileEx with write-through on Windows). Empty on success, else the
// system's reason.
QString replaceFile(const QString &from, const QString &to);

} // namespace platform::compat
