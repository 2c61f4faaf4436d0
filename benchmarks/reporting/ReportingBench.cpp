// Report engine measures on a 10,000-row, 13-column list (A4 landscape,
// header and footer on every page, 30 lines a page): production of every
// page, writing them to PDF, and a plain QPainter loop drawing the same
// items into a PDF without any layout logic, for comparison. The page cache
// size is reported as the counter cache_MB.
#include "platform/reporting/Devices.h"
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/Fonts.h"
#include "platform/reporting/Report.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace platform::reporting;

namespace {

constexpr int Rows = 10000;
constexpr double Margin = 6.35;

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

MemoryPipeline makeRows()
{
    MemoryPipeline rows({ "LOTE", "SEQ", "BANDA", "DESTINO", "NUMERO", "IDADE", "SEXO", "PESO", "TOTAL", "ACABAMENTO",
        "STATUS", "CODIGOS" });
    for (int i = 0; i < Rows; ++i) {
        rows.addRow({ 1 + i / 200, 1 + i / 2, i % 2 ? "B" : "A", "UE",
            QStringLiteral("1050%1").arg(i, 9, 10, QLatin1Char('0')), "24 a 36 meses", i % 3 ? "MACHO" : "FÊMEA",
            120.5 + (i % 97) * 1.25, 241.0 + (i % 97) * 2.5, i % 4 ? "Mediano" : "Uniforme",
            i % 5 ? "Conforme para UE, Chile, Hilton" : "RUSSIA", i % 7 ? QString() : QStringLiteral("3,5") });
    }
    return rows;
}

struct ListReport
{
    MemoryPipeline rows = makeRows();
    Report report;

    ListReport()
    {
        report.pageSetup().orientation = QPageLayout::Landscape;
        report.setPipeline(&rows);
        report.setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 0)); });

        Band &header = report.pageHeader();
        header.setHeight(54.50);
        header.addLabel("Relatório de Abate", { 200.82, 11.11, 82.82, 5.82 }, FontSpec::arial(14, true), HAlign::Right);
        header.addShape({ 0, 17.49, 284.30, 29.90 });
        header.addLabel("Linha:", { 2.12, 18.79, 24.87, 3.44 }, FontSpec::arial(8, true), HAlign::Right);
        header.addDBText("DESTINO", { 28.05, 18.79, 105.30, 3.44 }, FontSpec::arial(8));
        for (const Column &c : Columns) {
            header.addShape({ c.cellLeft, 46.88, c.cellWidth, 7.63 });
            header.addLabel(QString::fromUtf8(c.caption), { c.textLeft, 50.21, c.textWidth, 2.91 },
                FontSpec::arial(7, true), HAlign::Center);
        }

        Band &detail = report.detail();
        detail.setHeight(4.23);
        detail.setDynamicHeight(true);
        detail.setMaxLinesPerPage(30);
        Shape *statusCell = nullptr;
        DBText *status = nullptr;
        for (const Column &c : Columns) {
            if (QLatin1String(c.field) == QLatin1String("STATUS")) {
                Region &region = detail.addRegion({ c.cellLeft, 0, c.cellWidth, 4.23 });
                statusCell = &region.addShape({ 0, 0, c.cellWidth, 4.23 });
                statusCell->setStretchWithParent(true);
                status = &region.addDBText(
                    "STATUS", { c.textLeft - c.cellLeft, 0.59, c.textWidth, 3.05 }, FontSpec::arial(6), c.align);
                status->setWordWrap(true);
                continue;
            }
            detail.addShape({ c.cellLeft, 0, c.cellWidth, 4.23 }).setStretchWithParent(true);
            DBText &text = detail.addDBText(
                QString::fromLatin1(c.field), { c.textLeft, 0.53, c.textWidth, 3.05 }, FontSpec::arial(7), c.align);
            if (c.align == HAlign::Right && QLatin1String(c.field) != QLatin1String("LOTE"))
                text.setDisplayFormat("#,0.000;-#,0.000");
            if (QLatin1String(c.field) == QLatin1String("ACABAMENTO"))
                text.setWordWrap(true);
        }
        detail.setBeforePrint([this, statusCell, status] {
            const bool marked = !rows.value("CODIGOS").toString().trimmed().isEmpty();
            statusCell->setFillColor(marked ? QColor(255, 0, 0) : QColor(Qt::white));
            status->setTextColor(marked ? QColor(Qt::white) : QColor(Qt::black));
        });

        Band &footer = report.pageFooter();
        footer.setHeight(9.53);
        footer.addLine({ 0, 5.91, 284.30, 0 });
        footer.addLabel("Software", { 0.79, 5.91, 25.82, 3.30 });
        footer.addSystemVariable(SystemVariable::Type::PrintDateTime, { 234.42, 5.82, 14.29, 3.70 })
            .setDisplayFormat("dd/mm/yyyy");
        footer.addSystemVariable(SystemVariable::Type::PageText, { 268.55, 5.91, 11.11, 3.18 });
    }
};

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

// The same texts, cells and rules drawn straight into a PDF from the rows,
// positions computed in the loop: no layout, no display list.
void BM_PlainQPainterPdf(benchmark::State &state)
{
    ListReport list;
    MemoryPipeline &rows = list.rows;
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.pdf");
    const DisplayLocale locale;
    fonts::ensureSubstitutes();
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&writer);
        const double px = 1200 / 25.4;
        const auto box = [px](double l, double t, double w, double h) {
            return QRectF((Margin + l) * px, (Margin + t) * px, w * px, h * px);
        };
        const auto font = [](double points, bool bold) { return fonts::toQFont(FontSpec::arial(points, bold)); };
        QPen thin(Qt::black);
        thin.setWidthF(0.5 / 72 * 1200);
        const int pages = (Rows + 29) / 30;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.setPen(thin);
            painter.setBrush(Qt::white);
            painter.drawRect(box(0, 17.49, 284.30, 29.90));
            painter.setFont(font(14, true));
            painter.drawText(box(200.82, 11.11, 82.82, 5.82), Qt::AlignRight, "Relatório de Abate");
            painter.setFont(font(8, true));
            painter.drawText(box(2.12, 18.79, 24.87, 3.44), Qt::AlignRight, "Linha:");
            painter.setFont(font(7, true));
            for (const Column &c : Columns) {
                painter.drawRect(box(c.cellLeft, 46.88, c.cellWidth, 7.63));
                painter.drawText(
                    box(c.textLeft, 50.21, c.textWidth, 2.91), Qt::AlignHCenter, QString::fromUtf8(c.caption));
            }
            painter.setFont(font(7, false));
            for (int line = 0; line < 30 && page * 30 + line < Rows; ++line) {
                rows.moveTo(page * 30 + line);
                const double top = 54.50 + line * 4.23;
                for (const Column &c : Columns) {
                    painter.setBrush(Qt::white);
                    painter.drawRect(box(c.cellLeft, top, c.cellWidth, 4.23));
                    const QVariant value = rows.value(QLatin1String(c.field));
                    const QString text = c.align == HAlign::Right && QLatin1String(c.field) != QLatin1String("LOTE")
                        ? formatFloat("#,0.000;-#,0.000", value.toDouble(), locale)
                        : value.toString();
                    const int align = c.align == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
                    painter.drawText(box(c.textLeft, top + 0.53, c.textWidth, 3.05), align, text);
                }
            }
            const double footerTop = 210 - 2 * Margin - 9.53;
            painter.drawLine(
                box(0, footerTop + 5.91, 284.30, 0).topLeft(), box(0, footerTop + 5.91, 284.30, 0).topRight());
            painter.setFont(font(8, false));
            painter.drawText(box(0.79, footerTop + 5.91, 25.82, 3.30), Qt::AlignLeft, "Software");
            painter.drawText(box(234.42, footerTop + 5.82, 14.29, 3.70), Qt::AlignLeft, "07/03/2024");
            painter.drawText(
                box(268.55, footerTop + 5.91, 11.11, 3.18), Qt::AlignLeft, QStringLiteral("Page %1").arg(page + 1));
        }
        painter.end();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PlainQPainterPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
