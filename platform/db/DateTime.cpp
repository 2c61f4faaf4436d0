// Conversions between wall-clock date-times, day numbers since 1899-12-30 and
// the DATE text of the embedded database.
#include "platform/db/DateTime.h"

#include <cmath>

namespace platform::db {

namespace {

    // Milliseconds in a day: 24 × 60 × 60 × 1000.
    constexpr qint64 msPerDay = 86400000;

    // Day zero of the day-number scale.
    QDate epoch()
    {
        return QDate(1899, 12, 30);
    }

} // namespace

double toDays(const QDate &date)
{
    // An invalid date maps to 0, the epoch itself.
    if (!date.isValid())
        return 0;
    return double(epoch().daysTo(date));
}

double toDays(const QDateTime &dateTime)
{
    // date()/time() are the wall clock even for a local time Qt deems invalid
    // (inside a daylight-saving gap), which is what the host means by it.
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (!date.isValid())
        return 0;
    const double day = double(epoch().daysTo(date));
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(msPerDay) : 0.0;
    // The fraction takes the day's sign, so 1899-12-29 06:00 gives day -1 and fraction 0.25, hence
    // -1.25; the epoch's 06:00 gives 0.25.
    return day >= 0 ? day + fraction : day - fraction;
}

QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time, Qt::LocalTime);
    // Outside a local gap the date-time is returned as Qt::LocalTime; inside one, the same wall
    // clock is carried as UTC.
    if (local.isValid())
        return local;
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClock(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    // With an invalid zone the Qt::LocalTime version decides.
    if (!zone.isValid())
        return wallClock(date, time);
    QDateTime zoned(date, time, zone);
    if (zoned.isValid())
        return zoned;
    return QDateTime(date, time, Qt::UTC);
}

bool splitDays(double days, QDate &date, QTime &time)
{
    // QDate covers far more, but beyond this the millisecond is no longer
    // representable in a double anyway.
    if (!std::isfinite(days) || std::fabs(days) > 1.0e9)
        return false;
    // trunc goes toward zero and the fraction is taken unsigned: -1.25 gives day -1 (1899-12-29)
    // and ms 21600000, 06:00.
    const double dayPart = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - dayPart) * double(msPerDay));
    QDate day = epoch().addDays(qint64(dayPart));
    // A fraction that rounds to a full day, as 0.9999999999 does, moves to 00:00 of the next day.
    if (ms >= msPerDay) {
        day = day.addDays(1);
        ms -= msPerDay;
    }
    // On any false return, date and time are left as the caller passed them.
    if (!day.isValid())
        return false;
    date = day;
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return true;
}

QDateTime fromDays(double days)
{
    QDate date;
    QTime time;
    if (!splitDays(days, date, time))
        return {};
    return wallClock(date, time);
}

QDate dateFromDays(double days)
{
    QDate date;
    QTime time;
    // The result is ignored: on failure date stays the default-constructed, invalid QDate.
    splitDays(days, date, time);
    return date;
}

namespace {

    // Reads exactly `count` digits at `pos`; false when any is missing.
    bool digits(QStringView text, qsizetype &pos, int count, int &value)
    {
        // pos advances past every digit read, even when a later one fails; callers then give up on
        // the whole text.
        value = 0;
        for (int i = 0; i < count; ++i, ++pos) {
            if (pos >= text.size())
                return false;
            const char16_t c = text[pos].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + int(c - u'0');
        }
        return true;
    }

    bool literal(QStringView text, qsizetype &pos, char16_t c)
    {
        if (pos < text.size() && text[pos].unicode() == c) {
            ++pos;
            return true;
        }
        return false;
    }

} // namespace

std::optional<QDateTime> parseDateTimeText(QStringView text)
{
    return parseDateTimeText(text, QTimeZone());
}

std::optional<QDateTime> parseDateTimeText(QStringView text, const QTimeZone &zone)
{
    text = text.trimmed();
    qsizetype pos = 0;
    int year, month, day;
    if (!digits(text, pos, 4, year) || !literal(text, pos, u'-') || !digits(text, pos, 2, month)
        || !literal(text, pos, u'-') || !digits(text, pos, 2, day))
        return std::nullopt;
    // QDate rejects impossible days such as 2023-02-30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    // A bare date leaves the time at 00:00:00.000.
    if (pos < text.size()) {
        if (!literal(text, pos, u' ') && !literal(text, pos, u'T'))
            return std::nullopt;
        if (!digits(text, pos, 2, hour) || !literal(text, pos, u':') || !digits(text, pos, 2, minute))
            return std::nullopt;
        if (literal(text, pos, u':')) {
            if (!digits(text, pos, 2, second))
                return std::nullopt;
            if (literal(text, pos, u'.')) {
                // Milliseconds from the first three digits, the rest ignored.
                int scale = 100, count = 0;
                while (pos < text.size() && text[pos].isDigit()) {
                    if (count < 3)
                        ms += scale * int(text[pos].unicode() - u'0');
                    scale /= 10;
                    ++count;
                    ++pos;
                }
                // A dot with no digit after it is rejected.
                if (count == 0)
                    return std::nullopt;
            }
        }
        // Anything after the time, such as a zone suffix, is rejected.
        if (pos != text.size())
            return std::nullopt;
    }
    const QTime time(hour, minute, second, ms);
    // QTime rejects values such as 24:00 or 12:60.
    if (!time.isValid())
        return std::nullopt;
    return wallClock(date, time, zone);
}

QString dateTimeText(const QDateTime &dateTime)
{
    return dateTimeText(dateTime.date(), dateTime.time());
}

QString dateTimeText(const QDate &d, const QTime &t)
{
    return QString::asprintf(
        "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

} // namespace platform::db
