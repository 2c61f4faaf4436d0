// PDF, PNG, printer and text output of produced pages.
#include "platform/reporting/Devices.h"

#include "platform/compat/QtCompat.h"

#include "platform/reporting/DisplayList.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/OutputNames.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/pdf/PdfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <algorithm>
#include <array>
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

    // The chosen pages as one PDF, in memory, written whole through
    // OutputFile afterwards, whose errors show.
    QByteArray renderPdf(const Document &document, const std::vector<int> &pages, bool archive, const QString &target)
    {
        pdf::WriteOptions options;
        options.archive = archive;
        options.target = target;
        options.created = document.info().created.isValid() ? document.info().created : QDateTime::currentDateTime();
        return pdf::write(document, pages, options);
    }

    // PNG's chunk checksum (CRC-32, ISO 3309).
    quint32 pngCrc(const uchar *data, size_t size, quint32 crc = 0xffffffffu)
    {
        static const std::array<quint32, 256> table = [] {
            std::array<quint32, 256> t {};
            for (quint32 n = 0; n < 256; ++n) {
                quint32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        for (size_t i = 0; i < size; ++i)
            crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
        return crc;
    }

    void appendBigEndian(QByteArray &out, quint32 value)
    {
        const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        out.append(bytes, 4);
    }

    void appendChunk(QByteArray &out, const char type[4], const uchar *data, size_t size)
    {
        appendBigEndian(out, quint32(size));
        const qsizetype start = out.size();
        out.append(type, 4);
        out.append(reinterpret_cast<const char *>(data), qsizetype(size));
        const auto *checked = reinterpret_cast<const uchar *>(out.constData() + start);
        appendBigEndian(out, pngCrc(checked, size + 4) ^ 0xffffffffu);
    }

    // An opaque page as an 8-bit RGB PNG, the pixels of Qt's own writer, made
    // faster for pages: every row is stored as its difference from the row
    // above (PNG's "Up" filter: plain cells and margins become zeros) instead
    // of the encoder trying five filters on every row, and deflated at the
    // fast level, which such rows hardly need more than.
    QByteArray encodeOpaquePng(const QImage &image)
    {
        const int width = image.width();
        const int height = image.height();
        const size_t stride = 1 + size_t(width) * 3;
        QByteArray rows(qsizetype(stride * size_t(height)), Qt::Uninitialized);
        std::vector<uchar> previous(stride - 1, 0), current(stride - 1);
        auto *out = reinterpret_cast<uchar *>(rows.data());
        for (int y = 0; y < height; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                current[size_t(x) * 3] = uchar(qRed(in[x]));
                current[size_t(x) * 3 + 1] = uchar(qGreen(in[x]));
                current[size_t(x) * 3 + 2] = uchar(qBlue(in[x]));
            }
            *out++ = 2; // Up
            for (size_t i = 0; i < current.size(); ++i)
                *out++ = uchar(current[i] - previous[i]);
            previous.swap(current);
        }
        // qCompress: the length (4 bytes), then a zlib stream, which is IDAT's.
        const QByteArray deflated = qCompress(reinterpret_cast<const uchar *>(rows.constData()), rows.size(), 1);
        rows = QByteArray();
        if (deflated.size() <= 4)
            return {};

        QByteArray png;
        png.reserve(deflated.size() + 128);
        png.append("\x89PNG\r\n\x1a\n", 8);
        const quint32 w = quint32(width), h = quint32(height);
        const uchar header[13] = { uchar(w >> 24), uchar(w >> 16), uchar(w >> 8), uchar(w), uchar(h >> 24),
            uchar(h >> 16), uchar(h >> 8), uchar(h), 8, 2, 0, 0, 0 }; // 8 bits, RGB, deflate, adaptive, no interlace
        appendChunk(png, "IHDR", header, sizeof header);
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            const quint32 x = quint32(image.dotsPerMeterX()), y = quint32(image.dotsPerMeterY());
            const uchar physical[9] = { uchar(x >> 24), uchar(x >> 16), uchar(x >> 8), uchar(x), uchar(y >> 24),
                uchar(y >> 16), uchar(y >> 8), uchar(y), 1 }; // per metre
            appendChunk(png, "pHYs", physical, sizeof physical);
        }
        appendChunk(png, "IDAT", reinterpret_cast<const uchar *>(deflated.constData()) + 4, size_t(deflated.size() - 4));
        appendChunk(png, "IEND", nullptr, 0);
        return png;
    }

    // A page as PNG bytes; empty when the encoder fails.
    QByteArray encodePng(const QImage &image)
    {
        if (image.format() == QImage::Format_RGB32)
            return encodeOpaquePng(image);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return {};
        return png;
    }

    // Encoded PNG bytes into `file` (not committed); empty bytes are the
    // encoder's failure.
    void writeEncodedPng(const QByteArray &png, OutputFile &file)
    {
        if (png.isEmpty())
            file.fail(QStringLiteral("a imagem não pôde ser codificada"));
        file.writeAll(png);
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
            out += QStringLiteral("rect %1,%2 %3x%4 pen %5 %6pt fill %7%8\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.width()), mm(b.height()),
                           item.penWidth > 0 ? colorText(item.color) : QStringLiteral("none"),
                           QString::number(item.penWidth, 'f', 2), colorText(item.fill),
                           item.dashed && item.penWidth > 0 ? QStringLiteral(" dashed") : QString());
            break;
        case DisplayItem::Kind::Line:
            out += QStringLiteral("line %1,%2 %3,%4 pen %5 %6pt%7\n")
                       .arg(mm(b.left()), mm(b.top()), mm(b.right()), mm(b.bottom()), colorText(item.color),
                           QString::number(item.penWidth, 'f', 2), item.dashed ? QStringLiteral(" dashed") : QString());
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
    OutputFile::write(path, renderPdf(document, pages, options.archive, path));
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
    // Pages are rendered and encoded on every core, one page a task, and
    // written here in their order. At most two pages a core are on their way
    // (a rendered page is 8 MB at 150 dpi), so memory does not grow with the
    // document. Workers read only a copy of the document's tables taken here
    // (pages are never changed once cached; fonts' and images' data are shared
    // read-only), so a caller's progress callback may let a production go on
    // adding to the document meanwhile; font measures are read-only once made
    // (fonts::metrics).
    const Document pagesInHand = document;
    const int total = pagesInHand.pageCount();
    const int width = qMax(3, int(QString::number(total).size()));
    struct Encoded
    {
        bool done = false;
        QByteArray png; // empty: the encoder failed
        std::exception_ptr error;
    };
    std::vector<Encoded> pages(static_cast<size_t>(total));
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<bool> stop { false };
    QThreadPool pool;
    const int threads = qMax(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    // Leaving early (cancelled, an error) stops the pages not yet begun and
    // waits for the ones in hand, which read the document and `pages`.
    const auto drain = qScopeGuard([&] {
        stop = true;
        pool.clear();
        pool.waitForDone();
    });
    const int window = 2 * threads;
    int submitted = 0;
    const auto submitUpTo = [&](int end) {
        for (; submitted < std::min(end, total); ++submitted) {
            const int index = submitted;
            pool.start([&, index] {
                Encoded result;
                if (!stop) {
                    try {
                        result.png = encodePng(render(pagesInHand, index, dpi));
                    } catch (...) {
                        result.error = std::current_exception();
                    }
                }
                result.done = true;
                const std::lock_guard<std::mutex> guard(lock);
                pages[size_t(index)] = std::move(result);
                finished.notify_all();
            });
        }
    };

    QStringList written;
    for (int i = 0; i < total; ++i) {
        submitUpTo(i + window);
        if (progress && !progress(i, total))
            return {}; // the staged pages go with `output`
        Encoded page;
        {
            std::unique_lock<std::mutex> guard(lock);
            finished.wait(guard, [&] { return pages[size_t(i)].done; });
            page = std::move(pages[size_t(i)]);
        }
        if (page.error)
            std::rethrow_exception(page.error);
        const QString name = QStringLiteral("%1-%2.png").arg(baseName).arg(i + 1, width, 10, QLatin1Char('0'));
        if (page.png.isEmpty())
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": a imagem não pôde ser codificada")
                                  .arg(QDir::toNativeSeparators(output.targetPath(name))));
        output.write(name, page.png);
        written << output.targetPath(name);
    }
    if (progress && !progress(total, total))
        return {};
    output.commit();
    return written;
}

void PngDevice::writeImage(const QImage &image, OutputFile &file)
{
    // Encoded in memory, then written: a write that fails inside the PNG
    // encoder unwinds past its buffers (they leak) and loses the reason.
    writeEncodedPng(encodePng(image), file);
}

QString PrinterDevice::suggestedOutputFile(const Report &report)
{
    return QDir(output_names::suggestedFolder()).filePath(report.fileNameStem() + QStringLiteral(".pdf"));
}

bool PrinterDevice::runSystemDialog(QPrinter &printer, QWidget *parent, const QString &suggestedFile)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
        | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    // The page count is known only after the production the dialog starts.
    dialog.setMinMax(1, 99999);
    // Qt's own dialog proposes a file in the working folder; ours is in a
    // folder that exists (the native dialogs ask for the file themselves).
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
        file && printer.outputFileName().isEmpty())
        file->setText(suggestedFile);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<PrintedPages> PrinterDevice::print(Report &report, QWidget *dialogParent)
{
    PageSetup &setup = report.pageSetup();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(setup.documentName);
    printer.setFullPage(true);
    printer.setPageLayout(setup.pageLayout());
    const QString suggested = suggestedOutputFile(report);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(suggested);

    const PrintDialogRunner &runner = report.printDialogRunner();
    const bool accepted = runner ? runner(printer, dialogParent) : runSystemDialog(printer, dialogParent, suggested);
    if (!accepted)
        return std::nullopt;
    // The next file of the session is offered where the user put this one.
    output_names::rememberFile(printer.outputFileName());

    const QPageLayout chosen = printer.pageLayout();
    const bool changed
        = !chosen.pageSize().isEquivalentTo(setup.paper) || chosen.orientation() != setup.orientation;
    if (!setup.fixedPaper && changed) {
        setup.paper = chosen.pageSize();
        setup.orientation = chosen.orientation();
    }
    const std::shared_ptr<Document> document = report.produce();
    PrintedPages printed;
    printed.pages = printDocument(*document, printer, report.currentPage());
    printed.pageCount = document->pageCount();
    printed.outputFile = printer.outputFileName();
    if (printed.outputFile.isEmpty())
        printed.printerName = printer.printerName();
    return printed;
}

std::vector<int> PrinterDevice::printDocument(const Document &document, QPrinter &printer, int currentPage)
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
    std::vector<int> numbers(pages.size());
    std::transform(pages.begin(), pages.end(), numbers.begin(), [](int index) { return index + 1; });
    if (pages.empty())
        return numbers;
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
        // calls printed), so the engine's PDF writer writes the chosen pages,
        // with the report's metadata, and the file is written whole or not at all.
        OutputFile::write(fileTarget, renderPdf(document, pages, false, fileTarget));
        return numbers;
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
    return numbers;
}

} // namespace platform::reporting
