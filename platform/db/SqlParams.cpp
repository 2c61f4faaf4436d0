// Scanner of named parameters in statement texts (see SqlParams_p.h).
#include "platform/db/SqlParams_p.h"

namespace platform::db {

namespace {

    bool isNameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
    }

    // Index just past a quoted run that opens at `start` with `quote`; a doubled
    // quote inside stands for one. An unterminated run ends with the text (the
    // database reports it).
    qsizetype skipQuoted(const QString &sql, qsizetype start, QChar quote)
    {
        qsizetype i = start + 1;
        const qsizetype n = sql.size();
        while (i < n) {
            if (sql.at(i) == quote) {
                if (i + 1 < n && sql.at(i + 1) == quote) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    }

} // namespace

SqlParamScan scanSqlParams(const QString &sql, bool positional)
{
    SqlParamScan scan;
    const qsizetype n = sql.size();
    if (positional)
        scan.positional.reserve(n);
    qsizetype copied = 0; // sql[copied, i) still to be copied to positional
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            i = skipQuoted(sql, i, c);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                i += 2;
                continue;
            }
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            if (end == i + 1) {
                ++i;
                continue;
            }
            scan.occurrences.append(sql.mid(i + 1, end - i - 1));
            if (positional) {
                scan.positional.append(QStringView(sql).mid(copied, i - copied));
                scan.positional.append(u'?');
                copied = end;
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (positional)
        scan.positional.append(QStringView(sql).mid(copied));
    return scan;
}

QStringList distinctParamNames(const QStringList &occurrences)
{
    QStringList names;
    for (const QString &name : occurrences) {
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

} // namespace platform::db
