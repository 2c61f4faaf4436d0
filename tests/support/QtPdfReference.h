// Qt's own PDF writer (QPainter on QPdfWriter) drawing produced pages through
// the page painter, as the engine wrote PDF files before it had a writer of
// its own. Kept only as the reference the engine's files are compared with
// (text, rasters, size, speed); no product path reaches it.
#pragma once

#include <QByteArray>

namespace platform::reporting {
class Document;
}

namespace pdftest {

// Every page of `document` as one PDF, at 1200 dpi, with its title and creator.
QByteArray renderWithQPdfWriter(const platform::reporting::Document &document);

} // namespace pdftest
