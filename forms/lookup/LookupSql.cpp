// Search-condition text of the lookup dialogs.
#include "forms/lookup/LookupSql.h"

namespace forms {

namespace {

    bool isBlankOrControl(QChar c)
    {
        // Space and every control code unit below it, such as tab, CR, LF and NUL, count as blank.
        return c.unicode() <= 0x20;
    }

    QString literal(const QString &text)
    {
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

} // namespace

QString trimBlanksAndControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && isBlankOrControl(text.at(first)))
        ++first;
    while (last >= first && isBlankOrControl(text.at(last)))
        --last;
    // For "  ab\t" first is 2 and last is 3, giving "ab"; for an all-blank text first passes last
    // and the length is 0, giving "".
    return text.mid(first, last - first + 1);
}

QString Predicado(const QString &operador, const QString &valor)
{
    QString value = trimBlanksAndControls(valor);
    // Doubling is the whole defence: the word stays inside one literal.
    value.replace(QLatin1Char('\''), QLatin1String("''"));

    // For example Predicado("Iniciado", " O'Brien ") gives LIKE 'O''Brien%' followed by one blank.
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(value + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + value) + QLatin1Char(' ');
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + value + QLatin1Char('%')) + QLatin1Char(' ');
    // For example "=" with "10" gives = '10' followed by one blank.
    return operador + QLatin1Char(' ') + literal(value) + QLatin1Char(' ');
}

QString upperAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        // Works per UTF-16 code unit, so "ação" becomes "AçãO".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

QString lowerAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    return result;
}

QString quotedName(const QString &name)
{
    QString inner = name;
    // For example na"me becomes "na""me".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

SearchTerm searchTerm(CaseOption option, const QString &columnName, const QString &word)
{
    switch (option) {
    case CaseOption::Maiusculas:
        return { QStringLiteral("Upper(") + quotedName(columnName) + QLatin1Char(')'), upperAsciiLetters(word) };
    case CaseOption::Minusculas:
        return { QStringLiteral("Lower(") + quotedName(columnName) + QLatin1Char(')'), lowerAsciiLetters(word) };
    case CaseOption::Identico:
        // Identico falls through to the unchanged quoted column and word.
        break;
    }
    return { quotedName(columnName), word };
}

QString whereLine(CaseOption option, const QString &columnName, const QString &operador, const QString &word)
{
    const SearchTerm term = searchTerm(option, columnName, word);
    // For example Maiusculas, NOME, Contendo and "jo" give WHERE Upper("NOME") LIKE '%JO%' with
    // one trailing blank.
    return QStringLiteral("WHERE ") + term.columnExpression + QLatin1Char(' ') + Predicado(operador, term.value);
}

} // namespace forms
