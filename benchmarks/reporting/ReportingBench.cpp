// Report engine measures on a 10,000-row, 13-column list (A4 landscape,
// header and footer on every page, 30 lines a page): production of every
// page, the PDF of the produced pages, both together, and the floor they are
// held to: a plain QPainter loop drawing exactly the engine's items into the
// same PDF writer (checked item by item before it is timed). PNG pages at
// 150 dpi, on every core and on one. The page cache size is reported as the
// counter cache_MB.
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Fonts.h"
#include "platform/reporting/OutputFile.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/Report.h"
#include "QtPdfReference.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace platform::reporting;

namespace {

// Times the report engine on a generated list, comparing it with a direct QPainter loop that draws
// the same items. ListReport puts a MemoryPipeline of made-up rows into a Report with header,
// detail and footer bands, and each benchmark produces a Document from it. The document then goes
// to the engine's PDF or PNG devices, or to Qt's writer through pdftest. Floor draws the same
// primitives straight from the rows. Before the floor is timed, floorDiffersFromEngine records
// both drawings on a RecordingDevice and compares them item by item, in order. main must create
// the QGuiApplication before any benchmark builds fonts.
constexpr int Rows = 10000;
// Page margin in millimetres, added by Floor to every design coordinate on each side. The footer's
// position takes it off the 210 mm A4 landscape height twice.
constexpr double Margin = 6.35;

// One grid column in millimetres: cellLeft/cellWidth bound the bordered cell, textLeft/textWidth
// the text box inside it, and field is the pipeline column the text reads. Both "Número" columns
// read NUMERO, so they show the same value.
struct Column
{
    const char *caption;
    const char *field;
    double cellLeft, cellWidth, textLeft, textWidth;
    HAlign align;
};

// A grid of thirteen columns across 284.30 mm.
const Column Columns[] = {
    { "Lote", "LOTE", 0.00, 6.88, 0.53, 5.56, HAlign::Right },
    { "Seq.", "SEQ", 6.62, 8.20, 7.14, 7.14, HAlign::Center },
    { "Banda", "BANDA", 14.55, 8.73, 15.08, 7.41, HAlign::Center },
    { "Destino", "DESTINO", 23.02, 15.58, 24.34, 12.96, HAlign::Center },
    { "Número", "NUMERO", 38.37, 26.69, 39.42, 23.96, HAlign::Center },
    { "Número 2", "NUMERO", 64.82, 28.52, 66.67, 23.74, HAlign::Center },
    { "Idade", "IDADE", 92.87, 29.61, 94.72, 25.51, HAlign::Center },
    { "Sexo", "SEXO", 122.50, 18.07, 124.35, 13.83, HAlign::Center },
    { "Peso", "PESO", 139.70, 21.96, 141.82, 17.16, HAlign::Right },
    { "Peso Total", "TOTAL", 161.13, 21.96, 163.51, 17.16, HAlign::Right },
    { "Acabamento", "ACABAMENTO", 182.83, 21.96, 184.15, 19.86, HAlign::Center },
    { "Situação", "STATUS", 204.52, 50.80, 205.31, 48.73, HAlign::Center },
    { "Códigos", "CODIGOS", 255.06, 29.40, 257.70, 24.25, HAlign::Center },
};

// Builds count rows whose values cycle with the index. LOTE rises every 200 rows and SEQ every 2,
// so consecutive rows pair up as halves A and B. The weights repeat every 97 rows and CODIGOS is
// set on every seventh row.
MemoryPipeline makeRows(int count)
{
    // Twelve fields for thirteen columns, because NUMERO serves two columns.
    MemoryPipeline rows({ "LOTE", "SEQ", "BANDA", "DESTINO", "NUMERO", "IDADE", "SEXO", "PESO", "TOTAL", "ACABAMENTO",
        "STATUS", "CODIGOS" });
    for (int i = 0; i < count; ++i) {
        // Worked row i = 7: LOTE 1, SEQ 4, BANDA "B", NUMERO "1050" + "000000007" (zero-padded to
        // 9 digits), SEXO "MACHO" (7 % 3 = 1), PESO 120.5 + 7 × 1.25 = 129.25, TOTAL 241 + 7 × 2.5
        // = 258.5, ACABAMENTO "Mediano", STATUS "Conforme…", and CODIGOS "3,5" because 7 % 7 = 0.
        rows.addRow({ 1 + i / 200, 1 + i / 2, i % 2 ? "B" : "A", "UE",
            QStringLiteral("1050%1").arg(i, 9, 10, QLatin1Char('0')), "24 a 36 meses", i % 3 ? "MACHO" : "FÊMEA",
            120.5 + (i % 97) * 1.25, 241.0 + (i % 97) * 2.5, i % 4 ? "Mediano" : "Uniforme",
            i % 5 ? "Conforme para UE, Chile, Hilton" : "RUSSIA", i % 7 ? QString() : QStringLiteral("3,5") });
    }
    return rows;
}

// Keeps the pipeline and the report together. report holds a pointer to rows, so rows is declared
// first: it is built before report and destroyed after it. The before-print hook captures this and
// pointers to band items, tying them to this object.
struct ListReport
{
    MemoryPipeline rows;
    Report report;

    explicit ListReport(int count = Rows)
        : rows(makeRows(count))
    {
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        // A fixed clock keeps the footer's print date the same on every run, equal to the literal
        // that Floor draws.
        report.setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 0)); });

        Band &header = report.pageHeader();
        // 54.50 mm tall, so the column captions' cells (46.88 + 7.63 = 54.51) end at the band's
        // bottom.
        header.setHeight(54.50);
        header.addLabel("Relatório de Abate", { 200.82, 11.11, 82.82, 5.82 }, FontSpec::arial(14, true), HAlign::Right);
        header.addShape({ 0, 17.49, 284.30, 29.90 });
        header.addLabel("Linha:", { 2.12, 18.79, 24.87, 3.44 }, FontSpec::arial(8, true), HAlign::Right);
        header.addDBText("DESTINO", { 28.05, 18.79, 105.30, 3.44 }, FontSpec::arial(8));
        // Each column gets a bordered header cell and a centred bold 7 pt caption, added in the
        // order Floor repeats.
        for (const Column &c : Columns) {
            header.addShape({ c.cellLeft, 46.88, c.cellWidth, 7.63 });
            header.addLabel(QString::fromUtf8(c.caption), { c.textLeft, 50.21, c.textWidth, 2.91 },
                FontSpec::arial(7, true), HAlign::Center);
        }

        // Thirty lines of 4.23 mm take 126.9 mm. With the 54.50 mm header and 9.53 mm footer that
        // is 190.93 mm, within the 197.3 mm left after two 6.35 mm margins.
        Band &detail = report.detail();
        detail.setHeight(4.23);
        detail.setDynamicHeight(true);
        detail.setMaxLinesPerPage(30);
        // Filled in by the loop below and captured by the before-print hook; they point at items
        // the band owns.
        Shape *statusCell = nullptr;
        DBText *status = nullptr;
        for (const Column &c : Columns) {
            // STATUS sits in a Region, so its shape and text are placed relative to the region's
            // left edge. Its text therefore starts at 205.31 − 204.52 = 0.79 mm.
            if (QLatin1String(c.field) == QLatin1String("STATUS")) {
                Region &region = detail.addRegion({ c.cellLeft, 0, c.cellWidth, 4.23 });
                statusCell = &region.addShape({ 0, 0, c.cellWidth, 4.23 });
                statusCell->setStretchWithParent(true);
                status = &region.addDBText(
                    "STATUS", { c.textLeft - c.cellLeft, 0.59, c.textWidth, 3.05 }, FontSpec::arial(6), c.align);
                status->setWordWrap(true);
                continue;
            }
            // Every other column gets a cell that stretches with the band, plus its text 0.53 mm
            // below the line's top.
            detail.addShape({ c.cellLeft, 0, c.cellWidth, 4.23 }).setStretchWithParent(true);
            DBText &text = detail.addDBText(
                QString::fromLatin1(c.field), { c.textLeft, 0.53, c.textWidth, 3.05 }, FontSpec::arial(7), c.align);
            // PESO and TOTAL get three decimals with a thousands separator. LOTE is right-aligned
            // too but keeps its plain value.
            if (c.align == HAlign::Right && QLatin1String(c.field) != QLatin1String("LOTE"))
                text.setDisplayFormat("#,0.000;-#,0.000");
            // ACABAMENTO wraps instead of being cut, which is why Floor draws it unclipped.
            if (QLatin1String(c.field) == QLatin1String("ACABAMENTO"))
                text.setWordWrap(true);
        }
        // Runs before each detail line with the pipeline on that line's row. Both branches set a
        // colour because the items keep whatever the previous row left. With row 7 (CODIGOS
        // "3,5"), the status cell turns red with white text.
        detail.setBeforePrint([this, statusCell, status] {
            const bool marked = !rows.value("CODIGOS").toString().trimmed().isEmpty();
            statusCell->setFillColor(marked ? QColor(255, 0, 0) : QColor(Qt::white));
            status->setTextColor(marked ? QColor(Qt::white) : QColor(Qt::black));
        });

        Band &footer = report.pageFooter();
        footer.setHeight(9.53);
        // A rule across the full 284.30 mm grid width, 5.91 mm into the footer.
        footer.addLine({ 0, 5.91, 284.30, 0 });
        footer.addLabel("Software", { 0.79, 5.91, 25.82, 3.30 });
        footer.addSystemVariable(SystemVariable::Type::PrintDateTime, { 234.42, 5.82, 14.29, 3.70 })
            .setDisplayFormat("dd/mm/yyyy");
        footer.addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 });
    }
};

// Produces every page each iteration. The cache size is read with timing paused, so only
// production is timed. The pages counter comes from the last document; Floor assumes 334 pages.
void BM_Production(benchmark::State &state)
{
    ListReport list;
    size_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        const std::shared_ptr<Document> document = list.report.produce();
        pages = document->pageCount();
        state.PauseTiming();
        bytes = document->approximateBytes();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["cache_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Production)->Unit(benchmark::kMillisecond)->Iterations(3);

// The document is produced once, outside the loop, so only the PDF writing is timed; each
// iteration overwrites the same file.
void BM_PdfFromPages(benchmark::State &state)
{
    ListReport list;
    const std::shared_ptr<Document> document = list.report.produce();
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pdf");
    for (auto _ : state)
        PdfDevice::write(*document, path);
    state.counters["pages"] = document->pageCount();
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PdfFromPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's writer and Qt's (the reference it replaced, drawing the same
// pages through the page painter) side by side on the same pages, each file
// written whole. The processor time is the whole process's: the engine's
// writer compresses pages on worker threads.
void BM_PdfEngineWriter(benchmark::State &state)
{
    ListReport list;
    const std::shared_ptr<Document> document = list.report.produce();
    QTemporaryDir dir;
    const QString path = dir.filePath("engine.pdf");
    for (auto _ : state)
        PdfDevice::write(*document, path);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
// Timed by wall clock, while the processor time counts every thread of the process.
BENCHMARK(BM_PdfEngineWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

void BM_PdfQtWriter(benchmark::State &state)
{
    ListReport list;
    const std::shared_ptr<Document> document = list.report.produce();
    QTemporaryDir dir;
    const QString path = dir.filePath("qt.pdf");
    for (auto _ : state) {
        // Qt's writer returns the whole PDF in memory; writing it to the file stays inside the
        // timed loop, as the engine's writer does.
        const QByteArray bytes = pdftest::renderWithQPdfWriter(*document);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            // A failed open or short write marks the benchmark with an error and leaves the loop.
            state.SkipWithError("the reference file could not be written");
            return;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PdfQtWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// The floor: the very items the engine draws for the list (cells with their
// fills, texts at their baselines with their fonts and colours, the header's
// data text, the footer's rule and variables), drawn straight into the same
// PDF writer by a plain loop over the rows, positions computed in the loop
// from the design's numbers, each state set only when it changes, no display
// list. Checked against the engine's pages before it is timed.
class Floor
{
public:
    // Keeps a reference to the pipeline, which must outlive the Floor. Font substitutes are set up
    // before any font is built.
    explicit Floor(MemoryPipeline &rows)
        : m_rows(rows)
    {
        fonts::ensureSubstitutes();
    }

    // Device pixels a millimetre; fonts sized for the painter's device.
    void draw(QPainter &painter, double pxPerMm, const std::function<void()> &newPage)
    {
        m_painter = &painter;
        m_px = pxPerMm;
        const int dpi = painter.device()->logicalDpiY();
        m_fonts.clear();
        (void)dpi;
        // The order fixes the face indices that label and text take: 0 Title, 1 Label, 2 Data, 3
        // ColumnCaption, 4 Body, 5 Status.
        for (const FontSpec &face : { Title, Label, Data, ColumnCaption, Body, Status })
            m_fonts.push_back({ fonts::toQFont(face), std::make_shared<Measures>(face) });
        m_thin = QPen(Qt::black);
        // 0.5 pt is 0.5 × 25.4 / 72 ≈ 0.176 mm. At 1200 dpi (≈ 47.24 px/mm) that is about 8.33 px;
        // the 0.75 pt rule below comes to 12.5 px.
        m_thin.setWidthF(0.5 * 25.4 / 72 * pxPerMm);
        m_thin.setCapStyle(Qt::FlatCap);
        m_thin.setJoinStyle(Qt::MiterJoin);
        QPen rule = m_thin;
        rule.setWidthF(0.75 * 25.4 / 72 * pxPerMm);
        const QBrush white(Qt::white);
        const QBrush red(QColor(255, 0, 0));
        painter.setBrush(white);
        // (10000 + 29) / 30 = 334 pages, the last one holding 10000 − 333 × 30 = 10 rows.
        const int pages = (Rows + 29) / 30;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                newPage();
            // Forgets the cached font and pen, so the first text and rect of each page set them
            // again instead of relying on the previous page.
            m_font = -1;
            m_pen = Pen::Other;
            // The header's DESTINO text comes from the page's first row.
            m_rows.moveTo(page * 30);
            // Header items are drawn in the header band's order, since the comparison pairs items
            // by position.
            label(0, 200.82, 11.11, 82.82, 5.82, HAlign::Right, QStringLiteral("Relatório de Abate"));
            rect(0, 17.49, 284.30, 29.90);
            label(1, 2.12, 18.79, 24.87, 3.44, HAlign::Right, QStringLiteral("Linha:"));
            text(2, 28.05, 18.79, 105.30, 3.44, HAlign::Left, m_rows.value(QStringLiteral("DESTINO")).toString());
            for (const Column &c : Columns) {
                rect(c.cellLeft, 46.88, c.cellWidth, 7.63);
                label(3, c.textLeft, 50.21, c.textWidth, 2.91, HAlign::Center, QString::fromUtf8(c.caption));
            }
            // The second bound stops the last page after its 10 rows.
            for (int line = 0; line < 30 && page * 30 + line < Rows; ++line) {
                m_rows.moveTo(page * 30 + line);
                const double top = 54.50 + line * 4.23;
                const bool marked = !m_rows.value(QStringLiteral("CODIGOS")).toString().trimmed().isEmpty();
                for (const Column &c : Columns) {
                    const QLatin1String field(c.field);
                    const QVariant value = m_rows.value(field);
                    // The red brush is set only around the status cell's rect and then put back,
                    // so every other cell keeps the white fill. The text is drawn unclipped, like
                    // the band's wrapping text.
                    if (field == QLatin1String("STATUS")) {
                        if (marked)
                            painter.setBrush(red);
                        rect(c.cellLeft, top, c.cellWidth, 4.23);
                        if (marked)
                            painter.setBrush(white);
                        text(5, c.textLeft, top + 0.59, c.textWidth, 3.05, c.align, value.toString(),
                            marked ? Qt::white : Qt::black, false);
                        continue;
                    }
                    rect(c.cellLeft, top, c.cellWidth, 4.23);
                    // Uses the same pattern as the detail band's display format and this Floor's
                    // locale.
                    const QString content = c.align == HAlign::Right && field != QLatin1String("LOTE")
                        ? formatFloat(QStringLiteral("#,0.000;-#,0.000"), value.toDouble(), m_locale)
                        : value.toString();
                    text(4, c.textLeft, top + 0.53, c.textWidth, 3.05, c.align, content, Qt::black,
                        field != QLatin1String("ACABAMENTO"));
                }
            }
            // 210 − 12.7 − 9.53 = 187.77 mm from the printable area's top. The rule lands at
            // 187.77 + 5.91 + 6.35 = 200.03 mm on the paper.
            const double footerTop = 210 - 2 * Margin - 9.53;
            // The rule is drawn with drawLine directly, so the pen is set here and recorded as the
            // black pen.
            painter.setPen(rule);
            m_pen = Pen::Black;
            painter.drawLine(QPointF(Margin * m_px, (Margin + footerTop + 5.91) * m_px),
                QPointF((Margin + 284.30) * m_px, (Margin + footerTop + 5.91) * m_px));
            label(2, 0.79, footerTop + 5.91, 25.82, 3.30, HAlign::Left, QStringLiteral("Software"));
            // The same print date and page text the engine's footer variables produce, written as
            // literals.
            text(2, 234.42, footerTop + 5.82, 14.29, 3.70, HAlign::Left, QStringLiteral("07/03/2024"), Qt::black,
                false);
            text(2, 268.55, footerTop + 5.91, 11.11, 3.18, HAlign::Left, QStringLiteral("Page %1").arg(page + 1),
                Qt::black, false);
        }
    }

private:
    // Tracks the pen the painter holds. Thin is the cells' border pen; Other also means unknown,
    // which forces the next text to set its colour.
    enum class Pen { Thin, Black, Other }; // Black: a black pen, not the cells'

    // Advances in millimetres as the layout takes them: the font at 720 dpi,
    // without hinting, Latin-1 advances summed (text is not shaped).
    struct Measures
    {
        // Reads the advances of the 256 Latin-1 codes once per face, so measuring a string needs
        // no font lookup.
        explicit Measures(const FontSpec &face)
            : metrics(fonts::toQFont(face), referenceDevice())
        {
            for (int code = 0; code < 256; ++code)
                advances[size_t(code)] = metrics.horizontalAdvance(QChar(char16_t(code)));
            // Ascent and height are kept in millimetres so that text can place baselines and
            // decide on clipping in design units.
            ascentMm = metrics.ascent() * MmPerPixel;
            lineHeightMm = metrics.height() * MmPerPixel;
        }
        // Sums table advances when every character is Latin-1 (such as the ú in "Número"). The
        // first character above 0xff switches to measuring the whole string with the font metrics.
        double textWidth(const QString &text) const
        {
            double width = 0;
            for (const QChar c : text) {
                if (c.unicode() > 0xff)
                    return metrics.horizontalAdvance(text) * MmPerPixel;
                width += advances[c.unicode()];
            }
            return width * MmPerPixel;
        }
        double ascent() const { return ascentMm; }
        double lineHeight() const { return lineHeightMm; }

        static constexpr double MmPerPixel = 25.4 / fonts::ReferenceDpi;
        // A 1×1 image whose dots per metre equal the reference resolution, so QFontMetricsF
        // measures at that resolution. It is built once, on the first call.
        static QPaintDevice *referenceDevice()
        {
            static QImage device = [] {
                QImage image(1, 1, QImage::Format_ARGB32);
                image.setDotsPerMeterX(qRound(fonts::ReferenceDpi / 0.0254));
                image.setDotsPerMeterY(qRound(fonts::ReferenceDpi / 0.0254));
                return image;
            }();
            return &device;
        }

        QFontMetricsF metrics;
        std::array<double, 256> advances;
        double ascentMm, lineHeightMm;
    };

    // The QFont given to the painter, and the measures layout uses for that face, shared.
    struct Face
    {
        QFont font;
        std::shared_ptr<const Measures> metrics;
    };

    // Sets the thin pen only when the painter has another. It converts millimetres plus margin to
    // device pixels.
    void rect(double l, double t, double w, double h)
    {
        if (m_pen != Pen::Thin) {
            m_painter->setPen(m_thin);
            m_pen = Pen::Thin;
        }
        m_painter->drawRect(QRectF((Margin + l) * m_px, (Margin + t) * m_px, w * m_px, h * m_px));
    }

    // A caption wider than its box grows it away from its aligned side,
    // within the page's printable width.
    void label(int face, double l, double t, double w, double h, HAlign align, const QString &content)
    {
        // The box grows only when the caption is wider by more than 1e-9 mm.
        const double width = m_fonts[size_t(face)].metrics->textWidth(content);
        if (width > w + 1e-9) {
            double left = l, right = l + w;
            if (align == HAlign::Left)
                right = left + width;
            else if (align == HAlign::Right)
                left = right - width;
            else {
                left -= (width - w) / 2;
                right += (width - w) / 2;
            }
            // left never passes below min(0, l) and right never passes max(284.30, l + w), so a
            // box already outside the grid is not pulled in. For example, an over-long title keeps
            // its right edge at 200.82 + 82.82 = 283.64 and grows leftwards.
            left = std::max(left, std::min(0.0, l));
            right = std::min(right, std::max(284.30, l + w));
            l = left;
            w = right - left;
        }
        text(face, l, t, w, h, align, content);
    }

    // As the engine places a text: one line from the box's top, aligned with
    // the font's advances; a fixed-size text wider than its box is cut at it,
    // and a centred one then starts at the box's left edge.
    void text(int face, double l, double t, double w, double h, HAlign align, const QString &content,
        QColor color = Qt::black, bool clip = true)
    {
        // Empty values draw nothing, as with CODIGOS on six rows of seven.
        if (content.isEmpty())
            return;
        const Face &f = m_fonts[size_t(face)];
        // The font is set only when the face changes from the last text drawn.
        if (face != m_font) {
            m_painter->setFont(f.font);
            m_font = face;
        }
        // A black text keeps the current pen when it is the thin or the black one, since only the
        // pen's colour matters for text. Any other colour, or an Other pen, sets a new pen.
        const bool black = color == Qt::black;
        if (!(black && m_pen != Pen::Other)) {
            m_painter->setPen(color);
            m_pen = black ? Pen::Black : Pen::Other;
        }
        const double width = f.metrics->textWidth(content);
        const bool tooWide = width > w + 1e-9;
        // A too-wide centred text that is clipped is left-aligned, so its start stays inside the
        // box.
        if (clip && tooWide && align == HAlign::Center)
            align = HAlign::Left;
        double x = l;
        if (align == HAlign::Right)
            x = l + w - width;
        else if (align == HAlign::Center)
            x = l + (w - width) / 2;
        // The baseline is the box's top plus the font's ascent, in device pixels.
        const QPointF baseline((Margin + x) * m_px, (Margin + t + f.metrics->ascent()) * m_px);
        // Clips only when the text overflows its box. save and restore keep the clip rectangle
        // from reaching later items.
        if (clip && (width > w + 1e-6 || f.metrics->lineHeight() > h + 1e-6)) {
            m_painter->save();
            m_painter->setClipRect(QRectF((Margin + l) * m_px, (Margin + t) * m_px, w * m_px, h * m_px));
            m_painter->drawText(baseline, content);
            m_painter->restore();
        } else {
            m_painter->drawText(baseline, content);
        }
    }

    // Six faces, indexed as in draw's list; Data also serves the footer.
    static inline const FontSpec Title = FontSpec::arial(14, true);
    static inline const FontSpec Label = FontSpec::arial(8, true);
    static inline const FontSpec Data = FontSpec::arial(8); // also the footer's
    static inline const FontSpec ColumnCaption = FontSpec::arial(7, true);
    static inline const FontSpec Body = FontSpec::arial(7);
    static inline const FontSpec Status = FontSpec::arial(6);

    MemoryPipeline &m_rows;
    // Gives formatFloat the number separators used for PESO and TOTAL.
    const DisplayLocale m_locale;
    QPainter *m_painter = nullptr;
    double m_px = 1;
    std::vector<Face> m_fonts;
    // −1 means no face has been set on the painter yet.
    int m_font = -1;
    QPen m_thin;
    Pen m_pen = Pen::Other;
};

// What a painter is asked to draw, page by page: one line per primitive
// with its state and place (device pixels), to hold the floor to the
// engine's items.
class RecordingEngine : public QPaintEngine
{
public:
    // Claims every feature, so QPainter passes rects, lines and text items to the overrides below.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Keeps the latest pen, brush, font and transform from the dirty flags; each recorded
    // primitive uses the state current when it is drawn.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyFont)
            m_font = state.font();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    // Records each rect after the transform, with its pen colour, its pen width scaled by the
    // transform's m11 (or "none"), and its fill colour (or "none").
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r = m_transform.mapRect(rects[i]);
            add(QStringLiteral("rect pen %1 %2 fill %3")
                    .arg(m_pen.color().name(),
                        m_pen.style() == Qt::NoPen ? QStringLiteral("none") : n(m_pen.widthF() * m_transform.m11()),
                        m_brush.style() == Qt::NoBrush ? QStringLiteral("none") : m_brush.color().name()),
                { r.left(), r.top(), r.width(), r.height() });
        }
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l = m_transform.map(lines[i]);
            add(QStringLiteral("line pen %1 %2").arg(m_pen.color().name(), n(m_pen.widthF() * m_transform.m11())),
                { l.x1(), l.y1(), l.x2(), l.y2() });
        }
    }
    // Converts the font size to pixels at 1200 dpi: a 7 pt face at unit scale becomes 7 × 1200 /
    // 72 ≈ 116.7 px. The record also holds boldness, pen colour and the text.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = m_transform.map(p);
        add(QStringLiteral("text %1 %2px%3 %4 \"%5\"")
                .arg(m_font.family(), n(m_font.pointSizeF() * 1200 / 72 * m_transform.m11()),
                    m_font.bold() ? QStringLiteral(" bold") : QString(), m_pen.color().name(), item.text()),
            { at.x(), at.y() });
    }
    // Other primitives are recorded by kind only, so one that appears on only one side shows up as
    // a difference.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { add(QStringLiteral("pixmap")); }
    void drawPath(const QPainterPath &) override { add(QStringLiteral("path")); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { add(QStringLiteral("polygon")); }

    struct Drawn
    {
        QString what;
        std::vector<double> where; // device pixels
        // Kinds must match exactly; coordinates match within a tolerance.
        bool operator==(const Drawn &other) const
        {
            if (what != other.what || where.size() != other.where.size())
                return false;
            for (size_t i = 0; i < where.size(); ++i) {
                if (std::abs(where[i] - other.where[i]) > 0.05) // 1 µm: the same place, summed in another order
                    return false;
            }
            return true;
        }
        // Three decimals, for the difference message.
        QString text() const
        {
            QString out = what;
            for (const double v : where)
                out += QLatin1Char(' ') + QString::number(v, 'f', 3);
            return out;
        }
    };
    // Starts with one empty page; each page after the first is added by the caller before it is
    // drawn.
    std::vector<std::vector<Drawn>> pages { std::vector<Drawn> {} };

private:
    // One decimal, so pen widths and font sizes compare as text.
    static QString n(double v) { return QString::number(v, 'f', 1); }
    // Always appends to the last page.
    void add(const QString &what, std::initializer_list<double> where = {}) { pages.back().push_back({ what, where }); }
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice
{
public:
    // paintEngine is const, so the engine is mutable.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    // Reports 1200 dpi, matching the px factor the comparison passes in and the PDF writer's
    // resolution.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 14000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

// Empty when the floor draws the engine's items, else the first difference.
QString floorDiffersFromEngine(ListReport &list)
{
    const std::shared_ptr<Document> document = list.report.produce();
    // 1200 / 25.4 ≈ 47.24 device pixels per millimetre.
    const double px = 1200 / 25.4;
    RecordingDevice engineDevice;
    {
        // The painter's scope ends the painting before the recorded pages are read.
        QPainter painter(&engineDevice);
        for (int i = 0; i < document->pageCount(); ++i) {
            if (i > 0)
                engineDevice.engine.pages.emplace_back();
            paintPage(painter, *document, document->page(i), px);
        }
    }
    RecordingDevice floorDevice;
    {
        QPainter painter(&floorDevice);
        // Uses the same pipeline that produce() has just run through; draw moves it to every row
        // itself.
        Floor(list.rows).draw(painter, px, [&floorDevice] { floorDevice.engine.pages.emplace_back(); });
    }
    const auto &engine = engineDevice.engine.pages;
    const auto &floor = floorDevice.engine.pages;
    if (engine.size() != floor.size())
        return QStringLiteral("%1 pages, the floor %2").arg(engine.size()).arg(floor.size());
    for (size_t p = 0; p < engine.size(); ++p) {
        // Walks to the longer of the two lists; a missing item on either side is reported as
        // "nothing".
        for (size_t i = 0; i < std::max(engine[p].size(), floor[p].size()); ++i) {
            const RecordingEngine::Drawn none { QStringLiteral("nothing"), {} };
            const auto &e = i < engine[p].size() ? engine[p][i] : none;
            const auto &f = i < floor[p].size() ? floor[p][i] : none;
            if (!(e == f))
                return QStringLiteral("page %1 item %2: engine %3, floor %4").arg(p + 1).arg(i).arg(e.text(), f.text());
        }
    }
    return {};
}

void BM_ExactFloorPdf(benchmark::State &state)
{
    ListReport list;
    QTemporaryDir dir;
    const QString path = dir.filePath("floor.pdf");
    // The check runs before the loop, so its two recordings are not timed.
    const QString difference = floorDiffersFromEngine(list);
    if (!difference.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("the floor draws other items: ") + difference));
        return;
    }
    Floor floor(list.rows);
    for (auto _ : state) {
        // A new writer each iteration: 1200 dpi, A4 landscape and no margins, because Floor adds
        // Margin itself.
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&writer);
        floor.draw(painter, 1200 / 25.4, [&writer] { writer.newPage(); });
        // Ending the painter finishes the PDF before the writer is destroyed.
        painter.end();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExactFloorPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the floor is compared with: production of every page and the PDF.
void BM_ProductionAndPdf(benchmark::State &state)
{
    ListReport list;
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pdf");
    for (auto _ : state) {
        // Production and PDF writing are both inside the loop, which makes this the figure the
        // floor is compared with.
        const std::shared_ptr<Document> document = list.report.produce();
        PdfDevice::write(*document, path);
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ProductionAndPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// PNG pages at 150 dpi, the preview's and the command line's export: every
// page rendered and encoded (on every core) and written, 24 pages a run.
void BM_PngPages(benchmark::State &state)
{
    // 24 × 30 = 720 rows, which gives 24 pages at 30 lines a page.
    ListReport list(24 * 30);
    const std::shared_ptr<Document> document = list.report.produce();
    QTemporaryDir dir;
    for (auto _ : state)
        PngDevice::write(*document, dir.path(), QStringLiteral("page"), 150);
    // An iteration-invariant rate: pages times iterations divided by the time, reported as pages
    // per second.
    state.counters["pages_per_s"]
        = benchmark::Counter(double(document->pageCount()), benchmark::Counter::kIsIterationInvariantRate);
    // The size of the first page's file, read by the name the PNG device is given ("page") with a
    // three-digit page number.
    state.counters["KB_per_page"] = double(QFileInfo(dir.filePath("page-001.png")).size()) / 1024.0;
}
BENCHMARK(BM_PngPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One page rendered and encoded on one core: what each page costs a core.
void BM_PngPageOneCore(benchmark::State &state)
{
    // Thirty rows fill exactly one page. Each iteration renders page 0 at 150 dpi, encodes it and
    // rewrites the same file.
    ListReport list(30);
    const std::shared_ptr<Document> document = list.report.produce();
    QTemporaryDir dir;
    for (auto _ : state) {
        OutputFile file(dir.filePath("page.png"));
        PngDevice::writeImage(PngDevice::render(*document, 0, 150), file);
    }
}
BENCHMARK(BM_PngPageOneCore)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts need it
    // Runs after QGuiApplication has taken its own arguments out of argv, so the benchmark library
    // parses only what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
