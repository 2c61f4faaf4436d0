// Text-to-integer conversion and trimming of the filter lists.
#include "report/TextToInteger.h"

#include <limits>

namespace report {

InvalidInteger::InvalidInteger(const QString &text)
    : std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text).toStdString())
{ }

// Only spaces are skipped, and only before the sign; a tab, an inner blank or a trailing blank
// fails like any other non-digit.
int32_t textToInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Empty text, text of only spaces, or a lone sign has no digits and fails here.
    if (i == n)
        throw InvalidInteger(text);
    // Accumulated as a magnitude so that -2147483648 fits.
    const int64_t limit
        = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            throw InvalidInteger(text);
        value = value * 10 + (c - u'0');
        // Checked after every digit, so the value never exceeds ten times the limit plus nine and
        // cannot overflow 64 bits. Example: "-2147483648" reaches 2147483648, equal to the
        // negative limit, and passes.
        if (value > limit)
            throw InvalidInteger(text);
    }
    return int32_t(negative ? -value : value);
}

QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // All-blank text leaves begin at end, so the result is empty.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace report
