// Removal of secret values from driver-originated text.
#include "platform/db/Secrets.h"

#include <QRegularExpression>

namespace platform::db {

QString withoutSecrets(const QString &driverText)
{
    // The keyword is a word of its own ("MYPWD=" is not "PWD="); the value is
    // the ODBC grammar's: braced with '}}' as an escaped brace, or plain.
    static const QRegularExpression attribute(
        QStringLiteral("(?<![A-Za-z0-9_])((?:PWD|PASSWORD)[ \\t]*=[ \\t]*)(?:\\{(?:[^}]|\\}\\})*(?:\\}|\\z)|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // SET ROLE ... IDENTIFIED BY <password>, quoted or not.
    static const QRegularExpression role(
        QStringLiteral("(?<![A-Za-z0-9_])(IDENTIFIED\\s+BY\\s+)(?:\"(?:[^\"]|\"\")*(?:\"|\\z)|[^\\s;'\"()]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = driverText;
    text.replace(attribute, QStringLiteral("\\1***"));
    text.replace(role, QStringLiteral("\\1***"));
    return text;
}

} // namespace platform::db
