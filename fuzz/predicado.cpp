// Fuzz target: Predicado, the only way a typed word reaches a search's SQL.
// Whatever the word, the result must be the operator followed by exactly one
// well-formed string literal and one blank.
#include "forms/lookup/LookupSql.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// True when `s` from `from` is one SQL string literal ('' for a quote) and
// nothing after it but the final blank.
bool oneLiteral(const QString &s, qsizetype from)
{
    if (from >= s.size() || s.at(from) != QLatin1Char('\''))
        return false;
    qsizetype i = from + 1;
    for (;;) {
        if (i >= s.size())
            return false;
        if (s.at(i) == QLatin1Char('\'')) {
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    return s.mid(i + 1) == QLatin1String(" ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const operators[] = { "=", "<", "<=", ">", ">=", "<>", "Iniciado", "Finalizado", "Contendo" };
    if (size == 0)
        return 0;
    const QString op = QString::fromLatin1(operators[data[0] % std::size(operators)]);
    const QString word = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString p = forms::Predicado(op, word);
    const qsizetype quote = p.indexOf(QLatin1Char('\''));
    if (quote < 0 || !oneLiteral(p, quote))
        std::abort();
    (void)forms::whereLine(forms::CaseOption::Maiusculas, word, op, word);
    return 0;
}
