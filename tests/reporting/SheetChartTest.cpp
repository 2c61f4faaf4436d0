// Native charts of the spreadsheet export: read back from the written file,
// each chart names its type, its ranges on the sheet (captions row counted,
// the sheet's name quoted), its titles and colours, and sits where it was
// anchored; a chart over cells the sheet does not have is refused by name.
#include "platform/reporting/ReportError.h"
#include "platform/reporting/XlsxDevice.h"

#include "XlsxReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace platform::reporting;

// Named, not anonymous: the suite is also built as one unit.
namespace sheetcharttest {

// Lots and their conforming and non-conforming halves, under captions.
Sheet lotsSheet(const QString &name)
{
    // Four data rows under a captions row, so the written sheet has five rows.
    Sheet sheet;
    sheet.name = name;
    sheet.captions = QStringList { QStringLiteral("Lote"), QStringLiteral("Conformes"),
        QStringLiteral("Não conformes"), QStringLiteral("Fração") };
    // Conforming and non-conforming pairs; the fraction column is the second over their sum, so 3
    // / 33 ≈ 0.091 for the first lot.
    const int counts[][2] = { { 30, 3 }, { 48, 12 }, { 3, 2 }, { 92, 8 } };
    for (int i = 0; i < 4; ++i) {
        sheet.rows << SheetRow { SheetCell::fromText(QStringLiteral("Lote %1").arg(i + 1)),
            SheetCell::fromNumber(counts[i][0]), SheetCell::fromNumber(counts[i][1]),
            SheetCell::fromNumber(double(counts[i][1]) / (counts[i][0] + counts[i][1])) };
    }
    return sheet;
}

// Data rows 0 to 3, categories from column 0 and series from columns 1 and 2, anchored at row 1,
// column 5, size 720 x 360 px.
SheetChart stacked()
{
    SheetChart chart;
    chart.type = SheetChart::Type::StackedColumns;
    chart.title = QStringLiteral("Meias-carcaças por lote");
    chart.firstRow = 0;
    chart.lastRow = 3;
    chart.categoryColumn = 0;
    chart.valueColumns = { 1, 2 };
    chart.colors = { QColor(0x3a, 0x8a, 0x3a), QColor(0xc0, 0x30, 0x30) };
    chart.categoryAxisTitle = QStringLiteral("Lote");
    chart.valueAxisTitle = QStringLiteral("Meias-carcaças");
    chart.anchorRow = 1;
    chart.anchorColumn = 5;
    chart.width = 720;
    chart.height = 360;
    return chart;
}

QString text(const xlsxtest::Workbook &book, const QString &part)
{
    // Returns the raw part, read as UTF-8 text.
    return QString::fromUtf8(book.part(part));
}

xlsxtest::Workbook written(const Workbook &book, QTemporaryDir &dir)
{
    // The workbook is written and then read back, so the checks see the file as written.
    const QString path = dir.filePath(QStringLiteral("resumo.xlsx"));
    XlsxDevice::write(book, path);
    return xlsxtest::Workbook::load(path);
}

TEST(SheetChart, AStackedColumnChartNamesItsRangesTitlesAndColours)
{
    Workbook book;
    // The apostrophe in the sheet name forces quoting in the formulas and doubles the apostrophe
    // inside them.
    Sheet sheet = lotsSheet(QStringLiteral("Lote's dados"));
    sheet.charts = { stacked() };
    book.sheets = { sheet };
    QTemporaryDir dir;
    const xlsxtest::Workbook read = written(book, dir);
    // The list of malformed parts is joined into the failure message.
    EXPECT_TRUE(read.malformedParts().isEmpty()) << read.malformedParts().join(';').toStdString();
    ASSERT_TRUE(read.parts().contains(QStringLiteral("xl/charts/chart1.xml"))) << read.parts().join(' ').toStdString();
    const QString chart = text(read, QStringLiteral("xl/charts/chart1.xml"));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:barDir val=\"col\"/>")));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:grouping val=\"stacked\"/>")));
    // Data row 0 is the sheet's row 2, under the captions; the name quoted.
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'Lote''s dados'!$A$2:$A$5</c:f>"))) << chart.toStdString();
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'Lote''s dados'!$B$2:$B$5</c:f>")));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'Lote''s dados'!$C$2:$C$5</c:f>")));
    // Each series named by its column's caption.
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'Lote''s dados'!$B$1</c:f>")));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:f>'Lote''s dados'!$C$1</c:f>")));
    // The series' name follows its order index, taken from the captions row.
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:order val=\"0\"/><c:tx>")));
    // Column D, the fraction, is in no series.
    EXPECT_FALSE(chart.contains(QStringLiteral("$D$")));
    EXPECT_TRUE(chart.contains(QStringLiteral("Meias-carcaças por lote")));
    EXPECT_TRUE(chart.contains(QStringLiteral(">Lote<")));
    EXPECT_TRUE(chart.contains(QStringLiteral(">Meias-carcaças<")));
    // Colours are written as uppercase hex.
    EXPECT_TRUE(chart.contains(QStringLiteral("<a:srgbClr val=\"3A8A3A\"/>"))) << chart.toStdString();
    EXPECT_TRUE(chart.contains(QStringLiteral("<a:srgbClr val=\"C03030\"/>")));
    EXPECT_TRUE(chart.contains(QStringLiteral("<c:legendPos val=\"b\"/>")));

    // Anchored at row 1, column 5 (0-based) of the sheet.
    const QString drawing = text(read, QStringLiteral("xl/drawings/drawing1.xml"));
    const QRegularExpression from(QStringLiteral("<xdr:from><xdr:col>(\\d+)</xdr:col><xdr:colOff>\\d+</xdr:colOff>"
                                                 "<xdr:row>(\\d+)</xdr:row>"));
    const auto match = from.match(drawing);
    ASSERT_TRUE(match.hasMatch()) << drawing.toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("5"));
    EXPECT_EQ(match.captured(2), QStringLiteral("1"));
    // 720 x 360 pixels: from there over eleven columns of 64 pixels and 16
    // pixels (152400 EMU) of the next, and eighteen rows of 20 pixels.
    EXPECT_TRUE(drawing.contains(QStringLiteral("<xdr:to><xdr:col>16</xdr:col><xdr:colOff>152400</xdr:colOff>"
                                                "<xdr:row>19</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>")))
        << drawing.toStdString();
    // The sheet points at its drawing.
    EXPECT_TRUE(text(read, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<drawing r:id=")));
}

TEST(SheetChart, BarsLineAndChartsOfASheetWithoutCaptions)
{
    Sheet sheet = lotsSheet(QStringLiteral("Lotes"));
    SheetChart bars = stacked();
    // The bars are horizontal, with one series from column D.
    bars.type = SheetChart::Type::Bars;
    bars.title = QStringLiteral("Fração por lote");
    bars.valueColumns = { 3 };
    bars.colors = { QColor(0xc0, 0x30, 0x30) };
    SheetChart line = bars;
    line.type = SheetChart::Type::Line;
    line.title = QStringLiteral("Fração");
    line.colors = { QColor() }; // the program's own colour
    // Data rows 1 to 2 are sheet rows 3 to 4, under the captions.
    line.firstRow = 1;
    line.lastRow = 2;
    // Anchored lower on the sheet than the bars, so the two charts do not overlap.
    line.anchorRow = 20;
    sheet.charts = { bars, line };

    Sheet bare = lotsSheet(QStringLiteral("Sem títulos"));
    // Without captions there is no header row and no cell to name a series.
    bare.captions.clear();
    SheetChart columns = stacked();
    columns.type = SheetChart::Type::Columns;
    columns.valueColumns = { 2 };
    columns.title.clear();
    bare.charts = { columns };

    Workbook book;
    book.sheets = { sheet, bare };
    QTemporaryDir dir;
    const xlsxtest::Workbook read = written(book, dir);
    EXPECT_TRUE(read.malformedParts().isEmpty()) << read.malformedParts().join(';').toStdString();

    // Chart parts are numbered across the workbook: chart1 and chart2 for this sheet, chart3 for
    // the bare one.
    const QString barChart = text(read, QStringLiteral("xl/charts/chart1.xml"));
    EXPECT_TRUE(barChart.contains(QStringLiteral("<c:barDir val=\"bar\"/>")));
    EXPECT_TRUE(barChart.contains(QStringLiteral("<c:f>Lotes!$D$2:$D$5</c:f>"))) << barChart.toStdString();
    // The first row on top: the categories' axis runs from its maximum down.
    const qsizetype categoryAxis = barChart.indexOf(QStringLiteral("<c:catAx>"));
    ASSERT_GE(categoryAxis, 0);
    const QString categoryPart
        = barChart.mid(categoryAxis, barChart.indexOf(QStringLiteral("</c:catAx>")) - categoryAxis);
    EXPECT_TRUE(categoryPart.contains(QStringLiteral("<c:orientation val=\"maxMin\"/>"))) << categoryPart.toStdString();
    EXPECT_TRUE(categoryPart.contains(QStringLiteral(">Lote<"))) << "the categories' title on their axis";
    const qsizetype valueAxis = barChart.indexOf(QStringLiteral("<c:valAx>"));
    ASSERT_GE(valueAxis, 0);
    const QString valuePart = barChart.mid(valueAxis, barChart.indexOf(QStringLiteral("</c:valAx>")) - valueAxis);
    EXPECT_TRUE(valuePart.contains(QStringLiteral(">Meias-carcaças<")));
    EXPECT_TRUE(valuePart.contains(QStringLiteral("<c:crosses val=\"max\"/>"))) << "under the last (lowest) bar";
    // A chart with a single series gets no legend.
    EXPECT_FALSE(barChart.contains(QStringLiteral("<c:legend>"))) << "one series, no legend";

    const QString lineChart = text(read, QStringLiteral("xl/charts/chart2.xml"));
    EXPECT_TRUE(lineChart.contains(QStringLiteral("<c:lineChart>")));
    EXPECT_TRUE(lineChart.contains(QStringLiteral("<c:f>Lotes!$A$3:$A$4</c:f>")));
    EXPECT_TRUE(lineChart.contains(QStringLiteral("<c:f>Lotes!$D$3:$D$4</c:f>")));
    // An invalid colour writes no explicit colour, so the red copied from the bars is gone.
    EXPECT_FALSE(lineChart.contains(QStringLiteral("srgbClr val=\"C03030\"")));

    // Without captions data row 0 is the sheet's first row, and no series
    // name points at a caption.
    const QString bareChart = text(read, QStringLiteral("xl/charts/chart3.xml"));
    EXPECT_TRUE(bareChart.contains(QStringLiteral("<c:f>'Sem títulos'!$C$1:$C$4</c:f>"))) << bareChart.toStdString();
    EXPECT_FALSE(bareChart.contains(QStringLiteral("<c:order val=\"0\"/><c:tx>"))) << bareChart.toStdString();
    // The second sheet gets a drawing of its own.
    EXPECT_TRUE(read.parts().contains(QStringLiteral("xl/drawings/drawing2.xml")));
}

TEST(SheetChart, AChartWithoutRowsIsLeftOut)
{
    Sheet sheet = lotsSheet(QStringLiteral("Vazio"));
    SheetChart empty = stacked();
    empty.firstRow = 0;
    // The last row falls before the first, so the chart has no rows.
    empty.lastRow = -1;
    sheet.charts = { empty };
    Workbook book;
    book.sheets = { sheet };
    QTemporaryDir dir;
    const xlsxtest::Workbook read = written(book, dir);
    EXPECT_FALSE(read.parts().contains(QStringLiteral("xl/charts/chart1.xml")));
    ASSERT_EQ(read.sheets.size(), 1);
    // The captions row plus four data rows.
    EXPECT_EQ(read.sheets.at(0).rowCount(), 5) << "the table is written all the same";
}

// A chart over cells the sheet does not have: the error names the chart, the
// sheet and what is wrong, and no file is left.
TEST(SheetChart, ChartsBeyondTheSheetAreRefusedByName)
{
    struct Row
    {
        const char *why;
        std::function<void(SheetChart &)> spoil;
        const char *message;
    };
    // Each row breaks one field; the messages give 1-based numbers, so index 7 reads as column 8,
    // -1 as 0, and last row 4 as data row 5.
    const Row rows[] = {
        { "a value column past the last",
            [](SheetChart &c) {
                c.valueColumns = { 1, 7 };
            },
            "usa a coluna 8, mas a aba tem 4" },
        { "a negative category column", [](SheetChart &c) { c.categoryColumn = -1; },
            "usa a coluna 0, mas a aba tem 4" },
        { "rows past the last", [](SheetChart &c) { c.lastRow = 4; }, "vai até a linha de dados 5, mas a aba tem 4" },
        { "a negative first row", [](SheetChart &c) { c.firstRow = -1; }, "começa antes da primeira linha de dados" },
        { "no series", [](SheetChart &c) { c.valueColumns.clear(); }, "não tem nenhuma coluna de valores" },
        { "no size", [](SheetChart &c) { c.width = 0; }, "tem tamanho inválido" },
        { "a negative anchor", [](SheetChart &c) { c.anchorColumn = -2; }, "está fora da aba" },
    };
    for (const Row &row : rows) {
        Sheet sheet = lotsSheet(QStringLiteral("Lotes"));
        SheetChart chart = stacked();
        row.spoil(chart);
        sheet.charts = { chart };
        Workbook book;
        book.sheets = { sheet };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("resumo.xlsx"));
        try {
            XlsxDevice::write(book, path);
            // Reaching this line means the write succeeded, which counts as a failure.
            ADD_FAILURE() << row.why << ": written";
        } catch (const ReportError &e) {
            // Each message names both the chart and its sheet.
            EXPECT_TRUE(e.message().contains(QStringLiteral("o gráfico \"Meias-carcaças por lote\" da aba \"Lotes\"")))
                << row.why << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.message)))
                << row.why << ": " << e.message().toStdString();
            // The message also names the target file.
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        // A refused write leaves no file behind.
        EXPECT_FALSE(QFile::exists(path)) << row.why;
    }
}

} // namespace sheetcharttest
