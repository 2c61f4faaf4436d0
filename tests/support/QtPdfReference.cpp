// The reference: Qt's PDF writer drawing the pages as the page painter draws them.
#include "QtPdfReference.h"

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/PagePainter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pdftest {

namespace {

    // The page size is given in millimetres, the orientation comes from width against height, and
    // margins are zero, so painting starts at the paper's edge.
    QPageLayout layoutFor(const platform::reporting::Page &page)
    {
        const QSizeF size = page.paperSize;
        return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
            size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
            QPageLayout::Millimeter);
    }

} // namespace

// The writer renders into an in-memory buffer. Its inner scope ends before the bytes are returned,
// so the writer has finished the PDF by then.
QByteArray renderWithQPdfWriter(const platform::reporting::Document &document)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(document.info().title);
        writer.setCreator(document.info().creator);
        writer.setResolution(1200);
        // The first page's layout is set before the painter begins; each later page sets its
        // layout before newPage().
        if (document.pageCount() > 0)
            writer.setPageLayout(layoutFor(document.page(0)));
        QPainter painter(&writer);
        // At 1200 dpi, pxPerMm = 1200 / 25.4 ≈ 47.24.
        const double pxPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(document.page(i)));
                writer.newPage();
            }
            platform::reporting::paintPage(painter, document, document.page(i), pxPerMm);
        }
    }
    return pdf;
}

} // namespace pdftest
