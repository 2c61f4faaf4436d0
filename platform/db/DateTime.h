// Date-time values cross the module as double-precision days since
// 1899-12-30 00:00 (integral part = day, fraction = time of day), the
// convention of the hosts that load the module. Conversions are exact to the
// millisecond both ways.
#pragma once

#include <QDate>
#include <QDateTime>

namespace platform::db {

// Local (naive) date-time -> days. The time zone is ignored on purpose: the
// database and the host both speak wall-clock time.
double toDays(const QDateTime &dateTime);
double toDays(const QDate &date);
QDateTime fromDays(double days);
QDate dateFromDays(double days);

} // namespace platform::db
