// The engine's own PDF writer: produced pages (display lists) straight to a
// PDF file's bytes. One text-showing operator per text, the engine's own
// measures for glyph positions, fonts embedded as TrueType subsets with a
// map back to Unicode, the logo as one image shared by every page, PDF/A-1b
// when asked, and the same bytes for the same document and date.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace platform::reporting {
class Document;
}

namespace platform::reporting::pdf {

struct WriteOptions
{
    bool archive = false; // PDF/A-1b
    QDateTime created; // the dates written; the caller decides (document's own, or now)
    QString target; // the file's name, for error messages
};

// The pages `pages` (0-based indexes into `document`, in the order given) as
// one PDF file. Pages are serialised and compressed on worker threads while
// this thread writes them out in order. Throws ReportError (a font that
// cannot be embedded); any other failure of a worker comes out here.
QByteArray write(const Document &document, const std::vector<int> &pages, const WriteOptions &options);

} // namespace platform::reporting::pdf
