// The metadata of the PDF files the engine writes: the XMP packet (title,
// author, creator, dates and, for archives, the PDF/A-1b identification) and
// the document information dictionary, kept in agreement as PDF/A requires.
#pragma once

#include "platform/reporting/DisplayList.h"

#include <QByteArray>
#include <QDateTime>

namespace platform::reporting::pdfmetadata {

// What the PDF writer puts in its "Producer" entries.
QString producer();

// The XMP packet for `info`, created at `created`; `archive` adds the PDF/A-1b
// identification.
QByteArray xmp(const DocumentInfo &info, const QDateTime &created, bool archive);

// Rewrites the information dictionary of a PDF as Qt's writer produced it
// (one cross-reference table): adds the author, sets the creation and
// modification dates to `created` and the producer, and moves the offsets
// of the objects after it. The writer offers no author and dates every file
// with the time of writing, so this is the one place where the file is
// touched after the writer. Returns false, leaving `pdf` as it was, when the
// file is not laid out as expected.
bool rewriteInfo(QByteArray &pdf, const DocumentInfo &info, const QDateTime &created);

// D:YYYYMMDDHHmmSS+HH'mm' and YYYY-MM-DDThh:mm:ss+hh:mm.
QByteArray pdfDate(const QDateTime &time);
QString xmpDate(const QDateTime &time);

} // namespace platform::reporting::pdfmetadata
