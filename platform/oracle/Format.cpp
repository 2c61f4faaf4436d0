// Oracle number and date conversions. Numbers go through a decimal digit
// string (15 significant digits of the double), so rounding and formatting
// follow decimal arithmetic as NUMBER does, not the binary value.
#include "platform/oracle/Format_p.h"

#include "platform/db/Error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform::oracle::detail {

namespace {

    // Every conversion failure leaves through here as a DbError whose text is the Oracle code and
    // wording passed in.
    [[noreturn]] void fail(const char *message)
    {
        throw db::DbError(QLatin1String(message));
    }

    // A Decimal reads as 0.digits × 10^point (of turns 123 into digits "123", point 3), so
    // trailing zeros never change the value and each dropped leading zero lowers point by one
    // ("0099", point 2 becomes "99", point 0). With no digits left the value is zero, reset to
    // positive with point 0 so that zero has a single form.
    void stripZeros(Decimal &d)
    {
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        size_t lead = 0;
        while (lead < d.digits.size() && d.digits[lead] == '0')
            ++lead;
        if (lead) {
            d.digits.erase(0, lead);
            d.point -= int(lead);
        }
        if (d.digits.empty()) {
            d.negative = false;
            d.point = 0;
        }
    }

    // Only '0' to '9': the parsers below turn a digit into its value by subtracting '0', which
    // would give nonsense for digits of other scripts that QChar::isDigit accepts.
    bool isAsciiDigit(QChar c)
    {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }

} // namespace

// ---- stored dates -----------------------------------------------------------

bool parseStoredDate(const char *s, int length, OraDate &out)
{
    // Accepts only the fixed 19-character 'YYYY-MM-DD HH:MM:SS' shape that storedDateText writes;
    // the separators are checked by position before any digit is read.
    if (length != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    // Reads n digits starting at from into v; a single non-digit rejects the whole text.
    auto num = [s](int from, int n, int &v) {
        v = 0;
        for (int i = from; i < from + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            v = v * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, m, d, hh, mi, ss;
    if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d) || !num(11, 2, hh) || !num(14, 2, mi) || !num(17, 2, ss))
        return false;
    // Year 0 is refused, as in parseDate; month and day ranges are left to QDate, whose validity
    // check also catches 31 April or 29 February of a non-leap year.
    if (hh > 23 || mi > 59 || ss > 59 || y == 0)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    out.date = date;
    // The time of day is kept as seconds since midnight: 13:05:09 gives 47109.
    out.seconds = hh * 3600 + mi * 60 + ss;
    return true;
}

QString storedDateText(const OraDate &d)
{
    char buf[32];
    // Zero-padded fixed-width fields give back exactly the shape parseStoredDate reads, and for
    // four-digit years the texts sort in date order.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.date.year(), d.date.month(), d.date.day(),
        d.hour(), d.minute(), d.second());
    return QString::fromLatin1(buf);
}

// ---- decimal digits ---------------------------------------------------------

Decimal Decimal::of(const Number &n)
{
    Decimal d;
    // Integers take their exact decimal digits and are not cut to the 15 digits of the double
    // path.
    if (n.isInteger) {
        if (n.i == 0)
            return d;
        d.negative = n.i < 0;
        // Negating in uint64_t keeps the magnitude of the smallest int64, which has no positive
        // int64 counterpart.
        const uint64_t mag = d.negative ? uint64_t(0) - uint64_t(n.i) : uint64_t(n.i);
        d.digits = std::to_string(mag);
        d.point = int(d.digits.size());
        stripZeros(d);
        return d;
    }
    // Infinity and NaN have no decimal digits to represent them.
    if (!std::isfinite(n.d))
        fail("ORA-01426: numeric overflow");
    if (n.d == 0)
        return d;
    char buf[64];
    // Scientific with 14 decimals gives 15 significant digits: 0.00125 prints as
    // "1.25000000000000e-03", the leading digit and fraction join to "125000…", point is the
    // exponent plus one (-2), and after stripping zeros that reads 0.125 × 10^-2. The cut to 15
    // digits drops the binary tail, so 0.1 + 0.2 becomes exactly 0.3.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(n.d), std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    d.negative = n.d < 0;
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.point = std::atoi(s.c_str() + e + 1) + 1;
    stripZeros(d);
    return d;
}

void Decimal::round(int places)
{
    // keep is how many digits survive: the point digits before the decimal point plus places after
    // it. Example: "12345" with point 2 (12.345) rounded to 1 place keeps 3 digits and looks at
    // '4', giving 12.3.
    const long keep = long(point) + places;
    if (keep >= long(digits.size()))
        return;
    // The first digit lies more than one position right of the last kept one, so the value is
    // below half a unit and rounds to zero: 0.004 (digits "4", point -2) to 1 place.
    if (keep < 0) {
        *this = Decimal();
        return;
    }
    // Only the first dropped digit decides, and on the magnitude, so halves go away from zero: 2.5
    // gives 3 and -2.5 gives -3.
    const bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
        // Carry: trailing 9s become 0 and the next digit goes up; when every kept digit was 9 a
        // new leading '1' is inserted and point grows, so 9.99 to one place becomes "100" with
        // point 2, which strips to 10.
        long i = keep - 1;
        while (i >= 0 && digits[size_t(i)] == '9') {
            digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    stripZeros(*this);
}

void Decimal::truncate(int places)
{
    // Same keep count as round, but the rest is simply dropped, so truncation goes toward zero;
    // with nothing kept the value is zero, e.g. 0.05 truncated to 1 place.
    const long keep = long(point) + places;
    if (keep <= 0) {
        *this = Decimal();
        return;
    }
    if (keep < long(digits.size()))
        digits.resize(size_t(keep));
    stripZeros(*this);
}

std::string Decimal::integerDigits() const
{
    // Digits before the decimal point: none for a pure fraction, and zeros are appended when point
    // exceeds the digits ("12" with point 4 is 1200).
    if (point <= 0)
        return {};
    if (size_t(point) <= digits.size())
        return digits.substr(0, size_t(point));
    return digits + std::string(size_t(point) - digits.size(), '0');
}

std::string Decimal::fractionDigits() const
{
    // Digits after the decimal point; a negative point supplies leading zeros ("5" with point -2
    // is 0.005, giving "005").
    if (point >= int(digits.size()))
        return {};
    if (point >= 0)
        return digits.substr(size_t(point));
    return std::string(size_t(-point), '0') + digits;
}

Number Decimal::toNumber() const
{
    const std::string in = integerDigits();
    const std::string fr = fractionDigits();
    // Without a fraction, at most 18 digits always fit int64, so the integer form is kept; longer
    // or fractional values go through a decimal text to double.
    if (fr.empty() && in.size() <= 18) {
        int64_t v = 0;
        for (char c : in)
            v = v * 10 + (c - '0');
        return Number::fromInt(negative ? -v : v);
    }
    // Empty parts become "0" so from_chars always gets a complete "i.f" text.
    const std::string text = (in.empty() ? std::string("0") : in) + "." + (fr.empty() ? std::string("0") : fr);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return Number::fromDouble(negative ? -v : v);
}

// ---- number to text ---------------------------------------------------------

QString numberText(const Number &n, QChar decimalChar)
{
    // Printing goes through the same 15-digit decimal, so a double's binary tail never shows: 0.1
    // prints as "0.1".
    const Decimal d = Decimal::of(n);
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    const std::string in = d.integerDigits();
    const std::string fr = d.fractionDigits();
    // Up to 40 digits print positionally, with decimalChar between the integer and fraction
    // digits.
    if (in.size() + fr.size() <= 40) {
        out += QString::fromLatin1(in.data(), qsizetype(in.size()));
        if (!fr.empty()) {
            out += decimalChar;
            out += QString::fromLatin1(fr.data(), qsizetype(fr.size()));
        }
        return out;
    }
    // Too long for 40 characters: scientific notation, as Oracle does.
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
        out += decimalChar;
        out += QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    }
    const int exponent = d.point - 1;
    out += QStringLiteral("E%1%2")
               .arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    return out;
}

QString formatNumber(const Number &n, const QString &format, QChar decimalChar, QChar groupChar)
{
    // The model is read in one left-to-right pass: optional FM, a leading S, a leading $, then the
    // digit field of 9s, 0s, group and decimal characters; what remains must be exactly MI, PR or
    // S, or nothing.
    const QString f = format.toUpper();
    const qsizetype len = f.size();
    qsizetype p = 0;
    bool fm = false, leadSign = false, trailSign = false, mi = false, pr = false, dollar = false, seenDecimal = false;
    QChar outDecimal;
    QString intPart, fracPart; // '9' '0' and group characters
    if (f.mid(p, 2) == QLatin1String("FM")) {
        fm = true;
        p += 2;
    }
    if (p < len && f.at(p) == QLatin1Char('S')) {
        leadSign = true;
        ++p;
    }
    if (p < len && f.at(p) == QLatin1Char('$')) {
        dollar = true;
        ++p;
    }
    for (; p < len; ++p) {
        const QChar c = f.at(p);
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            (seenDecimal ? fracPart : intPart) += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A group character needs a digit position to its left and may not follow the decimal
            // character.
            if (seenDecimal || intPart.isEmpty())
                fail("ORA-01481: invalid number format model");
            // intPart keeps the output character at the group's position: G stands for the
            // session's group character, ',' stays a comma.
            intPart += c == QLatin1Char('G') ? groupChar : QLatin1Char(',');
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (seenDecimal)
                fail("ORA-01481: invalid number format model");
            seenDecimal = true;
            outDecimal = c == QLatin1Char('D') ? decimalChar : QLatin1Char('.');
        } else if (c == QLatin1Char('$') && !dollar) {
            dollar = true;
        } else {
            break;
        }
    }
    const QString rest = f.mid(p);
    if (rest == QLatin1String("MI"))
        mi = true;
    else if (rest == QLatin1String("PR"))
        pr = true;
    else if (rest == QLatin1String("S"))
        trailSign = true;
    else if (!rest.isEmpty())
        fail("ORA-01481: invalid number format model");
    // A leading S excludes any trailing sign, and a model needs at least one digit position.
    if ((leadSign && (mi || pr || trailSign)) || (intPart.isEmpty() && fracPart.isEmpty()))
        fail("ORA-01481: invalid number format model");

    // Rounded to as many decimals as the model shows, then the fraction is padded with zeros to
    // exactly that width: 12.5 with "999.99" gives in "12" and fr "50".
    Decimal d = Decimal::of(n);
    d.round(int(fracPart.size()));
    const std::string in = d.integerDigits();
    std::string fr = d.fractionDigits();
    fr.resize(size_t(fracPart.size()), '0');

    int digitSlots = 0;
    qsizetype firstZero = -1;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (intPart.at(i) == QLatin1Char('9') || intPart.at(i) == QLatin1Char('0')) {
            ++digitSlots;
            if (firstZero < 0 && intPart.at(i) == QLatin1Char('0'))
                firstZero = i;
        }
    }
    // width is the normal output width: digit field, decimal character, sign column (two for the
    // angle brackets of PR) and the $.
    const int signWidth = (leadSign || trailSign || mi) ? 1 : pr ? 2 : 1;
    const qsizetype width = intPart.size() + (seenDecimal ? 1 : 0) + fracPart.size() + signWidth + (dollar ? 1 : 0);
    // More integer digits than slots fills the whole width with '#': 1234 with "999" gives "####",
    // three slots plus the sign column.
    if (int(in.size()) > digitSlots)
        return QString(width, QLatin1Char('#'));

    // The integer field, right to left: digits, then forced zeros from the
    // leftmost '0' of the format, blanks before that.
    QString field(intPart.size(), QLatin1Char(' '));
    QChar *const fieldOut = field.data();
    std::vector<bool> filled(size_t(intPart.size()), false);
    long next = long(in.size()) - 1;
    // Right to left, each digit slot takes the next integer digit; once they run out, slots at or
    // right of the leftmost '0' in the model get '0', so 5 with "0999" gives "0005".
    for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
        const QChar slot = intPart.at(i);
        if (slot != QLatin1Char('9') && slot != QLatin1Char('0'))
            continue;
        if (next >= 0) {
            fieldOut[i] = QLatin1Char(in[size_t(next--)]);
            filled[size_t(i)] = true;
        } else if (firstZero >= 0 && i >= firstZero) {
            fieldOut[i] = QLatin1Char('0');
            filled[size_t(i)] = true;
        }
    }
    // A zero with no '0' in the format and no decimals still shows one digit.
    if (d.isZero() && fracPart.isEmpty() && std::none_of(filled.begin(), filled.end(), [](bool b) { return b; })) {
        for (qsizetype i = intPart.size() - 1; i >= 0; --i) {
            if (intPart.at(i) == QLatin1Char('9')) {
                fieldOut[i] = QLatin1Char('0');
                filled[size_t(i)] = true;
                break;
            }
        }
    }
    // Group characters show only once a digit stands left of them, otherwise they become blanks:
    // 12 with "9,999" gives "   12", not " ,12".
    bool any = false;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (filled[size_t(i)]) {
            any = true;
        } else if (intPart.at(i) != QLatin1Char('9') && intPart.at(i) != QLatin1Char('0')) {
            fieldOut[i] = any ? intPart.at(i) : QLatin1Char(' ');
        }
    }
    QString body = field;
    if (seenDecimal)
        body += outDecimal;
    body += QString::fromLatin1(fr.data(), qsizetype(fr.size()));
    if (fm) {
        // Trailing zeros in '9' positions after the decimal character go.
        qsizetype k = fracPart.size() - 1;
        // With FM, zeros in '9' positions after the decimal character are dropped from the right
        // until a '0' position or a non-zero digit: 1.5 with "FM999.999" gives "1.5".
        while (k >= 0 && fracPart.at(k) == QLatin1Char('9') && body.endsWith(QLatin1Char('0'))) {
            body.chop(1);
            --k;
        }
    }
    // The leading blanks are counted so that the sign and the $ go right before the first printed
    // character: -12.5 with "999.99" gives " -12.50", not "- 12.50".
    qsizetype blanks = 0;
    while (blanks < body.size() && body.at(blanks) == QLatin1Char(' '))
        ++blanks;
    const bool negative = d.negative;
    QString lead = QString(blanks, QLatin1Char(' '));
    QString tail;
    // Sign styles: S in front or behind with '+' or '-', MI a trailing '-' or blank, PR angle
    // brackets or blanks, otherwise a leading '-' or blank.
    if (leadSign)
        lead += negative ? QLatin1Char('-') : QLatin1Char('+');
    else if (trailSign)
        tail = negative ? QStringLiteral("-") : QStringLiteral("+");
    else if (mi)
        tail = negative ? QStringLiteral("-") : QStringLiteral(" ");
    else if (pr) {
        lead += negative ? QLatin1Char('<') : QLatin1Char(' ');
        tail = negative ? QStringLiteral(">") : QStringLiteral(" ");
    } else
        lead += negative ? QLatin1Char('-') : QLatin1Char(' ');
    if (dollar)
        lead += QLatin1Char('$');
    // Under FM, trimming removes the padding blanks on both sides, including the blank sign column
    // of a positive value.
    QString out = lead + body.mid(blanks) + tail;
    if (fm)
        out = out.trimmed();
    return out;
}

// ---- text to number ---------------------------------------------------------

namespace {

    // [blanks][sign]digits[dec digits][e[sign]digits][blanks]
    Number parsePlainNumber(QStringView t, QChar decimalChar, bool allowGroups, QChar groupChar)
    {
        qsizetype i = 0;
        const qsizetype n = t.size();
        while (i < n && t[i].isSpace())
            ++i;
        std::string s;
        // A '+' is dropped rather than copied, since the integer and double from_chars accept only
        // '-'.
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            if (t[i] == QLatin1Char('-'))
                s += '-';
            ++i;
        }
        int mantissa = 0;
        // With groups allowed, group characters are skipped in the integer part but only after a
        // first digit, so "1,234" reads 1234 while ",234" fails.
        while (i < n && (isAsciiDigit(t[i]) || (allowGroups && t[i] == groupChar && mantissa > 0))) {
            if (t[i] != groupChar || !allowGroups) {
                s += char(t[i].unicode());
                ++mantissa;
            }
            ++i;
        }
        bool fraction = false;
        if (i < n && t[i] == decimalChar) {
            fraction = true;
            s += '.';
            ++i;
            while (i < n && isAsciiDigit(t[i])) {
                s += char(t[i].unicode());
                ++mantissa;
                ++i;
            }
        }
        // mantissa counts digits on both sides of the decimal character, so a lone sign or decimal
        // character fails.
        if (mantissa == 0)
            fail("ORA-01722: invalid number");
        bool exponent = false;
        if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
            exponent = true;
            s += 'e';
            ++i;
            if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
                s += char(t[i++].unicode());
            int digits = 0;
            while (i < n && isAsciiDigit(t[i])) {
                s += char(t[i++].unicode());
                ++digits;
            }
            if (!digits)
                fail("ORA-01722: invalid number");
        }
        while (i < n && t[i].isSpace())
            ++i;
        // Anything other than blanks after the number makes the whole text invalid.
        if (i != n)
            fail("ORA-01722: invalid number");
        // Without a fraction or exponent an int64-range integer keeps the integer form; one out of
        // range makes from_chars fail and falls through to double.
        if (!fraction && !exponent) {
            int64_t v = 0;
            const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            if (r.ec == std::errc() && r.ptr == s.data() + s.size())
                return Number::fromInt(v);
        }
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // A value beyond the double range, such as "1e400", is reported as overflow.
        if (r.ec != std::errc() || !std::isfinite(v))
            fail("ORA-01426: numeric overflow");
        // A decimal text stands for a decimal value: an integral result keeps the
        // integer form ("5.0" is 5).
        if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
            return Number::fromInt(int64_t(v));
        return Number::fromDouble(v);
    }

} // namespace

Number parseNumber(QStringView text, QChar decimalChar)
{
    // Without a model, the text may not contain group characters.
    return parsePlainNumber(text, decimalChar, false, QChar());
}

Number parseNumber(QStringView text, const QString &format, QChar decimalChar, QChar groupChar)
{
    // Only hints are taken from the model, not its digit positions: D picks the given decimal
    // character instead of '.', G or ',' lets the parser skip group characters, and G picks the
    // given group character instead of ','.
    const QString f = format.toUpper();
    const QChar dec = f.contains(QLatin1Char('D')) ? decimalChar : QLatin1Char('.');
    const bool groups = f.contains(QLatin1Char('G')) || f.contains(QLatin1Char(','));
    const QChar grp = f.contains(QLatin1Char('G')) ? groupChar : QLatin1Char(',');
    QString t = text.toString().trimmed();
    bool negative = false;
    // Trailing sign styles are removed first, since plain parsing would reject them: "<12>" with a
    // PR model and "12-" with MI or a trailing S both give -12.
    if (f.endsWith(QLatin1String("PR")) && t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    } else if ((f.endsWith(QLatin1String("MI")) || f.endsWith(QLatin1Char('S'))) && t.endsWith(QLatin1Char('-'))) {
        negative = true;
        t.chop(1);
    } else if (f.endsWith(QLatin1Char('S')) && t.endsWith(QLatin1Char('+'))) {
        t.chop(1);
    }
    // $ is removed from anywhere in the text once the model contains one.
    if (f.contains(QLatin1Char('$')))
        t.remove(QLatin1Char('$'));
    Number v = parsePlainNumber(t, dec, groups, grp);
    return negative ? v.negated() : v;
}

// ---- dates ------------------------------------------------------------------

namespace {

    const char *const kMonths[] = { "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST",
        "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER" };
    // Sunday comes first so that dayOfWeek() % 7 indexes it: Qt's 7 for Sunday becomes 0.
    const char *const kDays[] = { "SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY" };

    enum class DF {
        Literal,
        YYYY,
        YYY,
        YY,
        Y,
        RRRR,
        RR,
        MM,
        MON,
        MONTH,
        DD,
        DDD,
        D,
        DY,
        DAY,
        HH,
        HH24,
        MI,
        SS,
        SSSSS,
        AM,
        AMDots,
        Q,
        WW,
        W,
        IW,
        J,
        CC,
        FM,
        FX,
    };

    struct DateElement
    {
        DF kind = DF::Literal;
        QString text; // literal text, or the element as written (its letter case)
        bool quoted = false;
    };

    std::vector<DateElement> dateElements(const QString &format)
    {
        static const struct
        {
            const char *name;
            // A greedy first match is right only because longer names come first: SSSSS before SS,
            // MONTH before MON, HH24 before HH, DDD before DD and D, YYYY before YY. PM and P.M.
            // map to the same kinds as AM and A.M.; the hour decides what is printed.
            DF kind;
        } table[] = { { "SSSSS", DF::SSSSS }, { "SYYYY", DF::YYYY }, { "MONTH", DF::MONTH }, { "A.M.", DF::AMDots },
            { "P.M.", DF::AMDots }, { "YYYY", DF::YYYY }, { "RRRR", DF::RRRR }, { "HH24", DF::HH24 },
            { "HH12", DF::HH }, { "YYY", DF::YYY }, { "MON", DF::MON }, { "DAY", DF::DAY }, { "DDD", DF::DDD },
            { "YY", DF::YY }, { "RR", DF::RR }, { "MM", DF::MM }, { "DD", DF::DD }, { "DY", DF::DY }, { "HH", DF::HH },
            { "MI", DF::MI }, { "SS", DF::SS }, { "AM", DF::AM }, { "PM", DF::AM }, { "IW", DF::IW }, { "WW", DF::WW },
            { "FM", DF::FM }, { "FX", DF::FX }, { "CC", DF::CC }, { "Q", DF::Q }, { "W", DF::W }, { "J", DF::J },
            { "D", DF::D }, { "Y", DF::Y } };
        std::vector<DateElement> out;
        // Matching runs on a capitalised copy, but each element keeps its text as written so that
        // printed names can follow its letter case.
        const QString up = format.toUpper();
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar c = format.at(i);
            if (c == QLatin1Char('"')) {
                const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
                // Double-quoted text is a literal, and an unclosed quote fails.
                if (close < 0)
                    fail("ORA-01821: date format not recognized");
                out.push_back({ DF::Literal, format.mid(i + 1, close - i - 1), true });
                i = close + 1;
                continue;
            }
            if (!c.isLetter()) {
                // Other non-letters pass as one-character literals; a letter that starts no known
                // element, such as X, fails.
                out.push_back({ DF::Literal, QString(c), false });
                ++i;
                continue;
            }
            bool found = false;
            for (const auto &e : table) {
                const QLatin1String name(e.name);
                if (up.mid(i, name.size()) == name) {
                    out.push_back({ e.kind, format.mid(i, name.size()), false });
                    i += name.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                fail("ORA-01821: date format not recognized");
        }
        return out;
    }

    // Names follow the letter case of the element: MON, Mon, mon.
    QString cased(const QString &name, const QString &element)
    {
        // Case comes from the first two letters: "mon" gives "jan", "Mon" gives "Jan", "MON" gives
        // "JAN".
        if (element.isEmpty() || element[0].isLower())
            return name.toLower();
        if (element.size() > 1 && element[1].isLower())
            return name.left(1) + name.mid(1).toLower();
        return name;
    }

    QString padded(int v, int width, bool fill)
    {
        // fill is true under FM, meaning no padding: 7 at width 2 gives "07", under FM "7".
        return fill ? QString::number(v) : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    }

} // namespace

QString formatDate(const OraDate &d, const QString &format)
{
    QString out;
    bool fm = false;
    const QDate &date = d.date;
    for (const DateElement &e : dateElements(format)) {
        switch (e.kind) {
        case DF::Literal:
            out += e.text;
            break;
        case DF::FM:
            // FM toggles, so a second FM brings padding back for the elements after it.
            fm = !fm;
            break;
        case DF::FX:
            break;
        case DF::YYYY:
        case DF::RRRR:
            out += padded(date.year(), 4, fm);
            break;
        case DF::YYY:
            out += padded(date.year() % 1000, 3, fm);
            break;
        case DF::YY:
        case DF::RR:
            out += padded(date.year() % 100, 2, fm);
            break;
        case DF::Y:
            out += QString::number(date.year() % 10);
            break;
        case DF::CC:
            // Centuries start at year 1: 2000 is century 20, 2001 is 21.
            out += padded((date.year() + 99) / 100, 2, fm);
            break;
        case DF::MM:
            out += padded(date.month(), 2, fm);
            break;
        case DF::MON:
            out += cased(QLatin1String(kMonths[date.month() - 1]).left(3), e.text);
            break;
        case DF::MONTH: {
            const QString n = cased(QLatin1String(kMonths[date.month() - 1]), e.text);
            // Without FM, month and day names are padded to 9 characters, the length of the
            // longest name.
            out += fm ? n : n.leftJustified(9, QLatin1Char(' '));
            break;
        }
        case DF::DD:
            out += padded(date.day(), 2, fm);
            break;
        case DF::DDD:
            out += padded(date.dayOfYear(), 3, fm);
            break;
        case DF::D:
            // Qt numbers Monday 1 to Sunday 7; % 7 + 1 turns that into Sunday 1, Monday 2.
            out += QString::number(date.dayOfWeek() % 7 + 1);
            break;
        case DF::DY:
            out += cased(QLatin1String(kDays[date.dayOfWeek() % 7]).left(3), e.text);
            break;
        case DF::DAY: {
            const QString n = cased(QLatin1String(kDays[date.dayOfWeek() % 7]), e.text);
            out += fm ? n : n.leftJustified(9, QLatin1Char(' '));
            break;
        }
        case DF::HH: {
            const int h = d.hour() % 12;
            // Hour 0 prints as 12 and 13 as 1.
            out += padded(h == 0 ? 12 : h, 2, fm);
            break;
        }
        case DF::HH24:
            out += padded(d.hour(), 2, fm);
            break;
        case DF::MI:
            out += padded(d.minute(), 2, fm);
            break;
        case DF::SS:
            out += padded(d.second(), 2, fm);
            break;
        case DF::SSSSS:
            out += padded(d.seconds, 5, fm);
            break;
        case DF::AM:
            out += cased(d.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.text);
            break;
        case DF::AMDots:
            out += cased(d.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), e.text);
            break;
        case DF::Q:
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case DF::WW:
            // WW counts 7-day blocks from 1 January, not calendar weeks; IW instead uses ISO weeks
            // from QDate::weekNumber.
            out += padded((date.dayOfYear() - 1) / 7 + 1, 2, fm);
            break;
        case DF::W:
            out += QString::number((date.day() - 1) / 7 + 1);
            break;
        case DF::IW:
            out += padded(date.weekNumber(), 2, fm);
            break;
        case DF::J:
            out += padded(int(date.toJulianDay()), 7, fm);
            break;
        }
    }
    return out;
}

namespace {

    class DateReader
    {
    public:
        DateReader(QStringView text)
            : t(text)
        { }

        bool atEnd() const { return i >= t.size(); }
        void skipSpaces()
        {
            while (i < t.size() && t[i].isSpace())
                ++i;
        }
        // Up to maxDigits digits; -1 when the text has ended.
        int number(int maxDigits, int *count = nullptr)
        {
            skipSpaces();
            if (atEnd())
                return -1;
            int v = 0, n = 0;
            while (n < maxDigits && i < t.size() && isAsciiDigit(t[i])) {
                v = v * 10 + (t[i].unicode() - '0');
                ++i;
                ++n;
            }
            // Being at a non-digit with no digit read is an error, not a zero.
            if (n == 0)
                fail("ORA-01858: a non-numeric character was found where a numeric was expected");
            if (count)
                *count = n;
            return v;
        }
        // Index of the first of `names` the text starts with (case-insensitive).
        int name(const char *const *names, int count, int prefix)
        {
            skipSpaces();
            for (int k = 0; k < count; ++k) {
                const QString n = prefix ? QLatin1String(names[k]).left(prefix) : QString(QLatin1String(names[k]));
                if (t.mid(i, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
                    i += n.size();
                    return k;
                }
            }
            return -1;
        }
        bool word(const QString &w)
        {
            skipSpaces();
            if (t.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
                i += w.size();
                return true;
            }
            return false;
        }
        // Punctuation in the format matches any run of non-alphanumerics.
        void separator()
        {
            // Any run of non-alphanumerics counts, including none, so 'YYYY-MM-DD' accepts
            // "2024/01/15" and "20240115" too.
            while (i < t.size() && !t[i].isLetterOrNumber())
                ++i;
        }

        QStringView t;
        qsizetype i = 0;
    };

    int rrYear(int yy, int currentYear)
    {
        // Two-digit years pick a century by the current year: yy 5 in 2024 gives 2005, yy 75 in
        // 2024 gives 1975, and yy 10 in 2060 gives 2110.
        const int century = currentYear / 100;
        const int cy = currentYear % 100;
        if (yy < 50)
            return (cy < 50 ? century : century + 1) * 100 + yy;
        return (cy < 50 ? century - 1 : century) * 100 + yy;
    }

} // namespace

OraDate parseDate(QStringView text, const QString &format, const QDate &now)
{
    // Parts the text leaves out default to the current year and month, day 1 and midnight: "15"
    // with "DD" is the 15th of this month.
    int year = now.year(), month = now.month(), day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear = -1, julian = -1, secondsOfDay = -1;
    bool pm = false, meridian = false, twelveHour = false;
    DateReader r(text);
    for (const DateElement &e : dateElements(format)) {
        if (e.kind == DF::FM || e.kind == DF::FX)
            continue;
        if (e.kind == DF::Literal) {
            // A quoted literal must match as a word; if it doesn't, only punctuation is skipped,
            // as for an unquoted literal.
            if (e.quoted && r.word(e.text))
                continue;
            r.separator();
            continue;
        }
        r.skipSpaces();
        // Input shorter than the model is accepted; the remaining elements keep their defaults.
        if (r.atEnd())
            break;
        int count = 0;
        switch (e.kind) {
        case DF::YYYY:
            year = r.number(4);
            break;
        case DF::RRRR:
        case DF::RR: {
            const int v = r.number(4, &count);
            // RR and RRRR apply rrYear only to one or two digits; three or four digits are taken
            // as written.
            year = count <= 2 ? rrYear(v, now.year()) : v;
            break;
        }
        case DF::YYY:
            // YYY, YY and Y take the missing leading digits from the current year: "24" with YY in
            // 2031 gives 2024.
            year = now.year() / 1000 * 1000 + r.number(3);
            break;
        case DF::YY:
            year = now.year() / 100 * 100 + r.number(2);
            break;
        case DF::Y:
            year = now.year() / 10 * 10 + r.number(1);
            break;
        case DF::MM:
            month = r.number(2);
            if (month < 1 || month > 12)
                fail("ORA-01843: not a valid month");
            break;
        case DF::MON:
        case DF::MONTH: {
            int k = r.name(kMonths, 12, 0);
            if (k < 0)
                k = r.name(kMonths, 12, 3);
            if (k < 0)
                fail("ORA-01843: not a valid month");
            month = k + 1;
            break;
        }
        case DF::DD:
            day = r.number(2);
            if (day < 1 || day > 31)
                fail("ORA-01847: day of month must be between 1 and last day of month");
            break;
        case DF::DDD:
            dayOfYear = r.number(3);
            if (dayOfYear < 1 || dayOfYear > 366)
                fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
            break;
        case DF::D:
            // Day-of-week input is range-checked, and DY and DAY must name a day, but none of them
            // affects the date.
            if (const int v = r.number(1); v < 1 || v > 7)
                fail("ORA-01846: not a valid day of the week");
            break;
        case DF::DY:
        case DF::DAY: {
            int k = r.name(kDays, 7, 0);
            if (k < 0)
                k = r.name(kDays, 7, 3);
            if (k < 0)
                fail("ORA-01846: not a valid day of the week");
            break;
        }
        case DF::HH:
            hour = r.number(2);
            twelveHour = true;
            if (hour < 1 || hour > 12)
                fail("ORA-01849: hour must be between 1 and 12");
            break;
        case DF::HH24:
            hour = r.number(2);
            if (hour > 23)
                fail("ORA-01850: hour must be between 0 and 23");
            break;
        case DF::MI:
            minute = r.number(2);
            if (minute > 59)
                fail("ORA-01851: minutes must be between 0 and 59");
            break;
        case DF::SS:
            second = r.number(2);
            if (second > 59)
                fail("ORA-01852: seconds must be between 0 and 59");
            break;
        case DF::SSSSS:
            secondsOfDay = r.number(5);
            if (secondsOfDay > 86399)
                fail("ORA-01853: seconds in day must be between 0 and 86399");
            break;
        case DF::AM:
        case DF::AMDots:
            meridian = true;
            if (r.word(QStringLiteral("AM")) || r.word(QStringLiteral("A.M.")))
                pm = false;
            else if (r.word(QStringLiteral("PM")) || r.word(QStringLiteral("P.M.")))
                pm = true;
            else
                fail("ORA-01855: AM/A.M. or PM/P.M. required");
            break;
        case DF::J:
            julian = r.number(7);
            if (julian < 1)
                fail("ORA-01854: julian date must be between 1 and 5373484");
            break;
        default:
            // Elements such as Q, WW, IW, W and CC have no meaning on input.
            fail("ORA-01820: format code cannot appear in date input format");
        }
    }
    r.skipSpaces();
    if (!r.atEnd())
        fail("ORA-01830: date format picture ends before converting entire input string");
    // Numbers are read without a sign, so year can't be negative; only 0 or values above 9999 fail
    // here.
    if (year == 0 || year > 9999)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (twelveHour || meridian) {
        // AM or PM next to HH24 is allowed only for hours up to 12.
        if (meridian && !twelveHour && hour > 12)
            fail("ORA-01849: hour must be between 1 and 12");
        // 12 AM becomes 0, 12 PM stays 12, 1 PM becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    OraDate d;
    // A Julian day wins over everything else, then a day of the year, and only then year, month
    // and day.
    if (julian > 0) {
        d.date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        d.date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        // Day 366 in a non-leap year spills into the next year, which this detects.
        if (d.date.year() != year)
            fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
    } else {
        // The day is checked against the month's length only now that year and month are known: 31
        // with month 04 fails.
        if (day > QDate(year, month, 1).daysInMonth())
            fail("ORA-01847: day of month must be between 1 and last day of month");
        d.date = QDate(year, month, day);
    }
    // SSSSS, when given, replaces any hour, minute and second read.
    d.seconds = secondsOfDay >= 0 ? secondsOfDay : hour * 3600 + minute * 60 + second;
    return d;
}

} // namespace platform::oracle::detail
