// Arbitrary input never crashes, hangs or blows up the translator: random
// token soups, mutated module statements and pathological nesting either
// translate into SQL that SQLite can parse or fail with a DbError.
#include "TestDb.h"
#include "platform/db/Error.h"
#include "platform/oracle/Tokenizer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace oracle_test;
using platform::oracle::Translator;

namespace {

// Translates; when that works, SQLite must accept the text as SQL (unknown
// tables and columns aside, which the fixture does not hold).
void probe(TestDb &db, const QString &sql, int &translated, int &refused)
{
    QString out;
    // Only a DbError counts as a refusal. Any other exception leaves the try block and fails the
    // test, and a refusal must carry a non-empty message.
    try {
        out = Translator::translateText(sql);
    } catch (const platform::db::DbError &e) {
        ASSERT_FALSE(e.message().isEmpty());
        ++refused;
        return;
    }
    ++translated;
    // Bounded growth: no part of the statement is written twice.
    ASSERT_LT(out.size(), 40 * sql.size() + 200) << sql.toStdString();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = out.toUtf8();
    // The output is only prepared, never stepped, so it is checked as SQL text without touching
    // any rows.
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr);
    // The message is read before finalizing, so it describes this prepare.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    // sqlite3_finalize accepts the null statement a failed prepare leaves, so it runs on every
    // path.
    sqlite3_finalize(stmt);
    // Other prepare errors, such as an unknown table or column, are accepted because the soup
    // names things the fixture has no table for. Only a syntax error fails.
    if (rc != SQLITE_OK) {
        EXPECT_FALSE(message.contains(QStringLiteral("syntax error")))
            << "input: " << sql.toStdString() << "\noutput: " << out.toStdString();
    }
}

// Builds 20000 statements of 1 to 30 words drawn from the vocabulary. Even rounds start with
// SELECT, so half of them get past the first keyword and reach deeper into the parser instead of
// being refused at once.
TEST(Robustness, RandomTokenSoup)
{
    // The entries mix keywords, names, literals, binds, punctuation and comments. '--x\n' carries
    // its own newline, so its line comment ends inside the soup instead of swallowing every word
    // after it.
    static const char *const vocabulary[] = { "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "NULL", "IN", "IS", "LIKE",
        "BETWEEN", "EXISTS", "CASE", "WHEN", "THEN", "ELSE", "END", "DISTINCT", "UNION", "ALL", "MINUS", "ORDER", "BY",
        "GROUP", "HAVING", "ASC", "DESC", "NULLS", "FIRST", "LAST", "OVER", "PARTITION", "ROWS", "JOIN", "LEFT", "ON",
        "DECODE", "NVL", "SUBSTR", "TO_CHAR", "TRIM", "LEADING", "COUNT", "MAX", "SUM", "ROW_NUMBER", "DUAL", "USER",
        "SYSDATE", "DATE", "BEGIN", "SET", "ROLE", "IDENTIFIED", "INSERT", "INTO", "VALUES", "DELETE", "UPDATE", "T",
        "A", "B", "X", "NEXOR", "NEXOR_PEC", "AMOSTRA", "ID", "NOME", "\"Descrição\"", "'a'", "''", "'16/12/2025'", "0",
        "1", "2.5", ":P", ":DATA_ABATE", "?", "(", ")", "(+)", ",", ".", "*", "+", "-", "/", "||", "=", "<>", "<",
        ">=", ";", "--x\n", "/*c*/", "q'[z]'" };
    TestDb db;
    createGeneralSchema(db);
    // A fixed seed gives the same sequence on every run, so a failing statement reproduces.
    QRandomGenerator rng(1216);
    int translated = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QStringList parts;
        if (round % 2 == 0)
            parts.append(QStringLiteral("SELECT"));
        // bounded(30) yields 0..29, so n runs from 1 to 30 words.
        const int n = 1 + int(rng.bounded(30));
        for (int i = 0; i < n; ++i)
            parts.append(QString::fromUtf8(vocabulary[rng.bounded(int(std::size(vocabulary)))]));
        // Words are joined by single blanks, so each vocabulary entry keeps its own token
        // boundaries.
        probe(db, parts.join(QLatin1Char(' ')), translated, refused);
        // A fatal assertion inside probe only leaves probe. This check stops the loop at the first
        // fatal failure instead of repeating it thousands of times.
        if (HasFatalFailure())
            return;
    }
    // Both counters must move, which shows the soup reaches the success path as well as the
    // refusal path.
    EXPECT_GT(translated, 0);
    EXPECT_GT(refused, 0);
}

// Each module statement is probed once as it is, then 300 times after one to three random edits of
// its token list.
TEST(Robustness, MutatedModuleStatements)
{
    TestDb db;
    createGeneralSchema(db);
    QRandomGenerator rng(2025);
    int translated = 0, refused = 0;
    for (const QString &name : moduleStatementNames()) {
        const QString sql = moduleStatement(name);
        // The list keeps every token, whitespace and comments included, so joining it unedited
        // rebuilds the statement text exactly.
        std::vector<QString> tokens;
        for (const platform::oracle::Token &t : platform::oracle::tokenize(sql))
            tokens.push_back(t.text(sql).toString());
        probe(db, sql, translated, refused);
        for (int round = 0; round < 300; ++round) {
            std::vector<QString> m = tokens;
            // The loop also stops once m is empty, because bounded(int(m.size())) needs a non-zero
            // bound after deletions or a cut at position 0.
            for (int edits = 1 + int(rng.bounded(3)); edits > 0 && !m.empty(); --edits) {
                const size_t at = rng.bounded(int(m.size()));
                // There are four equally likely edits: drop a token, copy a random token to
                // position at, swap two tokens, or truncate.
                switch (rng.bounded(4)) {
                case 0:
                    m.erase(m.begin() + qsizetype(at));
                    break;
                case 1:
                    m.insert(m.begin() + qsizetype(at), m[rng.bounded(int(m.size()))]);
                    break;
                case 2:
                    std::swap(m[at], m[rng.bounded(int(m.size()))]);
                    break;
                default:
                    // Because at is below the size, this drops the tail from at onward. When at is
                    // 0 the list empties and no further edit runs.
                    m.resize(at); // cut short
                    break;
                }
            }
            QString mutated;
            // Tokens are concatenated with no separator, since whitespace tokens are already part
            // of the list.
            for (const QString &t : m)
                mutated += t;
            probe(db, mutated, translated, refused);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(translated, 0);
    EXPECT_GT(refused, 0);
}

// Pathological shapes end quickly in an error or a bounded translation.
TEST(Robustness, PathologicalNesting)
{
    // Each case is paired with whether it must translate. Deep nesting of parentheses, unary
    // minus, NOT, function calls, subqueries and a 50000-step addition chain must be refused.
    // Thirty nested DECODEs and long ||, IN and AND lists must go through.
    struct
    {
        QString sql;
        bool translates;
    } cases[] = {
        { QStringLiteral("SELECT ") + QString(100000, QLatin1Char('(')) + QStringLiteral("1 FROM DUAL"), false },
        { QStringLiteral("SELECT ") + QStringLiteral("- ").repeated(50000) + QStringLiteral("1 FROM DUAL"), false },
        { QStringLiteral("SELECT 1 FROM DUAL WHERE ") + QStringLiteral("NOT ").repeated(50000)
                + QStringLiteral("1 = 1"),
            false },
        { QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(50000) + QStringLiteral(" FROM DUAL"), false },
        { QStringLiteral("SELECT ") + QStringLiteral("UPPER(").repeated(20000) + QStringLiteral("'a'")
                + QString(20000, QLatin1Char(')')) + QStringLiteral(" FROM DUAL"),
            false },
        { QStringLiteral("SELECT * FROM ") + QStringLiteral("(SELECT * FROM ").repeated(20000) + QStringLiteral("DUAL")
                + QString(20000, QLatin1Char(')')),
            false },
        { QStringLiteral("SELECT ") + QStringLiteral("DECODE(").repeated(30) + QStringLiteral("1")
                + QStringLiteral(", 1, 2, 3)").repeated(30) + QStringLiteral(" FROM DUAL"),
            true },
        // Long flat lists are fine: || of any length, long IN lists, many conditions.
        { QStringLiteral("SELECT 'a'") + QStringLiteral(" || 'b'").repeated(20000) + QStringLiteral(" FROM DUAL"),
            true },
        { QStringLiteral("SELECT 1 FROM DUAL WHERE 1 IN (") + QStringLiteral("1, ").repeated(5000)
                + QStringLiteral("2)"),
            true },
        { QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 1") + QStringLiteral(" AND 1 = 1").repeated(20000), true },
    };
    TestDb db;
    for (const auto &c : cases) {
        // The timer is restarted for each case and covers translation only.
        QElapsedTimer timer;
        timer.start();
        QString out;
        bool ok = true;
        try {
            out = Translator::translateText(c.sql);
        } catch (const platform::db::DbError &e) {
            ok = false;
            // A refusal must mention nesting, which separates a depth limit from any other parse
            // error.
            EXPECT_TRUE(e.message().contains(QStringLiteral("nest"))) << e.message().toStdString();
        }
        // Only the first 60 characters of the input are printed, because inputs run to hundreds of
        // thousands of characters.
        EXPECT_EQ(ok, c.translates) << c.sql.left(60).toStdString();
        if (ok) {
            // The output must stay under 20 times the input length. For example, the AND case of
            // about 200000 characters must translate to fewer than 4 million.
            EXPECT_LT(out.size(), 20 * c.sql.size());
        }
        // Generous: the point is that nothing is quadratic or worse.
        EXPECT_LT(timer.elapsed(), 5000) << c.sql.left(60).toStdString();
    }
    // The long concatenation runs (SQLite takes at most 127 arguments per call).
    const QStringList r = db.lines(
        QStringLiteral("SELECT 'a'") + QStringLiteral(" || 'b'").repeated(300) + QStringLiteral(" X FROM DUAL"));
    // The statement is translated and executed on the fixture connection, and must give exactly
    // one row.
    ASSERT_EQ(r.size(), 1);
    // The expected value is 'a' followed by 300 'b', one 301-character value.
    EXPECT_EQ(r[0], QStringLiteral("a") + QString(300, QLatin1Char('b')));
}

} // namespace
