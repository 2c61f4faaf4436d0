// The metadata of the PDF files the engine writes: the XMP packet (title,
// author, creator, dates and, for archives, the PDF/A-1b identification),
// which the writer keeps in agreement with the document information
// dictionary, as PDF/A requires.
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

// D:YYYYMMDDHHmmSS+HH'mm' and YYYY-MM-DDThh:mm:ss+hh:mm.
QByteArray pdfDate(const QDateTime &time);
QString xmpDate(const QDateTime &time);

} // namespace platform::reporting::pdfmetadata
