// Oracle's conversions between numbers, dates and text: TO_CHAR of a number
// or a date (with or without a format model), TO_NUMBER and TO_DATE, and the
// implicit conversions that follow the session's NLS settings. Errors are
// DbError with Oracle's code and text.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>

namespace platform::oracle::detail {

// A NUMBER as SQLite holds it: a 64-bit integer or a double.
struct Number
{
    bool isInteger = true;
    int64_t i = 0;
    double d = 0;

    static Number fromInt(int64_t v) { return Number { true, v, double(v) }; }
    static Number fromDouble(double v) { return Number { false, 0, v }; }
    double toDouble() const { return isInteger ? double(i) : d; }
    Number negated() const
    {
        if (isInteger && i != INT64_MIN)
            return fromInt(-i);
        return fromDouble(-toDouble());
    }
};

// A DATE: a day and the seconds since its midnight (0..86399). Stored as the
// text 'YYYY-MM-DD HH:MM:SS'.
struct OraDate
{
    QDate date;
    int seconds = 0;

    int hour() const { return seconds / 3600; }
    int minute() const { return seconds / 60 % 60; }
    int second() const { return seconds % 60; }
};

// 'YYYY-MM-DD HH:MM:SS' exactly (19 characters): the storage form of DATE.
bool parseStoredDate(const char *utf8, int length, OraDate &out);
QString storedDateText(const OraDate &d);

// A decimal rendering of a number with at most 15 significant digits, which
// is what a double holds of the decimal NUMBER it stands for.
// value = 0.digits x 10^point; digits has no leading or trailing zeros and is
// empty for zero.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int point = 0;

    static Decimal of(const Number &n);
    bool isZero() const { return digits.empty(); }
    // Rounds half away from zero to `places` digits after the point
    // (negative: to tens, hundreds...).
    void round(int places);
    // Cuts to `places` digits after the point.
    void truncate(int places);
    std::string integerDigits() const; // "" for |value| < 1
    std::string fractionDigits() const; // all digits after the point
    Number toNumber() const;
};

// TO_CHAR(n) and the implicit number-to-text conversion: no leading zero
// before the decimal character (".5"), no trailing zeros.
QString numberText(const Number &n, QChar decimalChar);

// TO_CHAR(n, format) with the format model elements 9 0 , . G D S MI PR FM $.
QString formatNumber(const Number &n, const QString &format, QChar decimalChar, QChar groupChar);

// TO_NUMBER(text) and the implicit text-to-number conversion: blanks around,
// a sign, digits with the session's decimal character, an exponent.
// Throws ORA-01722 for anything else.
Number parseNumber(QStringView text, QChar decimalChar);
// TO_NUMBER(text, format): group separators, currency and sign elements of
// the format are accepted in the text.
Number parseNumber(QStringView text, const QString &format, QChar decimalChar, QChar groupChar);

// TO_CHAR(date, format); English month and day names.
QString formatDate(const OraDate &d, const QString &format);
// TO_DATE(text, format); fields the text does not give default as on Oracle:
// the current year and month (from `now`), day 1, midnight.
OraDate parseDate(QStringView text, const QString &format, const QDate &now);

} // namespace platform::oracle::detail
