// Text rules the lookup dialogs use to build their search condition: the
// comparison with the typed word (the only way a typed word reaches SQL), the
// case options, and the quoting of column names.
#pragma once

#include <QString>

namespace forms {

// Removes blanks and control characters (every character up to U+0020) from
// both ends.
QString trimBlanksAndControls(const QString &text);

// The comparison part of a search condition: the word is trimmed, every
// single quote doubled, and written as one string literal after the operator.
// "Iniciado", "Finalizado" and "Contendo" become LIKE with the percent signs
// where the name says; any other operator ("=", "<", "<=", ">", ">=", "<>")
// is written as it is. The result always ends with one blank.
QString Predicado(const QString &operador, const QString &valor);

// Only the letters a to z (A to Z) change; accented letters stay as typed,
// which is what the case options promise the user.
QString upperAsciiLetters(const QString &text);
QString lowerAsciiLetters(const QString &text);

// A column name as an SQL quoted identifier (a double quote inside is doubled).
QString quotedName(const QString &name);

// How the typed word and the searched column are compared.
enum class CaseOption { Maiusculas, Minusculas, Identico };

struct SearchTerm
{
    QString columnExpression; // Upper("COL"), Lower("COL") or "COL"
    QString value; // the word with its letters changed by the option
};

SearchTerm searchTerm(CaseOption option, const QString &columnName, const QString &word);

// The condition line of a search: WHERE, the column expression, the comparison.
QString whereLine(CaseOption option, const QString &columnName, const QString &operador, const QString &word);

} // namespace forms
