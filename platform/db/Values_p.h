// Conversions of cell values shared by the drivers and the fields: a column's
// cells are brought to the class of its mapped type once, at open, and typed
// reads convert from whatever a cell holds.
#pragma once

#include "platform/db/DataType.h"

#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace platform::db {

// The system time zone, looked up when first needed and then kept for one
// result set (dates are built in it: see wallClock).
class ZoneCache
{
public:
    const QTimeZone &zone()
    {
        if (!m_zone)
            m_zone = QTimeZone::systemTimeZone();
        return *m_zone;
    }

private:
    std::optional<QTimeZone> m_zone;
};

// Converts a natural cell (see ResultSet) to the storage class of `target`:
// whole types -> qlonglong, Double/FmtBCD/Currency -> double (BCD keeps a
// whole value as qlonglong), String -> QString, dates -> QDateTime (Date
// without its time), Blob -> QByteArray. A value that does not convert is
// left as it is rather than lost.
void coerceCell(QVariant &cell, DataType target, ZoneCache &zones);

// Typed reads; `field` names the field in error texts. Null reads 0 / "".
double cellAsFloat(const QVariant &cell, const QString &field);
int64_t cellAsInteger(const QVariant &cell, const QString &field);
QString cellAsString(const QVariant &cell);
double cellAsDateTime(const QVariant &cell, const QString &field);
QByteArray cellAsBytes(const QVariant &cell);

// Numbers as text: shortest exact form, '.' as decimal separator.
QString numberText(double value);

} // namespace platform::db
