// The ODBC connection string: every value quoted so that no setting can end
// its attribute and inject another keyword.
#include "platform/db/Error.h"
#include "platform/db/OdbcDriver_p.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// One quoting case: the raw value, and the text the connection string must carry for it.
struct ValueCase
{
    const char *why;
    const char *value;
    const char *quoted;
};

class OdbcValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(OdbcValue, QuotesWhatTheGrammarNeeds)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(odbcValue(QString::fromUtf8(c.value)), QString::fromUtf8(c.quoted)) << c.why;
}

// Values holding ';', '=', '@' or a leading or trailing blank are braced, and each '}' inside is
// doubled. For example, "x;DRIVER={evil}" has one '}', which becomes "}}", and the closing brace
// is then added, so the driver reads all of it as one value. Plain, empty and accented values pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(Table, OdbcValue,
    testing::Values(ValueCase { "plain", "ORCL", "ORCL" },
        ValueCase { "host/service", "db1:1521/PROD", "db1:1521/PROD" }, ValueCase { "empty", "", "" },
        ValueCase { "semicolon", "a;b", "{a;b}" },
        ValueCase { "keyword injection", "x;DRIVER={evil}", "{x;DRIVER={evil}}}" },
        ValueCase { "closing brace doubled", "p}w", "{p}}w}" }, ValueCase { "equals", "a=b", "{a=b}" },
        ValueCase { "at sign", "user@db", "{user@db}" }, ValueCase { "leading blank", " pw", "{ pw}" },
        ValueCase { "trailing blank", "pw ", "{pw }" }, ValueCase { "accents", "senhaçã", "senhaçã" }));

// Attributes come in the order driver, database keyword, UID, PWD. The password "se}cr;et" is
// braced and its '}' doubled.
TEST(OdbcConnectionString, BuildsTheFourAttributes)
{
    ConnectInfo info { QStringLiteral("PROD"), QStringLiteral("NEXOR"), QStringLiteral("se}cr;et") };
    EXPECT_EQ(odbcConnectionString(QStringLiteral("Oracle in OraClient19"), QStringLiteral("DBQ"), info),
        QStringLiteral("DRIVER={Oracle in OraClient19};DBQ=PROD;UID=NEXOR;PWD={se}}cr;et}"));
}

// Plant administrators configure data sources; the DSN is quoted like every value.
TEST(OdbcConnectionString, ThroughADataSourceName)
{
    // With a data source name, the database field is not used.
    ConnectInfo info { QStringLiteral("ignored"), QStringLiteral("NEXOR"), QStringLiteral("pw;x") };
    EXPECT_EQ(odbcDsnConnectionString(QStringLiteral("NEXOR PROD"), info), QStringLiteral("DSN=NEXOR PROD;UID=NEXOR;PWD={pw;x}"));
    EXPECT_TRUE(odbcDsnConnectionString(QStringLiteral("a;DRIVER={evil}"), info)
                    .startsWith(QStringLiteral("DSN={a;DRIVER={evil}}};UID=")));
}

// The driver name is braced even when plain. Here its '}' is doubled, so the injected "DSN={Y"
// stays inside the name.
TEST(OdbcConnectionString, DriverNameIsAlwaysBraced)
{
    ConnectInfo info;
    EXPECT_TRUE(odbcConnectionString(QStringLiteral("X};DSN={Y"), QStringLiteral("DBQ"), info)
                    .startsWith(QStringLiteral("DRIVER={X}};DSN={Y};")));
}

// A NUL inside a value is refused with `DbError` rather than quoted.
TEST(OdbcConnectionString, RefusesNul)
{
    ConnectInfo info { QStringLiteral("PROD"), QStringLiteral("U"),
        QStringLiteral("a") + QChar(0) + QStringLiteral(";X=1") };
    EXPECT_THROW(odbcConnectionString(QStringLiteral("D"), QStringLiteral("DBQ"), info), DbError);
}

} // namespace
