// The printed map's page header, detail lines and footer to the millimetre,
// asserted on the produced display lists (mm from the paper's corner).
#include "LayoutFixture.h"

#include "platform/reporting/Fonts.h"
#include "platform/reporting/Report.h"
#include "report/GridCsv.h"

#include <QDateTime>

using namespace layouttest;
using platform::reporting::FontSpec;
using platform::reporting::HAlign;
namespace fonts = platform::reporting::fonts;

namespace {

// Fill of the "Conforme Para" cell on a line whose half has an anomaly; tests compare it as rgba
// with the item's fill.
const QColor kRed(255, 0, 0);

// Checks all four edges of an item's box in mm, each within kEps; a null item fails here and
// nothing else is checked, and `what` labels every failure.
void expectBox(const DisplayItem *item, double left, double top, double width, double height, const QString &what)
{
    ASSERT_NE(item, nullptr) << what.toStdString();
    EXPECT_NEAR(item->box.left(), left, kEps) << what.toStdString();
    EXPECT_NEAR(item->box.top(), top, kEps) << what.toStdString();
    EXPECT_NEAR(item->box.width(), width, kEps) << what.toStdString();
    EXPECT_NEAR(item->box.height(), height, kEps) << what.toStdString();
}

// A caption is never cut: its box grows to its text's width away from its
// aligned side (a centred one on both sides).
void expectCaption(const DisplayItem *item, double left, double top, double width, double height, HAlign align,
    const FontSpec &font, const QString &text)
{
    // The box never shrinks below the designed width, only widens to the measured text. Example: a
    // right-aligned caption designed 6.77 wide whose text measures 7.00 gets needed 7.00 and left
    // = left + 6.77 - 7.00, so its right edge stays put.
    const double needed = std::max(width, fonts::textWidth(font, text));
    // Left-aligned boxes keep their left edge, right-aligned ones their right edge, and centred
    // ones split the growth: designed 10 wide, text 12, the box starts 1 mm further left.
    const double grownLeft = align == HAlign::Left ? left
        : align == HAlign::Right                   ? left + width - needed
                                                   : left + (width - needed) / 2;
    expectBox(item, grownLeft, top, needed, height, text);
}

// The text item `text` whose top is `top` (texts such as "Idade" occur twice).
const DisplayItem *textAt(const Page &page, const QString &text, double top)
{
    // textItems gives every item with this text, so the top picks the one wanted; with no match
    // the nullptr reaches expectBox and fails there.
    for (const DisplayItem *item : textItems(page, text)) {
        if (std::abs(item->box.top() - top) < kEps)
            return item;
    }
    return nullptr;
}

// Adds nothing to MapaTest; it gives the plain layout tests their suite name.
class MapaLayoutTest : public MapaTest
{
};

// Two animals in lots 1 and 2 fill one page; the paper is landscape A4, 297 by 210 mm.
TEST_F(MapaLayoutTest, HeaderPrintsTitleFilterFrameCaptionsAndColumnHeads)
{
    plant.addAnimal({ .id = 100, .sequencia = 1, .lote = 10 });
    plant.addAnimal({ .id = 101, .sequencia = 1, .lote = 11 });
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page &page = doc->page(0);
    EXPECT_NEAR(page.paperSize.width(), 297, kEps);
    EXPECT_NEAR(page.paperSize.height(), 210, kEps);

    const DisplayItem *title = textItem(page, QStringLiteral("Relatório de Abate por Tipificação"));
    // Title coordinates are absolute page positions, not offsets from kMargin like the captions
    // below.
    expectBox(title, 207.17, 17.46, 82.82, 5.82, QStringLiteral("title"));
    EXPECT_EQ(title->align, HAlign::Right);
    EXPECT_EQ(doc->font(title->resource), FontSpec::arial(14, true));

    // The filter frame over the whole printable width.
    const auto frames = rectsAt(page, 6.35, 284.30);
    // Left 6.35 plus width 284.30 ends at 290.65, which is 297 minus the 6.35 margin, so the frame
    // runs margin to margin; exactly one rectangle may match.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames.front()->box.top(), 23.84, kEps);
    EXPECT_NEAR(frames.front()->box.height(), 29.90, kEps);

    // Right-aligned captions stand by their right edge; values start at 28.05.
    struct Caption
    {
        const char *text;
        double rightEdge, top, width, height;
    } const captions[] = {
        { "Linha Produção:", 26.99, 18.79, 24.87, 3.44 },
        { "Data do Abate:", 26.99, 22.75, 21.70, 3.44 },
        { "Habilitação:", 26.99, 26.72, 16.09, 3.39 },
        { "Lote:", 26.72, 30.69, 6.77, 3.30 },
        { "Câmara:", 26.99, 34.40, 11.09, 3.30 },
        { "Idade", 26.99, 38.37, 7.94, 3.70 },
    };
    // Expected left is margin plus right edge minus width, e.g. "Lote:" at 6.35 + 26.72 - 6.77 =
    // 26.30 and top 6.35 + 30.69 = 37.04; textAt is needed because "Idade" is also a column head.
    for (const Caption &c : captions) {
        const DisplayItem *item = textAt(page, QString::fromUtf8(c.text), kMargin + c.top);
        expectCaption(item, kMargin + c.rightEdge - c.width, kMargin + c.top, c.width, c.height, HAlign::Right,
            FontSpec::arial(8, true), QString::fromUtf8(c.text));
        EXPECT_EQ(item->align, HAlign::Right) << c.text;
        EXPECT_EQ(doc->font(item->resource), FontSpec::arial(8, true)) << c.text;
    }
    expectBox(textItem(page, QStringLiteral("Situação:")), 20.64, 48.88, 12.70, 3.44, QStringLiteral("Situação:"));

    // The filter values start at 28.05 from the margin, i.e. 28.05 + 6.35 = 34.40 on the paper.
    expectBox(textItem(page, QStringLiteral("Abate Bovinos")), 34.40, 25.14, 105.30, 3.44, QStringLiteral("line"));
    expectBox(textItem(page, QStringLiteral("05/03/2024")), 34.40, 29.10, 26.99, 3.44, QStringLiteral("date"));
    expectBox(textItem(page, QStringLiteral("Todas")), 34.40, 48.88, 26.99, 3.44, QStringLiteral("situation"));

    // The inspection service keeps its right edge at 270.14 and grows left.
    const QString sif = QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Grande - MS");
    // Measured in the same font spec the item must carry, so the expected width equals what the
    // layout computed.
    const DisplayItem *sifItem = textItem(page, sif);
    ASSERT_NE(sifItem, nullptr);
    const double sifWidth = fonts::textWidth(FontSpec::arial(8, false, true), sif);
    // The right edge stays at 6.35 + 270.14 = 276.49 whatever the text's length; the box grows to
    // the left.
    expectBox(sifItem, kMargin + 270.14 - sifWidth, 48.42, sifWidth, 3.70, sif);
    EXPECT_EQ(doc->font(sifItem->resource), FontSpec::arial(8, false, true));

    // "R10" on its light grey box without border.
    expectBox(textItem(page, QStringLiteral("R10")), 281.72, 48.21, 7.14, 4.76, QStringLiteral("R10"));
    // Matched by left 279.61 and width 10.58 (right edge 290.19), which holds the "R10" text; the
    // grey fill with zero pen width means no border is drawn.
    const auto box = rectsAt(page, 279.61, 10.58);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NEAR(box.front()->box.top(), 47.41, kEps);
    EXPECT_EQ(box.front()->fill, QColor(238, 238, 238).rgba());
    EXPECT_EQ(box.front()->penWidth, 0.f);

    // The thirteen column heads: cells 7.63 high at T 46.88, captions at 50.21.
    struct Head
    {
        const char *caption;
        double captionLeft, captionWidth, captionTop;
        HAlign align;
        double cellLeft, cellWidth;
    } const heads[] = {
        { "Lote", 0.79, 5.29, 50.21, HAlign::Right, 0.00, 6.88 },
        { "Seq.", 9.00, 5.29, 50.21, HAlign::Right, 6.62, 8.20 },
        { "Banda", 15.08, 7.67, 50.21, HAlign::Center, 14.55, 8.73 },
        { "Habilitação", 24.08, 13.49, 50.21, HAlign::Center, 23.02, 15.58 },
        { "SISBOV", 42.68, 18.10, 50.21, HAlign::Center, 38.33, 26.77 },
        { "D.I.A.", 72.58, 15.19, 50.21, HAlign::Center, 64.47, 28.74 },
        { "Idade", 105.11, 8.38, 50.21, HAlign::Center, 92.94, 30.27 },
        { "Sexo", 127.95, 5.82, 50.21, HAlign::Center, 122.51, 17.93 },
        { "Peso Banda", 143.17, 14.29, 50.21, HAlign::Center, 139.73, 21.96 },
        { "Peso Total", 165.66, 12.44, 50.21, HAlign::Center, 161.16, 21.96 },
        { "Acabamento", 187.36, 14.29, 50.21, HAlign::Center, 182.86, 21.96 },
        { "Conforme Para", 219.33, 17.99, 50.28, HAlign::Center, 204.45, 50.80 },
        { "Motivo Desclassificação", 256.16, 27.47, 50.27, HAlign::Center, 255.11, 29.37 },
    };
    // Captions sit at 6.35 + 50.21 = 56.56 while the head cells are expected at 53.23, that is
    // 46.88 plus the margin; alignment and font are checked per head.
    for (const Head &h : heads) {
        const QString caption = QString::fromUtf8(h.caption);
        const DisplayItem *item = textAt(page, caption, kMargin + h.captionTop);
        expectCaption(item, kMargin + h.captionLeft, kMargin + h.captionTop, h.captionWidth, 2.91, h.align,
            FontSpec::arial(7, true), caption);
        EXPECT_EQ(item->align, h.align) << h.caption;
        EXPECT_EQ(doc->font(item->resource), FontSpec::arial(7, true)) << h.caption;
        // rectsAt matches only left and width, so the head cell is singled out by its top and its
        // 7.63 height among the cells of that column.
        bool cell = false;
        for (const DisplayItem *r : rectsAt(page, kMargin + h.cellLeft, h.cellWidth))
            cell = cell || (std::abs(r->box.top() - 53.23) < kEps && std::abs(r->box.height() - 7.63) < kEps);
        EXPECT_TRUE(cell) << "head cell of " << h.caption;
    }
}

// The run's filters and the four captions expected in the header for destinations, lots, chambers
// and ages; `why` names the case.
struct FilterCase
{
    const char *why;
    RunFilters filters;
    const char *procedencia, *lote, *camara, *idade;
};

// Found by gtest for FilterCase parameters, so a failing case is named by its `why` text.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.why;
}

class HeaderFilterListTest : public MapaTest, public ::testing::WithParamInterface<FilterCase>
{
};

// Each list caption starts at 34.40 and is exactly as wide as its text in Arial 8, unclipped, so
// neither a short nor a long list is padded or cut.
TEST_P(HeaderFilterListTest, ShowsTheRunCaptionsSizedToTheirText)
{
    const FilterCase &c = GetParam();
    plant.addAnimal({ .id = 100, .sequencia = 1, .lote = 10, .idade = 1 });
    plant.addAnimal({ .id = 101, .sequencia = 1, .lote = 11, .idade = 2 });
    const auto doc = runAndProduce(c.filters);
    const Page &page = doc->page(0);
    struct Expected
    {
        const char *text;
        double top, height;
    } const lists[] = {
        { c.procedencia, 26.72, 3.30 },
        { c.lote, 30.69, 3.30 },
        { c.camara, 34.40, 3.30 },
        { c.idade, 38.37, 3.70 },
    };
    // The top picks the value row beside its caption, since "<Todas>" occurs on several rows.
    for (const Expected &e : lists) {
        const QString text = QString::fromUtf8(e.text);
        const DisplayItem *item = textAt(page, text, kMargin + e.top);
        expectBox(item, 34.40, kMargin + e.top, fonts::textWidth(FontSpec::arial(8), text), e.height, text);
        EXPECT_FALSE(item->clip) << e.text;
    }
}

// The lists print in the order typed: ages given as 2, 1 print "2, 1", not sorted.
INSTANTIATE_TEST_SUITE_P(Filters, HeaderFilterListTest,
    ::testing::Values(FilterCase { "every filter empty", {}, "<Todas>", "<Todas>", "<Todas>", "<Todas>" },
        FilterCase { "two values joined by a comma and a blank",
            { .camaras = { 101 }, .lotes = { 1, 2 }, .destinos = { "UE", "MI" }, .idades = { 2, 1 } }, "UE, MI", "1, 2",
            "101", "2, 1" },
        FilterCase { "one list set, the rest <Todas>", { .lotes = { 2 } }, "<Todas>", "2", "<Todas>", "<Todas>" }));

// Default destinations make side A "UE" and side B "MI", so lines alternate; animal 100 has
// anomalies on both sides, animal 101 only a blank code, animal 102 one on side A.
TEST_F(MapaLayoutTest, LinesWithAnomaliesAreRedAndTheNextLineIsWhiteAgain)
{
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3", "5" }, .anomaliasB = { "5" } });
    // A blank code is no anomaly: the line stays white.
    plant.addAnimal({ .id = 101, .sequencia = 2, .anomaliasB = { " " } });
    plant.addAnimal({ .id = 102, .sequencia = 3, .anomaliasA = { "7" } });
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);

    const bool red[] = { true, true, false, false, true, false };
    const char *status[] = { "UE", "MI", "UE", "MI", "UE", "MI" };
    // The detail cells of "Conforme Para"; one per half read, so six for three animals with both
    // sides.
    const auto cells = rectsAt(page, kMargin + 204.52, 50.80);
    ASSERT_EQ(cells.size(), 6u);
    for (size_t line = 0; line < 6; ++line) {
        const double top = kBodyTop + 4.23 * double(line);
        EXPECT_NEAR(cells[line]->box.top(), top, kEps) << "line " << line + 1;
        EXPECT_NEAR(cells[line]->box.height(), 4.23, kEps) << "line " << line + 1;
        EXPECT_EQ(cells[line]->fill, red[line] ? kRed.rgba() : QColor(Qt::white).rgba()) << "line " << line + 1;
        EXPECT_EQ(cells[line]->penWidth, 0.5f) << "line " << line + 1;

        // The status text sits 0.59 below its cell's top; on a red cell it turns white, otherwise
        // black.
        const DisplayItem *text = textAt(page, QString::fromUtf8(status[line]), top + 0.59);
        ASSERT_NE(text, nullptr) << "line " << line + 1;
        EXPECT_NEAR(text->box.left(), kMargin + 205.31, kEps);
        EXPECT_EQ(text->color, red[line] ? QColor(Qt::white).rgba() : QColor(Qt::black).rgba()) << "line " << line + 1;
        EXPECT_EQ(doc->font(text->resource), FontSpec::arial(6));
    }
    // The other cells of a line keep their white fill and black text.
    for (const DisplayItem *cell : rectsAt(page, kMargin + 255.06, 29.40))
        EXPECT_EQ(cell->fill, QColor(Qt::white).rgba());
    // The first line's anomaly codes print in the last column, joined by a comma as recorded.
    expectBox(textAt(page, QStringLiteral("3,5"), kBodyTop + 0.53), kMargin + 257.70, kBodyTop + 0.53, 24.25, 3.05,
        QStringLiteral("anomalies of line 1"));
}

// Weights print with a dot for thousands and three decimals after a comma: 1234.5 gives
// "1.234,500", and the total 1234.5 + 1235.25 = 2469.75 gives "2.469,750" on both halves.
TEST_F(MapaLayoutTest, GridRowsAreTheValuesAsPrinted)
{
    plant.addAnimal({ .id = 100, .sequencia = 7, .anomaliasA = { "3", "5" }, .peso1 = 1234.5, .peso2 = 1235.25 });
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);

    const QStringList captions = mapa().gridCaptions();
    EXPECT_EQ(captions,
        QStringList({ "Lote", "Seq.", "Banda", "Habilitação", "SISBOV", "D.I.A.", "Idade", "Sexo", "Peso Banda",
            "Peso Total", "Acabamento", "Conforme Para", "Motivo Desclassificação" }));
    const QList<QStringList> rows = mapa().gridRows();
    const QList<QStringList> expected {
        { "1", "7", "A", "UE", "BR100", "BR100", "Dente de leite", "MACHO", "1.234,500", "2.469,750", "1 - Magra", "UE",
            "3,5" },
        { "1", "7", "B", "UE", "BR100", "BR100", "Dente de leite", "MACHO", "1.235,250", "2.469,750", "2 - Escassa",
            "MI", "" },
    };
    EXPECT_EQ(rows, expected);

    // Each detail line prints exactly those texts, left to right.
    for (int line = 0; line < 2; ++line) {
        const double top = kBodyTop + 4.23 * line;
        QStringList printed = rows.at(line);
        printed.removeAll(QString());
        const QList<QStringList> strip = textRows(page, top, top + 4.23);
        ASSERT_EQ(strip.size(), 1) << "line " << line + 1;
        EXPECT_EQ(strip.front(), printed) << "line " << line + 1;
    }

    // The CSV of the grid: the captions, then the rows as printed.
    const QString csv = QString::fromUtf8(report::gridCsv(captions, rows));
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n1,7,A,UE,BR100,BR100,Dente de leite,MACHO,\"1.234,500\",\"2.469,750\","
                                            "1 - Magra,UE,\"3,5\"\r\n")))
        << csv.toStdString();
}

TEST_F(MapaLayoutTest, ThirtyFirstLineStartsPageTwoUnderTheRepeatedHeader)
{
    plant.addAnimals(16); // 32 halves
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 2);

    auto lineCells = [](const Page &page) {
        std::vector<const DisplayItem *> cells;
        // The Lote column's cells; the top filter drops the head cell at 53.23, which lies above
        // kBodyTop.
        for (const DisplayItem *r : rectsAt(page, kMargin, 6.88)) {
            if (r->box.top() >= kBodyTop - kEps)
                cells.push_back(r);
        }
        return cells;
    };
    const auto first = lineCells(doc->page(0));
    const auto second = lineCells(doc->page(1));
    ASSERT_EQ(first.size(), 30u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(first.back()->box.top(), kBodyTop + 29 * 4.23, kEps);
    EXPECT_NEAR(second.front()->box.top(), kBodyTop, kEps);
    // Line 31 is animal 16's side A.
    EXPECT_EQ(textRows(doc->page(1), kBodyTop, kBodyTop + 4.23).value(0).mid(0, 3), QStringList({ "1", "16", "A" }));

    // The header with its column heads repeats, item for item.
    const QList<QStringList> header1 = textRows(doc->page(0), 0, kBodyTop);
    const QList<QStringList> header2 = textRows(doc->page(1), 0, kBodyTop);
    EXPECT_EQ(header1, header2);
    EXPECT_NE(textAt(doc->page(1), QStringLiteral("Relatório de Abate por Tipificação"), 17.46), nullptr);
    EXPECT_NE(textAt(doc->page(1), QStringLiteral("Motivo Desclassificação"), kMargin + 50.27), nullptr);

    EXPECT_NE(textItem(doc->page(0), QStringLiteral("Page 1")), nullptr);
    EXPECT_NE(textItem(doc->page(1), QStringLiteral("Page 2")), nullptr);
}

// A fixed clock makes the issue date independent of when the test runs; the switch is set before
// the run.
TEST_F(MapaLayoutTest, FooterPrintsMakerUserAndPageNumber)
{
    plant.addAnimals(1);
    state.ImprimiDataEmissao = true;
    mapa().setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(9, 30)); });
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);
    // Footer texts share one top: 210 - 6.35 - 9.53 + 5.91 = 200.03; the issue date sits 0.09
    // higher.
    const double top = 210 - kMargin - 9.53 + 5.91;
    expectCaption(textItem(page, QStringLiteral("KORVELIN Software")), kMargin + 0.79, top, 25.82, 3.30, HAlign::Left,
        FontSpec::arial(8), QStringLiteral("KORVELIN Software"));
    expectCaption(textItem(page, QStringLiteral("Usuario:")), kMargin + 104.51, top, 10.58, 3.18, HAlign::Left,
        FontSpec::arial(8), QStringLiteral("Usuario:"));
    expectBox(textItem(page, QStringLiteral("TESTER")), kMargin + 116.68, top, 51.07, 3.18, QStringLiteral("user"));
    expectCaption(textItem(page, QStringLiteral("Emissão:")), kMargin + 221.99, top, 11.64, 3.18, HAlign::Left,
        FontSpec::arial(8), QStringLiteral("Emissão:"));
    expectBox(textItem(page, QStringLiteral("06/03/2024")), kMargin + 234.42, 210 - kMargin - 9.53 + 5.82, 14.29, 3.70,
        QStringLiteral("issue date"));
    expectBox(textItem(page, QStringLiteral("Page 1")), kMargin + 268.55, top, 11.11, 3.18, QStringLiteral("page"));
    // A single rule from the margin across the 284.30 printable width, level with the footer
    // texts, drawn with a 0.75 pen.
    const auto rule = linesAt(page, kMargin, 284.30);
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_NEAR(rule.front()->box.top(), top, kEps);
    EXPECT_NEAR(rule.front()->penWidth, 0.75, 1e-6);
}

// Parameter is the state's ImprimiDataEmissao switch, tried both ways.
class IssueDateTest : public MapaTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(IssueDateTest, OnEveryPageOrOnNone)
{
    const bool printed = GetParam();
    plant.addAnimals(16); // two pages
    mapa().setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(9, 30)); });
    state.ImprimiDataEmissao = printed;
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(textItem(doc->page(p), QStringLiteral("Emissão:")) != nullptr, printed) << "page " << p + 1;
        EXPECT_EQ(textItem(doc->page(p), QStringLiteral("06/03/2024")) != nullptr, printed) << "page " << p + 1;
    }

    // The next production follows the switch as it stands then.
    state.ImprimiDataEmissao = !printed;
    // Produced again without a new run; the footer follows the switch as it stands at production.
    const auto again = mapa().ppRelatorio().produce();
    for (int p = 0; p < again->pageCount(); ++p)
        EXPECT_EQ(textItem(again->page(p), QStringLiteral("Emissão:")) != nullptr, !printed) << "page " << p + 1;
}

INSTANTIATE_TEST_SUITE_P(Switch, IssueDateTest, ::testing::Bool());

// With no animals the day still prints one page with header, footer and the half-carcass total,
// but no reasons legend and no grid rows.
TEST_F(MapaLayoutTest, EmptyDayPrintsHeaderFooterAndSummaryWithoutLines)
{
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page &page = doc->page(0);
    EXPECT_NE(textItem(page, QStringLiteral("Relatório de Abate por Tipificação")), nullptr);
    EXPECT_NE(textItem(page, QStringLiteral("Page 1")), nullptr);
    EXPECT_NE(textItem(page, QStringLiteral("Total de Meias Carcaças")), nullptr);
    EXPECT_EQ(textItem(page, QStringLiteral("Motivo Desclassificações")), nullptr);
    EXPECT_TRUE(mapa().gridRows().isEmpty());
}

} // namespace
