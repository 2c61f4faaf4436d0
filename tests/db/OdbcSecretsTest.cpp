// No secret in a driver's words: a driver that echoes parts of its connection
// string or of the role statement into its errors (tests/db/EchoOdbcDriver.c)
// must not carry a password into the message the user and the host see.
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Secrets.h"
#include "tests/db/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

struct ScrubCase
{
    const char *why;
    const char *text;
    const char *expected;
};

class WithoutSecrets : public testing::TestWithParam<ScrubCase>
{
};

TEST_P(WithoutSecrets, TakesOutTheValuesAndNothingElse)
{
    const ScrubCase &c = GetParam();
    EXPECT_EQ(withoutSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutSecrets,
    testing::Values(ScrubCase { "plain value up to ';'", "UID=A;PWD=segredo;X=1", "UID=A;PWD=***;X=1" },
        ScrubCase { "plain value at the end", "login PWD=segredo", "login PWD=***" },
        ScrubCase { "plain value ends with its line", "PWD=segredo\nsegunda linha", "PWD=***\nsegunda linha" },
        ScrubCase { "braced, '}}' inside and ';' inside", "a PWD={se}}c;r}et};b", "a PWD=***et};b" },
        ScrubCase { "braced with an escaped brace only", "PWD={se}}cr;et};UID=X", "PWD=***;UID=X" },
        ScrubCase { "braced and cut short by the driver", "PWD={segr", "PWD=***" },
        ScrubCase { "any case and blanks around '='", "Password = segredo; pwd=x", "Password = ***; pwd=***" },
        ScrubCase { "empty value", "PWD=;UID=A", "PWD=***;UID=A" },
        ScrubCase { "role password", "SET ROLE NEXOR_USER IDENTIFIED BY ABC123 falhou",
            "SET ROLE NEXOR_USER IDENTIFIED BY *** falhou" },
        ScrubCase { "role password quoted", "identified by \"AB C\")", "identified by ***)" },
        // Ordinary words stay, the password's own included when no keyword leads to it.
        ScrubCase { "no keyword", "password expired; segredo; PWDX=1 MYPWD=2",
            "password expired; segredo; PWDX=1 MYPWD=2" },
        ScrubCase { "keyword without '='", "the PWD attribute is missing", "the PWD attribute is missing" }));

struct EchoCase
{
    const char *why;
    const char *password;
};

class EchoingDriver : public testing::TestWithParam<EchoCase>
{
};

TEST_P(EchoingDriver, ConnectionErrorsCarryNoPassword)
{
    const EchoCase &c = GetParam();
    const QString password = QString::fromUtf8(c.password);
    Connection connection;
    connection.setDriverId(QStringLiteral("odbc"));
    connection.setOdbcDriver(dbtest::echoOdbcDriverName());
    connection.setDatabase(QStringLiteral("PROD"));
    connection.setUserName(QStringLiteral("NEXOR"));
    connection.setPassword(password);
    try {
        connection.open();
        FAIL() << c.why << ": the echoing driver refuses every login";
    } catch (const DbError &e) {
        const QString message = e.message();
        // The whole value and every piece a driver might quote of it.
        EXPECT_FALSE(message.contains(password)) << c.why << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("gr3do"))) << c.why << ": " << message.toStdString();
        // The driver's own words are still there to tell the user what failed.
        // (A plain value runs to ';' or the line's end: what the driver put
        // after it on that line may go with it.)
        EXPECT_TRUE(message.contains(QStringLiteral("Falha no login com 'UID=NEXOR;PWD=***"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("tentativa com UID=NEXOR;Password = ***"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("; a senha esta errada"))) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, EchoingDriver,
    testing::Values(EchoCase { "plain", "se-gr3do" }, EchoCase { "braced for its ';'", "se;gr3do" },
        EchoCase { "braced, with a closing brace doubled", "se}gr3do" },
        EchoCase { "braced, with an opening brace", "{se gr3do" }, EchoCase { "braced for its blanks", " se gr3do " }));

TEST(EchoingDriver, RoleStatementErrorsCarryNoRolePassword)
{
    Connection connection;
    connection.setDriverId(QStringLiteral("odbc"));
    connection.setOdbcDriver(dbtest::echoOdbcDriverName());
    connection.setDatabase(QStringLiteral("PROD"));
    connection.setUserName(QStringLiteral("ECHO_OK"));
    connection.setPassword(QStringLiteral("x"));
    connection.open();
    Query q(connection);
    q.setSql(QStringLiteral("SET ROLE NEXOR_USER IDENTIFIED BY ROLE0SECRET1"));
    try {
        q.execute();
        FAIL() << "the echoing driver refuses every role";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("ROLE0SECRET1"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("IDENTIFIED BY ***), verifique o papel")))
            << e.message().toStdString();
    }
}

} // namespace
