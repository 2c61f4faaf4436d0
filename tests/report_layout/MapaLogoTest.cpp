// The company logo of the page header: read at the first production of a
// report object and kept for every later one, also when that reading failed.
#include "LayoutFixture.h"

#include "platform/reporting/Report.h"

using namespace layouttest;

namespace {

std::vector<const DisplayItem *> images(const Page &page)
{
    std::vector<const DisplayItem *> found;
    for (const DisplayItem &item : page.items) {
        if (item.kind == DisplayItem::Kind::Image)
            found.push_back(&item);
    }
    return found;
}

int logoTag(report::MapaReport &mapa)
{
    const auto *logo = mapa.ppRelatorio().pageHeader().findElement(QStringLiteral("ppImage1"));
    return logo ? logo->tag() : -1;
}

class MapaLogoTest : public MapaTest
{
};

TEST_F(MapaLogoTest, ReadOnceAndKeptForEveryLaterProductionOfTheReport)
{
    plant.addAnimals(16); // two pages
    plant.setLogo(1, bmp(300, 100));
    EXPECT_EQ(logoTag(mapa()), 0);
    const auto first = runAndProduce();
    EXPECT_EQ(logoTag(mapa()), 1);
    // Scaled to fit 44.98 x 16.40 keeping 3:1, centred in the box, on every page.
    for (int p = 0; p < first->pageCount(); ++p) {
        const auto logo = images(first->page(p));
        ASSERT_EQ(logo.size(), 1u) << "page " << p + 1;
        EXPECT_NEAR(logo.front()->box.width(), 44.98, kEps);
        EXPECT_NEAR(logo.front()->box.height(), 44.98 / 3, kEps);
        EXPECT_NEAR(logo.front()->box.center().x(), kMargin + 44.98 / 2, kEps);
        EXPECT_NEAR(logo.front()->box.center().y(), kMargin + 0.17 + 16.40 / 2, kEps);
        EXPECT_EQ(first->image(logo.front()->resource).size(), QSize(300, 100));
    }

    // A new logo in the database does not reach this report object again,
    // neither in a new production nor in a new run.
    plant.setLogo(1, bmp(100, 100));
    const auto second = mapa().ppRelatorio().produce();
    ASSERT_EQ(images(second->page(0)).size(), 1u);
    EXPECT_EQ(second->image(images(second->page(0)).front()->resource).size(), QSize(300, 100));
    const auto third = runAndProduce();
    EXPECT_EQ(third->image(images(third->page(0)).front()->resource).size(), QSize(300, 100));

    // A new report object reads it.
    report = std::make_unique<report::MapaReport>(state);
    const auto fresh = runAndProduce();
    const auto logo = images(fresh->page(0));
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_NEAR(logo.front()->box.width(), 16.40, kEps);
    EXPECT_NEAR(logo.front()->box.height(), 16.40, kEps);
}

struct BadLogo
{
    const char *why;
    QByteArray blob; // empty = null
};

void PrintTo(const BadLogo &c, std::ostream *os)
{
    *os << c.why;
}

class FailedLogoTest : public MapaTest, public ::testing::WithParamInterface<BadLogo>
{
};

TEST_P(FailedLogoTest, PrintsWithoutLogoAndIsNotAskedForAgain)
{
    plant.addAnimals(1);
    plant.setLogo(1, GetParam().blob);
    const auto first = runAndProduce();
    EXPECT_TRUE(images(first->page(0)).empty());
    EXPECT_EQ(logoTag(mapa()), 1);

    plant.setLogo(1, bmp(300, 100));
    const auto second = mapa().ppRelatorio().produce();
    EXPECT_TRUE(images(second->page(0)).empty());
    EXPECT_NE(textItem(second->page(0), QStringLiteral("Relatório de Abate por Tipificação")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Logos, FailedLogoTest,
    ::testing::Values(BadLogo { "null logo", {} }, BadLogo { "not a bitmap", QByteArray("not a bitmap at all") },
        BadLogo { "shorter than the header", QByteArray("BM\x01") }));

} // namespace
