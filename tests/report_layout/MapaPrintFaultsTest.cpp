// The printed map as an inspector reads it: a grown line coloured whole and
// with room under its text, anomaly codes that all print, captions drawn whole
// and an empty day that names what it covers; on display lists, mm.
#include "LayoutFixture.h"

#include "platform/reporting/Fonts.h"

using namespace layouttest;
using platform::reporting::FontSpec;
using platform::reporting::HAlign;
namespace fonts = platform::reporting::fonts;

namespace {

// Compared through rgba() with a rect's fill, the way the marked "Conforme Para" cell of a line
// with anomalies is expected to print.
const QColor kRed(255, 0, 0);
// Written into quality 1's description so that the first line's finish runs past its column and
// has to wrap.
const QString kLongAcabamento = QStringLiteral("1 - Magra com gordura irregular e escassa no traseiro");

// The detail cells of the thirteen columns (left edge, width), paper mm.
const double kCells[13][2] = { { 0.00, 6.88 }, { 6.62, 8.20 }, { 14.55, 8.73 }, { 23.02, 15.58 }, { 38.37, 26.69 },
    { 64.82, 28.52 }, { 92.87, 29.61 }, { 122.50, 18.07 }, { 139.70, 21.96 }, { 161.13, 21.96 }, { 182.83, 21.96 },
    { 204.52, 50.80 }, { 255.06, 29.40 } };

// Texts whose box starts at `left` (paper mm) between two heights, top to bottom.
std::vector<const DisplayItem *> textsInColumn(const Page &page, double left, double top, double bottom)
{
    // Matches a text by its left edge within kEps and by a top in the half-open range from top -
    // kEps up to bottom, so a text that starts exactly at bottom is left out.
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Text && std::abs(item.box.left() - left) < kEps
            && item.box.top() >= top - kEps && item.box.top() < bottom)
            found.push_back(&item);
    }
    return found;
}

class MapaPrintFaultsTest : public MapaTest
{
};

TEST_F(MapaPrintFaultsTest, AGrownLineColoursTheWholeConformeParaCellAndKeepsRoomUnderItsText)
{
    // Only the first animal keeps quality 1 and gets the long finish; the second animal is moved
    // to quality 2 below, so its finish stays on one text line.
    plant.exec(QStringLiteral("UPDATE NEXOR_PEC__QUALIDADE_CARCACA SET DESCRICAO = '%1' WHERE ID_QUALIDADE_CARCACA = 1")
                   .arg(kLongAcabamento));
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = { "3" }, .sideB = false });
    plant.addAnimal({ .id = 101, .sequencia = 2, .sideB = false });
    plant.exec(QStringLiteral("UPDATE NEXOR_PEC__REGISTRO_ABATE SET ID_QUALIDADE = 2 WHERE ID_REGISTRO_ABATE = 101"));
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);

    // The 20 mm window past kBodyTop reaches the texts of both lines in the finish column.
    const auto acabamento = textsInColumn(page, kMargin + 184.15, kBodyTop, kBodyTop + 20);
    ASSERT_GE(acabamento.size(), 2u) << "the long finish wraps";
    // Every text but the last belongs to the wrapped first line, so with three texts found, lines
    // is 2.
    const int lines = int(acabamento.size()) - 1; // the second line's short finish
    // The designed 0.65 under a 3.05 text at T 0.53 stays under the last line.
    const double height = 0.53 + lines * fonts::lineHeight(FontSpec::arial(7)) + (4.23 - 0.53 - 3.05);

    // The whole line grows: each of the thirteen cells, not only the finish cell, must be the
    // grown height, with the next line's 4.23 cell starting right under it.
    for (const auto &cell : kCells) {
        std::vector<const DisplayItem *> rects; // of the lines, not the column heads
        for (const DisplayItem *r : rectsAt(page, kMargin + cell[0], cell[1])) {
            // Column-head rects share left edge and width with the body cells and sit above
            // kBodyTop.
            if (r->box.top() >= kBodyTop - kEps)
                rects.push_back(r);
        }
        ASSERT_EQ(rects.size(), 2u) << "cell at " << cell[0];
        EXPECT_NEAR(rects[0]->box.top(), kBodyTop, kEps) << "cell at " << cell[0];
        EXPECT_NEAR(rects[0]->box.height(), height, kEps) << "cell at " << cell[0];
        EXPECT_NEAR(rects[1]->box.top(), kBodyTop + height, kEps) << "next line under cell at " << cell[0];
        EXPECT_NEAR(rects[1]->box.height(), 4.23, kEps) << "cell at " << cell[0];
    }
    // The red fill is checked on a rect of the full 50.80 width, so it covers the grown cell and
    // not just one text line.
    EXPECT_EQ(rectsAt(page, kMargin + 204.52, 50.80).front()->fill, kRed.rgba()) << "red over the whole cell";
    EXPECT_EQ(rectsAt(page, kMargin + 204.52, 50.80).back()->fill, QColor(Qt::white).rgba());
}

TEST_F(MapaPrintFaultsTest, EveryAnomalyCodePrintsWrappedInsideItsLine)
{
    QStringList codes;
    // Codes 1 to 15 joined with commas give "1,2,…,15", a text the guard below requires to be
    // wider than the 24.25 column.
    for (int code = 1; code <= 15; ++code)
        codes << QString::number(code);
    plant.addAnimal({ .id = 100, .sequencia = 1, .anomaliasA = codes, .sideB = false });
    plant.addAnimal({ .id = 101, .sequencia = 2, .anomaliasA = { "3", "5" }, .sideB = false });
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);
    const QString text = codes.join(QLatin1Char(','));
    ASSERT_GT(fonts::textWidth(FontSpec::arial(6), text), 24.25) << "the case needs codes wider than the column";

    const auto items = textsInColumn(page, kMargin + 257.70, kBodyTop, kBodyTop + 20);
    ASSERT_GE(items.size(), 3u);
    QString first;
    // The last text is the second line's; concatenating all the others must give back the joined
    // codes exactly, so breaks fall only between codes and no comma is dropped.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        first += items[i]->text;
        EXPECT_NEAR(items[i]->box.width(), 24.25, kEps);
        EXPECT_EQ(items[i]->align, HAlign::Center);
        EXPECT_LE(fonts::textWidth(FontSpec::arial(6), items[i]->text), 24.25 + kEps);
    }
    EXPECT_EQ(first, text) << "no code lost, none split";
    // The first line grows to 0.53 + (n - 1) × the 6-point line height + 0.65, but never below the
    // 4.23 designed height, which is why std::max is used below.
    const double grown = 0.53 + double(items.size() - 1) * fonts::lineHeight(FontSpec::arial(6)) + 0.65;
    EXPECT_NEAR(items.back()->box.top(), kBodyTop + std::max(4.23, grown) + 0.53, kEps) << "the next line follows";
    EXPECT_EQ(items.back()->text, QStringLiteral("3,5"));
}

TEST_F(MapaPrintFaultsTest, CaptionsThatOverrunTheirBoxPrintWhole)
{
    plant.addAnimals(1);
    const auto doc = runAndProduce();
    const Page &page = doc->page(0);
    struct Caption
    {
        const char *text;
        FontSpec font;
        HAlign align;
        double left, width; // designed, paper mm
    } const captions[] = {
        { "Motivo Desclassificação", FontSpec::arial(7, true), HAlign::Center, kMargin + 256.16, 27.47 },
        { "Acabamento", FontSpec::arial(7, true), HAlign::Center, kMargin + 187.36, 14.29 },
        { "KORVELIN Software", FontSpec::arial(8), HAlign::Left, kMargin + 0.79, 25.82 },
        { "Câmara:", FontSpec::arial(8, true), HAlign::Right, kMargin + 26.99 - 11.09, 11.09 },
    };
    for (const Caption &c : captions) {
        const QString text = QString::fromUtf8(c.text);
        const DisplayItem *item = textItem(page, text);
        ASSERT_NE(item, nullptr) << c.text;
        const double width = fonts::textWidth(c.font, text);
        // A caption wider than its designed box must get a box that fits its measured text width,
        // not one clipped to the design.
        EXPECT_GE(item->box.width() + kEps, width) << c.text << " is drawn whole";
        // The widened box keeps its anchor: left edge for Left, right edge for Right, centre for
        // Center.
        switch (c.align) {
        case HAlign::Left:
            EXPECT_NEAR(item->box.left(), c.left, kEps) << c.text;
            break;
        case HAlign::Right:
            EXPECT_NEAR(item->box.right(), c.left + c.width, kEps) << c.text;
            break;
        case HAlign::Center:
            EXPECT_NEAR(item->box.center().x(), c.left + c.width / 2, kEps) << c.text;
            break;
        }
    }
    // "Motivo Desclassificação" needs more than its 27.47 and stays inside its head cell.
    const DisplayItem *motivo = textItem(page, QStringLiteral("Motivo Desclassificação"));
    EXPECT_GT(motivo->box.width(), 27.47);
    // 255.11 and 29.37 are the head cell around the caption, so the widened text may outgrow its
    // 27.47 box but not that cell.
    EXPECT_GE(motivo->box.left(), kMargin + 255.11);
    EXPECT_LE(motivo->box.right(), kMargin + 255.11 + 29.37);
}

TEST_F(MapaPrintFaultsTest, AnEmptyDayNamesItsLineDateSituationServiceAndUser)
{
    // No animals are planted, so the day is empty and only the header fields, the empty-day line
    // and the summary can print.
    state.situacao = 1;
    const auto doc = runAndProduce();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page &page = doc->page(0);

    struct Field
    {
        const char *text;
        double left, top; // paper mm
    } const fields[] = {
        { "Abate Bovinos", kMargin + 28.05, kMargin + 18.79 },
        { "05/03/2024", kMargin + 28.05, kMargin + 22.75 },
        { "Não Conforme", kMargin + 28.05, kMargin + 42.53 },
        { "TESTER", kMargin + 116.68, 210 - kMargin - 9.53 + 5.91 },
    };
    for (const Field &f : fields) {
        const DisplayItem *item = textItem(page, QString::fromUtf8(f.text));
        ASSERT_NE(item, nullptr) << f.text;
        EXPECT_NEAR(item->box.left(), f.left, kEps) << f.text;
        EXPECT_NEAR(item->box.top(), f.top, kEps) << f.text;
    }
    const DisplayItem *sif = textItem(page, QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Grande - MS"));
    ASSERT_NE(sif, nullptr);
    // This text is right aligned, so only its right edge is pinned.
    EXPECT_NEAR(sif->box.right(), kMargin + 270.14, kEps);

    // One line under the column heads, across the grid, where the first half would stand.
    const DisplayItem *none
        = textItem(page, QStringLiteral("Nenhuma meia-carcaça registrada para os filtros escolhidos."));
    ASSERT_NE(none, nullptr);
    // The message sits where the first line's text would, 0.53 under the body top.
    EXPECT_NEAR(none->box.top(), kBodyTop + 0.53, kEps);
    EXPECT_EQ(doc->font(none->resource), FontSpec::arial(7));
    // 284.46 is the grid's full width, the last cell's 255.06 + 29.40, so exactly one rect has to
    // span every column.
    const auto cell = rectsAt(page, kMargin, 284.46);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_NEAR(cell.front()->box.top(), kBodyTop, kEps);
    EXPECT_NEAR(cell.front()->box.height(), 4.23, kEps);

    // Totals and signatures as usual, under the line.
    const DisplayItem *totals = textItem(page, QStringLiteral("Total de Meias Carcaças"));
    ASSERT_NE(totals, nullptr);
    // The totals start below the single 4.23 empty-day line.
    EXPECT_GT(totals->box.top(), kBodyTop + 4.23);
    for (const char *signature : { "Inspetor de Qualidade", "Supervisor de Qualidade", "Garantia de Qualidade" })
        EXPECT_NE(textItem(page, QString::fromUtf8(signature)), nullptr) << signature;
}

TEST_F(MapaPrintFaultsTest, ADayWithRowsPrintsNoEmptyDayLine)
{
    plant.addAnimals(1);
    const auto doc = runAndProduce();
    EXPECT_EQ(textItem(doc->page(0), QStringLiteral("Nenhuma meia-carcaça registrada para os filtros escolhidos.")),
        nullptr);
    // With a row present, the header still prints while the empty-day message is absent.
    EXPECT_NE(textItem(doc->page(0), QStringLiteral("Abate Bovinos")), nullptr);
}

} // namespace
