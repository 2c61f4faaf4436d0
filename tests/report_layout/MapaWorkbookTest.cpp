// The map as a spreadsheet, written to a file and read back: the grid sheet
// holds the grid rows of the same production with numbers as numbers in the
// printed format and texts as texts, its marked cells are the cells printed
// red, and the second sheet holds what the summary printed.
#include "LayoutFixture.h"

#include "platform/reporting/DisplayFormat.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/XlsxDevice.h"

#include "XlsxReader.h"

using namespace layouttest;

namespace {

const platform::reporting::DisplayLocale kBrazil = platform::reporting::DisplayLocale::brazilian();

// What a cell shows in a spreadsheet program set to Brazilian Portuguese.
QString shown(const xlsxtest::Cell &cell)
{
    if (!cell.isNumber())
        return cell.value;
    if (cell.style.numberFormat == QLatin1String("General"))
        return platform::reporting::formatPlain(cell.number(), kBrazil);
    return platform::reporting::formatFloat(cell.style.numberFormat, cell.number(), kBrazil);
}

class MapaWorkbookTest : public MapaTest
{
protected:
    xlsxtest::Workbook written()
    {
        const QString path = folder.filePath(QStringLiteral("mapa.xlsx"));
        platform::reporting::XlsxDevice::write(mapa().workbook(), path);
        return xlsxtest::Workbook::load(path);
    }

    // The animals of the grid's cases, each there for a reason.
    void plantGrid()
    {
        // Weights past a thousand; anomalies on side A only: A red, B white.
        plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3", "5" }, .peso1 = 1234.5, .peso2 = 1235.25 });
        // A blank code is no anomaly: both lines white.
        plant.addAnimal({ .id = 101, .sequencia = 2, .anomaliasB = { " " } });
        // Lot 2, a side B only marked, an ear tag with leading zeros.
        plant.addAnimal({ .id = 102, .sequencia = 3, .lote = 11, .anomaliasB = { "7" } });
        plant.exec(QStringLiteral(
            "UPDATE NEXOR_PEC__REGISTRO_ABATE SET NUMERO_BRINCO = '000102' WHERE ID_REGISTRO_ABATE = 102"));
    }

    QTemporaryDir folder;
};

TEST_F(MapaWorkbookTest, GridSheetHoldsTheGridRowsTypedAsPrinted)
{
    plantGrid();
    const auto doc = runAndProduce();
    const xlsxtest::Workbook book = written();
    EXPECT_EQ(book.malformedParts(), QStringList());
    ASSERT_EQ(book.sheets.size(), 2);
    const xlsxtest::Worksheet &grid = book.sheets.at(0);
    EXPECT_EQ(grid.name, QStringLiteral("Meias Carcaças"));

    const QStringList captions = mapa().gridCaptions();
    const QList<QStringList> rows = mapa().gridRows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(grid.rowValues(0), captions);
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_TRUE(grid.cell(0, c)->style.bold) << captions.at(c).toStdString();
    EXPECT_EQ(grid.frozenRows, 1);
    EXPECT_EQ(grid.autoFilter, QStringLiteral("A1:M7"));
    EXPECT_EQ(grid.rowCount(), 1 + rows.size());

    // Lot, sequence and the weights are numbers in the format they print
    // with; every other column is the printed text.
    struct Column
    {
        bool number;
        const char *format;
    } const columns[13] = { { true, "General" }, { true, "General" }, { false, "" }, { false, "" }, { false, "" },
        { false, "" }, { false, "" }, { false, "" }, { true, "#,##0.000" }, { true, "#,##0.000" }, { false, "" },
        { false, "" }, { false, "" } };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 13; ++c) {
            const QString printed = rows.at(r).at(c);
            const xlsxtest::Cell *cell = grid.cell(r + 1, c);
            const std::string where = "line " + std::to_string(r + 1) + ", " + captions.at(c).toStdString();
            if (printed.isEmpty()) {
                EXPECT_TRUE(cell == nullptr || cell->value.isEmpty()) << where;
                continue;
            }
            ASSERT_NE(cell, nullptr) << where;
            EXPECT_EQ(cell->isNumber(), columns[c].number) << where << ": type " << cell->type.toStdString();
            EXPECT_EQ(cell->isText(), !columns[c].number) << where;
            if (columns[c].number) {
                EXPECT_EQ(cell->style.numberFormat, QLatin1String(columns[c].format)) << where;
            }
            EXPECT_EQ(shown(*cell), printed) << where;
        }
    }
    // The numbers themselves, not their printed texts.
    EXPECT_DOUBLE_EQ(grid.cell(1, 8)->number(), 1234.5);
    EXPECT_DOUBLE_EQ(grid.cell(1, 9)->number(), 2469.75);
    EXPECT_EQ(grid.cell(5, 4)->value, QStringLiteral("000102")) << "SISBOV keeps its zeros";
    EXPECT_EQ(grid.cell(5, 5)->value, QStringLiteral("000102")) << "D.I.A. keeps its zeros";

    // Each column is at least as wide as its longest printed text.
    for (int c = 0; c < 13; ++c) {
        qsizetype longest = captions.at(c).size();
        for (const QStringList &row : rows)
            longest = std::max(longest, qsizetype(row.at(c).size()));
        EXPECT_GE(grid.columnWidths.value(c), double(longest)) << captions.at(c).toStdString();
    }
    ASSERT_EQ(doc->pageCount(), 1);
}

TEST_F(MapaWorkbookTest, CellsPrintedRedAreMarkedTheSameWay)
{
    plantGrid();
    const auto doc = runAndProduce();
    const xlsxtest::Worksheet grid = written().sheets.at(0);

    // The "Conforme Para" cells of the printed lines, top to bottom.
    const auto printed = rectsAt(doc->page(0), kMargin + 204.52, 50.80);
    ASSERT_EQ(printed.size(), 6u);
    int red = 0;
    for (int line = 0; line < 6; ++line) {
        const bool marked = printed[size_t(line)]->fill == QColor(255, 0, 0).rgba();
        red += marked ? 1 : 0;
        for (int c = 0; c < 13; ++c) {
            const xlsxtest::Cell *cell = grid.cell(line + 1, c);
            const bool here = marked && c == 11;
            // A cell left out of the file has the sheet's plain look.
            const xlsxtest::Style style = cell ? cell->style : xlsxtest::Style();
            EXPECT_EQ(style.fill, here ? QStringLiteral("FFFF0000") : QString()) << "line " << line + 1 << ", column " << c;
            EXPECT_EQ(style.textColor, here ? QStringLiteral("FFFFFFFF") : QString())
                << "line " << line + 1 << ", column " << c;
        }
    }
    EXPECT_EQ(red, 2) << "the lines of 100 A and 102 B";
}

// The summary's printed texts, block by block, each printed row once.
QList<QStringList> printedSummary(const Page &page)
{
    const DisplayItem *totals = textItem(page, QStringLiteral("Total de Meias Carcaças"));
    const DisplayItem *signatures = textItem(page, QStringLiteral("Inspetor de Qualidade"));
    if (!totals || !signatures)
        return {};
    return textRows(page, totals->box.top(), signatures->box.top() - 10);
}

// The sheet's rows as a spreadsheet shows them, empty cells and rows left out.
QList<QStringList> sheetRows(const xlsxtest::Worksheet &sheet)
{
    QList<QStringList> rows;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        QStringList row;
        if (sheet.cells.contains(r)) {
            for (const xlsxtest::Cell &cell : sheet.cells.value(r)) {
                if (!cell.value.isEmpty())
                    row << shown(cell);
            }
        }
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

TEST_F(MapaWorkbookTest, SecondSheetHoldsTheTotalsAndTheLegendAsPrinted)
{
    // The legend's edge case: "3,5" and "5" on one animal's halves, nothing
    // on the other animal's only half.
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3", "5" }, .anomaliasB = { "5" } });
    plant.addAnimal({ .id = 101, .sequencia = 2, .destinosA = { 1, 6 }, .sideB = false });
    const auto doc = runAndProduce();
    const xlsxtest::Worksheet summary = written().sheets.at(1);
    EXPECT_EQ(summary.name, QStringLiteral("Totais"));

    const QList<QStringList> printed = printedSummary(doc->page(doc->pageCount() - 1));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(sheetRows(summary), printed);
    // Both blocks are there, the legend as the split codes count.
    EXPECT_TRUE(printed.contains(QStringList { "Motivo Desclassificações" }));
    EXPECT_EQ(printed.back(), (QStringList { "Total", "3" }));

    // Headings bold as printed; counts and sums are numbers.
    int headings = 0;
    for (int r = 0; r < summary.rowCount(); ++r) {
        for (const xlsxtest::Cell &cell : summary.cells.value(r)) {
            const bool heading = cell.value == QStringLiteral("Total de Meias Carcaças")
                || cell.value == QStringLiteral("Motivo Desclassificações") || cell.value == QStringLiteral("Total");
            headings += heading ? 1 : 0;
            EXPECT_EQ(cell.style.bold, heading) << cell.value.toStdString();
            bool digits = false;
            cell.value.toDouble(&digits);
            EXPECT_EQ(cell.isNumber(), digits) << "row " << r + 1 << ": " << cell.value.toStdString();
        }
    }
    EXPECT_EQ(headings, 3);
}

TEST_F(MapaWorkbookTest, WithoutAnomaliesTheSecondSheetHasNoLegend)
{
    plant.addAnimals(3);
    const auto doc = runAndProduce();
    const xlsxtest::Worksheet summary = written().sheets.at(1);
    const QList<QStringList> rows = sheetRows(summary);
    EXPECT_EQ(rows, printedSummary(doc->page(doc->pageCount() - 1)));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), QStringList { "Total de Meias Carcaças" });
    EXPECT_EQ(rows.back(), QStringList { "6" });
    for (const QStringList &row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("Motivo Desclassificações")));
}

} // namespace
