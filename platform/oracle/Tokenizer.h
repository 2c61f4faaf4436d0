// Lexical analysis of Oracle SQL and PL/SQL block text: splits a statement
// into tokens (identifiers, quoted identifiers, strings, numbers, bind
// parameters, operators, comments, whitespace) without interpreting them.
// Shared by the dialect translator, the ODBC driver and the fuzz targets.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace platform::oracle {

enum class TokenKind {
    Identifier, // unquoted name or keyword: letters, digits, _ $ #
    QuotedIdentifier, // "Name" (case kept, no escapes inside, as on Oracle)
    String, // 'text' with '' for a quote; N'...' and q'[...]' forms included
    Number, // 12, 1.5, .5, 1e-3
    Parameter, // :NAME, :1 or ?
    Operator, // punctuation and operators; || <= >= <> != ^= ~= := => ** ..
    Comment, // -- to the end of the line, or /* ... */
    Whitespace,
};

struct Token
{
    TokenKind kind = TokenKind::Whitespace;
    qsizetype offset = 0; // in UTF-16 code units of the statement text
    qsizetype length = 0;
    // False for a string, quoted identifier or block comment that runs to the
    // end of the text without its closing delimiter.
    bool terminated = true;

    QStringView text(const QString &source) const { return QStringView(source).mid(offset, length); }
};

// Splits the whole text; never throws and never drops a character: the
// tokens cover the text end to end, so joining their texts gives it back.
// Characters that start no token form one-character Operator tokens.
std::vector<Token> tokenize(const QString &sql);

// The value of a String token: quotes removed, '' turned into ', the N and q
// prefixes handled. Empty for any other kind.
QString stringValue(const QString &source, const Token &token);

// The name an Identifier or QuotedIdentifier token stands for: an unquoted
// name in capitals (Oracle folds them), a quoted one exactly as written.
QString identifierName(const QString &source, const Token &token);

// The name of a Parameter token without its colon ("?" stays "?").
QString parameterName(const QString &source, const Token &token);

// True for tokens a parser skips: whitespace and comments.
inline bool isTrivia(const Token &token)
{
    return token.kind == TokenKind::Whitespace || token.kind == TokenKind::Comment;
}

// 1-based line and column of an offset, for error texts.
struct TextPosition
{
    int line = 1;
    int column = 1;
};
TextPosition positionOf(const QString &source, qsizetype offset);

} // namespace platform::oracle
