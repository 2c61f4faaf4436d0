// Display formats of printed values (numbers and date-times).
#include "platform/reporting/DisplayFormat.h"

#include "platform/compat/QtCompat.h"

#include <cmath>

namespace platform::reporting {

// Only the first character of the locale's decimal point and group separator is kept, with '.' and
// ',' used when the locale gives an empty string; the whole locale is kept in `names` for the day
// and month names that formatDateTime prints.
DisplayLocale DisplayLocale::fromQLocale(const QLocale &locale)
{
    DisplayLocale result;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    result.decimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    result.thousandSeparator = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    result.names = locale;
    return result;
}

namespace {

    // Splits on ';' outside quotes.
    QStringList sectionsOf(const QString &format)
    {
        QStringList sections;
        QString current;
        QChar quote;
        // Quote characters stay in the section text, so parsePattern can still tell quoted '0',
        // '#' or ';' from plain ones; a quote opened by ' closes only at the next ', and likewise
        // for ". A trailing ';' yields an empty last section, which formatFloat treats as if the
        // section were absent.
        for (const QChar c : format) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char(';')) {
                sections << current;
                current.clear();
                continue;
            }
            current += c;
        }
        sections << current;
        return sections;
    }

    // prefix and suffix are the literal text before the first digit mark and after the last one;
    // minIntegerDigits counts '0' before the point, minDecimals counts '0' after it, maxDecimals
    // counts both '0' and '#' after it, and grouping is set by a ',' before the point.
    struct NumberPattern
    {
        QString prefix, suffix;
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool grouping = false;
    };

    bool isPlaceholder(QChar c)
    {
        return c == QLatin1Char('0') || c == QLatin1Char('#');
    }

    // Literal text with its quotes taken off.
    QString unquoted(const QString &text)
    {
        QString out;
        QChar quote;
        for (const QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    }

    // For example "R$ #,##0.00 un" gives prefix "R$ ", suffix " un", one minimum integer digit,
    // two decimals at least and at most, and grouping on; any other unquoted or quoted character
    // between the first and last digit mark is dropped.
    NumberPattern parsePattern(const QString &section)
    {
        // Positions of unquoted characters, so quoted '0' or '#' stay literal.
        std::vector<int> plain;
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else {
                plain.push_back(i);
            }
        }
        // `first` may be a '.', so a pattern such as ".##" starts at the point, while `last` is
        // set only by '0' or '#'.
        int first = -1, last = -1;
        for (const int i : plain) {
            const QChar c = section.at(i);
            if (isPlaceholder(c) || c == QLatin1Char('.')) {
                if (first < 0)
                    first = i;
            }
            if (isPlaceholder(c))
                last = i;
        }
        NumberPattern pattern;
        if (first < 0) { // no digits at all: the section is pure text
            pattern.prefix = unquoted(section);
            return pattern;
        }
        // A section whose only mark is '.' has no placeholder, so the suffix starts right after
        // the point.
        if (last < first)
            last = first;
        pattern.prefix = unquoted(section.left(first));
        pattern.suffix = unquoted(section.mid(last + 1));
        bool afterPoint = false;
        for (const int i : plain) {
            if (i < first || i > last)
                continue;
            const QChar c = section.at(i);
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                if (!afterPoint)
                    pattern.grouping = true;
            } else if (c == QLatin1Char('0')) {
                if (afterPoint) {
                    ++pattern.minDecimals;
                    ++pattern.maxDecimals;
                } else {
                    ++pattern.minIntegerDigits;
                }
            } else if (c == QLatin1Char('#')) {
                if (afterPoint)
                    ++pattern.maxDecimals;
            }
        }
        return pattern;
    }

    // A separator goes before every digit that has a multiple of three digits left after it, so
    // "1234567" gives "1,234,567" and three digits or fewer stay as they are.
    QString group(const QString &digits, QChar separator)
    {
        QString out;
        out.reserve(digits.size() + digits.size() / 3);
        const int n = digits.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += separator;
            out += digits.at(i);
        }
        return out;
    }

    // Fixed-point text of a non-negative value ("1234.57"), rounded half away
    // from zero on its 17 significant digits, so 2.5 gives 3 and 0.125 gives
    // 0.13 as users expect, while 1.005 (really 1.00499999...) gives 1.00.
    QString fixedHalfUp(double magnitude, int decimals)
    {
        // With 16 digits after the point the mantissa carries 17 significant digits; 1234.5 gives
        // "1.2345000000000000e+03", so `digits` is "12345000000000000" and integerDigits is 4.
        const QString e = QString::number(magnitude, 'e', 16); // d.dddddddddddddddde+XX
        const int mark = e.indexOf(QLatin1Char('e'));
        QString digits = e.left(1) + e.mid(2, mark - 2);
        int integerDigits = e.mid(mark + 1).toInt() + 1; // digits before the point
        const int keep = integerDigits + decimals; // significant digits kept
        // A negative `keep` means the value lies below the last decimal place asked for, so it
        // prints as zero. When `keep` is 0 the first digit alone decides: 0.6 with no decimals
        // truncates to nothing, rounds up, and the carry below makes "1"; 0.4 gives "0".
        if (magnitude == 0 || keep < 0) {
            digits.clear();
        } else if (keep < digits.size()) {
            const bool up = digits.at(keep) >= QLatin1Char('5');
            digits.truncate(keep);
            if (up) {
                int i = keep - 1;
                for (; i >= 0; --i) {
                    if (digits.at(i) == QLatin1Char('9')) {
                        digits[i] = QLatin1Char('0');
                    } else {
                        digits[i] = QChar(digits.at(i).unicode() + 1);
                        break;
                    }
                }
                if (i < 0) { // carried past the first digit: 9.99 -> 10.0
                    digits.prepend(QLatin1Char('1'));
                    ++integerDigits;
                }
            }
        }
        // Place the point; pad with zeros on either side as needed.
        QString integer, fraction;
        // Missing positions become zeros on both sides: 0.05 with two decimals has integerDigits
        // -1, so the integer part is empty, the fraction reads position -1 as '0' and position 0
        // as '5', and the result is "0.05".
        for (int i = 0; i < integerDigits; ++i)
            integer += i < digits.size() && i >= 0 ? digits.at(i) : QLatin1Char('0');
        for (int i = 0; i < decimals; ++i) {
            const int at = integerDigits + i;
            fraction += at >= 0 && at < digits.size() ? digits.at(at) : QLatin1Char('0');
        }
        // At least one integer digit is always kept.
        while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
            integer.remove(0, 1);
        if (integer.isEmpty())
            integer = QStringLiteral("0");
        return decimals > 0 ? integer + QLatin1Char('.') + fraction : integer;
    }

    // Digits of |value| laid out by the pattern, without prefix, suffix or sign.
    QString digitsFor(const NumberPattern &pattern, double magnitude, const DisplayLocale &locale)
    {
        // The value is rounded to the widest decimals the pattern allows, then optional ('#')
        // trailing zeros are trimmed down to minDecimals: "0.0#" prints 2.50 as "2.5" and 2.00 as
        // "2.0".
        const QString fixed = fixedHalfUp(magnitude, pattern.maxDecimals);
        const int point = fixed.indexOf(QLatin1Char('.'));
        QString integer = point < 0 ? fixed : fixed.left(point);
        QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
        while (fraction.size() > pattern.minDecimals && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        // With no '0' before the point a lone zero integer disappears, so "#.00" prints 0.25 with
        // nothing before the decimal separator.
        if (integer == QLatin1String("0") && pattern.minIntegerDigits == 0)
            integer.clear();
        while (integer.size() < pattern.minIntegerDigits)
            integer.prepend(QLatin1Char('0'));
        if (pattern.grouping)
            integer = group(integer, locale.thousandSeparator);
        if (fraction.isEmpty())
            return integer;
        return integer + locale.decimalSeparator + fraction;
    }

    // The test uses the rounded text, so -0.004 under "0.00" counts as zero and takes the zero
    // section, or prints without a minus.
    bool roundsToZero(const NumberPattern &pattern, double magnitude)
    {
        const QString fixed = fixedHalfUp(magnitude, pattern.maxDecimals);
        for (const QChar c : fixed) {
            if (c.isDigit() && c != QLatin1Char('0'))
                return false;
        }
        return true;
    }

} // namespace

// Up to 15 significant digits; an exponent is rewritten with a capital E, no '+' and no leading
// zeros, so "1.5e+20" becomes "1.5E20" and "2e-05" becomes "2E-5"; the point then becomes the
// locale's decimal separator.
QString formatPlain(double value, const DisplayLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    text.replace(QLatin1Char('.'), locale.decimalSeparator);
    return text;
}

// Sections are positive;negative;zero. With "0.00;(0.00);-" the value -3.456 prints "(3.46)" and
// 0.001 prints "-", because the zero section has no digit marks and its zero value leaves the
// digits empty; without a negative section a '-' goes before the positive prefix.
QString formatFloat(const QString &format, double value, const DisplayLocale &locale)
{
    if (format.isEmpty())
        return formatPlain(value, locale);
    if (std::isnan(value) || std::isinf(value))
        return formatPlain(value, locale);
    const QStringList sections = sectionsOf(format);
    const NumberPattern positive = parsePattern(sections.at(0));
    const double magnitude = std::fabs(value);

    // Zero is judged with the positive section's decimals even when the value is negative, so tiny
    // negatives never get a sign.
    if (roundsToZero(positive, magnitude)) {
        if (sections.size() >= 3 && !sections.at(2).isEmpty()) {
            const NumberPattern zero = parsePattern(sections.at(2));
            return zero.prefix + digitsFor(zero, 0, locale) + zero.suffix;
        }
        return positive.prefix + digitsFor(positive, 0, locale) + positive.suffix;
    }
    if (value < 0) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
            const NumberPattern negative = parsePattern(sections.at(1));
            return negative.prefix + digitsFor(negative, magnitude, locale) + negative.suffix;
        }
        return QLatin1Char('-') + positive.prefix + digitsFor(positive, magnitude, locale) + positive.suffix;
    }
    return positive.prefix + digitsFor(positive, magnitude, locale) + positive.suffix;
}

QString formatDateTime(const QString &format, const QDateTime &value, const DisplayLocale &locale)
{
    // An empty format prints the short date, and the long time only when the time is not midnight.
    if (format.isEmpty()) {
        QString text = formatDateTime(locale.shortDateFormat, value, locale);
        if (value.time() != QTime(0, 0))
            text += QLatin1Char(' ') + formatDateTime(locale.longTimeFormat, value, locale);
        return text;
    }
    const QDate date = value.date();
    const QTime time = value.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    bool lastWasHour = false;
    // Twelve-hour clock applies to every hour token when "am/pm" appears anywhere in the format,
    // whatever its case.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        // Quoted text is copied without its quotes; a quote that never closes takes the rest of
        // the format.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        // Repeats are counted without regard to case, so "DD" and "dd" both give a two-digit day;
        // runs longer than four still print the long name.
        int run = 1;
        while (i + run < n && format.at(i + run).toLower() == lower)
            ++run;
        bool token = true;
        if (lower == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += two(date.day());
            else if (run == 3)
                out += locale.names.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.names.dayName(date.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (lower == QLatin1Char('m')) {
            // Characters that are not tokens leave lastWasHour as it is, so the "mm" in "hh:mm"
            // prints minutes while the one in "dd/mm" prints the month; 'n' always prints minutes.
            if (lastWasHour) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (run == 1) {
                out += QString::number(date.month());
            } else if (run == 2) {
                out += two(date.month());
            } else if (run == 3) {
                out += locale.names.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.names.monthName(date.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
        } else if (lower == QLatin1Char('y')) {
            // One or two y's give the year modulo 100 in two digits, three or more give the year
            // padded to four.
            out += run <= 2 ? two(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            lastWasHour = false;
        } else if (lower == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += run == 1 ? QString::number(hour) : two(hour);
            lastWasHour = true;
        } else if (lower == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            lastWasHour = false;
        } else if (lower == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            lastWasHour = false;
        } else if (lower == QLatin1Char('z')) {
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
            lastWasHour = false;
        } else if (lower == QLatin1Char('c') && run == 1) {
            out += formatDateTime(QString(), value, locale);
            lastWasHour = false;
        } else {
            token = false;
        }
        if (token) {
            i += run;
        } else {
            // An unknown character is copied once and the next one is examined afresh, so any run
            // of it is copied whole.
            out += c;
            ++i;
        }
    }
    return out;
}

QString displayText(const QVariant &value, const QString &format, const DisplayLocale &locale)
{
    // A value that holds nothing prints as empty text whatever the format.
    if (platform::compat::holdsNoValue(value))
        return {};
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(format, value.toDouble(), locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers without a format print in Qt's plain form, with no grouping and no locale
        // digits; with a format they go through the same path as doubles.
        if (format.isEmpty())
            return value.toString();
        return formatFloat(format, value.toDouble(), locale);
    case QMetaType::QDate:
        // A date is taken as midnight, and without a format only its short date is printed.
        return formatDateTime(
            format.isEmpty() ? locale.shortDateFormat : format, QDateTime(value.toDate(), QTime(0, 0)), locale);
    case QMetaType::QDateTime:
        return formatDateTime(format, value.toDateTime(), locale);
    default:
        return value.toString();
    }
}

} // namespace platform::reporting
