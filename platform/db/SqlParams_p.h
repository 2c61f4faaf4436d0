// Finds the named parameters (:NAME) of a statement text, outside string
// literals, quoted identifiers and comments, and rewrites them as positional
// markers for drivers that take only '?'.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

struct SqlParamScan
{
    QStringList occurrences; // one name per marker, as written, without the colon
    QString positional; // the text with every marker replaced by '?' (when asked for)
};

// A parameter is a colon followed by letters, digits, '_', '$' or '#'. "::"
// is no parameter and is left as it is; so is a colon followed by anything
// else (":=" in a PL/SQL block).
SqlParamScan scanSqlParams(const QString &sql, bool positional);

// Names in order of first occurrence, each once (compared case-insensitively).
QStringList distinctParamNames(const QStringList &occurrences);

} // namespace platform::db
