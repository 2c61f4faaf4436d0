// Oracle SQL tokenizer: one linear pass over the text, each step consuming at
// least one character, so any input ends in a bounded number of steps.
#include "platform/oracle/Tokenizer.h"

#include <algorithm>

namespace platform::oracle {

namespace {

    bool isIdentStart(QChar c)
    {
        // A high surrogate may start an identifier so that a name beginning with a character
        // outside the Basic Multilingual Plane stays one token; isIdentPart then accepts its low
        // half.
        return c.isLetter() || c == QLatin1Char('_') || c.isHighSurrogate();
    }

    // Besides letters and digits this accepts Oracle's $ and #, either surrogate half and
    // combining marks, so a base letter followed by an accent stays inside one identifier.
    bool isIdentPart(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
            || c.isSurrogate() || c.category() == QChar::Mark_NonSpacing
            || c.category() == QChar::Mark_SpacingCombining;
    }

    bool isDigit(QChar c)
    {
        // ASCII digits only, so a digit from another script never starts a Number token.
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }

    // Closing delimiter of Oracle's alternative quoting q'<open>...<close>'.
    QChar closingQuoteDelimiter(QChar open)
    {
        // Bracket openers close with their mirror, and any other character closes with itself; for
        // example, q'!it's!' ends at the "!'" pair.
        switch (open.unicode()) {
        case '[':
            return QLatin1Char(']');
        case '{':
            return QLatin1Char('}');
        case '<':
            return QLatin1Char('>');
        case '(':
            return QLatin1Char(')');
        default:
            return open;
        }
    }

    class Lexer
    {
    public:
        explicit Lexer(const QString &text)
            : s(text)
            , n(text.size())
        { }

        // Each scan returns an offset past i, so the loop always advances, and each token starts
        // where the previous one ended, leaving no gaps.
        std::vector<Token> run()
        {
            std::vector<Token> out;
            qsizetype i = 0;
            while (i < n) {
                Token t;
                t.offset = i;
                const qsizetype end = scan(i, t);
                t.length = end - i;
                out.push_back(t);
                i = end;
            }
            return out;
        }

    private:
        // Past the end this yields a null QChar, which matches no delimiter, so lookahead such as
        // at(i + 1) needs no bounds check.
        QChar at(qsizetype i) const { return i < n ? s.at(i) : QChar(); }

        // Scans one token starting at i and returns the offset after it (> i).
        qsizetype scan(qsizetype i, Token &t)
        {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                t.kind = TokenKind::Whitespace;
                qsizetype j = i + 1;
                while (j < n && s.at(j).isSpace())
                    ++j;
                return j;
            }
            // The newline is not consumed; it begins the following Whitespace token.
            if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
                t.kind = TokenKind::Comment;
                qsizetype j = i + 2;
                while (j < n && s.at(j) != QLatin1Char('\n'))
                    ++j;
                return j;
            }
            if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                t.kind = TokenKind::Comment;
                const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
                // An unclosed block comment swallows the rest of the text and is marked
                // unterminated.
                if (close < 0) {
                    t.terminated = false;
                    return n;
                }
                return close + 2;
            }
            if (c == QLatin1Char('\''))
                return scanString(i, i, t);
            // An n or N followed by a quote is a national string, and nq' starts the alternative
            // quoting; otherwise control falls through and the letter starts an identifier.
            if ((c == QLatin1Char('n') || c == QLatin1Char('N'))) {
                const QChar c1 = at(i + 1);
                if (c1 == QLatin1Char('\''))
                    return scanString(i, i + 1, t);
                // The i + 3 < n test guarantees a delimiter character after the quote, which
                // scanQString reads at quote + 1; at the very end, "nq'" instead falls through to
                // the identifier rule.
                if ((c1 == QLatin1Char('q') || c1 == QLatin1Char('Q')) && at(i + 2) == QLatin1Char('\'') && i + 3 < n)
                    return scanQString(i, i + 2, t);
            }
            if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && at(i + 1) == QLatin1Char('\'') && i + 2 < n)
                return scanQString(i, i + 1, t);
            // There is no escape inside a quoted identifier, so the first following double quote
            // closes it.
            if (c == QLatin1Char('"')) {
                t.kind = TokenKind::QuotedIdentifier;
                const qsizetype close = s.indexOf(QLatin1Char('"'), i + 1);
                if (close < 0) {
                    t.terminated = false;
                    return n;
                }
                return close + 1;
            }
            // ".5" is a number, while a dot not followed by a digit ends up as an operator.
            if (isDigit(c) || (c == QLatin1Char('.') && isDigit(at(i + 1))))
                return scanNumber(i, t);
            // A colon opens a bind parameter only when an identifier character other than $ or #
            // follows, so ":NAME" and ":1" are parameters while ":=" and ": x" are not.
            if (c == QLatin1Char(':')
                && (isIdentPart(at(i + 1)) && at(i + 1) != QLatin1Char('$') && at(i + 1) != QLatin1Char('#'))) {
                t.kind = TokenKind::Parameter;
                qsizetype j = i + 1;
                while (j < n && isIdentPart(s.at(j)))
                    ++j;
                return j;
            }
            if (c == QLatin1Char('?')) {
                t.kind = TokenKind::Parameter;
                return i + 1;
            }
            if (isIdentStart(c)) {
                t.kind = TokenKind::Identifier;
                qsizetype j = i + 1;
                while (j < n && isIdentPart(s.at(j)))
                    ++j;
                return j;
            }
            t.kind = TokenKind::Operator;
            // Two-character operators are tried before the one-character fallback; for example,
            // "1..2" yields Number "1", Operator ".." and Number "2".
            static const char *const twoChar[] = { "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "**", ".." };
            for (const char *op : twoChar) {
                if (c == QLatin1Char(op[0]) && at(i + 1) == QLatin1Char(op[1]))
                    return i + 2;
            }
            // A lone surrogate half or any other character: one code unit.
            return i + 1;
        }

        // A doubled quote is skipped as a pair and does not end the string; for example, 'it''s'
        // is one token of length 7, and quote is i + 1 for the N' form.
        qsizetype scanString(qsizetype start, qsizetype quote, Token &t)
        {
            Q_UNUSED(start);
            t.kind = TokenKind::String;
            qsizetype j = quote + 1;
            while (j < n) {
                if (s.at(j) == QLatin1Char('\'')) {
                    if (at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    return j + 1;
                }
                ++j;
            }
            t.terminated = false;
            return n;
        }

        // q'<d>...<d>' : the text ends at the closing delimiter followed by a quote.
        qsizetype scanQString(qsizetype start, qsizetype quote, Token &t)
        {
            Q_UNUSED(start);
            t.kind = TokenKind::String;
            const QChar open = s.at(quote + 1);
            const QChar close = closingQuoteDelimiter(open);
            qsizetype j = quote + 2;
            while (j + 1 < n) {
                if (s.at(j) == close && s.at(j + 1) == QLatin1Char('\''))
                    return j + 2;
                ++j;
            }
            t.terminated = false;
            return n;
        }

        qsizetype scanNumber(qsizetype i, Token &t)
        {
            t.kind = TokenKind::Number;
            qsizetype j = i;
            while (j < n && isDigit(s.at(j)))
                ++j;
            // "1..2" is a range in PL/SQL, not a number with a dot.
            if (j < n && s.at(j) == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
                ++j;
                while (j < n && isDigit(s.at(j)))
                    ++j;
            }
            // The exponent is taken only when a digit follows "e", the optional sign or both;
            // "1e+" scans as Number "1", Identifier "e" and Operator "+".
            if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && isDigit(s.at(k))) {
                    while (k < n && isDigit(s.at(k)))
                        ++k;
                    j = k;
                }
            }
            return j;
        }

        const QString &s;
        const qsizetype n;
    };

} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    return Lexer(sql).run();
}

QString stringValue(const QString &source, const Token &token)
{
    if (token.kind != TokenKind::String)
        return {};
    const QStringView t = token.text(source);
    qsizetype i = 0;
    // The optional N prefix is skipped first, then the q form or the plain form is chosen.
    if (i < t.size() && (t[i] == QLatin1Char('n') || t[i] == QLatin1Char('N')))
        ++i;
    if (i < t.size() && (t[i] == QLatin1Char('q') || t[i] == QLatin1Char('Q'))) {
        // q'<d>text<d>': drop q, quote and delimiter on both sides.
        const qsizetype from = i + 3;
        // A terminated q string ends in the delimiter and a quote, two code units; for example,
        // q'[ab]' has size 7, giving from 3 and to 5, which yields "ab".
        const qsizetype to = token.terminated ? t.size() - 2 : t.size();
        return to > from ? t.mid(from, to - from).toString() : QString();
    }
    const qsizetype from = i + 1;
    // For example, 'it''s' gives from 1 and to 6; the loop appends i, t and one quote, skips the
    // second quote and then appends s, giving "it's".
    const qsizetype to = token.terminated ? t.size() - 1 : t.size();
    QString out;
    out.reserve(to - from);
    for (qsizetype j = from; j < to; ++j) {
        out.append(t[j]);
        if (t[j] == QLatin1Char('\'') && j + 1 < to && t[j + 1] == QLatin1Char('\''))
            ++j;
    }
    return out;
}

QString identifierName(const QString &source, const Token &token)
{
    const QStringView t = token.text(source);
    // The opening double quote is always dropped, and the closing one only when present, so "Ab"
    // yields Ab.
    if (token.kind == TokenKind::QuotedIdentifier) {
        const qsizetype to = token.terminated ? t.size() - 1 : t.size();
        return t.mid(1, qMax<qsizetype>(0, to - 1)).toString();
    }
    if (token.kind == TokenKind::Identifier)
        return t.toString().toUpper();
    return {};
}

QString parameterName(const QString &source, const Token &token)
{
    if (token.kind != TokenKind::Parameter)
        return {};
    const QStringView t = token.text(source);
    // ":NAME" gives "NAME", and "?" comes back unchanged.
    return t.startsWith(QLatin1Char(':')) ? t.mid(1).toString() : t.toString();
}

TextPosition positionOf(const QString &source, qsizetype offset)
{
    TextPosition p;
    const qsizetype end = std::min<qsizetype>(offset, source.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (source.at(i) == QLatin1Char('\n')) {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

} // namespace platform::oracle
