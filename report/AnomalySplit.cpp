// The splitting rule of anomaly texts (see AnomalySplit.h).
#include "report/AnomalySplit.h"

namespace report {

namespace {

    constexpr QChar Quote = QLatin1Char('"');
    constexpr QChar Comma = QLatin1Char(',');

    // Codes 1 to 32: blanks and control characters, skipped between items.
    bool isSkipped(QChar c)
    {
        return c.unicode() >= 1 && c.unicode() <= 32;
    }

} // namespace

QStringList splitAnomalias(const QString &text)
{
    // Invariant: 0 <= p <= end; text[end] is the first NUL, or end == size.
    qsizetype end = text.indexOf(QChar(0));
    if (end < 0)
        end = text.size();
    QStringList items;
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < end && isSkipped(text.at(p)))
            ++p;
    };

    skipBlanks();
    while (p < end) {
        QString item;
        if (text.at(p) == Quote) {
            ++p;
            while (p < end) {
                if (text.at(p) == Quote) {
                    if (p + 1 < end && text.at(p + 1) == Quote) {
                        item += Quote;
                        p += 2;
                        continue;
                    }
                    ++p; // the closing quote
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            // Codes up to 32 end the item; NUL cannot occur before `end`.
            while (p < end && text.at(p) != Comma && text.at(p).unicode() > 32)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlanks();
        if (p < end && text.at(p) == Comma) {
            if (p + 1 == end)
                items << QString();
            ++p;
            skipBlanks();
        }
        // Each pass consumes at least one character: an item that takes none
        // stops at a comma (consumed above) or at a character > 32, which the
        // non-quoted run would have taken.
    }
    return items;
}

} // namespace report
