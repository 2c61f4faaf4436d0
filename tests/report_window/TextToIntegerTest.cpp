// The text-to-integer conversion of the filter lists and the trimming that
// decides which memo lines count.
#include "report/TextToInteger.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case
{
    const char *text;
    std::optional<int32_t> value; // none: the invalid-integer error
};

TEST(TextToInteger, AcceptsLeadingBlanksAndASignOnly)
{
    const Case cases[] = {
        { "12", 12 }, { "   12", 12 }, // leading blanks are allowed
        { "+7", 7 }, { "-7", -7 }, { "007", 7 }, { "2147483647", 2147483647 },
        { "-2147483648", std::numeric_limits<int32_t>::min() }, { "2147483648", {} }, // beyond 32 bits
        { "-2147483649", {} }, { "99999999999999999999", {} }, { "12 ", {} }, // a blank after the digits
        { "1 2", {} }, { "abc", {} }, { "12a", {} }, { "", {} }, { "   ", {} }, { "-", {} },
        { "\t12", {} }, // only blanks may lead
        { "1.5", {} }, { "1e3", {} }, { "１２", {} }, // full-width digits are no digits here
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.value) {
            EXPECT_EQ(report::textToInteger(text), *c.value) << c.text;
        } else {
            try {
                report::textToInteger(text);
                ADD_FAILURE() << "accepted '" << c.text << "'";
            } catch (const report::InvalidInteger &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
            }
        }
    }
}

TEST(TextToInteger, TrimControlsCutsCodesUpTo32AtBothEnds)
{
    EXPECT_EQ(report::trimControls(QStringLiteral(" \t\r\n 12 a\x01 ")), QStringLiteral("12 a"));
    EXPECT_EQ(report::trimControls(QStringLiteral(" \n\n\t ")), QString());
    EXPECT_EQ(report::trimControls(QStringLiteral("UE")), QStringLiteral("UE"));
    // A no-break space (160) is no control character.
    EXPECT_EQ(report::trimControls(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));
}

} // namespace
