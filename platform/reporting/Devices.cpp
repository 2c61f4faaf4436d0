// PDF, PNG, printer and text output of produced pages.
#include "platform/reporting/Devices.h"

#include "platform/compat/QtCompat.h"

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/PdfMetadata.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <numeric>
#include <vector>

namespace platform::reporting {

namespace {

    QString mm(double v)
    {
        return QString::number(v, 'f', 2);
    }

    QString colorText(QRgb color)
    {
        if (qAlpha(color) == 0)
            return QStringLiteral("none");
        return QColor::fromRgba(color).name(QColor::HexRgb);
    }

    // A page layout matching a produced page, without margins (the layout
    // already places everything from the paper's corner).
    QPageLayout layoutFor(const Page &page)
    {
        const QSizeF size = page.paperSize;
        return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
            size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
            QPageLayout::Millimeter);
    }

    QString quoted(const QString &text)
    {
        QString escaped = text;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }

    // The chosen pages as one PDF, in memory: the information dictionary is
    // completed (pdfmetadata::rewriteInfo) before a byte reaches the file, and
    // the file is then written whole through OutputFile, whose errors show.
    QByteArray renderPdf(const Document &document, const std::vector<int> &pages, int resolution, bool archive,
        const QString &target)
    {
        const DocumentInfo &info = document.info();
        const QDateTime created = info.created.isValid() ? info.created : QDateTime::currentDateTime();
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            if (archive)
                writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
            writer.setTitle(info.title);
            writer.setCreator(info.creator);
            writer.setDocumentXmpMetadata(pdfmetadata::xmp(info, created, archive));
            writer.setResolution(resolution);
            if (!pages.empty())
                writer.setPageLayout(layoutFor(document.page(pages.front())));
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReportError(QStringLiteral("Não foi possível gerar o PDF \"%1\"").arg(target));
            const double pxPerMm = writer.resolution() / 25.4;
            bool first = true;
            for (const int index : pages) {
                const Page &page = document.page(index);
                if (!first) {
                    writer.setPageLayout(layoutFor(page));
                    writer.newPage();
                }
                first = false;
                paintPage(painter, document, page, pxPerMm);
            }
            if (!painter.end())
                throw ReportError(QStringLiteral("Não foi possível gerar o PDF \"%1\"").arg(target));
        }
        pdfmetadata::rewriteInfo(pdf, info, created);
        return pdf;
    }

} // namespace

QString TextDump::page(const Document &document, const Page &page)
{
    QString out = QStringLiteral("page %1 %2x%3\n")
                      .arg(page.number)
                      .arg(mm(page.paperSize.width()), mm(page.paperSize.height()));
    for (const DisplayItem &item : page.items) {
        const QRectF &b = item.box;
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            const FontSpec &font = document.font(item.resource);
            QString style;
            if (font.bold)
                style += QStringLiteral(" bold");
            if (font.italic)
                style += QStringLiteral(" italic");
            if (font.underline)
                style += QStringLiteral(" underline");
            const char *align = item.align == HAlign::Left ? "left" : item.align == HAlign::Right ? "right" : "center";
            out += QStringLiteral("text %1,%2 %3x%4 \"%5\" %6pt%7 %8 %9%10 %11\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.width()), mm(b.height()), font.family,
                           QString::number(font.pointSize), style, colorText(item.color), QLatin1String(align),
                           item.clip ? QStringLiteral(" clip") : QString(), quoted(item.text));
            break;
        }
        case DisplayItem::Kind::Rect:
            out += QStringLiteral("rect %1,%2 %3x%4 pen %5 %6pt fill %7\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.width()), mm(b.height()),
                           item.penWidth > 0 ? colorText(item.color) : QStringLiteral("none"),
                           QString::number(item.penWidth, 'f', 2), colorText(item.fill));
            break;
        case DisplayItem::Kind::Line:
            out += QStringLiteral("line %1,%2 %3,%4 pen %5 %6pt\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.right()), mm(b.bottom()), colorText(item.color),
                           QString::number(item.penWidth, 'f', 2));
            break;
        case DisplayItem::Kind::Image: {
            const QImage &image = document.image(item.resource);
            out += QStringLiteral("image %1,%2 %3x%4 %5x%6px\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.width()), mm(b.height()))
                       .arg(image.width())
                       .arg(image.height());
            break;
        }
        }
    }
    return out;
}

QString TextDump::document(const Document &document)
{
    QString out;
    for (int i = 0; i < document.pageCount(); ++i)
        out += page(document, document.page(i));
    return out;
}

void PdfDevice::write(const Document &document, const QString &path, const Options &options)
{
    std::vector<int> pages(size_t(document.pageCount()));
    std::iota(pages.begin(), pages.end(), 0);
    OutputFile::write(path, renderPdf(document, pages, 1200, options.archive, path));
}

QImage PngDevice::render(const Document &document, int pageIndex, int dpi)
{
    const Page &page = document.page(pageIndex);
    const double pxPerMm = dpi / 25.4;
    QImage image(qMax(1, qRound(page.paperSize.width() * pxPerMm)), qMax(1, qRound(page.paperSize.height() * pxPerMm)),
        QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document, page, pxPerMm);
    return image;
}

QStringList PngDevice::write(
    const Document &document, const QString &folder, const QString &baseName, int dpi, const Progress &progress)
{
    OutputFolder output(folder,
        QRegularExpression(QStringLiteral("^%1-\\d+\\.png$").arg(QRegularExpression::escape(baseName)),
            QRegularExpression::CaseInsensitiveOption));
    const int width = qMax(3, int(QString::number(document.pageCount()).size()));
    QStringList written;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress && !progress(i, document.pageCount()))
            return {}; // the staged pages go with `output`
        const QString name = QStringLiteral("%1-%2.png").arg(baseName).arg(i + 1, width, 10, QLatin1Char('0'));
        OutputFile file(output.stagingPath(name));
        writeImage(render(document, i, dpi), file);
        file.commit();
        written << output.targetPath(name);
    }
    if (progress && !progress(document.pageCount(), document.pageCount()))
        return {};
    output.commit();
    return written;
}

void PngDevice::writeImage(const QImage &image, OutputFile &file)
{
    // Encoded in memory, then written: a write that fails inside the PNG
    // encoder unwinds past its buffers (they leak) and loses the reason.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        file.fail(QStringLiteral("a imagem não pôde ser codificada"));
    file.writeAll(png);
}

QString PrinterDevice::defaultOutputFile(const QString &documentName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = documentName.isEmpty() ? QStringLiteral("Report") : documentName;
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name + QStringLiteral(".pdf"));
}

bool PrinterDevice::runSystemDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
        | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    // The page count is known only after the production the dialog starts.
    dialog.setMinMax(1, 99999);
    // Qt's own dialog proposes a file in the working folder; ours is in the
    // user's documents (the native dialogs ask for the file themselves).
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
        file && printer.outputFileName().isEmpty())
        file->setText(defaultOutputFile(printer.docName()));
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterDevice::print(Report &report, QWidget *dialogParent)
{
    PageSetup &setup = report.pageSetup();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(setup.documentName);
    printer.setFullPage(true);
    printer.setPageLayout(setup.pageLayout());
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(defaultOutputFile(setup.documentName));

    const PrintDialogRunner &runner = report.printDialogRunner();
    const bool accepted = runner ? runner(printer, dialogParent) : runSystemDialog(printer, dialogParent);
    if (!accepted)
        return false;

    const QPageLayout chosen = printer.pageLayout();
    const bool changed
        = !chosen.pageSize().isEquivalentTo(setup.paper) || chosen.orientation() != setup.orientation;
    if (!setup.fixedPaper && changed) {
        setup.paper = chosen.pageSize();
        setup.orientation = chosen.orientation();
    }
    const std::shared_ptr<Document> document = report.produce();
    printDocument(*document, printer, report.currentPage());
    return true;
}

void PrinterDevice::printDocument(const Document &document, QPrinter &printer, int currentPage)
{
    std::vector<int> pages; // 0-based
    for (int i = 0; i < document.pageCount(); ++i) {
        const int number = i + 1;
        bool wanted = true;
        switch (printer.printRange()) {
        case QPrinter::AllPages:
        case QPrinter::Selection:
            break;
        case QPrinter::PageRange:
            wanted = platform::compat::pageChosen(printer, number);
            break;
        case QPrinter::CurrentPage:
            wanted = number == currentPage;
            break;
        }
        if (wanted)
            pages.push_back(i);
    }
    if (pages.empty())
        return;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(document.page(pages.front())));
    if (!document.info().title.isEmpty())
        printer.setDocName(document.info().title);
    if (!document.info().creator.isEmpty())
        printer.setCreator(document.info().creator);

    const QString fileTarget = printer.outputFileName();
    if (!fileTarget.isEmpty()) {
        // Printing to a file is an output like the others: the printer's own
        // file writing reports no error (a full disk leaves a cut PDF that it
        // calls printed), so the same PDF engine renders the chosen pages, with
        // the report's metadata, and the file is written whole or not at all.
        OutputFile::write(fileTarget, renderPdf(document, pages, printer.resolution(), false, fileTarget));
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\"").arg(printer.printerName()));
    const double pxPerMm = printer.resolution() / 25.4;
    bool first = true;
    for (const int index : pages) {
        if (!first)
            printer.newPage();
        first = false;
        paintPage(painter, document, document.page(index), pxPerMm);
    }
    painter.end();
}

} // namespace platform::reporting
