// The phmap command line in-process: demo-db writes an owner-only settings
// file and never prints a password; sql connects as the module and prints CSV.
#include "ReportFixture.h"
#include "TestDatabase.h"

#include "cli/Command.h"
#include "platform/compat/Files.h"
#include "platform/hostdb/Settings.h"
#include "tests/support/FileAccess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace hostdbtest;
using platform::hostdb::Settings;

namespace {

// What one in-process command run produced: its exit status and everything it wrote to each
// stream.
struct Result
{
    int status;
    QString out, err;
};

// Calls the command with streams over r's strings. The flushes push buffered text into r.out and
// r.err before r is copied out, or the checks would see it cut short.
Result run(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.status = command(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// Open and write results are not checked; a failure surfaces later as a missing or empty file for
// the command under test.
QString writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

TEST(DemoDbCommand, WritesDatabaseAndOwnerOnlySettings)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("plant.db"));
    // Asks for 20 animals over one day starting on a set date, so the database is small and the
    // same on every run.
    const Result r = run(phmap::cli::runDemoDb,
        { QStringLiteral("--out"), out, QStringLiteral("--animals"), QStringLiteral("20"), QStringLiteral("--days"),
            QStringLiteral("1"), QStringLiteral("--first-date"), QStringLiteral("2024-03-05") });
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << qPrintable(r.err);
    // The settings path comes from --out by swapping the extension: plant.db gives plant.settings,
    // in the same folder.
    const QString settingsPath = dir.filePath(QStringLiteral("plant.settings"));
    EXPECT_TRUE(r.out.contains(settingsPath)) << "says where the settings are";
    QString others;
    EXPECT_TRUE(platform::compat::accessibleOnlyByOwner(settingsPath, others)) << qPrintable(others);
    const Settings s = Settings::load(settingsPath);
    EXPECT_EQ(s.value(QStringLiteral("SERVER NAME")), out);
    EXPECT_EQ(s.value(QStringLiteral("USER NAME")), QStringLiteral("DEMO"));
    EXPECT_EQ(s.value(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(s.value(QStringLiteral("DRIVER")), QStringLiteral("sqlite"));
    EXPECT_TRUE(s.contains(QStringLiteral("ODBC DRIVER")));
    // The generated role password is checked only by its length of 29 characters, the same length
    // as the wrong one tried in WrongRolePasswordFailsTheOpening.
    EXPECT_EQ(s.value(QStringLiteral("ROLE PASSWORD")).size(), 29);
    // Neither generated password may show up in what the command prints; only the settings file
    // holds them.
    EXPECT_FALSE(r.out.contains(s.value(QStringLiteral("PASSWORD"))));
    EXPECT_FALSE(r.out.contains(s.value(QStringLiteral("ROLE PASSWORD"))));

    // The database answers through the settings, as the module would.
    const QString sqlFile = writeFile(dir.filePath(QStringLiteral("lines.sql")),
        "SELECT DESCRICAO FROM NEXOR_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :ID");
    // Each --param is NAME=kind:value, and here it binds :ID as a double.
    const Result q = run(phmap::cli::runSql,
        { QStringLiteral("--settings"), settingsPath, QStringLiteral("--sql-file"), sqlFile, QStringLiteral("--param"),
            QStringLiteral("ID=double:1") });
    EXPECT_EQ(q.status, phmap::cli::ExitOk) << qPrintable(q.err);
    EXPECT_EQ(q.out, QStringLiteral("DESCRICAO\nAbate Bovinos\n"));

    // A second run keeps what is there unless told to replace it.
    const QByteArray settingsText = [&] {
        // Reads the bytes before the second run, so the comparison afterwards proves the file was
        // left untouched rather than rewritten with the same content.
        QFile f(settingsPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Only --out is given, with no --force, so a refusal must name --force and leave both files as
    // they were.
    const Result again = run(phmap::cli::runDemoDb, { QStringLiteral("--out"), out });
    EXPECT_EQ(again.status, phmap::cli::ExitFailure);
    EXPECT_TRUE(again.err.contains(QStringLiteral("--force")));
    QFile f(settingsPath);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), settingsText);
}

TEST(DemoDbCommand, BadOptionsAreUsageErrors)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.db"));
    // Covers a missing --out, an --animals value that is not a number and one too large, a date
    // not written as year-month-day, a user name with a blank, and an unknown option.
    const QStringList bad[] = {
        {},
        { QStringLiteral("--out"), out, QStringLiteral("--animals"), QStringLiteral("many") },
        { QStringLiteral("--out"), out, QStringLiteral("--animals"), QStringLiteral("10000") },
        { QStringLiteral("--out"), out, QStringLiteral("--first-date"), QStringLiteral("05/03/2024") },
        { QStringLiteral("--out"), out, QStringLiteral("--user"), QStringLiteral("a b") },
        { QStringLiteral("--out"), out, QStringLiteral("--bogus") },
    };
    for (const QStringList &args : bad) {
        const Result r = run(phmap::cli::runDemoDb, args);
        EXPECT_EQ(r.status, phmap::cli::ExitUsage) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_FALSE(r.err.isEmpty());
    }
    // None of the bad runs may leave a database behind, so validation must come before anything is
    // written.
    EXPECT_FALSE(QFile::exists(out));
}

class SqlCommand : public testing::Test
{
protected:
    // Loads the fixture and writes a settings file with default company 2, so GET_EMPRESA and the
    // line ordering in the tests below reflect company 2.
    void SetUp() override
    {
        db.exec(QString::fromUtf8(reportFixtureSql()));
        Settings s;
        s.setValue(QLatin1String(Settings::ServerName), db.path());
        s.setValue(QLatin1String(Settings::UserName), kUser);
        s.setValue(QLatin1String(Settings::Password), kPassword);
        s.setValue(QLatin1String(Settings::DefaultCompany), QStringLiteral("2"));
        s.setValue(QLatin1String(Settings::RolePassword), kRolePassword);
        s.setValue(QLatin1String(Settings::Driver), QStringLiteral("sqlite"));
        // Placed in the database's folder so it is removed together with TestDatabase's files.
        settings = db.dir() + QStringLiteral("/host.settings");
        s.save(settings);
    }
    // Every call overwrites the same q.sql, so a test runs one statement file at a time. Each
    // parameter gets its own --param, and the extra options come after the files.
    Result sql(const QByteArray &text, const QStringList &params = {}, const QStringList &options = {})
    {
        const QString file = writeFile(db.dir() + QStringLiteral("/q.sql"), text);
        QStringList args = QStringList { QStringLiteral("--settings"), settings, QStringLiteral("--sql-file"), file } + options;
        for (const QString &p : params)
            args << QStringLiteral("--param") << p;
        return run(phmap::cli::runSql, args);
    }
    TestDatabase db;
    QString settings;
};

TEST_F(SqlCommand, PrintsCsvWithQuotingAndTypedParameters)
{
    const Result r
        = sql("SELECT NEXOR.PKG_NEXOR.GET_EMPRESA EMPRESA, USER U, :TXT T, :D DIA, :N N, :F + 0.2 F, NULL X FROM DUAL",
            { QStringLiteral("TXT=string:a,\"b\""), QStringLiteral("D=date:2024-03-05"), QStringLiteral("N=int32:7"),
                QStringLiteral("F=double:0.1") });
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << qPrintable(r.err);
    // 0.1 + 0.2 in binary floating point prints as the decimal 0.3.
    EXPECT_EQ(r.out, QStringLiteral("EMPRESA,U,T,DIA,N,F,X\n2,TESTER,\"a,\"\"b\"\"\",2024-03-05 00:00:00,7,0.3,\n"));
}

TEST_F(SqlCommand, RunsAStatementFileOfTheReport)
{
    // PHMAP_SQL_DIR is fixed at build time, so this runs the shipped statement file itself rather
    // than a copy.
    QFile legend(QStringLiteral(PHMAP_SQL_DIR "/linha_producao.sql"));
    ASSERT_TRUE(legend.open(QIODevice::ReadOnly));
    const Result r = sql(legend.readAll());
    ASSERT_EQ(r.status, phmap::cli::ExitOk) << qPrintable(r.err);
    // Of the six fixture lines, only 4, 1 and 6 come back. CAMPO_ORDEM sorts the default company's
    // line (company 2, value 1) ahead of company 1's lines (value 2).
    EXPECT_EQ(r.out,
        QStringLiteral("ID_LINHA_PRODUCAO,CODIGO_EMPRESA,DESCRICAO,CAMPO_ORDEM\n4,2,Abate Naviraí,1\n"
                       "1,1,Abate Bovinos,2\n6,1,Abate Bubalinos,2\n"));
}

TEST_F(SqlCommand, StatementsWithoutRowsReportTheCount)
{
    const Result r = sql("INSERT INTO NEXOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)", {}, { QStringLiteral("--write") });
    EXPECT_EQ(r.status, phmap::cli::ExitOk) << qPrintable(r.err);
    // The affected-row count goes to the error stream, which keeps standard output for result rows
    // only.
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 linha afetada")));
}

// Without --write only queries run: a mistyped statement file could change
// the business tables and the company-access grants of the stand-in.
TEST_F(SqlCommand, ChangesNeedWrite)
{
    const QByteArray lines = "SELECT COUNT(*) N FROM NEXOR_PCP.LINHA_PRODUCAO";
    ASSERT_EQ(sql(lines).out, QStringLiteral("N\n6\n"));
    // The refusal must see past a leading comment and lower case, and must also catch INSERT ...
    // SELECT and an anonymous block that hides a DELETE.
    const char *changes[] = {
        "DELETE FROM NEXOR_PCP.LINHA_PRODUCAO",
        "  /* a comment first */ update NEXOR_PCP.LINHA_PRODUCAO SET ATIVA = 0",
        "INSERT INTO NEXOR_PCP.LINHA_PRODUCAO SELECT * FROM NEXOR_PCP.LINHA_PRODUCAO",
        "BEGIN DELETE FROM NEXOR_PCP.LINHA_PRODUCAO; END;",
    };
    for (const char *change : changes) {
        const Result r = sql(change);
        EXPECT_EQ(r.status, phmap::cli::ExitUsage) << change;
        EXPECT_TRUE(r.err.contains(QStringLiteral("use --write"))) << qPrintable(r.err);
    }
    EXPECT_EQ(sql(lines).out, QStringLiteral("N\n6\n")) << "nothing changed";
    const Result written = sql("UPDATE NEXOR_PCP.LINHA_PRODUCAO SET ATIVA = 0 WHERE ID_LINHA_PRODUCAO = 6", {},
        { QStringLiteral("--write") });
    EXPECT_EQ(written.status, phmap::cli::ExitOk) << qPrintable(written.err);
    EXPECT_TRUE(written.err.contains(QStringLiteral("1 linha afetada"))) << qPrintable(written.err);
}

// One language per tool: the system's reasons for a file that cannot be read
// reach the user in Portuguese, whatever the system's locale.
TEST_F(SqlCommand, FileReasonsAreInPortuguese)
{
    const Result noStatement = run(phmap::cli::runSql,
        { QStringLiteral("--settings"), settings, QStringLiteral("--sql-file"), db.dir() + QStringLiteral("/none.sql") });
    EXPECT_EQ(noStatement.status, phmap::cli::ExitFailure);
    // The second half of the expected text is the Portuguese reason for a missing file, which the
    // tool must produce on any system locale.
    EXPECT_TRUE(noStatement.err.contains(QStringLiteral("none.sql: o arquivo ou a pasta não existe")))
        << qPrintable(noStatement.err);
    const Result noSettings = run(phmap::cli::runSql,
        { QStringLiteral("--settings"), db.dir() + QStringLiteral("/none.settings"), QStringLiteral("--sql-file"),
            writeFile(db.dir() + QStringLiteral("/q.sql"), "SELECT 1 FROM DUAL") });
    EXPECT_EQ(noSettings.status, phmap::cli::ExitFailure);
    EXPECT_TRUE(noSettings.err.contains(QStringLiteral("none.settings: o arquivo ou a pasta não existe")))
        << qPrintable(noSettings.err);
    // Passes a folder as the statement file, and the check only requires that no English
    // "directory" wording gets through.
    const Result folder = run(phmap::cli::runSql,
        { QStringLiteral("--settings"), settings, QStringLiteral("--sql-file"), db.dir() });
    EXPECT_EQ(folder.status, phmap::cli::ExitFailure);
    EXPECT_FALSE(folder.err.contains(QStringLiteral("directory"), Qt::CaseInsensitive)) << qPrintable(folder.err);
}

TEST_F(SqlCommand, FailuresAreReportedWithTheirKind)
{
    struct
    {
        const char *why;
        QByteArray text;
        QStringList params;
        int status;
    } cases[] = {
        { "unknown parameter", "SELECT 1 FROM DUAL", { QStringLiteral("NOPE=int32:1") }, phmap::cli::ExitUsage },
        { "parameter without value", "SELECT :A, :B FROM DUAL", { QStringLiteral("A=int32:1") },
            phmap::cli::ExitUsage },
        { "unknown kind", "SELECT :A FROM DUAL", { QStringLiteral("A=bool:1") }, phmap::cli::ExitUsage },
        { "bad number", "SELECT :A FROM DUAL", { QStringLiteral("A=int8:300") }, phmap::cli::ExitUsage },
        { "bad date", "SELECT :A FROM DUAL", { QStringLiteral("A=date:31/02/2024") }, phmap::cli::ExitUsage },
        { "no kind", "SELECT :A FROM DUAL", { QStringLiteral("A") }, phmap::cli::ExitUsage },
        { "database error", "SELECT * FROM NEXOR.NO_SUCH_TABLE", {}, phmap::cli::ExitFailure },
    };
    // Parameter problems found before the database is touched are usage errors, while the
    // database's own refusal is a plain failure; either way something must reach the error stream.
    for (const auto &c : cases) {
        const Result r = sql(c.text, c.params);
        EXPECT_EQ(r.status, c.status) << c.why << ": " << qPrintable(r.err);
        EXPECT_FALSE(r.err.isEmpty()) << c.why;
    }
}

TEST_F(SqlCommand, WrongPasswordsStayOutOfTheMessages)
{
    // Changes only the password in the saved file, then runs again, so the login check is the only
    // reason left to fail.
    Settings s = Settings::load(settings);
    s.setValue(QLatin1String(Settings::Password), QStringLiteral("not-the-password"));
    s.save(settings);
    Result r = sql("SELECT 1 FROM DUAL");
    EXPECT_EQ(r.status, phmap::cli::ExitFailure);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-01017")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("not-the-password")));

    s.setValue(QLatin1String(Settings::Password), kPassword);
    // The quote and comment signs would change a SET ROLE statement built from this value. The run
    // must fail, and the value must not be echoed back.
    s.setValue(QLatin1String(Settings::RolePassword), QStringLiteral("X' || 1 --"));
    s.save(settings);
    r = sql("SELECT 1 FROM DUAL");
    EXPECT_EQ(r.status, phmap::cli::ExitFailure) << "a role password that would change the statement is refused";
    EXPECT_FALSE(r.err.contains(QStringLiteral("X' || 1 --")));
}

// phmap sql reads its settings as the module and render do: one reader, one
// private-file rule, one wording of each setting's problem.
TEST_F(SqlCommand, ReadsSettingsAsTheModuleDoes)
{
    // A settings file readable by others is refused before any connection, and nothing is printed
    // on the output.
    ASSERT_TRUE(testsupport::makeReadableByEveryone(settings));
    Result r = sql("SELECT 1 FROM DUAL");
    EXPECT_EQ(r.status, phmap::cli::ExitFailure) << "a password file others can read is refused";
    EXPECT_TRUE(r.err.contains(settings)) << qPrintable(r.err);
    // The message says how to restrict the file on this system.
    EXPECT_TRUE(r.err.contains(platform::compat::ownerOnlyHint(settings))) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty());
    // Restores owner-only access so the cases below fail for their own setting and not for file
    // access.
    ASSERT_TRUE(testsupport::makeOwnerOnly(settings));

    const struct
    {
        const char *why;
        const char *name;
        const char *value;
        const char *message;
    } cases[] = {
        { "values are taken as written: a blank after the driver is no driver", "DRIVER", "sqlite ",
            "A configuração DRIVER deve ser" },
        { "no database named", "SERVER NAME", "", "falta SERVER NAME" },
        { "ODBC without a driver names the setting", "DRIVER", "odbc", "ODBC DRIVER" },
        { "the role password's form is the module's", "ROLE PASSWORD", "lower_case1",
            "Falha ao habilitar o papel NEXOR_USER" },
    };
    // Each case starts again from this copy and changes one setting, so a failure points at that
    // setting alone.
    const Settings base = Settings::load(settings);
    for (const auto &c : cases) {
        Settings s = base;
        s.setValue(QLatin1String(c.name), QLatin1String(c.value));
        s.save(settings);
        r = sql("SELECT 1 FROM DUAL");
        EXPECT_EQ(r.status, phmap::cli::ExitFailure) << c.why;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.why << ": " << qPrintable(r.err);
    }
}

} // namespace
