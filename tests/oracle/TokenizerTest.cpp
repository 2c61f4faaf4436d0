// Tokenizer: kinds and texts of tokens for the lexical forms of Oracle SQL,
// values of strings and names, and that any text splits back into itself.
#include "platform/oracle/Tokenizer.h"
#include "TestDb.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using namespace platform::oracle;

namespace {

// Gives the short labels used in the expected strings of the cases. For example, a string literal
// reads "str".
QString kindName(TokenKind k)
{
    switch (k) {
    case TokenKind::Identifier:
        return QStringLiteral("id");
    case TokenKind::QuotedIdentifier:
        return QStringLiteral("qid");
    case TokenKind::String:
        return QStringLiteral("str");
    case TokenKind::Number:
        return QStringLiteral("num");
    case TokenKind::Parameter:
        return QStringLiteral("par");
    case TokenKind::Operator:
        return QStringLiteral("op");
    case TokenKind::Comment:
        return QStringLiteral("rem");
    case TokenKind::Whitespace:
        return QStringLiteral("ws");
    }
    // Reached only for a value outside the listed enumerators, and gives an empty label.
    return {};
}

// "kind:text" of every token that is not whitespace, joined by blanks.
QString describe(const QString &sql)
{
    // Whitespace is dropped but comments are kept, so the cases can check that each comment is a
    // token of its own.
    QStringList out;
    for (const Token &t : tokenize(sql)) {
        if (t.kind != TokenKind::Whitespace)
            out.append(kindName(t.kind) + QLatin1Char(':') + t.text(sql).toString());
    }
    return out.join(QLatin1Char(' '));
}

// Holds an input text and the describe output expected for it.
struct Case
{
    const char *input;
    const char *tokens;
};

class TokenizerCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(TokenizerCases, SplitsIntoKinds)
{
    const Case &c = GetParam();
    EXPECT_EQ(describe(QString::fromUtf8(c.input)), QString::fromUtf8(c.tokens));
}

// Each expectation lists kind:text pairs. For example, "1e" splits into num:1 and id:e because an
// exponent needs digits, while "3e+4" stays one number. The doubled quote in 'it''s' stays inside
// one string token.
INSTANTIATE_TEST_SUITE_P(Forms, TokenizerCases,
    ::testing::Values(
        Case { "SELECT a.\"B c\", 'it''s' FROM t", "id:SELECT id:a op:. qid:\"B c\" op:, str:'it''s' id:FROM id:t" },
        Case { "x||y<=1.5e-3 .5 7.", "id:x op:|| id:y op:<= num:1.5e-3 num:.5 num:7." },
        Case { ":NAME = :1 OR ? <> :data_abate", "par::NAME op:= par::1 id:OR par:? op:<> par::data_abate" },
        // The outer-join mark is three operators, with or without blanks.
        Case { "R.ID_DIA = D.ID_DIA (+)", "id:R op:. id:ID_DIA op:= id:D op:. id:ID_DIA op:( op:+ op:)" },
        Case { "QC_A.ID(+)=CP.ID", "id:QC_A op:. id:ID op:( op:+ op:) op:= id:CP op:. id:ID" },
        Case {
            "select /*PRG#8431*/ * -- note\nfrom dual", "id:select rem:/*PRG#8431*/ op:* rem:-- note id:from id:dual" },
        Case { "q'[it's]' Q'{a}b}' N'x' nq'<y>'", "str:q'[it's]' str:Q'{a}b}' str:N'x' str:nq'<y>'" },
        Case {
            "a:=b != c ^= d ~= e => f ** g", "id:a op::= id:b op:!= id:c op:^= id:d op:~= id:e op:=> id:f op:** id:g" },
        Case { "descrição \"Descrição\" x$y#1", "id:descrição qid:\"Descrição\" id:x$y#1" },
        Case { "1..10", "num:1 op:.. num:10" }, Case { "1e 2E+ 3e+4", "num:1 id:e num:2 id:E op:+ num:3e+4" },
        Case { "a @ b ; `", "id:a op:@ id:b op:; op:`" }));

// An unclosed string, quoted name, comment or q-quote becomes one last token that reaches the end
// of the text and is marked not terminated. Closed forms must all be marked terminated.
TEST(Tokenizer, UnterminatedTokensRunToTheEnd)
{
    struct
    {
        const char *input;
        TokenKind kind;
    } cases[] = { { "select 'abc", TokenKind::String }, { "select \"abc", TokenKind::QuotedIdentifier },
        { "select /* abc", TokenKind::Comment }, { "q'[abc]", TokenKind::String } };
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.input);
        const std::vector<Token> tokens = tokenize(sql);
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back().kind, c.kind) << c.input;
        EXPECT_FALSE(tokens.back().terminated) << c.input;
        // offset plus length equal to the text size shows that the last token runs to the very
        // end.
        EXPECT_EQ(tokens.back().offset + tokens.back().length, sql.size()) << c.input;
    }
    const QString closed = QStringLiteral("'a' \"b\" /* c */");
    for (const Token &t : tokenize(closed))
        EXPECT_TRUE(t.terminated);
}

TEST(Tokenizer, ValuesOfStringsNamesAndParameters)
{
    // The text has eight non-trivia tokens: three strings, a plain name, a quoted name, two
    // parameters and an empty string.
    const QString sql = QStringLiteral("'it''s' q'[don't]' N'ação' descrição \"Descrição\" :Chave ? ''");
    std::vector<Token> t;
    for (const Token &k : tokenize(sql)) {
        if (!isTrivia(k))
            t.push_back(k);
    }
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(stringValue(sql, t[0]), QStringLiteral("it's"));
    EXPECT_EQ(stringValue(sql, t[1]), QStringLiteral("don't"));
    EXPECT_EQ(stringValue(sql, t[2]), QStringLiteral("ação"));
    // Plain names fold to upper case, accented letters included, while quoted names keep their
    // case.
    EXPECT_EQ(identifierName(sql, t[3]), QStringLiteral("DESCRIÇÃO"));
    EXPECT_EQ(identifierName(sql, t[4]), QStringLiteral("Descrição"));
    EXPECT_EQ(parameterName(sql, t[5]), QStringLiteral("Chave"));
    EXPECT_EQ(parameterName(sql, t[6]), QStringLiteral("?"));
    // '' yields an empty value, while a token that is not a string yields a null QString, so a
    // caller can tell the two apart.
    EXPECT_EQ(stringValue(sql, t[7]), QString());
    EXPECT_TRUE(stringValue(sql, t[3]).isNull()); // not a string
}

TEST(Tokenizer, PositionsCountLinesAndColumns)
{
    const QString sql = QStringLiteral("select a\n  from b\nwhere");
    EXPECT_EQ(positionOf(sql, 0).line, 1);
    EXPECT_EQ(positionOf(sql, 7).column, 8);
    EXPECT_EQ(positionOf(sql, 11).line, 2);
    EXPECT_EQ(positionOf(sql, 11).column, 3);
    EXPECT_EQ(positionOf(sql, 18).line, 3);
    EXPECT_EQ(positionOf(sql, 18).column, 1);
}

// Whatever the text, the tokens cover it end to end without gaps or overlap.
TEST(Tokenizer, TokensCoverAnyText)
{
    // The alphabet mixes every character class the tokenizer tells apart, quote and comment
    // starters included, plus accented letters and a no-break space.
    const QString alphabet = QStringLiteral("abcXYZ019 _$#'\"-/*+().,:;?|<>=!^~@\n\tçãé\u00a0");
    QRandomGenerator rng(20251216);
    for (int round = 0; round < 2000; ++round) {
        QString sql;
        const int len = int(rng.bounded(60));
        for (int i = 0; i < len; ++i)
            sql.append(alphabet.at(rng.bounded(int(alphabet.size()))));
        // Every seventh round ends with an unpaired UTF-16 high surrogate, so invalid text must
        // still split.
        if (round % 7 == 0)
            sql.append(QChar(0xD800)); // a lone surrogate half
        qsizetype at = 0;
        QString joined;
        for (const Token &t : tokenize(sql)) {
            // Each token must start where the previous one ended and be non-empty. That rules out
            // gaps, overlaps and endless zero-length tokens.
            ASSERT_EQ(t.offset, at) << sql.toStdString();
            ASSERT_GT(t.length, 0) << sql.toStdString();
            at += t.length;
            joined += t.text(sql);
        }
        ASSERT_EQ(at, sql.size());
        ASSERT_EQ(joined, sql);
    }
}

} // namespace
