// The splitting rule of anomaly texts, as a table of texts and the items
// they give.
#include "report/AnomalySplit.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *why;
    QString text;
    QStringList items;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.why;
}

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, GivesTheItems)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(report::splitAnomalias(c.text), c.items) << c.why;
}

QString withChar(const char *before, ushort code, const char *after)
{
    return QString::fromUtf8(before) + QChar(code) + QString::fromUtf8(after);
}

const QString E; // an empty item

INSTANTIATE_TEST_SUITE_P(Algorithm, SplitTest,
    ::testing::Values(
        // The examples of the rule.
        SplitCase { "comma", "12,15", { "12", "15" } }, SplitCase { "comma and blank", "12, 15", { "12", "15" } },
        SplitCase { "blank alone separates", "12 15", { "12", "15" } },
        SplitCase { "two commas leave an empty item", "12,,15", { "12", E, "15" } },
        SplitCase { "a final comma adds an empty item", "12,", { "12", E } },
        // Blanks around items and commas.
        SplitCase { "nothing", "", {} }, SplitCase { "blanks only", "   ", {} },
        SplitCase { "single code", "5", { "5" } }, SplitCase { "blanks around", "  3 ,  5  ", { "3", "5" } },
        SplitCase { "blank before comma", "3 ,5", { "3", "5" } },
        SplitCase { "many blanks between", "3     5", { "3", "5" } },
        SplitCase { "same code twice", "5,5", { "5", "5" } },
        SplitCase { "comma then blank at the end is no final comma", "12, ", { "12" } },
        SplitCase { "leading comma", ",5", { E, "5" } }, SplitCase { "comma only", ",", { E, E } },
        SplitCase { "commas only", ",,", { E, E, E } },
        SplitCase { "blanks after a comma before the next comma", "1, ,2", { "1", E, "2" } },
        // Double quotes enclose an item; a doubled quote is one quote.
        SplitCase { "quoted item keeps commas and blanks", "\"3, 5\",7", { "3, 5", "7" } },
        SplitCase { "doubled quote inside quotes", "\"a\"\"b\"", { "a\"b" } },
        SplitCase { "empty quotes", "\"\",5", { E, "5" } },
        SplitCase { "unclosed quote runs to the end", "\"3,5", { "3,5" } },
        SplitCase { "text after a closing quote is a new item", "\"3\"5", { "3", "5" } },
        SplitCase { "quote inside an unquoted item stays", "3\"5,7", { "3\"5", "7" } },
        SplitCase { "quoted then final comma", "\"3\",", { "3", E } },
        // Control characters (codes 1 to 32) separate like blanks.
        SplitCase { "tab", "3\t5", { "3", "5" } }, SplitCase { "line breaks", "3\r\n5\n", { "3", "5" } },
        SplitCase { "code 1 separates", withChar("3", 1, "5"), { "3", "5" } },
        SplitCase { "code 31 around a comma", withChar("3", 31, ",5"), { "3", "5" } },
        SplitCase { "code 127 is part of an item", withChar("3", 127, "5"), { withChar("3", 127, "5") } },
        SplitCase { "no-break space is part of an item", withChar("3", 0xA0, "5"), { withChar("3", 0xA0, "5") } },
        SplitCase { "non-ASCII letters", "Contusão,Fratura", { "Contusão", "Fratura" } },
        // NUL ends the text, as it ends the C string of the original rule
        // (read on, the rule would add empty items at the NUL for ever).
        SplitCase { "NUL ends the text", withChar("3,5", 0, "7"), { "3", "5" } },
        SplitCase { "NUL right after a comma", withChar("3,", 0, "7"), { "3", E } },
        SplitCase { "NUL at the start", withChar("", 0, "3"), {} }));

TEST(SplitAnomalias, LongTextsKeepEveryItem)
{
    // Forty characters is what the report keeps of an anomaly text.
    const QString text = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 ,");
    ASSERT_EQ(text.size(), 40);
    const QStringList items = report::splitAnomalias(text);
    ASSERT_EQ(items.size(), 17);
    EXPECT_EQ(items.at(15), QStringLiteral("16"));
    EXPECT_TRUE(items.at(16).isEmpty());
}

} // namespace
