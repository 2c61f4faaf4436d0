// Every figure of the map belongs to its own half, on the printed page, the
// grid's CSV and the workbook alike: two animals that share lot number and
// slaughter sequence each keep their own weights and lines, and an anomaly
// list longer than a cell prints and counts every code as it is.
#include "LayoutFixture.h"

#include "platform/reporting/Report.h"
#include "platform/reporting/XlsxDevice.h"
#include "report/GridCsv.h"

#include "XlsxReader.h"

using namespace layouttest;

namespace mapafigurestest {

using Rows = QList<QStringList>;

// Grid columns read below.
constexpr int kBanda = 2;
constexpr int kSisbov = 4;
constexpr int kPesoBanda = 8;
constexpr int kPesoTotal = 9;
constexpr int kAnomalias = 12;

// The printed detail lines of a page, each as its non-blank texts left to
// right; a wrapped cell adds rows of its own, so only one-row lines are read.
Rows printedLines(const Page &page, int count)
{
    return textRows(page, kBodyTop, kBodyTop + count * 4.23);
}

// A grid row without its blank cells, as the page shows it.
QStringList withoutBlanks(QStringList row)
{
    row.removeAll(QString());
    return row;
}

// The workbook of the last production, written to a file and read back.
xlsxtest::Workbook writtenWorkbook(report::MapaReport &mapa, const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("mapa.xlsx"));
    platform::reporting::XlsxDevice::write(mapa.workbook(), path);
    return xlsxtest::Workbook::load(path);
}

// The CSV records of the grid, split at CRLF (no field below holds a line break).
QStringList csvRecords(report::MapaReport &mapa)
{
    QStringList records
        = QString::fromUtf8(report::gridCsv(mapa.gridCaptions(), mapa.gridRows())).split(QStringLiteral("\r\n"));
    if (!records.isEmpty() && records.back().isEmpty())
        records.removeLast();
    return records;
}

// The sheet's rows with their non-empty cells' texts as stored.
Rows sheetRows(const xlsxtest::Worksheet &sheet)
{
    Rows rows;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        QStringList row;
        for (const xlsxtest::Cell &cell : sheet.cells.value(r)) {
            if (!cell.value.isEmpty())
                row << cell.value;
        }
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

// ---- weights of animals that share lot number and sequence -----------------

struct Collision
{
    const char *why;
    // The second animal's lot: 10 is lot 1 of the day; 12 is another lot
    // numbered 1, of the day before, slaughtered on the same line and date.
    int secondLot;
};

class MapaWeightsTest : public MapaTest, public testing::WithParamInterface<Collision>
{
protected:
    void SetUp() override
    {
        MapaTest::SetUp();
        plant.exec(QStringLiteral(
            "INSERT INTO NEXOR_PEC__LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_DESTINO_ABATE) VALUES "
            "(12, 1, '2024-03-04 00:00:00', 1);\n"
            "INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, "
            "ID_LINHA_PRODUCAO, DATA_ABATE) VALUES (1001, 1, 1, '2024-03-05 00:00:00');"));
    }
};

TEST_P(MapaWeightsTest, EachHalfPrintsItsOwnAnimalsWeightsNextToItsOtherHalf)
{
    const Collision &c = GetParam();
    // Two animals numbered 1-1, the lighter one registered first; a third
    // animal of its own number beside them.
    plant.addAnimal({ .id = 100, .sequencia = 1, .peso1 = 100, .peso2 = 101 });
    plant.addAnimal({ .id = 101, .sequencia = 1, .lote = c.secondLot, .peso1 = 150, .peso2 = 152 });
    plant.addAnimal({ .id = 102, .sequencia = 2, .peso1 = 120, .peso2 = 121 });
    // The first animal's side A read again in a second opening, with another
    // pH: a line of its own, still with the half's weight once.
    plant.exec(
        QStringLiteral("INSERT INTO NEXOR_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, "
                       "ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) "
                       "VALUES (9001, 1001, 100, 1, 5.9, 'EX')"));

    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);

    // Side, SISBOV (the ear tag), half and total weight, line by line.
    const Rows expected {
        { "A", "BR100", "100,000", "201,000" },
        { "A", "BR100", "100,000", "201,000" },
        { "B", "BR100", "101,000", "201,000" },
        { "A", "BR101", "150,000", "302,000" },
        { "B", "BR101", "152,000", "302,000" },
        { "A", "BR102", "120,000", "241,000" },
        { "B", "BR102", "121,000", "241,000" },
    };
    const Rows grid = mapa().gridRows();
    Rows figures;
    for (const QStringList &row : grid)
        figures << QStringList { row.at(kBanda), row.at(kSisbov), row.at(kPesoBanda), row.at(kPesoTotal) };
    EXPECT_EQ(figures, expected) << c.why;

    // The page prints the same lines in the same order.
    const Rows printed = printedLines(doc->page(0), int(grid.size()));
    ASSERT_EQ(printed.size(), grid.size()) << c.why;
    for (qsizetype i = 0; i < grid.size(); ++i)
        EXPECT_EQ(printed.at(i), withoutBlanks(grid.at(i))) << c.why << ", line " << i + 1;

    // The CSV holds those rows as records.
    const QStringList records = csvRecords(mapa());
    ASSERT_EQ(records.size(), 1 + grid.size());
    EXPECT_EQ(
        records.at(4).toStdString(), "1,1,A,UE,BR101,BR101,Dente de leite,MACHO,\"150,000\",\"302,000\",1 - Magra,UE,")
        << c.why;

    // The workbook holds the weights as numbers.
    QTemporaryDir folder;
    const xlsxtest::Workbook book = writtenWorkbook(mapa(), folder);
    ASSERT_EQ(book.sheets.size(), 2);
    const xlsxtest::Worksheet &sheet = book.sheets.at(0);
    Rows stored, numbers;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const xlsxtest::Cell *sisbov = sheet.cell(r, kSisbov);
        const xlsxtest::Cell *peso = sheet.cell(r, kPesoBanda);
        const xlsxtest::Cell *total = sheet.cell(r, kPesoTotal);
        ASSERT_TRUE(sisbov && peso && total && peso->isNumber() && total->isNumber()) << c.why << ", row " << r;
        stored << QStringList { sisbov->value, QString::number(peso->number()), QString::number(total->number()) };
    }
    for (const QStringList &row : expected)
        numbers << QStringList { row.at(1), row.at(2).chopped(4), row.at(3).chopped(4) };
    EXPECT_EQ(stored, numbers) << c.why;

    // Every half read is counted, the two animals' halves apart: the reread
    // half twice (two openings), the others once.
    const Rows totals = sheetRows(book.sheets.at(1));
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals.back().join(QLatin1Char('|')).toStdString(), "7") << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, MapaWeightsTest,
    testing::Values(Collision { "two lots numbered 1 on one line and date", 12 },
        Collision { "a sequence used twice in one lot", 10 }),
    [](const testing::TestParamInfo<Collision> &info) {
        return info.param.secondLot == 10 ? std::string("OneLot") : std::string("TwoLots");
    });

// ---- anomaly lists longer than a cut ------------------------------------------

class MapaAnomalyListTest : public MapaTest
{
};

TEST_F(MapaAnomalyListTest, ALongListPrintsAndCountsEveryCodeAsItIs)
{
    // Reasons 1 and 100 beside the plant's 3, 5 and 7. The list runs past 40
    // characters and its 40th character is the first digit of 100.
    plant.exec(QStringLiteral(
        "INSERT INTO NEXOR_PEC__MOTIVO_DESCLASSIFICACAO VALUES (1, 'Contaminação'), (100, 'Abscesso');"));
    const QStringList codes { "3", "5", "7", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "22", "100" };
    const QString list = codes.join(QLatin1Char(','));
    ASSERT_GT(list.size(), 40);
    ASSERT_EQ(list.mid(39, 3), QStringLiteral("100"));
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = codes, .sideB = false });

    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page &page = doc->page(0);

    // The printed cell: the whole list, wrapped inside its line.
    QString printed;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text && std::abs(item.box.left() - (kMargin + 257.70)) < kEps
            && item.box.top() >= kBodyTop - kEps && item.box.top() < kBodyTop + 20)
            printed += item.text;
    }
    EXPECT_EQ(printed.toStdString(), list.toStdString());

    // The grid's CSV and the workbook hold it whole.
    const Rows grid = mapa().gridRows();
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid.at(0).at(kAnomalias).toStdString(), list.toStdString());
    const QStringList records = csvRecords(mapa());
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records.at(1).endsWith(QLatin1String(",\"") + list + QLatin1Char('"'))) << records.at(1).toStdString();
    QTemporaryDir folder;
    const xlsxtest::Workbook book = writtenWorkbook(mapa(), folder);
    ASSERT_EQ(book.sheets.size(), 2);
    const xlsxtest::Cell *cell = book.sheets.at(0).cell(1, kAnomalias);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->value.toStdString(), list.toStdString());

    // The tally counts each code as itself: 100 once, no reason 1.
    QStringList tallied;
    for (const auto &row : clausulaRows(6))
        tallied << row.first;
    QStringList sortedCodes = codes;
    std::sort(sortedCodes.begin(), sortedCodes.end());
    EXPECT_EQ(tallied.join(QLatin1Char(' ')).toStdString(), sortedCodes.join(QLatin1Char(' ')).toStdString());

    // The legend, printed and in the workbook: the reasons of the list, each once.
    const Rows legend {
        { "3", "Contusão grau 3", "1" },
        { "5", "Hematoma", "1" },
        { "7", "Fratura", "1" },
        { "100", "Abscesso", "1" },
        { "Total", "4" },
    };
    const DisplayItem *heading = textItem(page, QStringLiteral("Motivo Desclassificações"));
    const DisplayItem *signatures = textItem(page, QStringLiteral("Inspetor de Qualidade"));
    ASSERT_TRUE(heading && signatures);
    const Rows printedLegend = textRows(page, heading->box.top(), signatures->box.top() - 10);
    ASSERT_GE(printedLegend.size(), legend.size());
    EXPECT_EQ(printedLegend.mid(printedLegend.size() - legend.size()), legend);
    const Rows summary = sheetRows(book.sheets.at(1));
    ASSERT_GE(summary.size(), legend.size());
    EXPECT_EQ(summary.mid(summary.size() - legend.size()), legend);
}

} // namespace mapafigurestest
