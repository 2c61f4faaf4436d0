// Text of the lookup grid's values and of the value a dialog returns: a value
// that is missing against one that holds an empty text.
#include "forms/lookup/LookupDataModel.h"

#include "platform/compat/QtCompat.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(LookupValueText, AMissingValueShowsNothingAndCannotBeReturned)
{
    EXPECT_EQ(forms::lookupValueText(QVariant()), QString());
    EXPECT_EQ(forms::lookupValueText(platform::compat::nullOf<QString>()), QString());
    EXPECT_THROW(forms::lookupResultText(QVariant()), std::runtime_error);
    EXPECT_THROW(forms::lookupResultText(platform::compat::nullOf<QString>()), std::runtime_error);
    EXPECT_THROW(forms::lookupResultText(platform::compat::nullOf<double>()), std::runtime_error);
}

TEST(LookupValueText, AHeldNullTextIsAnEmptyValue)
{
    // The variant holds a string, null or not: there is a value to return.
    EXPECT_EQ(forms::lookupResultText(QVariant(QString())), QString());
    EXPECT_EQ(forms::lookupResultText(QVariant(QLatin1String(""))), QString());
    EXPECT_EQ(forms::lookupResultText(QVariant(QStringLiteral("MACHO"))), QStringLiteral("MACHO"));
}

} // namespace
