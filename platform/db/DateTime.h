// Date-time values cross the module as double-precision days since
// 1899-12-30 00:00 (integral part = day, fraction = time of day), the
// convention of the hosts that load the module. Conversions are exact to the
// millisecond both ways.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

namespace platform::db {

// Local (naive) date-time -> days. The time zone is ignored on purpose: the
// database and the host both speak wall-clock time.
//
// Before the epoch the fraction still counts forward from midnight, so the
// sign covers only the day: -1.25 is 1899-12-29 06:00 (and -0.25, like 0.25,
// is 1899-12-30 06:00). An invalid value reads 0.
double toDays(const QDateTime &dateTime);
double toDays(const QDate &date);
// Rounds to the nearest millisecond; a time that rounds up to 24:00 becomes
// midnight of the next day. NaN, infinity or a day outside QDate's range give
// an invalid QDateTime (dateFromDays: an invalid QDate).
QDateTime fromDays(double days);
QDate dateFromDays(double days);
// The same split into date and time of day, without building a QDateTime
// (no time-zone lookups): what binding a parameter needs. False when invalid.
bool splitDays(double days, QDate &date, QTime &time);

// A wall-clock date-time as Qt::LocalTime; a time that the local zone skips
// (a daylight-saving gap, midnight in some zones) is kept as it is, carried
// as Qt::UTC, rather than moved or lost.
QDateTime wallClock(const QDate &date, const QTime &time);
// The same in the given zone (Qt::TimeZone), which is several times faster
// than Qt::LocalTime when building many values: the drivers take the system
// zone once per result set. An invalid zone falls back to Qt::LocalTime.
QDateTime wallClock(const QDate &date, const QTime &time, const QTimeZone &zone);

// Oracle DATE values of the embedded database are text 'YYYY-MM-DD HH:MM:SS'.
// Parsing also takes 'YYYY-MM-DD', minutes without seconds, a 'T' separator
// and a fraction of a second; anything else (day 32, 12:60, trailing text)
// gives nothing.
std::optional<QDateTime> parseDateTimeText(QStringView text);
std::optional<QDateTime> parseDateTimeText(QStringView text, const QTimeZone &zone);
QString dateTimeText(const QDateTime &dateTime); // 'YYYY-MM-DD HH:MM:SS', milliseconds dropped
QString dateTimeText(const QDate &date, const QTime &time);

} // namespace platform::db
