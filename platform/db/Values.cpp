// Cell conversions shared by the drivers and the fields (see Values_p.h).
#include "platform/db/Values_p.h"

#include "platform/compat/QtCompat.h"
#include "platform/db/DateTime.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

namespace platform::db {

namespace {

    // 2^63 as a double: the first value that no longer fits a qlonglong.
    constexpr double int64Limit = 9223372036854775808.0;

    // Accepts [-2^63, 2^63): -2^63 is exact as a double and fits a qlonglong, 2^63 does not. NaN
    // fails both comparisons, so it never fits.
    bool fitsInt64(double v)
    {
        return v >= -int64Limit && v < int64Limit;
    }

    // Trims the text first, then refuses both text that does not parse and any non-finite result.
    // A cell that reads as infinity or NaN is treated like one that is not a number.
    std::optional<double> parseNumber(const QString &text)
    {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

    // Tries an exact integer first, so long digit strings keep every digit. Otherwise it goes
    // through a double and truncates toward zero: "12.9" gives 12, "-3.7" gives -3, "1e3" gives
    // 1000. Values outside the qlonglong range give nullopt.
    std::optional<qlonglong> parseWhole(const QString &text)
    {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (ok)
            return v;
        if (const auto d = parseNumber(text); d && fitsInt64(*d))
            return qlonglong(std::trunc(*d));
        return std::nullopt;
    }

    // An invalid (null) QVariant reports QMetaType::UnknownType, which the typed reads below treat
    // as null.
    int typeOf(const QVariant &cell)
    {
        return cell.userType();
    }

    // Doubles are truncated toward zero (7.9 gives 7, -7.9 gives -7). NaN, infinities,
    // out-of-range doubles and strings that parseWhole refuses keep their original value and type.
    void toWhole(QVariant &cell)
    {
        switch (typeOf(cell)) {
        case QMetaType::LongLong:
            return;
        case QMetaType::Int:
            cell = qlonglong(cell.toInt());
            return;
        case QMetaType::Double: {
            const double v = cell.toDouble();
            if (std::isfinite(v) && fitsInt64(v))
                cell = qlonglong(std::trunc(v));
            return;
        }
        case QMetaType::QString:
            if (const auto v = parseWhole(cell.toString()))
                cell = *v;
            return;
        default:
            return;
        }
    }

    // Integers pass through toLongLong. Above 2^53 the nearest double may differ from the integer.
    // Text that does not parse stays a string.
    void toDouble(QVariant &cell)
    {
        switch (typeOf(cell)) {
        case QMetaType::Double:
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            cell = double(cell.toLongLong());
            return;
        case QMetaType::QString:
            if (const auto v = parseNumber(cell.toString()))
                cell = *v;
            return;
        default:
            return;
        }
    }

    // The driver's default for whole NUMBER(p,0): exact while it fits 64 bits.
    void toBcd(QVariant &cell)
    {
        // Only a double with no fraction becomes a qlonglong: 42.0 gives 42, while 42.5 stays a
        // double.
        switch (typeOf(cell)) {
        case QMetaType::LongLong:
            return;
        case QMetaType::Int:
            cell = qlonglong(cell.toInt());
            return;
        case QMetaType::Double: {
            const double v = cell.toDouble();
            if (std::trunc(v) == v && fitsInt64(v))
                cell = qlonglong(v);
            return;
        }
        case QMetaType::QString: {
            bool ok = false;
            const qlonglong whole = cell.toString().trimmed().toLongLong(&ok);
            if (ok) {
                cell = whole;
                return;
            }
            // Text that is not a plain integer is parsed as a double and sent through the Double
            // case once more. "1e2" gives 100, and "4.5" stays 4.5. The recursion goes at most one
            // level, since the cell is then a Double.
            if (const auto v = parseNumber(cell.toString())) {
                cell = *v;
                toBcd(cell);
            }
            return;
        }
        default:
            return;
        }
    }

    // Text is parsed in the cached zone, and text that does not parse is left as a string. For a
    // Date, a time such as 13:45 is replaced by 00:00 of the same day in that zone.
    void toDateTime(QVariant &cell, bool dateOnly, ZoneCache &zones)
    {
        if (typeOf(cell) == QMetaType::QString) {
            if (const auto dt = parseDateTimeText(cell.toString(), zones.zone()))
                cell = *dt;
        }
        if (dateOnly && typeOf(cell) == QMetaType::QDateTime && cell.toDateTime().time() != QTime(0, 0))
            cell = wallClock(cell.toDateTime().date(), QTime(0, 0), zones.zone());
    }

    QString dateDisplayText(const QDateTime &dt)
    {
        // The hosts' short date format; the time only when there is one.
        const QTime t = dt.time();
        // An invalid time, or exactly midnight, prints the date alone. So an event at 00:00:00
        // shows no time.
        if (t.isValid() && t.msecsSinceStartOfDay() != 0)
            return dt.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    }

    // Binary cells are never printed in the message. Because the function is [[noreturn]], a case
    // that ends in notA does not fall through into the next case.
    [[noreturn]] void notA(const char *what, const QVariant &cell, const QString &field)
    {
        const QString shown = typeOf(cell) == QMetaType::QByteArray
            ? QStringLiteral("(binary data)")
            : QLatin1Char('\'') + cell.toString() + QLatin1Char('\'');
        throw DbError(QStringLiteral("Campo '%1': %2 não é um valor válido do tipo %3").arg(field, shown, QLatin1String(what)));
    }

} // namespace

QString numberText(double value)
{
    // 15 significant digits are what a double holds of the decimal NUMBER it
    // stands for: a computed 262.643 reads as Oracle gives it, not as the
    // binary noise of its nearest double (262.64300000000003).
    QString text = QString::number(value, 'g', 15);
    // A negative zero, from -0.0 or a tiny negative result, would print as "-0"; it is shown as
    // "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void coerceCell(QVariant &cell, DataType target, ZoneCache &zones)
{
    // Null cells stay null whatever the target.
    if (!cell.isValid())
        return;
    switch (target) {
    case DataType::SByte:
    case DataType::Int16:
    case DataType::Int32:
    case DataType::Int64:
        toWhole(cell);
        return;
    case DataType::BCD:
        toBcd(cell);
        return;
    case DataType::FmtBCD:
    case DataType::Double:
        toDouble(cell);
        return;
    case DataType::Currency:
        toDouble(cell);
        if (typeOf(cell) == QMetaType::Double)
            cell = std::round(cell.toDouble() * 10000.0) / 10000.0;
        return;
    case DataType::String:
        // Each inner case returns, so nothing falls into the Date case. Strings, byte arrays and
        // other types are left untouched.
        switch (typeOf(cell)) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            cell = QString::number(cell.toLongLong());
            return;
        case QMetaType::Double:
            cell = numberText(cell.toDouble());
            return;
        case QMetaType::QDateTime:
            cell = dateTimeText(cell.toDateTime());
            return;
        default:
            return;
        }
    case DataType::Date:
        toDateTime(cell, true, zones);
        return;
    case DataType::DateTime:
    case DataType::DateTimeStamp:
        toDateTime(cell, false, zones);
        return;
    case DataType::Blob:
        if (typeOf(cell) == QMetaType::QString)
            cell = cell.toString().toUtf8();
        return;
    case DataType::Unknown:
        return;
    }
}

double cellAsFloat(const QVariant &cell, const QString &field)
{
    // Null and blank text read as 0. A date-time reads as its day count from toDays. Byte arrays
    // and other types throw DbError naming the field.
    switch (typeOf(cell)) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Double:
        return cell.toDouble();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return double(cell.toLongLong());
    case QMetaType::QString: {
        const QString text = cell.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (const auto v = parseNumber(text))
            return *v;
        notA("number", cell, field);
    }
    case QMetaType::QDateTime:
        return toDays(cell.toDateTime());
    default:
        notA("number", cell, field);
    }
}

int64_t cellAsInteger(const QVariant &cell, const QString &field)
{
    // Doubles are truncated toward zero, so 3.99 gives 3. A value such as 1e19, NaN or infinity
    // throws. Text goes through parseWhole, so "12.9" reads as 12. A date-time gives the whole
    // days of toDays.
    switch (typeOf(cell)) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return cell.toLongLong();
    case QMetaType::Double: {
        const double v = cell.toDouble();
        if (!std::isfinite(v) || !fitsInt64(v))
            notA("integer", cell, field);
        return int64_t(std::trunc(v));
    }
    case QMetaType::QString: {
        const QString text = cell.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (const auto v = parseWhole(text))
            return *v;
        notA("integer", cell, field);
    }
    case QMetaType::QDateTime:
        return int64_t(std::trunc(toDays(cell.toDateTime())));
    default:
        notA("integer", cell, field);
    }
}

QString cellAsString(const QVariant &cell)
{
    // Doubles use numberText, date-times use the dd/MM/yyyy display form, and byte arrays decode
    // as UTF-8. Integers and other types use QVariant::toString.
    switch (typeOf(cell)) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return cell.toString();
    case QMetaType::Double:
        return numberText(cell.toDouble());
    case QMetaType::QDateTime:
        return dateDisplayText(cell.toDateTime());
    case QMetaType::QByteArray:
        return platform::compat::fromUtf8(cell.toByteArray());
    default:
        return cell.toString();
    }
}

double cellAsDateTime(const QVariant &cell, const QString &field)
{
    // Numbers are taken as a day count unchanged. Text is parsed with parseDateTimeText without a
    // zone argument, unlike toDateTime.
    switch (typeOf(cell)) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QDateTime:
        return toDays(cell.toDateTime());
    case QMetaType::QString: {
        const QString text = cell.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (const auto dt = parseDateTimeText(text))
            return toDays(*dt);
        notA("date-time", cell, field);
    }
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return cell.toDouble();
    default:
        notA("date-time", cell, field);
    }
}

QByteArray cellAsBytes(const QVariant &cell)
{
    // Types other than bytes and strings go through cellAsString. A double 0.5 gives the bytes of
    // "0.5".
    switch (typeOf(cell)) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QByteArray:
        return cell.toByteArray();
    case QMetaType::QString:
        return cell.toString().toUtf8();
    default:
        return cellAsString(cell).toUtf8();
    }
}

} // namespace platform::db
