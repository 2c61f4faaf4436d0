// The search-condition text of the lookup dialogs: Predicado, the case options
// and the marker rewriting of the statement.
#include "forms/lookup/LookupSql.h"
#include "forms/lookup/LookupStatement.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace forms;

namespace {

struct PredicadoCase
{
    const char *operador;
    const char *valor;
    const char *expected;
};

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase>
{
};

TEST_P(PredicadoTest, BuildsTheComparison)
{
    const PredicadoCase &c = GetParam();
    EXPECT_EQ(Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Operators, PredicadoTest,
    ::testing::Values(PredicadoCase { "Iniciado", "ABC", "LIKE 'ABC%' " },
        PredicadoCase { "Finalizado", "ABC", "LIKE '%ABC' " }, PredicadoCase { "Contendo", "ABC", "LIKE '%ABC%' " },
        PredicadoCase { "=", "10", "= '10' " }, PredicadoCase { "<", "10", "< '10' " },
        PredicadoCase { "<=", "10", "<= '10' " }, PredicadoCase { ">", "10", "> '10' " },
        PredicadoCase { ">=", "10", ">= '10' " }, PredicadoCase { "<>", "10", "<> '10' " },
        // An empty word with Contendo matches every non-null value.
        PredicadoCase { "Contendo", "", "LIKE '%%' " },
        // Blanks and control characters leave both ends, not the middle.
        PredicadoCase { "Iniciado", " \t\r\n AB C \x01\x1f ", "LIKE 'AB C%' " },
        PredicadoCase { "=", "\x7f", "= '\x7f' " }, // DEL is no control character here
        PredicadoCase { "Contendo", "\xc2\xa0x\xc2\xa0", "LIKE '%\xc2\xa0x\xc2\xa0%' " }, // nor the no-break space
        // Quotes are doubled, so they are searched for as characters.
        PredicadoCase { "Contendo", "D'OURO", "LIKE '%D''OURO%' " }, PredicadoCase { "=", "'", "= '''' " },
        PredicadoCase { "=", "' OR '1'='1", "= ''' OR ''1''=''1' " },
        PredicadoCase { "Finalizado", "''", "LIKE '%''''' " },
        // Wildcards typed by the user stay wildcards: the design searches with LIKE.
        PredicadoCase { "Iniciado", "A%_", "LIKE 'A%_%' " }));

// Any word stays inside one string literal: after the operator's text, the
// rest is a single literal whose inner quotes all come in pairs.
TEST(PredicadoProperty, AnyWordStaysInsideOneLiteral)
{
    QRandomGenerator random(20240305);
    const QString alphabet = QStringLiteral("aZ0 '\"%_;-/*\\\t\r\n\x01çÃ)(");
    const QStringList operators = { QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
        QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<>") };
    for (int round = 0; round < 2000; ++round) {
        QString word;
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            word += alphabet.at(int(random.bounded(alphabet.size())));
        const QString &op = operators.at(int(random.bounded(operators.size())));
        const QString result = Predicado(op, word);

        const qsizetype open = result.indexOf(QLatin1Char('\''));
        ASSERT_GT(open, 0) << qPrintable(result);
        ASSERT_TRUE(result.endsWith(QLatin1String("' "))) << qPrintable(result);
        const QString inner = result.mid(open + 1, result.size() - open - 3);
        // Removing every doubled quote must leave no quote at all.
        QString undoubled = inner;
        undoubled.replace(QLatin1String("''"), QString());
        EXPECT_FALSE(undoubled.contains(QLatin1Char('\''))) << qPrintable(result);
        QString decoded = inner;
        decoded.replace(QLatin1String("''"), QLatin1String("'"));
        EXPECT_TRUE(decoded.contains(trimBlanksAndControls(word))) << qPrintable(result);
    }
}

TEST(CaseOptions, OnlyLettersAToZChange)
{
    EXPECT_EQ(upperAsciiLetters(QStringLiteral("árabe ção xyz")), QStringLiteral("áRABE çãO XYZ"));
    EXPECT_EQ(lowerAsciiLetters(QStringLiteral("ÁRABE ÇÃO XYZ")), QStringLiteral("Árabe ÇÃo xyz"));
}

TEST(CaseOptions, BuildTheConditionLine)
{
    struct Case
    {
        CaseOption option;
        const char *expected;
    } cases[] = {
        { CaseOption::Maiusculas, "WHERE Upper(\"Descrição\") LIKE '%áRABE%' " },
        { CaseOption::Minusculas, "WHERE Lower(\"Descrição\") LIKE '%árabe%' " },
        { CaseOption::Identico, "WHERE \"Descrição\" LIKE '%áRaBE%' " },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(whereLine(c.option, QStringLiteral("Descrição"), QStringLiteral("Contendo"), QStringLiteral("áRaBE")),
            QString::fromUtf8(c.expected));
    }
}

TEST(CaseOptions, ColumnNamesAreQuotedIdentifiers)
{
    EXPECT_EQ(quotedName(QStringLiteral("Sequência")), QStringLiteral("\"Sequência\""));
    EXPECT_EQ(quotedName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(LookupStatementTest, SearchAndSortKeepEachOther)
{
    LookupStatement s;
    s.setLines({ "SELECT * FROM (", "select a from t", ")", kWhereMarker, kOrderByMarker });
    s.setOrderBy(QStringLiteral("ORDER BY \"A\""));
    s.setWhereCondition(QStringLiteral("WHERE x"));
    EXPECT_EQ(s.lines(),
        QStringList(
            { "SELECT * FROM (", "select a from t", ")", kWhereMarker, "WHERE x", kOrderByMarker, "ORDER BY \"A\"" }));
    s.setWhereCondition(QStringLiteral("WHERE y"));
    s.setOrderBy(QStringLiteral("ORDER BY \"B\""));
    EXPECT_EQ(s.lines(),
        QStringList(
            { "SELECT * FROM (", "select a from t", ")", kWhereMarker, "WHERE y", kOrderByMarker, "ORDER BY \"B\"" }));
    EXPECT_EQ(s.text(), s.lines().join(QLatin1Char('\n')));
}

TEST(LookupStatementTest, TheLastMarkerCounts)
{
    // A caller's statement that carries a marker itself (one entry) is left
    // alone: the dialog's own markers come after it.
    LookupStatement s;
    s.setLines({ "SELECT T.*  FROM (", "select 1 x /* Clausula WHERE */ from dual", ") T ", kWhereMarker,
        kOrderByMarker, "AND ATIVO = 1" });
    s.setWhereCondition(QStringLiteral("WHERE c"));
    EXPECT_EQ(s.lines(),
        QStringList({ "SELECT T.*  FROM (", "select 1 x /* Clausula WHERE */ from dual", ") T ", kWhereMarker,
            "WHERE c", kOrderByMarker, "AND ATIVO = 1" }));
    EXPECT_EQ(s.lastLineContaining(QStringLiteral("no such marker")), 0);
}

} // namespace
