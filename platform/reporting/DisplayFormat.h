// Turning field values into printed text: the user's number format (decimal
// and thousands characters) and display formats written the way report
// designers write them ("#,0.000;-#,0.000", "0.00", "dd/mm/yyyy").
#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace platform::reporting {

// The user's number and date conventions. Injected into each report so that
// output does not depend on the machine's settings.
struct DisplayLocale
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // display-format syntax, see formatDateTime
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QLocale names = QLocale(QLocale::Portuguese, QLocale::Brazil); // month and day names

    static DisplayLocale brazilian() { return {}; } // decimal comma, thousands dot
    static DisplayLocale fromQLocale(const QLocale &locale);
};

// Number display formats. A format has up to three sections separated by ';'
// (positive; negative; zero). In a section '0' is a digit always printed, '#'
// a digit printed when significant, '.' the place of the decimal separator,
// ',' anywhere among the digits turns thousands grouping on; text before the
// first and after the last digit placeholder (quoted with ' or " when it holds
// placeholder characters) prints as it stands. Without a negative section a
// negative value gets a leading '-'; a value that rounds to zero never prints
// a sign. An empty format gives the plain text (formatPlain).
QString formatFloat(const QString &format, double value, const DisplayLocale &locale);

// Shortest text that reads back as the same value (up to 15 significant
// digits), decimal separator of the locale, exponent form from 1E15 on.
QString formatPlain(double value, const DisplayLocale &locale);

// Date-time display formats: d dd ddd dddd, m mm mmm mmmm (minutes right after
// h/hh), yy yyyy, h hh, n nn (minutes), s ss, z zzz, am/pm; '/' and ':' print
// as they are; quoted text prints as it stands. An empty format gives the
// short date, followed by the long time when the value has a time of day.
QString formatDateTime(const QString &format, const QDateTime &value, const DisplayLocale &locale);

// The text of a field value: numbers through formatFloat, dates through
// formatDateTime, everything else as text. A null value prints as nothing.
QString displayText(const QVariant &value, const QString &format, const DisplayLocale &locale);

} // namespace platform::reporting
