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

// A function, not a global object: the module's load hook sets it before the
// library's own globals are guaranteed to be constructed.
FormatSettingsT &FormatSettings();

} // namespace data
