// The module's default format settings: every date <-> text conversion that
// names no format of its own uses the short date format set at start-up.
#pragma once

#include <QDate>
#include <QString>

namespace data {

struct FormatSettingsT
{
    // Day and month with two digits, year with four ("dd/mm/yyyy").
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QChar dateSeparator = QLatin1Char('/');

    QString dateToStr(const QDate &date) const { return date.toString(shortDateFormat); }
};

extern FormatSettingsT FormatSettings;

} // namespace data
