// Where a file the user writes from a report is offered: the folder of the
// session's last export or print to file while that folder exists, else the
// user's documents folder when it exists, else the home folder. A proposal in
// a folder that does not exist fails at the first write ("is not writable").
#pragma once

#include <QString>

namespace platform::reporting::output_names {

// A folder that exists, for the next file of the session.
QString suggestedFolder();

// The user chose to write `path`: the next suggestion starts in its folder.
void rememberFile(const QString &path);

// Forgets the session's folder (tests start afresh).
void forget();

// `name` with every character that no file system takes in a name, and '%'
// (kept out of file patterns), replaced by '_'; surrounding blanks dropped.
QString safeFileName(QString name);

} // namespace platform::reporting::output_names
