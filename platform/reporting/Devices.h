// Output devices for produced pages: PDF file, PNG images, printer (through
// the print dialog) and a text dump of every item with its box in mm, the
// form that layout tests compare.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace platform::reporting {

class Document;
class Report;
struct PrintedPages;
struct Page;

namespace TextDump {
    // One line per page heading and per item, numbers in mm with two decimals,
    // for example
    //   page 1 297.00x210.00
    //   text 207.17,17.46 82.82x5.82 "Arial" 14pt bold #000000 right clip "Relatório"
    //   rect 6.35,23.84 284.30x29.90 pen #000000 0.50pt fill #ffffff
    //   line 6.35,198.65 290.65,198.65 pen #000000 0.75pt
    //   line 20.00,40.00 120.00,40.00 pen #c00000 0.75pt dashed
    //   image 6.35,6.52 44.98x16.40 300x100px
    QString page(const Document &document, const Page &page);
    QString document(const Document &document);
} // namespace TextDump

namespace PdfDevice {
    struct Options
    {
        // PDF/A-1b, the archive form inspection services keep for the long
        // term: fonts embedded, colours with an output intent, XMP metadata.
        bool archive = false;
    };

    // Every page into one PDF file, fonts embedded, with the document's title,
    // author, creator and creation date (the time of writing when the document
    // has none). Throws ReportError when the file cannot be written.
    void write(const Document &document, const QString &path, const Options &options = {});
} // namespace PdfDevice

class OutputFile;

namespace PngDevice {
    QImage render(const Document &document, int pageIndex, int dpi); // white paper
    // Encodes `image` as PNG into `file` (not committed); throws ReportError.
    void writeImage(const QImage &image, OutputFile &file);
    // One file per page in `folder` (created when missing), "<baseName>-001.png"
    // and on, the number as wide as the page count needs (three digits at
    // least). All or none: the pages are moved in only after every one was
    // written, and the pages of an earlier set with the same base name go, so
    // the folder never mixes two reports. Returns the files written.
    //
    // `progress`, when given, is called on the calling thread before each page
    // (pages written so far, page count) and once at the end; returning false
    // stops the export: nothing is moved in, the folder stays as it was, and
    // the result is empty. Pages are rendered and encoded on every core; the
    // pages written are those the document had when the call began.
    using Progress = std::function<bool(int written, int total)>;
    QStringList write(const Document &document, const QString &folder, const QString &baseName, int dpi,
        const Progress &progress = {});
} // namespace PngDevice

namespace PrinterDevice {
    // The print path of Report::print on the "Printer" device: the print dialog
    // first (page ranges, current page, print to file with the file offered
    // as suggestedOutputFile says), then a new production, then the chosen
    // pages. A paper or orientation chosen in the dialog becomes the report's,
    // unless its page set-up is fixedPaper (the printer then gets the
    // report's). Empty when the dialog was cancelled; else what was sent.
    std::optional<PrintedPages> print(Report &report, QWidget *dialogParent);

    // The chosen pages of `document` on a printer already set up; returns
    // their numbers (1-based).
    std::vector<int> printDocument(const Document &document, QPrinter &printer, int currentPage);

    // The file a print to file offers: the report's file name with ".pdf", in
    // a folder that exists (output_names::suggestedFolder).
    QString suggestedOutputFile(const Report &report);

    // The system's print dialog, as used when the report has no runner of its
    // own; a print to file starts from `suggestedFile`.
    bool runSystemDialog(QPrinter &printer, QWidget *parent, const QString &suggestedFile);
} // namespace PrinterDevice

} // namespace platform::reporting
