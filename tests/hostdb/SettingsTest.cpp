// The NAME=VALUE settings text: lookup rules shared with the host's
// connection text, and owner-only writing of the file that holds passwords.
#include "platform/hostdb/Settings.h"

#include "platform/compat/Files.h"
#include "tests/support/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::hostdb::Settings;
using platform::hostdb::SettingsError;

namespace {

// One row of the table-driven lookup test; every field is UTF-8 text turned into a QString at use.
struct LookupCase
{
    // Streamed after a failed check, so the report says which rule broke.
    const char *why;
    const char *text;
    const char *name;
    // An empty string here covers both an absent name and a name that does not match, since
    // value() gives empty for both.
    const char *expected;
};

// Empty on purpose: it only gives TEST_P and INSTANTIATE_TEST_SUITE_P a type that carries
// LookupCase.
class SettingsLookup : public testing::TestWithParam<LookupCase>
{
};

TEST_P(SettingsLookup, FindsValueByTheHostsRules)
{
    const LookupCase &c = GetParam();
    EXPECT_EQ(
        Settings::fromText(QString::fromUtf8(c.text)).value(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
        << c.why;
}

// The rows pin down the rules. Names compare without regard to case, but a blank before '=' is
// part of the name. Only the first '=' splits a line, so "PASSWORD=a=b=" gives "a=b=". The value
// keeps its blanks, the first matching line wins, and LF, CR LF and CR all end a line.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsLookup,
    testing::Values(
        LookupCase { "exact name", "SERVER NAME=/db/host.db\nUSER NAME=demo", "SERVER NAME", "/db/host.db" },
        LookupCase { "lower-case name matches", "server name=x", "SERVER NAME", "x" },
        LookupCase { "blank before = does not match", "SERVER NAME =x", "SERVER NAME", "" },
        LookupCase { "first line wins", "PASSWORD=a\nPASSWORD=b", "PASSWORD", "a" },
        LookupCase { "value keeps later = signs", "PASSWORD=a=b=", "PASSWORD", "a=b=" },
        LookupCase { "value keeps blanks", "USER NAME= demo ", "USER NAME", " demo " },
        LookupCase { "CR LF line ends", "A=1\r\nDEFAULT COMPANY=2\r\n", "DEFAULT COMPANY", "2" },
        LookupCase { "CR line ends", "A=1\rDEFAULT COMPANY=3", "DEFAULT COMPANY", "3" },
        LookupCase { "absent name is empty", "A=1", "DEFAULT COMPANY", "" },
        LookupCase { "line without = matches nothing", "PASSWORD\nPASSWORD=x", "PASSWORD", "x" },
        LookupCase { "empty text", "", "PASSWORD", "" }));

// setValue rewrites the first line that matches regardless of case, writing the name as passed
// ("user name" becomes "USER NAME"). It leaves later duplicates alone and appends names it did not
// find. toText ends every line, the last one included, with a newline.
TEST(Settings, SetValueReplacesTheFirstMatchOrAppends)
{
    Settings s = Settings::fromText(QStringLiteral("user name=a\nUSER NAME=b"));
    s.setValue(QStringLiteral("USER NAME"), QStringLiteral("c"));
    s.setValue(QStringLiteral("DRIVER"), QStringLiteral("sqlite"));
    EXPECT_EQ(s.toText(), QStringLiteral("USER NAME=c\nUSER NAME=b\nDRIVER=sqlite\n"));
}

// A newline in a value would add a second setting line, and an '=' in a name would move the split
// point. Both throw, and the empty lines() shows that neither call left a half-written entry
// behind.
TEST(Settings, RefusesLineBreaksInValues)
{
    Settings s;
    EXPECT_THROW(s.setValue(QStringLiteral("PASSWORD"), QStringLiteral("a\nSERVER NAME=evil")), SettingsError);
    EXPECT_THROW(s.setValue(QStringLiteral("A=B"), QStringLiteral("x")), SettingsError);
    EXPECT_TRUE(s.lines().isEmpty());
}

// The accented path and the lower-case read-back of the password check round-tripping and
// case-free lookup through a real file. The directory count catches any temporary file left beside
// the target.
TEST(Settings, SavesOwnerOnlyAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.settings"));
    // An older file readable by everybody is replaced by an owner-only one.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("PASSWORD=old\n");
        old.close();
        ASSERT_TRUE(testsupport::makeReadableByEveryone(path));
    }
    Settings s;
    s.setValue(QLatin1String(Settings::ServerName), QStringLiteral("/tmp/Câmara.db"));
    s.setValue(QLatin1String(Settings::Password), QStringLiteral("p@ss"));
    s.save(path);
    QString others;
    EXPECT_TRUE(platform::compat::accessibleOnlyByOwner(path, others)) << qPrintable(others);
    const Settings back = Settings::load(path);
    EXPECT_EQ(back.value(QStringLiteral("SERVER NAME")), QStringLiteral("/tmp/Câmara.db"));
    EXPECT_EQ(back.value(QStringLiteral("password")), QStringLiteral("p@ss"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST(Settings, LoadOfAMissingFileNamesIt)
{
    try {
        Settings::load(QStringLiteral("/nonexistent/x.settings"));
        FAIL() << "no error";
    } catch (const SettingsError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/x.settings")));
    }
}

} // namespace
