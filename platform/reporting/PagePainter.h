// The one routine that paints a produced page; the viewer, the printer and the
// PNG export all go through it, so they show the same thing. The PDF writer
// (pdf/PdfWriter.h) writes the same items and follows this routine's
// geometry: baselines, alignment, clipping, pen placement and dashes.
#pragma once

#include <QPointF>

class QPainter;

namespace platform::reporting {

class Document;
struct Page;

// Draws `page` with 1 mm of paper = `pxPerMm` device pixels and the paper's
// top-left corner at `origin` (device pixels). Fonts are sized for the
// painter's device resolution, so the text keeps its place at any zoom.
void paintPage(QPainter &painter, const Document &document, const Page &page, double pxPerMm, QPointF origin = {});

} // namespace platform::reporting
