// The pH summary as a spreadsheet and as CSV tables, written and read back:
// the sheets in order, numbers as numbers with their formats, every table in
// full (not only the printed top ten), and a native chart on each sheet that
// has one.
#include "SummaryFixtures.h"

#include "XlsxReader.h"
#include "platform/reporting/XlsxDevice.h"
#include "report/summary/SummaryReport.h"

#include <QDir>
#include <QTemporaryDir>

namespace summarytest {
namespace {

    using report::summary::SummaryReport;

    xlsxtest::Workbook writtenBack(const SummaryReport &summary, QTemporaryDir &dir)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("resumo.xlsx"));
        platform::reporting::XlsxDevice::write(summary.workbook(), path);
        return xlsxtest::Workbook::load(path);
    }

    const xlsxtest::Worksheet &sheet(const xlsxtest::Workbook &book, const QString &name)
    {
        for (const xlsxtest::Worksheet &s : book.sheets) {
            if (s.name == name)
                return s;
        }
        throw std::runtime_error("no sheet " + name.toStdString());
    }

    TEST(SummaryWorkbook, SheetsHoldEveryTableWithNumbersAsNumbers)
    {
        QTemporaryDir dir;
        SummaryReport summary;
        const SummaryData figures = monthFigures();
        summary.setData(figures);
        const xlsxtest::Workbook book = writtenBack(summary, dir);
        QStringList names;
        for (const xlsxtest::Worksheet &s : book.sheets)
            names << s.name;
        EXPECT_EQ(names,
            (QStringList { "Resumo", "Histograma", "Lote", "Câmara", "Classe de idade", "Sexo", "Acabamento",
                "Habilitação", "Dias", "Motivos" }));
        EXPECT_TRUE(book.malformedParts().isEmpty()) << book.malformedParts().join(", ").toStdString();

        const xlsxtest::Worksheet &head = sheet(book, QStringLiteral("Resumo"));
        ASSERT_NE(head.cell(1, 2), nullptr);
        EXPECT_TRUE(head.cell(1, 2)->isNumber());
        EXPECT_EQ(head.cell(1, 2)->number(), 4800); // readings, under the caption row
        EXPECT_EQ(head.cell(4, 2)->style.numberFormat, QStringLiteral("0.00")); // mean pH
        EXPECT_DOUBLE_EQ(head.cell(4, 2)->number(), 5.6234);

        // All fourteen lots, not the ten printed; shares in % with one decimal.
        const xlsxtest::Worksheet &lots = sheet(book, QStringLiteral("Lote"));
        EXPECT_EQ(lots.rowCount(), 1 + 14);
        // In the printed order: by the lower end of the interval.
        auto ranked = figures.byLot.rows;
        std::stable_sort(ranked.begin(), ranked.end(),
            [](const auto &a, const auto &b) { return a.nonConforming.low > b.nonConforming.low; });
        const auto &top = ranked.front();
        EXPECT_EQ(lots.cell(1, 0)->value, top.label);
        EXPECT_EQ(lots.cell(1, 1)->number(), double(top.nonConforming.count));
        EXPECT_EQ(lots.cell(1, 2)->number(), double(top.nonConforming.total));
        EXPECT_NEAR(lots.cell(1, 3)->number(), top.nonConforming.share * 100, 1e-9);
        EXPECT_EQ(lots.cell(1, 3)->style.numberFormat, QStringLiteral("0.0"));
        EXPECT_NEAR(lots.cell(1, 5)->number(), top.nonConforming.high * 100, 1e-9);

        // A day without halves has no share and no limits: blank, not zero.
        const xlsxtest::Worksheet &days = sheet(book, QStringLiteral("Dias"));
        EXPECT_EQ(days.rowCount(), 1 + 30);
        EXPECT_EQ(days.cell(12, 0)->value, QStringLiteral("12/12/2026"));
        EXPECT_EQ(days.cell(12, 2)->number(), 0);
        EXPECT_TRUE(days.cell(12, 3) == nullptr || !days.cell(12, 3)->isNumber());
        EXPECT_EQ(days.cell(20, 7)->value, QStringLiteral("Sim")); // 20/12, out of control
    }

    TEST(SummaryWorkbook, ChartsStandOnTheHistogramBreakdownDaysAndReasonsSheets)
    {
        QTemporaryDir dir;
        SummaryReport summary;
        summary.setData(monthFigures());
        const xlsxtest::Workbook book = writtenBack(summary, dir);
        QStringList charts;
        for (const QString &part : book.parts()) {
            if (part.startsWith(QLatin1String("xl/charts/chart")) && part.endsWith(QLatin1String(".xml")))
                charts << part;
        }
        // Histogram 1, breakdowns 6, days 2 (p-chart and reasons), reasons 1.
        EXPECT_EQ(charts.size(), 10) << charts.join(", ").toStdString();
        int bars = 0;
        for (const QString &part : charts)
            bars += book.part(part).contains("<c:barDir val=\"bar\"/>");
        EXPECT_EQ(bars, 7); // the six breakdowns and the reasons lie horizontally
    }

    TEST(SummaryWorkbook, EmptyRangeWritesTheSheetsWithoutChartsOrRows)
    {
        QTemporaryDir dir;
        SummaryReport summary;
        summary.setData(emptyFigures());
        const xlsxtest::Workbook book = writtenBack(summary, dir);
        EXPECT_EQ(book.sheets.size(), 10);
        for (const QString &part : book.parts())
            EXPECT_FALSE(part.startsWith(QLatin1String("xl/charts/"))) << part.toStdString();
        EXPECT_EQ(sheet(book, QStringLiteral("Lote")).rowCount(), 1);
        EXPECT_EQ(sheet(book, QStringLiteral("Resumo")).cell(1, 2)->number(), 0);
    }

    TEST(SummaryTables, CsvTablesPrintDecimalCommasAndNameOneFilePerTable)
    {
        SummaryReport summary;
        summary.setData(monthFigures());
        const QList<report::summary::SummaryTable> tables = summary.tables();
        QStringList files;
        for (const auto &t : tables)
            files << t.fileName;
        EXPECT_EQ(files,
            (QStringList { "resumo.csv", "histograma.csv", "lote.csv", "camara.csv", "classe-de-idade.csv", "sexo.csv",
                "acabamento.csv", "habilitacao.csv", "dias.csv", "motivos.csv" }));
        EXPECT_EQ(tables.at(0).rows.at(3), (QStringList { "Números do período", "pH médio", "5,62", "" }));
        EXPECT_EQ(tables.at(1).rows.at(0).mid(0, 3), (QStringList { "5,3", "5,30", "5,40" }));
    }

} // namespace
} // namespace summarytest
